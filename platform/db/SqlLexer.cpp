/*
 * Cuts statement text into tokens and collects its named parameters in one left-to-right pass. The
 * run loop looks at the character under the cursor and hands over to one scanner, which moves the
 * cursor past what it read and pushes at most one token. Blanks and comments give no token, yet
 * parameters named in comments are listed too. The first error ends the loop and is returned
 * beside the tokens read so far.
 */
#include "platform/db/SqlLexer.h"

#include <QHash>
#include <QRegularExpression>

namespace est03::db::sql {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Digits, $ and # may continue a word but not start one.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

class Lexer
{
public:
    explicit Lexer(const QString &text) : s(text) {}

    LexedText run()
    {
        while (i < s.size() && out.error.isEmpty()) {
            const QChar c = s[i];
            const size_t made = out.tokens.size();
            tokenStart = i;
            if (c.isSpace()) {
                ++i;
            } else if (c == u'-' && peek(1) == u'-') {
                const qsizetype end = s.indexOf(u'\n', i);
                comment(i + 2, end < 0 ? s.size() : end);
                i = end < 0 ? s.size() : end + 1;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
                if (end < 0) {
                    comment(i + 2, s.size());
                    fail(QStringLiteral("Unterminated comment in the statement text"));
                    break;
                }
                comment(i + 2, end);
                if (peek(2) == u'+')
                    hint(i + 3, end);
                i = end + 2;
            } else if (c == u'\'') {
                quoted(i + 1, u'\'');
            } else if ((c == u'q' || c == u'Q') && peek(1) == u'\'') {
                // The prefixed quotes are tested before plain words: otherwise q'[it's]' would
                // give the word q and a string cut off after "[it".
                qQuoted(i + 2);
            } else if ((c == u'n' || c == u'N') && peek(1) == u'\'') {
                quoted(i + 2, u'\'');
            } else if ((c == u'n' || c == u'N') && (peek(1) == u'q' || peek(1) == u'Q') && peek(2) == u'\'') {
                qQuoted(i + 3);
            } else if (c == u'"') {
                quotedIdent();
            } else if (c == u':') {
                colon(true);
            } else if (c.isDigit() || (c == u'.' && peek(1).isDigit())) {
                number();
            } else if (isWordStart(c)) {
                const qsizetype start = i;
                while (i < s.size() && isWordChar(s[i]))
                    ++i;
                push(TokenKind::Word, s.mid(start, i - start));
            } else {
                punct();
            }
            // Blanks and comments push nothing, and then the previous token's end must stay as it
            // is. The range from pos to end covers the source with its quotes and prefix: 'a''b'
            // spans six characters while its text a'b has three.
            if (out.tokens.size() > made)
                out.tokens.back().end = i;
        }
        return std::move(out);
    }

private:
    QChar peek(qsizetype ahead) const
    {
        // Past the end this gives a null QChar, which equals none of the characters tested for, so
        // callers need no bounds check of their own.
        return i + ahead < s.size() ? s[i + ahead] : QChar();
    }

    void fail(const QString &why)
    {
        if (out.error.isEmpty())
            out.error = why;
    }

    void push(TokenKind kind, const QString &text, int param = -1)
    {
        Token t;
        t.kind = kind;
        t.text = text;
        t.param = param;
        t.pos = tokenStart;
        out.tokens.push_back(std::move(t));
    }

    // Gives each distinct name one number, in order of first appearance. With :Id and later :ID
    // both tokens carry the same index, and paramNames keeps the first spelling, Id.
    int paramIndex(const QString &name)
    {
        const QString key = paramKey(name);
        const auto it = index.constFind(key);
        if (it != index.constEnd())
            return *it;
        const int n = int(out.paramNames.size());
        out.paramNames << name;
        index.insert(key, n);
        return n;
    }

    // A colon at i: "::" is one literal colon, ":NAME" a parameter. Inside comments
    // (live == false) the parameter is listed but no token is made.
    void colon(bool live)
    {
        if (peek(1) == u':') {
            if (live)
                push(TokenKind::Punct, QStringLiteral(":"));
            i += 2;
            return;
        }
        if (peek(1) == u'=') {
            if (live)
                push(TokenKind::Punct, QStringLiteral(":="));
            i += 2;
            return;
        }
        qsizetype j = i + 1;
        QString name;
        if (j < s.size() && s[j] == u'"') {
            const qsizetype end = s.indexOf(u'"', j + 1);
            // An empty or unclosed quoted name leaves name empty; the colon then becomes plain
            // punctuation and the quote is read again by the main loop.
            if (end > j + 1) {
                name = s.mid(j + 1, end - j - 1);
                j = end + 1;
            }
        } else {
            // There is no word-start test here, so :1 is a parameter named 1.
            while (j < s.size() && isWordChar(s[j]))
                ++j;
            name = s.mid(i + 1, j - i - 1);
        }
        if (name.isEmpty()) {
            if (live)
                push(TokenKind::Punct, QStringLiteral(":"));
            ++i;
            return;
        }
        const int n = paramIndex(name);
        if (live)
            push(TokenKind::Param, name, n);
        i = j;
    }

