#include "ui/common/ArquivoSeguro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <stdexcept>
#include <typeinfo>

#include <unistd.h>

namespace est03::ui {

namespace {

SubstituicaoAdiada *g_adiada = nullptr;

[[noreturn]] void falha(const QString &destino, const QString &motivo)
{
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(destino), motivo).toStdString());
}

// rename(2) replaces the target in one step: there is never a moment without either file.
void poeNoLugar(const QString &parcial, const QString &destino)
{
    if (std::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(destino).constData()) != 0) {
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(parcial);
        falha(destino, motivo);
    }
}

} // namespace

QString arquivoParcial(const QString &destino)
{
    return destino + QStringLiteral(".parcial");
}

void verificaDestino(const QString &destino)
{
    const QFileInfo alvo(destino);
    if (alvo.isDir())
        falha(destino, QStringLiteral("é uma pasta"));
    const QString pasta = alvo.absolutePath();
    if (!QFileInfo(pasta).isDir())
        falha(destino, QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(pasta)));
    if (::access(QFile::encodeName(pasta).constData(), W_OK | X_OK) != 0)
        falha(destino, QStringLiteral("sem permissão de escrita na pasta %1").arg(QDir::toNativeSeparators(pasta)));
}

void gravaArquivo(const QString &destino, const std::function<void(const QString &parcial)> &grava)
{
    verificaDestino(destino);
    const QString parcial = arquivoParcial(destino);
    QFile::remove(parcial);
    try {
        grava(parcial);
    } catch (const std::runtime_error &e) {
        QFile::remove(parcial);
        // The writers fail with a plain runtime_error; errors of the run itself (the
        // database, an interruption, a refusal) have types of their own and pass unchanged.
        if (typeid(e) != typeid(std::runtime_error))
            throw;
        const QString motivo = QString::fromUtf8(e.what());
        // Already phrased for this file by an inner writer.
        if (motivo.contains(QDir::toNativeSeparators(destino)))
            throw;
        falha(destino, QString(motivo).replace(parcial, QFileInfo(destino).fileName()));
    } catch (...) {
        QFile::remove(parcial);
        throw;
    }
    if (!QFileInfo::exists(parcial))
        falha(destino, QStringLiteral("nada foi gravado"));
    if (g_adiada) {
        g_adiada->m_prontos.append({parcial, destino});
        return;
    }
    poeNoLugar(parcial, destino);
}

SubstituicaoAdiada::SubstituicaoAdiada()
    : m_anterior(g_adiada)
{
    g_adiada = this;
}

SubstituicaoAdiada::~SubstituicaoAdiada()
{
    g_adiada = m_anterior;
    for (const auto &[parcial, destino] : m_prontos)
        QFile::remove(parcial);
}

void SubstituicaoAdiada::confirma()
{
    const auto prontos = std::exchange(m_prontos, {});
    for (qsizetype i = 0; i < prontos.size(); ++i) {
        try {
            poeNoLugar(prontos[i].first, prontos[i].second);
        } catch (...) {
            for (qsizetype j = i + 1; j < prontos.size(); ++j)
                QFile::remove(prontos[j].first);
            throw;
        }
    }
}

} // namespace est03::ui
