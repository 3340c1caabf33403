/*
 * Puts a plain Portuguese sentence before SQLite's error text when the database file or the access
 * to it is at fault, judged by the result code first and by the wording second, and otherwise
 * returns the text unchanged.
 */
#include "platform/db/SqliteMessage.h"

namespace est03::db {

namespace {

QString explicacao(int code, const QString &texto)
{
    auto tem = [&texto](const char *s) { return texto.contains(QLatin1String(s), Qt::CaseInsensitive); };
    // The low byte is the primary result code: an extended code such as 266 (10 + 256) counts as
    // SQLITE_IOERR, 10.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("O arquivo do banco de dados da planta está danificado e não pode ser lido. "
                              "Avise o responsável pelo banco de dados.");
    case SQLITE_READONLY:
        return QStringLiteral("O banco de dados da planta está aberto somente para leitura: não é possível gravar nele.");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("Não foi possível ler ou gravar o arquivo do banco de dados da planta "
                              "(o arquivo foi removido ou está inacessível).");
    case SQLITE_FULL:
        return QStringLiteral("Não há espaço em disco para o banco de dados da planta.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("O banco de dados da planta está ocupado por outro programa. Tente novamente.");
    default:
        break;
    }
    // A routine of the database passes the engine's text on as its own error.
    if (tem("malformed") || tem("file is not a database"))
        return explicacao(SQLITE_CORRUPT, QString());
    // The nested calls pass an empty text, so they end in the switch and cannot recurse again.
    if (tem("readonly database"))
        return explicacao(SQLITE_READONLY, QString());
    if (tem("disk I/O error") || tem("unable to open database file"))
        return explicacao(SQLITE_IOERR, QString());
    if (tem("database or disk is full"))
        return explicacao(SQLITE_FULL, QString());
    return QString();
}

} // namespace

QString sqliteMessage(int code, const QString &engineText)
{
    const QString claro = explicacao(code, engineText);
    // A text that already begins with the sentence is not wrapped a second time.
    if (claro.isEmpty() || engineText.startsWith(claro))
        return engineText;
    return claro + QStringLiteral(" (") + engineText + QStringLiteral(")");
}

QString sqliteMessage(sqlite3 *db)
{
    // SQLite leaves the handle null when it has no memory for one.
    if (!db)
        return QStringLiteral("out of memory");
    return sqliteMessage(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace est03::db
