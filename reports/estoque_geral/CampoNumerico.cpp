/*
 * Converts typed field text to numbers, either strictly, with an exception that carries the field
 * and its text, or leniently, with zero for what does not parse.
 */
#include "CampoNumerico.h"

#include <QLocale>

#include <cmath>

namespace est03::estoque {

namespace {
std::string mensagem(const QString &campo, const QString &texto)
{
    return QStringLiteral("O campo \"%1\" contém \"%2\", que não é um número válido. Corrija o valor e tente novamente.")
        .arg(campo, texto)
        .toStdString();
}
} // namespace

CampoInvalido::CampoInvalido(const QString &campo, const QString &texto)
    : std::runtime_error(mensagem(campo, texto)), m_campo(campo), m_texto(texto)
{
}

// Decimals and values beyond 64 bits are refused.
qint64 inteiroDoCampo(const QString &texto, const QString &campo)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw CampoInvalido(campo, texto);
    return v;
}

double numeroDoCampo(const QString &texto, const QString &campo)
{
    const QString t = texto.trimmed();
    // Thousands separators would make "1,5" read as 15: only decimal commas or points.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    br.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // The C reading comes first, so "1.500" is 1.5, not 1500; "1,5" fails there and is read by br.
    // "1.234,5" fails in both.
    double v = c.toDouble(t, &ok);
    if (!ok)
        v = br.toDouble(t, &ok);
    // The C locale accepts "inf" and "nan" as numbers; these stop here.
    if (!ok || !std::isfinite(v))
        throw CampoInvalido(campo, texto);
    return v;
}

// A typed 0 and unreadable text such as "12a" give the same result.
qint64 inteiroOuZero(const QString &texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace est03::estoque
