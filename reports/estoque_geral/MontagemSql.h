#pragma once

#include <QHash>
#include <QString>

namespace est03::estoque {

// Assembles a stock statement from the family's shared parts (sql/familia.sql) and what a
// break changes (sql/<break>.sql). Both files are made of sections that start with a line
// "-- @@ name"; "{{name}}" in a section is replaced by that section, the break's own
// first. A placeholder alone on its line brings the section's lines (none when empty);
// within a line it brings the section's text, trimmed. `apelidos` maps a placeholder to
// another section's name (the analytic and addressed details differ that way).
// Throws std::logic_error for an unknown section or a cycle: templates are program text.
QString montaSql(const QString &arquivoQuebra, const QString &raiz, const QHash<QString, QString> &apelidos = {});

// The sections of a template text, by name.
QHash<QString, QString> secoesSql(const QString &texto);

} // namespace est03::estoque
