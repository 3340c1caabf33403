/*
 * Database helpers that look up the company, its logo, the user, the server's time and single
 * fields, switch marked parts of a statement on or off, and fill the CLAUSULA_IN table. Each
 * lookup builds its own Query, names no connection, and reads at most the first row. CLAUSULA_IN
 * holds lists of values under a numeric key, which a statement reads with IN (SELECT ... WHERE
 * CHAVE = n). For such a list, clear the key with LimpaClausulaIn, call InsereClausulaIn once per
 * value, and then open the statement.
 */
#include "U_KELDA.h"

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/i18n/FormatSettings.h"

#include <QMetaType>
#include <QRegularExpression>

#include <stdexcept>

using est03::db::Query;

QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo)
{
    return est03::db::sql::replaceAll(texto, antigo, novo);
}

QString HabilitaMarcadoresNoTexto(const QString &texto, const QStringList &marcadores, bool habilitar)
{
    return est03::db::sql::switchMarkers(texto, marcadores, habilitar);
}

// The text is read, switched and set again as a whole, so this belongs before the query is opened.
void HabilitaMarcadores(Query &consulta, const QStringList &marcadores, bool habilitar)
{
    consulta.setSqlText(HabilitaMarcadoresNoTexto(consulta.sqlText(), marcadores, habilitar));
}

