// The output set on its own: replaced together or not at all, previous files put back,
// mode kept, partial names that neither clash nor linger.

#include "ui/common/ArquivoSeguro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace est03::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreve(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString mensagem(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class tst_ConjuntoSaidas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString caminho(const QString &nome) const { return m_dir.filePath(nome); }
    QStringList arquivos() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private slots:
    void init()
    {
        for (const QString &f : arquivos())
            QFile::remove(caminho(f));
    }

    // The last target cannot be replaced (made immutable during the run): the first two,
    // already renamed, are put back byte for byte; nothing else is left in the folder.
    void umQueFalhaDesfazOsOutros()
    {
        const QStringList nomes{u"a.pdf"_s, u"b.tsv"_s, u"c.xlsx"_s};
        for (const QString &n : nomes)
            escreve(caminho(n), "anterior " + n.toUtf8());
        ConjuntoSaidas conjunto;
        for (const QString &n : nomes)
            conjunto.adiciona(caminho(n));
        for (const QString &n : nomes)
            gravaArquivo(caminho(n), [](const QString &parcial) { escreve(parcial, "novo"); });
        const int fd = ::open(QFile::encodeName(caminho(u"c.xlsx"_s)).constData(), O_RDONLY);
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
            ::close(fd);
            QSKIP("cannot make a file immutable here (needs CAP_LINUX_IMMUTABLE)");
        }
        const QString erro = mensagem([&] { conjunto.confirma(); });
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
        QVERIFY2(erro.contains(caminho(u"c.xlsx"_s)) && erro.contains(u"Operation not permitted"_s), qPrintable(erro));
        for (const QString &n : nomes)
            QCOMPARE(le(caminho(n)), "anterior " + n.toUtf8());
        QCOMPARE(arquivos(), nomes);
    }

    // A target that became a folder during the run is refused before anything is replaced.
    void alvoQueViraPasta()
    {
        escreve(caminho(u"a.pdf"_s), "anterior");
        ConjuntoSaidas conjunto;
        conjunto.adiciona(caminho(u"a.pdf"_s));
        conjunto.adiciona(caminho(u"d.xlsx"_s));
        for (const QString &n : {u"a.pdf"_s, u"d.xlsx"_s})
            gravaArquivo(caminho(n), [](const QString &parcial) { escreve(parcial, "novo"); });
        QVERIFY(QDir().mkdir(caminho(u"d.xlsx"_s)));
        const QString erro = mensagem([&] { conjunto.confirma(); });
        QVERIFY2(erro.contains(caminho(u"d.xlsx"_s)) && erro.contains(u"é uma pasta"_s), qPrintable(erro));
        QCOMPARE(le(caminho(u"a.pdf"_s)), QByteArray("anterior"));
        QVERIFY(QFileInfo(caminho(u"d.xlsx"_s)).isDir());
        QVERIFY(QDir().rmdir(caminho(u"d.xlsx"_s)));
    }

    // A writer that fails leaves its target and every other one as they were.
    void gravacaoQueFalha()
    {
        escreve(caminho(u"a.pdf"_s), "anterior");
        {
            ConjuntoSaidas conjunto;
            conjunto.adiciona(caminho(u"a.pdf"_s));
            conjunto.adiciona(caminho(u"b.tsv"_s));
            gravaArquivo(caminho(u"b.tsv"_s), [](const QString &parcial) { escreve(parcial, "novo"); });
            const QString erro = mensagem([&] {
                gravaArquivo(caminho(u"a.pdf"_s), [](const QString &parcial) {
                    escreve(parcial, "metade");
                    throw std::runtime_error("No space left on device");
                });
            });
            QCOMPARE(erro, u"Não foi possível gravar o arquivo %1: No space left on device"_s.arg(caminho(u"a.pdf"_s)));
        }
        QCOMPARE(le(caminho(u"a.pdf"_s)), QByteArray("anterior"));
        QCOMPARE(arquivos(), QStringList{u"a.pdf"_s});
    }

    // A replaced file keeps its mode; a new one gets the usual mode of a new file.
    void modoMantido()
    {
        escreve(caminho(u"privado.pdf"_s), "anterior");
        QVERIFY(QFile::setPermissions(caminho(u"privado.pdf"_s), QFile::ReadOwner | QFile::WriteOwner));
        const mode_t mascara = ::umask(022);
        gravaArquivo(caminho(u"privado.pdf"_s), [](const QString &p) { escreve(p, "novo"); });
        gravaArquivo(caminho(u"novo.pdf"_s), [](const QString &p) { escreve(p, "novo"); });
        ::umask(mascara);
        QCOMPARE(le(caminho(u"privado.pdf"_s)), QByteArray("novo"));
        auto modo = [this](const QString &n) {
            struct stat st = {};
            ::stat(QFile::encodeName(caminho(n)).constData(), &st);
            return int(st.st_mode & 07777);
        };
        QCOMPARE(modo(u"privado.pdf"_s), 0600);
        QCOMPARE(modo(u"novo.pdf"_s), 0644);
    }

    // Partial names: a user's file of the old fixed name is left alone; a partial file that
    // a killed run left is taken away by the next run of that name, one that a live run
    // holds is not.
    void nomesParciais()
    {
        escreve(caminho(u"r.pdf.parcial"_s), "do usuário");
        escreve(caminho(u"r.pdf.parcial.mort0a"_s), "de um processo morto");
        escreve(caminho(u"r.pdf.parcial.viv0ab"_s), "de um processo vivo");
        const int fd = ::open(QFile::encodeName(caminho(u"r.pdf.parcial.viv0ab"_s)).constData(), O_RDONLY);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_SH) == 0);
        QString parcial;
        gravaArquivo(caminho(u"r.pdf"_s), [&](const QString &p) {
            parcial = p;
            escreve(p, "novo");
        });
        ::close(fd);
        QVERIFY2(parcial.startsWith(caminho(u"r.pdf.parcial."_s)), qPrintable(parcial));
        QCOMPARE(le(caminho(u"r.pdf"_s)), QByteArray("novo"));
        QCOMPARE(arquivos(), (QStringList{u"r.pdf"_s, u"r.pdf.parcial"_s, u"r.pdf.parcial.viv0ab"_s}));
        QCOMPARE(le(caminho(u"r.pdf.parcial"_s)), QByteArray("do usuário"));
    }

    // Through a link the file linked to is replaced, and the link stays a link.
    void atravesDeLink()
    {
        escreve(caminho(u"real.tsv"_s), "anterior");
        QVERIFY(QFile::link(caminho(u"real.tsv"_s), caminho(u"atalho.tsv"_s)));
        gravaArquivo(caminho(u"atalho.tsv"_s), [](const QString &p) { escreve(p, "novo"); });
        QVERIFY(QFileInfo(caminho(u"atalho.tsv"_s)).isSymLink());
        QCOMPARE(le(caminho(u"real.tsv"_s)), QByteArray("novo"));
    }
};

QTEST_MAIN(tst_ConjuntoSaidas)
#include "tst_conjunto_saidas.moc"