    // An optimizer hint, as Oracle reads it: only right after SELECT. ORDERED joins the
    // tables in the order the FROM clause names them.
    void hint(qsizetype from, qsizetype to)
    {
        // Comments make no token, so a hint still counts when another comment stands between it
        // and SELECT.
        if (out.tokens.empty() || !out.tokens.back().isWord(QLatin1String("SELECT")))
            return;
        static const QRegularExpression ordered(QStringLiteral("(^|\\s)ORDERED(\\s|$)"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (ordered.match(s.mid(from, to - from)).hasMatch())
            out.tokens.back().orderedHint = true;
    }

    // Scans a comment body for parameters; quotes in comments are plain text.
    void comment(qsizetype from, qsizetype to)
    {
        const qsizetype saved = i;
        const QString body = s.mid(from, to - from);
        Lexer inner(body);
        // The inner lexer starts from the names known so far and hands the grown list back, so
        // numbering runs on: after :A, a comment holding :B and :a adds B as 1 and finds a as 0.
        inner.index = index;
        inner.out.paramNames = out.paramNames;
        while (inner.i < body.size()) {
            if (body[inner.i] == u':')
                inner.colon(false);
            else
                ++inner.i;
        }
        out.paramNames = inner.out.paramNames;
        index = inner.index;
        i = saved;
    }

    void quoted(qsizetype from, QChar q)
    {
        QString text;
        qsizetype j = from;
        for (;;) {
            if (j >= s.size()) {
                fail(QStringLiteral("Unterminated string in the statement text"));
                i = s.size();
                return;
            }
            if (s[j] == q) {
                // A doubled quote stands for one quote character and does not end the string:
                // 'it''s' gives it's.
                if (j + 1 < s.size() && s[j + 1] == q) {
                    text += q;
                    j += 2;
                    continue;
                }
                break;
            }
            text += s[j++];
        }
        i = j + 1;
        push(TokenKind::String, text);
    }

    // Oracle's alternative quoting q'[...]', q'{...}', q'!...!'.
    void qQuoted(qsizetype from)
    {
        if (from >= s.size()) {
            fail(QStringLiteral("Unterminated string in the statement text"));
            i = s.size();
            return;
        }
        const QChar open = s[from];
        QChar close = open;
        if (open == u'[') close = u']';
        else if (open == u'(') close = u')';
        else if (open == u'{') close = u'}';
        else if (open == u'<') close = u'>';
        // Only the closing delimiter directly followed by a quote ends the text, so q'[a]b]' gives
        // a]b. A delimiter that is not an opening bracket closes with itself.
        const qsizetype end = s.indexOf(QString(close) + u'\'', from + 1);
        if (end < 0) {
            fail(QStringLiteral("Unterminated string in the statement text"));
            i = s.size();
            return;
        }
        push(TokenKind::String, s.mid(from + 1, end - from - 1));
        i = end + 2;
    }

    void quotedIdent()
    {
        const qsizetype end = s.indexOf(u'"', i + 1);
        if (end < 0) {
            fail(QStringLiteral("Unterminated quoted identifier in the statement text"));
            i = s.size();
            return;
        }
        // The token text keeps its double quotes, unlike a string's.
        push(TokenKind::QuotedIdent, s.mid(i, end - i + 1));
        i = end + 1;
    }

    void number()
    {
        const qsizetype start = i;
        while (i < s.size() && s[i].isDigit())
            ++i;
        // A dot followed by a second dot is left out of the number; a single trailing dot is
        // taken, so "5." is one token.
        if (i < s.size() && s[i] == u'.' && peek(1) != u'.') {
            ++i;
            while (i < s.size() && s[i].isDigit())
                ++i;
        }
        if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
            qsizetype j = i + 1;
            if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
                ++j;
            // The exponent is taken only when a digit follows: 2E-3 is one number, but 2Ex gives 2
            // and then the word Ex.
            if (j < s.size() && s[j].isDigit()) {
                i = j;
                while (i < s.size() && s[i].isDigit())
                    ++i;
            }
        }
        push(TokenKind::Number, s.mid(start, i - start));
    }

    void punct()
    {
        // Pairs are tried before single characters, so <= does not fall apart into < and =.
        static const char *const two[] = {"||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "**"};
        for (const char *t : two) {
            if (s[i] == QLatin1Char(t[0]) && peek(1) == QLatin1Char(t[1])) {
                push(TokenKind::Punct, QString::fromLatin1(t, 2));
                i += 2;
                return;
            }
        }
        push(TokenKind::Punct, QString(s[i]));
        ++i;
    }

    // Held by reference, so the text must outlive the lexer; comment() keeps its body in a local
    // for this reason.
    const QString &s;
    qsizetype i = 0;
    qsizetype tokenStart = 0;
    LexedText out;
    QHash<QString, int> index;
};

} // namespace

QString paramKey(const QString &name)
{
    return name.toCaseFolded();
}

LexedText lex(const QString &text)
{
    return Lexer(text).run();
}

} // namespace est03::db::sql