// Zero or a negative code stands for all companies and is answered without touching the database.
// A code that is not in the table gives a null string. A name stored as "Comércio Ltda" comes back
// as "COMéRCIO LTDA".
QString NomeEmpresa(double Empresa)
{
    if (Empresa <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    q.addSql(QStringLiteral("select RAZAO_SOCIAL NOME from KELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setFloat(Empresa);
    q.open();
    if (q.eof())
        return QString();
    // Only a to z: accented letters keep their case, as the printed headers have them.
    QString name = q.fieldByName(QStringLiteral("NOME")).asString();
    for (QChar &c : name) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return name;
}

// The result is a null image when there is no row for the current company, when the column is
// null, when the bytes are not a picture Qt can read, or when the query throws. Callers need only
// test isNull().
QImage LogotipoEmpresa()
{
    try {
        Query q;
        q.addSql(QStringLiteral("SELECT LOGOTIPO FROM KELDA_FIS.EMPRESA"));
        q.addSql(QStringLiteral(" WHERE CODIGO_EMPRESA = KELDA.PKG_KELDA.GET_EMPRESA"));
        q.open();
        if (q.eof())
            return QImage();
        const est03::db::Field &f = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (f.isNull())
            return QImage();
        QImage image;
        // No format is given, so Qt recognises it from the bytes themselves.
        if (!image.loadFromData(f.value().toByteArray()))
            return QImage();
        return image;
    } catch (...) {
        // The header simply prints without a logo.
        return QImage();
    }
}

QString UsuarioBanco()
{
    // The alias is quoted because USER is a reserved word. DUAL has one row, so the field is read
    // without testing eof.
    Query q;
    q.addSql(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

namespace {

// Identifiers of BuscaCampo go into the statement text, so they must be plain names.
void checkIdentifier(const QString &what, const QString &name)
{
    // One or more names joined by points: KELDA_FIS.EMPRESA passes, while an empty text, a name
    // with a space and one ending in a point are refused. Being static, the pattern is built once.
    static const QRegularExpression identifier(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    if (!identifier.match(name).hasMatch())
        throw std::invalid_argument(
            (QStringLiteral("BuscaCampo: %1 inválido: %2").arg(what, name)).toStdString());
}

// The text form of a value under the library's default format settings.
QString textoDoValor(const QVariant &valor)
{
    const est03::i18n::FormatSettings &fs = est03::i18n::defaultFormatSettings();
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return fs.dateToText(valor.toDate());
    case QMetaType::QDateTime:
        return fs.dateTimeToText(valor.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        // The embedded database reads numbers with a point.
        return QString::number(valor.toDouble(), 'g', 15);
    default:
        return valor.toString();
    }
}

} // namespace

// Returns the first column of the first row found, or an invalid QVariant when there is none. For
// example, Tabela KELDA_FIS.EMPRESA, Campo RAZAO_SOCIAL, CampoChave CODIGO_EMPRESA and Valor 3
// give SELECT RAZAO_SOCIAL FROM KELDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1, with "3" bound. A
// malformed name throws before any statement is built.
QVariant BuscaCampo(const QString &Tabela, const QString &Campo, const QString &CampoChave,
                    const QString &Condicao, const QVariant &Valor)
{
    checkIdentifier(QStringLiteral("tabela"), Tabela);
    checkIdentifier(QStringLiteral("campo"), Campo);
    checkIdentifier(QStringLiteral("campo chave"), CampoChave);
    QString text = QLatin1String("SELECT ") + Campo + QLatin1String(" FROM ") + Tabela + QLatin1String(" WHERE ")
                   + CampoChave + QLatin1String(" = :1");
    // Condicao is SQL text and not a value: it becomes part of the statement, and the identifier
    // check does not cover it.
    if (!Condicao.isEmpty())
        text = est03::db::sql::appendCondition(text, Condicao);
    Query q;
    q.setSqlText(text);
    // The key is bound as text whatever its type, which is why textoDoValor has to write it in a
    // form the database can compare with the column.
    q.paramByName(QStringLiteral("1")).setText(textoDoValor(Valor));
    q.open();
    if (q.eof())
        return QVariant();
    return q.field(0).value();
}

QVariant EmpresaAtual()
{
    Query q;
    q.addSql(QStringLiteral("select KELDA.PKG_KELDA.Get_Empresa EMPRESA from dual"));
    q.open();
    // Narrowed to int, one of the types InsereClausulaIn takes as a number.
    return QVariant(int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QDateTime DataHoraServidor()
{
    Query q;
    q.addSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

void LimpaClausulaIn(int Chave)
{
    // Only the rows of this key go; lists under other keys stay. Without this step, values from an
    // earlier selection would remain in the list beside the new ones.
    Query q;
    q.addSql(QStringLiteral("DELETE KELDA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setInteger(Chave);
    q.execSql();
}

// Adds one value to the list of a key, in the column that fits its type: 17 goes to NUMERO, a date
// to DATA and a string to CARACTER. The statement that uses the list must read that same column.
void InsereClausulaIn(int Chave, const QVariant &Valor)
{
    enum class Coluna { Numero, Data, Caracter, Nenhuma };
    Coluna coluna = Coluna::Nenhuma;
    if (!Valor.isNull()) {
        switch (Valor.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Float:
        case QMetaType::Double:
        case QMetaType::UChar:
            coluna = Coluna::Numero;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            coluna = Coluna::Data;
            break;
        case QMetaType::QString:
            coluna = Coluna::Caracter;
            break;
        default:
            break;
        }
    }
    // Thrown before any SQL runs, for a null value and for types outside the list above. That
    // includes qint64 and bool, which a caller has to turn into int or double first.
    if (coluna == Coluna::Nenhuma)
        throw std::invalid_argument(QStringLiteral("Tipo de dado inválido!").toStdString());

    Query q;
    q.addSql(QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN ( CHAVE , "));
    switch (coluna) {
    case Coluna::Numero: q.addSql(QStringLiteral("NUMERO ) ")); break;
    case Coluna::Data: q.addSql(QStringLiteral("DATA )")); break;
    // Only Caracter can get here, since Nenhuma has already thrown.
    default: q.addSql(QStringLiteral("CARACTER ) ")); break;
    }
    q.addSql(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setInteger(Chave);
    // Each value keeps its own type on the way in: no locale text to misread.
    est03::db::Param &dados = q.paramByName(QStringLiteral("DADOS"));
    switch (Valor.typeId()) {
    case QMetaType::QDate: dados.setDate(Valor.toDate()); break;
    case QMetaType::QDateTime: dados.setDateTime(Valor.toDateTime()); break;
    case QMetaType::QString: dados.setText(Valor.toString()); break;
    // The five numeric types all go in as double, which holds every int exactly.
    default: dados.setFloat(Valor.toDouble()); break;
    }
    q.execSql();
}
