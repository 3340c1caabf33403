/*
 * Takes over a database session that the host has already opened and sets it up for the library's
 * queries. An adoption connects the handle, reads the parameter rows left in the session table,
 * reconnects with these as the parameter list and picks the language from them. The after-connect
 * handler sets the role, the NLS parameters and the company through SQL. Text helpers turn the
 * rows into lines and look values up by name. The constructor installs the handler, so it is in
 * place before a handle is adopted.
 */
#include "U_Datamodule_Library.h"

#include "dbutil/U_KELDA.h"
#include "platform/db/DbError.h"
#include "ui/common/ArquivoSeguro.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

using est03::db::DbError;
using est03::db::Query;

TDataModule_Library *DataModule_Library = nullptr;

namespace {
// Must stay in step with the LIKE patterns in LeParametrosSessao, which repeat it literally.
const QString SessionPrefix = QStringLiteral("*BDE*");
}

// Scans once and closes a line at each break, so "a" CR LF LF "b" gives "a", an empty line and
// "b". A break at the end adds no empty line, and empty text gives an empty list.
QStringList LinhasDoTexto(const QString &texto)
{
    QStringList linhas;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            linhas << atual;
            atual.clear();
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

// Splits at the first equals sign only, so "X=a=b" yields "a=b". Lines without one are skipped,
// and names are compared untrimmed. With duplicates the earlier line wins. An empty result may
// mean an empty value or no such name; encontrado tells which.
QString ValorParametro(const QStringList &linhas, const QString &nome, bool *encontrado)
{
    for (const QString &linha : linhas) {
        const qsizetype eq = linha.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(linha).left(eq).compare(nome, Qt::CaseInsensitive) == 0) {
            if (encontrado)
                *encontrado = true;
            return linha.mid(eq + 1);
        }
    }
    if (encontrado)
        *encontrado = false;
    return QString();
}

TDataModule_Library::TDataModule_Library(QObject *owner)
    : QObject(owner)
    , siLangDispatcher_Main(est03::i18n::mainDispatcher())
    , cxLocalizer(est03::i18n::gridLocalizer())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setDatabaseName(QStringLiteral("Data_Base"));
    Database1.setParams(ParametrosIniciais());
    Database1.afterConnect = [this](est03::db::Database &) { Database1AfterConnect(); };
    siLangDispatcher_Main.setActiveLanguage(est03::i18n::Portuguese);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // The handler captures this, so it is detached before the teardown begins.
    Database1.afterConnect = nullptr;
    // Leaves the host's connection open: an adopted handle is only let go.
    Database1.closeDatasets();
    Database1.dropHandle();
    cxLocalizer.clear();
}

QStringList TDataModule_Library::ParametrosIniciais() const
{
    QStringList params = {
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    // The installation's own values (our server is the plant database file); nothing of
    // the kind is built in.
    const QString server = Database1.databaseFile();
    const QString user = qEnvironmentVariable("EST03_DB_USER");
    if (!server.isEmpty())
        params << QStringLiteral("SERVER NAME=") + server;
    if (!user.isEmpty())
        params << QStringLiteral("USER NAME=") + user;
    return params;
}

QString TDataModule_Library::ArquivoTraducao()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = ArquivoTraducao();
    if (!QFileInfo::exists(path))
        return;
    est03::ui::protegeArquivo(path, QStringLiteral("é o arquivo de tradução que o programa lê"));
    if (!cxLocalizer.loadFile(path)) {
        qWarning().noquote() << "traducaodevexpress.ini cannot be read; grid texts stay built in:" << path;
        return;
    }
    const int count = int(cxLocalizer.languages().size());
    if (count == 0)
        return;
    // Indexes start at 0: with two or more languages the second is chosen, with one the only one.
    cxLocalizer.selectLanguage(count >= 2 ? 1 : count - 1);
    cxLocalizer.setActive(true);
}

