#pragma once

// Output files written whole or not at all: the content goes to a partial file beside
// the target, which replaces the target only when complete. A failure leaves no partial
// file and the previous file of that name as it was; its message names the target.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace est03::ui {

// The partial file of a target: beside it, so the rename stays on one file system.
QString arquivoParcial(const QString &destino);

// Refuses, before anything is written, a target whose folder is missing or not writable,
// or that is a folder itself. Throws std::runtime_error naming the target.
void verificaDestino(const QString &destino);

// Runs `grava` on the partial file, then puts it in the target's place.
void gravaArquivo(const QString &destino, const std::function<void(const QString &parcial)> &grava);

// While one lives, finished files wait under their partial names; confirma() puts them all
// in place at once, so that a run writing several files replaces none when one fails.
// Whatever is not confirmed is removed when it ends.
class SubstituicaoAdiada
{
public:
    SubstituicaoAdiada();
    ~SubstituicaoAdiada();
    SubstituicaoAdiada(const SubstituicaoAdiada &) = delete;
    SubstituicaoAdiada &operator=(const SubstituicaoAdiada &) = delete;

    void confirma();

private:
    friend void gravaArquivo(const QString &, const std::function<void(const QString &)> &);
    QList<QPair<QString, QString>> m_prontos;   // partial, target
    SubstituicaoAdiada *m_anterior = nullptr;
};

} // namespace est03::ui
