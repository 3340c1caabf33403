#pragma once

// The output files of a run (PDF, rows, workbook, the window's exports): checked before
// the run, written under partial names beside their targets, and put in place together
// or not at all. A failure leaves no partial file and every previous file as it was;
// its message names the target.

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace est03::ui {

// A file the run reads, which no output may replace (the translation file, ...). The plant
// database of "Data_Base" with its journal files and the settings file of EST03_CONFIG are
// protected without being named here.
void protegeArquivo(const QString &arquivo, const QString &oQueE);

// The outputs of one run. While one lives, gravaArquivo writes into it: finished files
// wait under their partial names until confirma() puts them all in place. Whatever is not
// confirmed is removed when it ends.
class ConjuntoSaidas
{
public:
    ConjuntoSaidas();
    ~ConjuntoSaidas();
    ConjuntoSaidas(const ConjuntoSaidas &) = delete;
    ConjuntoSaidas &operator=(const ConjuntoSaidas &) = delete;

    // Checks one more target before anything is written: a regular file or a new name in
    // a writable folder, not a file the run reads, not the same file as another output of
    // the set (after links) nor one's partial name. Throws std::runtime_error naming it.
    void adiciona(const QString &destino);

    // Puts every finished file in its target's place. When one cannot be put in place, the
    // ones already replaced are put back and it throws, naming that one.
    void confirma();

    struct Saida;

private:
    friend void gravaArquivo(const QString &, const std::function<void(const QString &)> &);
    Saida &saida(const QString &destino);
    void grava(Saida &s, const std::function<void(const QString &)> &grava);

    std::vector<std::unique_ptr<Saida>> m_saidas;
    ConjuntoSaidas *m_anterior = nullptr;
};

// The checks of ConjuntoSaidas::adiciona for one target alone, before a window asks
// anything about it.
void verificaSaida(const QString &destino);

// Runs `grava` on a partial file of the target, then puts it in place: at once when no set
// is current, with the rest of the current set otherwise.
void gravaArquivo(const QString &destino, const std::function<void(const QString &parcial)> &grava);

} // namespace est03::ui