// A row named *BDE*LANGUAGE with c_value 2 becomes the line LANGUAGE=2. The n_value order decides
// which duplicate ValorParametro finds. The rows are consumed: a second call without new ones
// returns empty text.
QString TDataModule_Library::LeParametrosSessao()
{
    QStringList linhas;
    {
        Query q;
        q.addSql(QStringLiteral("select * from kelda.kelda_session where name like '*BDE*%' order by n_value"));
        q.open();
        while (!q.eof()) {
            const QString nome = SubstituiTexto(q.fieldByName(QStringLiteral("name")).asString(), SessionPrefix, QString());
            linhas << nome + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString();
            q.next();
        }
    }
    {
        Query q;
        q.addSql(QStringLiteral("delete kelda.kelda_session where name like '*BDE*%'"));
        q.execSql();
    }
    QString texto;
    for (const QString &linha : linhas)
        texto += linha + QLatin1String("\r\n");
    return texto;
}

void TDataModule_Library::AdotaSessao(sqlite3 *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("DBSync: the host passed no database handle"));
    AdotaConexao([&] { Database1.adoptHandle(handle); });
}

void TDataModule_Library::AdotaSessaoServidor(pg_conn *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("DBSync: the host passed no database handle"));
    AdotaConexao([&] { Database1.adoptServerHandle(handle); });
}

// Connects twice, because the parameter rows can only be read over the host's connection, yet must
// be in place before the final one. adota therefore has to be repeatable with the same handle,
// which dropHandle leaves open. The new list replaces the initial one and is not merged with it.
void TDataModule_Library::AdotaConexao(const std::function<void()> &adota)
{
    Database1.closeDatasets();
    Database1.dropHandle();
    adota();

    const QString texto = LeParametrosSessao();

    // The list can only be replaced while nothing is connected.
    Database1.dropHandle();
    Database1.setParams(LinhasDoTexto(texto));
    adota();

    bool ok = false;
    // A missing, empty or non-numeric LANGUAGE makes toInt fail and return 0, hence the explicit
    // fallback.
    int idioma = ValorParametro(Database1.params(), QStringLiteral("LANGUAGE")).toInt(&ok);
    if (!ok)
        idioma = est03::i18n::Portuguese;
    siLangDispatcher_Main.setActiveLanguage(idioma);
}

namespace {
// The role's password goes into the statement text (SET ROLE takes no parameters), so
// it must be a plain word, and no error may carry it out.
QString senhaDoPapel(const est03::db::Database &database)
{
    const QString senha = database.rolePassword();
    if (senha.isEmpty())
        throw std::runtime_error(
            "The password of the KELDA_USER role is not configured (EST03_ROLE_PASSWORD or the "
            "Database/RolePassword setting of EST03_CONFIG)");
    static const QRegularExpression palavra(QStringLiteral("^[A-Za-z0-9_$#]+$"));
    if (!palavra.match(senha).hasMatch())
        throw std::runtime_error("The password of the KELDA_USER role holds characters a role password cannot have");
    return senha;
}

// Masks each exact occurrence, even one that is an ordinary word of the message. senha must not be
// empty, or stars would be inserted between the characters; senhaDoPapel has already refused that.
QString semSenha(QString texto, const QString &senha)
{
    return texto.replace(senha, QStringLiteral("********"));
}
} // namespace

void TDataModule_Library::Database1AfterConnect()
{
    {
        const QString senha = senhaDoPapel(Database1);
        Query q;
        q.addSql(QStringLiteral("SET ROLE KELDA_USER IDENTIFIED BY ") + senha);
        try {
            q.execSql();
        } catch (const DbError &e) {
            // Both parts are masked, since the statement text holds the password and the message
            // may quote it.
            throw DbError(semSenha(e.message(), senha), semSenha(e.statement(), senha));
        }
    }
    {
        Query q;
        q.addSql(QStringLiteral("BEGIN KELDA.SET_NLS_PARAMETERS; END;"));
        q.execSql();
    }
    double empresa = 1;
    bool encontrado = false;
    const QString valor = ValorParametro(Database1.params(), QStringLiteral("DEFAULT COMPANY"), &encontrado);
    // textToFloat may have touched empresa before failing, so the default is set again. A list
    // with DEFAULT COMPANY=3 selects company 3; without the entry it is 1.
    if (!encontrado || !est03::i18n::defaultFormatSettings().textToFloat(valor, &empresa))
        empresa = 1;
    SetEmpresa(empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    Query q;
    q.addSql(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setFloat(codigo_empresa);
    q.execSql();
}
