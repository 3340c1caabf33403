#pragma once

// Routines every window may call: the SQL template markers and the small database
// helpers. Each helper runs one statement on a temporary query of "Data_Base".

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace est03::db {
class Query;
}

// Every occurrence of antigo replaced by novo, left to right, without overlap;
// an empty antigo finds nothing.
QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo);

// Switches the template pieces of the given marker names on or off in the query's text.
// The query re-reads its parameters from the new text and keeps the bound values.
void HabilitaMarcadores(est03::db::Query &consulta, const QStringList &marcadores, bool habilitar);
// The same switch on a text.
QString HabilitaMarcadoresNoTexto(const QString &texto, const QStringList &marcadores, bool habilitar);

// Company name upper-cased (letters a to z only); "<Todas>" for 0 or less; empty when unknown.
QString NomeEmpresa(double Empresa);
// The current company's logo; a null image when there is none or it cannot be read.
QImage LogotipoEmpresa();
QString UsuarioBanco();
// The column Campo of the first row of Tabela whose CampoChave equals Valor, or a null
// variant. Tabela, Campo and CampoChave are the caller's identifiers and Condicao its
// fixed SQL condition: program constants, never user input.
QVariant BuscaCampo(const QString &Tabela, const QString &Campo, const QString &CampoChave,
                    const QString &Condicao, const QVariant &Valor);
// The session's current company, as an int inside the variant.
QVariant EmpresaAtual();
QDateTime DataHoraServidor();

// The IN-list table through which multi-valued filters reach the statements.
void LimpaClausulaIn(int Chave);
// The value's type chooses the column: numbers NUMERO, dates DATA, texts CARACTER.
// Any other type raises "Tipo de dado inválido!" before any statement runs.
void InsereClausulaIn(int Chave, const QVariant &Valor);
