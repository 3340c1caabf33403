#pragma once

#include <QString>

#include <stdexcept>

namespace est03::estoque {

// A code field whose text is not a number. The action that read it stops here and the
// error window tells the user which field and which text.
class CampoInvalido : public std::runtime_error
{
public:
    CampoInvalido(const QString &campo, const QString &texto);
    QString campo() const { return m_campo; }
    QString texto() const { return m_texto; }

private:
    QString m_campo;
    QString m_texto;
};

// The trimmed text as a whole number; anything else raises CampoInvalido naming campo.
qint64 inteiroDoCampo(const QString &texto, const QString &campo);
// The trimmed text as a number ("1.5" and "1,5" both read); anything else raises CampoInvalido.
double numeroDoCampo(const QString &texto, const QString &campo);
// Where text that is not a number simply means "no restriction".
qint64 inteiroOuZero(const QString &texto);

} // namespace est03::estoque
