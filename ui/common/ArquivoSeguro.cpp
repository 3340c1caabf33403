#include "ui/common/ArquivoSeguro.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>


#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace est03::ui {

namespace {

ConjuntoSaidas *g_atual = nullptr;

// Files of the run that no output may replace: canonical path, what it is.
QList<std::pair<QString, QString>> &protegidos()
{
    static QList<std::pair<QString, QString>> lista;
    return lista;
}

const QString kParcial = QStringLiteral(".parcial.");
const QString kAnterior = QStringLiteral(".anterior.");
constexpr int kSufixo = 6;   // random characters after kParcial or kAnterior

[[noreturn]] void falha(const QString &destino, const QString &motivo)
{
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                 .arg(QDir::toNativeSeparators(destino), motivo)
                                 .toStdString());
}

QString sistema(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

QByteArray nativo(const QString &caminho)
{
    return QFile::encodeName(caminho);
}

// A name beside `base` that no other file has yet: the suffix is random and the file is
// created exclusively, so two runs, or a user's file, never meet it.
QString nomeUnico(const QString &base, const QString &tipo, int &fd)
{
    static const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        QString nome = base + tipo;
        for (int i = 0; i < kSufixo; ++i)
            nome += QLatin1Char(kLetras[QRandomGenerator::system()->bounded(int(sizeof kLetras) - 1)]);
        fd = ::open(nativo(nome).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held while the run lives: a later run takes what is not held as left by a kill.
            ::flock(fd, LOCK_SH | LOCK_NB);
            return nome;
        }
        if (errno != EEXIST)
            return QString();
    }
    errno = EEXIST;
    return QString();
}

