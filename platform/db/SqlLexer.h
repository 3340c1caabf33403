#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace est03::db::sql {

enum class TokenKind {
    Word,          // identifier or keyword, as written
    QuotedIdent,   // "..." including the quotes
    String,        // the literal's content, quotes removed and '' undone
    Number,
    Param,         // :NAME; index into LexedText::paramNames
    Punct,         // operators and punctuation; "::" in live text comes out as ":"
    Sysdate,       // set by the adapter: the statement's one server clock value
};

struct Token
{
    TokenKind kind = TokenKind::Punct;
    QString text;
    int param = -1;
    qsizetype pos = 0;   // where the token stands in the text: [pos, end)
    qsizetype end = 0;
    // A SELECT followed by the hint /*+ ORDERED */: its FROM joins in the order written.
    bool orderedHint = false;

    bool isWord(QLatin1String w) const
    {
        return kind == TokenKind::Word && text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool isPunct(QLatin1String p) const { return kind == TokenKind::Punct && text == p; }
};

// An Oracle statement text read the way the database engine of the library reads it:
// ":NAME" is a named parameter anywhere, comments included, and "::" is one literal
// colon. Comments and blanks are not kept as tokens; parameters that stand only in
// comments are listed but never reach the statement that runs. The one hint read is
// ORDERED right after a SELECT (Token::orderedHint).
struct LexedText
{
    std::vector<Token> tokens;
    QStringList paramNames;   // first spelling of each name, in order of first occurrence
    QString error;            // e.g. an unterminated string; reported when the text runs
};

LexedText lex(const QString &text);

// Key under which parameter names compare (without regard to letter case).
QString paramKey(const QString &name);

} // namespace est03::db::sql
