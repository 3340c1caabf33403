#pragma once

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/Localizer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;
struct pg_conn;

// The library's data module: its one database component "Data_Base", through which
// every query of the library runs on the host's connection, the language dispatcher
// and the localizer of the grid controls.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    est03::db::Database Database1;
    est03::i18n::LanguageDispatcher &siLangDispatcher_Main;
    est03::i18n::Localizer &cxLocalizer;

    // The session hand-over of DBSync: adopt the host's handle, take over the session
    // parameter rows as the parameter list and select the language they name.
    void AdotaSessao(sqlite3 *handle);
    // The same on a server connection (libpq).
    void AdotaSessaoServidor(pg_conn *handle);

    // Makes codigo_empresa the current company of the database session.
    void SetEmpresa(double codigo_empresa);

    // The ORACLE driver settings the component is built with, and the server and user
    // of the installation when they are configured.
    QStringList ParametrosIniciais() const;
    static QString ArquivoTraducao();   // "traducaodevexpress.ini" beside the host executable

private:
    void DataModuleCreate();
    void Database1AfterConnect();
    // Reads the "*BDE*" rows of the session table as name=value lines ended by CR LF,
    // then deletes them.
    QString LeParametrosSessao();
    void AdotaConexao(const std::function<void()> &adota);
};

extern TDataModule_Library *DataModule_Library;

// The line list of a text, as a string list reads it: lines end with CR LF, LF or CR.
QStringList LinhasDoTexto(const QString &texto);
// The value of the first name=value line whose name matches (letter case ignored).
QString ValorParametro(const QStringList &linhas, const QString &nome, bool *encontrado = nullptr);