// Partial and previous files that a killed run left beside `alvo`: no live run holds them.
void removeRestos(const QString &alvo)
{
    const QFileInfo info(alvo);
    const QString nome = info.fileName();
    const QDir pasta = info.absoluteDir();
    const QStringList restos = pasta.entryList({nome + kParcial + u'*', nome + kAnterior + u'*'},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &r : restos) {
        if (r.size() != nome.size() + kParcial.size() + kSufixo && r.size() != nome.size() + kAnterior.size() + kSufixo)
            continue;
        const QByteArray caminho = nativo(pasta.filePath(r));
        const int fd = ::open(caminho.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(caminho.constData());
        ::close(fd);
    }
}

// The path a target names once links are followed; a new name keeps its own name in
// its folder's real path.
QString resolvido(const QString &destino)
{
    const QFileInfo info(destino);
    if (info.exists())
        return info.canonicalFilePath();
    const QString pasta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return pasta.isEmpty() ? info.absoluteFilePath() : QDir(pasta).filePath(info.fileName());
}

bool mesmoArquivo(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

struct ConjuntoSaidas::Saida
{
    QString destino;    // as given, for messages
    QString alvo;       // after links
    QString parcial;
    int fdParcial = -1;
    QString anterior;   // the previous file, kept under a second name while the set is put in place
    int fdAnterior = -1;
    bool semLink = false;   // the previous file could not get a second name: moved aside instead
    bool pronta = false;
    bool posta = false;

    ~Saida()
    {
        if (fdParcial >= 0) {
            if (!posta)
                ::unlink(nativo(parcial).constData());
            ::close(fdParcial);
        }
        if (fdAnterior >= 0) {
            ::unlink(nativo(anterior).constData());
            ::close(fdAnterior);
        }
    }
};

void protegeArquivo(const QString &arquivo, const QString &oQueE)
{
    if (!arquivo.isEmpty())
        protegidos().append({resolvido(arquivo), oQueE});
}

ConjuntoSaidas::ConjuntoSaidas()
    : m_anterior(g_atual)
{
    g_atual = this;
}

ConjuntoSaidas::~ConjuntoSaidas()
{
    g_atual = m_anterior;
}

void ConjuntoSaidas::adiciona(const QString &destino)
{
    if (destino.trimmed().isEmpty())
        falha(QStringLiteral("\"\""), QStringLiteral("o nome do arquivo está vazio"));
    const QByteArray nome = nativo(destino);
    struct stat st = {};
    bool existe = ::stat(nome.constData(), &st) == 0;
    if (!existe && errno != ENOENT)
        falha(destino, sistema(errno));
    struct stat lst = {};
    if (!existe && ::lstat(nome.constData(), &lst) == 0)
        falha(destino, QStringLiteral("é um link para um arquivo que não existe"));
    if (existe) {
        if (S_ISDIR(st.st_mode))
            falha(destino, QStringLiteral("é uma pasta"));
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            falha(destino, QStringLiteral("é um dispositivo"));
        if (S_ISFIFO(st.st_mode))
            falha(destino, QStringLiteral("é um FIFO"));
        if (!S_ISREG(st.st_mode))
            falha(destino, QStringLiteral("não é um arquivo comum"));
    }
    const QString alvo = resolvido(destino);
    const QFileInfo info(alvo);
    const QString pasta = info.absolutePath();
    if (!QFileInfo(pasta).isDir())
        falha(destino, QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(QFileInfo(destino).absolutePath())));
    if (::access(nativo(pasta).constData(), W_OK | X_OK) != 0)
        falha(destino, QStringLiteral("sem permissão de escrita na pasta %1").arg(QDir::toNativeSeparators(pasta)));
    // The partial name is longer than the target's: refused now, not after the run.
    const long maxNome = ::pathconf(nativo(pasta).constData(), _PC_NAME_MAX);
    const qsizetype tamanhoParcial = nativo(info.fileName()).size() + kAnterior.size() + kSufixo;
    if ((maxNome > 0 && tamanhoParcial > maxNome) || nativo(alvo).size() + kAnterior.size() + kSufixo >= PATH_MAX)
        falha(destino, sistema(ENAMETOOLONG));

    // Files the run reads: the plant database and its journals, the settings, the rest.
    QList<std::pair<QString, QString>> lidos = protegidos();
    if (db::Database *banco = db::Database::find(QStringLiteral("Data_Base"))) {
        if (const QString arquivo = banco->fileName(); !arquivo.isEmpty()) {
            const QString planta = resolvido(arquivo);
            const QString oQueE = QStringLiteral("é o banco de dados da planta");
            for (const char *sufixo : {"", "-wal", "-shm", "-journal"})
                lidos.append({planta + QLatin1String(sufixo), oQueE});
        }
    }
    if (const QString config = qEnvironmentVariable("EST03_CONFIG"); !config.isEmpty())
        lidos.append({resolvido(config), QStringLiteral("é o arquivo de configurações")});
    for (const auto &[lido, oQueE] : lidos) {
        struct stat sl = {};
        if (lido == alvo || (existe && ::stat(nativo(lido).constData(), &sl) == 0 && mesmoArquivo(sl, st)))
            falha(destino, oQueE);
    }

    for (const auto &outra : m_saidas) {
        struct stat so = {};
        const bool igual = outra->alvo == alvo
                           || (existe && ::stat(nativo(outra->alvo).constData(), &so) == 0 && mesmoArquivo(so, st));
        if (igual)
            falha(destino, QStringLiteral("é o mesmo arquivo que %1").arg(QDir::toNativeSeparators(outra->destino)));
        for (const auto &[a, b] : {std::pair{alvo, outra->alvo}, std::pair{outra->alvo, alvo}}) {
            if (a.startsWith(b + kParcial) || a.startsWith(b + kAnterior))
                falha(destino, QStringLiteral("é um nome dos arquivos parciais de %1")
                                   .arg(QDir::toNativeSeparators(a == alvo ? outra->destino : destino)));
        }
    }
    auto s = std::make_unique<Saida>();
    s->destino = destino;
    s->alvo = alvo;
    m_saidas.push_back(std::move(s));
}

ConjuntoSaidas::Saida &ConjuntoSaidas::saida(const QString &destino)
{
    for (const auto &s : m_saidas)
        if (s->destino == destino)
            return *s;
    adiciona(destino);
    return *m_saidas.back();
}

void ConjuntoSaidas::grava(Saida &s, const std::function<void(const QString &)> &grava)
{
    if (s.fdParcial >= 0) {
        // Written again in the same set: the newer content wins.
        ::unlink(nativo(s.parcial).constData());
        ::close(s.fdParcial);
        s.fdParcial = -1;
        s.pronta = false;
    }
    removeRestos(s.alvo);
    s.parcial = nomeUnico(s.alvo, kParcial, s.fdParcial);
    if (s.parcial.isEmpty())
        falha(s.destino, sistema(errno));
    const auto descarta = [&s] {
        ::unlink(nativo(s.parcial).constData());
        ::close(s.fdParcial);
        s.fdParcial = -1;
    };
    try {
        grava(s.parcial);
    } catch (const std::runtime_error &e) {
        descarta();
        // The writers fail with a plain runtime_error; errors of the run itself (the
        // database, an interruption, a refusal) have types of their own and pass unchanged.
        if (typeid(e) != typeid(std::runtime_error))
            throw;
        const QString motivo = QString::fromUtf8(e.what());
        // Already phrased for this file by an inner writer.
        if (motivo.contains(QDir::toNativeSeparators(s.destino)))
            throw;
        falha(s.destino, QString(motivo).replace(s.parcial, QFileInfo(s.destino).fileName()));
    } catch (...) {
        descarta();
        throw;
    }
    if (!QFileInfo::exists(s.parcial)) {
        descarta();
        falha(s.destino, QStringLiteral("nada foi gravado"));
    }
    s.pronta = true;
}

void ConjuntoSaidas::confirma()
{
    std::vector<Saida *> prontas;
    for (const auto &s : m_saidas)
        if (s->pronta && !s->posta)
            prontas.push_back(s.get());

    // Every previous file gets a second name first, so that it can be put back.
    for (Saida *s : prontas) {
        struct stat st = {};
        if (::stat(nativo(s->alvo).constData(), &st) != 0)
            continue;
        // Became something else during the run: refused, as it would have been before.
        if (!S_ISREG(st.st_mode))
            falha(s->destino, S_ISDIR(st.st_mode) ? QStringLiteral("é uma pasta") : QStringLiteral("não é um arquivo comum"));
        // The replacement keeps the previous file's mode and owner, as far as we may set them.
        const QByteArray parcial = nativo(s->parcial);
        ::chmod(parcial.constData(), st.st_mode & 07777);
        if (::chown(parcial.constData(), st.st_uid, st.st_gid) != 0
            && ::chown(parcial.constData(), uid_t(-1), st.st_gid) != 0) {
            // Not ours to give: the new file stays ours, as a new name would.
        }
        int fd = -1;
        s->anterior = nomeUnico(s->alvo, kAnterior, fd);
        if (s->anterior.isEmpty())
            falha(s->destino, sistema(errno));
        ::close(fd);
        ::unlink(nativo(s->anterior).constData());
        if (::link(nativo(s->alvo).constData(), nativo(s->anterior).constData()) != 0) {
            // No second link here (a file system without them, an immutable file): the
            // previous file moves aside just before its replacement comes in.
            s->semLink = true;
            continue;
        }
        s->fdAnterior = ::open(nativo(s->anterior).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (s->fdAnterior >= 0)
            ::flock(s->fdAnterior, LOCK_SH | LOCK_NB);
    }

    // rename(2) replaces each target in one step; one that fails puts the others back.
    auto desfaz = [&prontas](size_t ate) {
        for (size_t j = ate; j < prontas.size(); ++j) {
            Saida &resta = *prontas[j];
            ::unlink(nativo(resta.parcial).constData());
            ::close(resta.fdParcial);
            resta.fdParcial = -1;
            resta.pronta = false;
        }
        for (size_t j = ate; j-- > 0;) {
            Saida &feita = *prontas[j];
            if (!feita.anterior.isEmpty())
                ::rename(nativo(feita.anterior).constData(), nativo(feita.alvo).constData());
            else
                ::unlink(nativo(feita.alvo).constData());
            feita.posta = false;
            feita.pronta = false;
            ::close(feita.fdParcial);
            feita.fdParcial = -1;
        }
    };
    for (size_t i = 0; i < prontas.size(); ++i) {
        Saida &s = *prontas[i];
        if (s.semLink && ::rename(nativo(s.alvo).constData(), nativo(s.anterior).constData()) != 0) {
            const int erro = errno;
            s.anterior.clear();
            desfaz(i);
            falha(s.destino, sistema(erro));
        }
        if (::rename(nativo(s.parcial).constData(), nativo(s.alvo).constData()) != 0) {
            const int erro = errno;
            if (s.semLink)
                ::rename(nativo(s.anterior).constData(), nativo(s.alvo).constData());
            desfaz(i);
            falha(s.destino, sistema(erro));
        }
        s.posta = true;
    }
    // Every target is in place: the previous files go.
    for (Saida *s : prontas) {
        s->pronta = false;
        if (!s->anterior.isEmpty())
            ::unlink(nativo(s->anterior).constData());
        s->anterior.clear();
        if (s->fdAnterior >= 0)
            ::close(s->fdAnterior);
        s->fdAnterior = -1;
    }
}

void verificaSaida(const QString &destino)
{
    ConjuntoSaidas s;
    s.adiciona(destino);
}

void gravaArquivo(const QString &destino, const std::function<void(const QString &parcial)> &grava)
{
    if (g_atual) {
        g_atual->grava(g_atual->saida(destino), grava);
        return;
    }
    ConjuntoSaidas sozinha;
    sozinha.grava(sozinha.saida(destino), grava);
    sozinha.confirma();
}

} // namespace est03::ui
