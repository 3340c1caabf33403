/*
 * Checks the functions that replace text and that switch marked pieces of SQL templates on and
 * off, from fixed tables up to a live query. An active piece sits between two small closed
 * comments, while an inactive one lies inside a single comment with its colons doubled.
 * TemplateModel renders both forms independently of the tested code, so that random templates can
 * be switched step by step and compared with the model's state. Malformed texts have no model and
 * are checked for settling only. The last test goes through Query, where switching also changes
 * the list of parameters.
 */
#include "dbutil/U_KELDA.h"
#include "platform/db/Query.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <iterator>
#include <vector>

// A template as a sequence of plain text and marker pieces, rendered in any switch state.
struct TemplateModel
{
    struct Segment
    {
        // Held as it reads when switched on, with colons not yet doubled; render() doubles them on
        // a copy.
        QString text;
        QString name;   // empty: plain text
    };
    std::vector<Segment> segments;
    // Must hold the name of each marked segment, since callers build the state map from this list
    // and render() looks names up with at(), which throws on a missing one.
    QStringList names;

    QString render(const std::map<QString, bool> &on) const
    {
        QString out;
        for (const Segment &s : segments) {
            if (s.name.isEmpty()) {
                out += s.text;
            } else if (on.at(s.name)) {
                out += QLatin1String("/*") + s.name + QLatin1String("(I)*/") + s.text + QLatin1String("/*") + s.name
                     + QLatin1String("(F)*/");
            } else {
                QString doubled = s.text;
                // Existing pairs double as well, which keeps the change reversible: ":P" becomes
                // "::P" and "X::Y" becomes "X::::Y".
                doubled.replace(QLatin1Char(':'), QLatin1String("::"));
                out += QLatin1String("/*") + s.name + QLatin1String("(R)") + doubled + s.name + QLatin1String("(R)*/");
            }
        }
        return out;
    }
};

using namespace Qt::StringLiterals;

namespace {

// Fragments of SQL, parameters and literal colons; never a comment delimiter.
const char *const Words[] = {"SELECT", "X.A", "FROM", "T_ATUAL X,", "AND", "=", ":P_DATA", ":P_CAMARA", "::",
                             ":", "'a:b'", "P_DATA", "(R)", "(I)", "ORDER BY 1", "\n", "NVL(X.B, 0)", ",", "SEM"};

QString randomText(QRandomGenerator &rng, int maxWords)
{
    // Each word gets a space in front and the text a space at the end, so zero words give a single
    // space. The spaces also keep "P_DATA" followed by "(R)" from joining into something that
    // reads as a marker.
    QString t;
    // bounded() excludes its upper limit, hence the + 1: maxWords 3 gives 0 to 3 words.
    const int n = rng.bounded(maxWords + 1);
    for (int i = 0; i < n; ++i)
        t += QLatin1Char(' ') + QLatin1String(Words[rng.bounded(int(std::size(Words)))]);
    return t + QLatin1Char(' ');
}

// Names as the templates have them: related prefixes, and random ones, with no name the
// ending of another.
QStringList randomNames(QRandomGenerator &rng)
{
    static const QStringList pool = {QStringLiteral("P_DATA"),        QStringLiteral("P_DATA_BASE"),
                                     QStringLiteral("P_DATA_EMBALAGEM"), QStringLiteral("P_CAMARA"),
                                     QStringLiteral("P_SEM_CAMARA"),  QStringLiteral("SEM_CONTRATO"),
                                     QStringLiteral("F_HOJE"),        QStringLiteral("F_ONTEM")};
    QStringList candidates;
    for (const QString &n : pool) {
        // Each pool name is taken about half the time, so related names turn up both together and
        // alone.
        if (rng.bounded(2))
            candidates << n;
    }
    const int extra = rng.bounded(4);
    for (int i = 0; i < extra; ++i) {
        QString n;
        const int len = 1 + rng.bounded(6);
        // Index 0 to 7 covers the eight characters and leaves out the literal's terminating null.
        for (int k = 0; k < len; ++k)
            n += QLatin1Char("ABCP_019"[rng.bounded(8)]);
        candidates << n;
    }
    QStringList names;
    for (const QString &c : candidates) {
        bool clash = false;
        for (const QString &n : names)
            clash = clash || n.endsWith(c) || c.endsWith(n);
        if (!clash)
            names << c;
    }
    // Happens when nothing was drawn, as the first candidate has nothing to clash with. A template
    // needs at least one name to have a piece to switch.
    if (names.isEmpty())
        names << QStringLiteral("P_LINHA");
    return names;
}

// Gives each name one to four pieces, mixes them and puts plain text before, between and after
// them. Marked pieces therefore never nest or cross, which is what render() can represent.
TemplateModel randomTemplate(QRandomGenerator &rng)
{
    TemplateModel m;
    m.names = randomNames(rng);
    std::vector<QString> pieces;
    for (const QString &n : m.names) {
        // Several pieces under one name check that a switch reaches all of them and not just the
        // first.
        const int count = 1 + rng.bounded(4);
        for (int i = 0; i < count; ++i)
            pieces.push_back(n);
    }
    // Shuffle the pieces of all names among plain text.
    for (size_t i = pieces.size(); i > 1; --i)
        std::swap(pieces[i - 1], pieces[rng.bounded(int(i))]);
    for (const QString &n : pieces) {
        m.segments.push_back({randomText(rng, 3), QString()});
        m.segments.push_back({randomText(rng, 5), n});
    }
    m.segments.push_back({randomText(rng, 3), QString()});
    return m;
}

} // namespace

class TestMarkers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before substituiTexto() and then calls that once per row. The column names
    // must match the QFETCH variables there.
    void substituiTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("antigo");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("every occurrence") << u"a:b:c"_s << u":"_s << u"::"_s << u"a::b::c"_s;
        QTest::newRow("none") << u"abc"_s << u"x"_s << u"y"_s << u"abc"_s;
        // An empty search text leaves the input as it is instead of matching between the letters.
        QTest::newRow("empty search") << u"abc"_s << u""_s << u"y"_s << u"abc"_s;
        // The scan goes on after the matched text: "aa" is taken at position 0, then the single
        // "a" at position 2 has no partner and stays.
        QTest::newRow("no overlap") << u"aaa"_s << u"aa"_s << u"b"_s << u"ba"_s;
        // Each "a" turns into "aa" and the search resumes behind it; searching the inserted text
        // again would never end.
        QTest::newRow("inserted text not searched again") << u"aa"_s << u"a"_s << u"aa"_s << u"aaaa"_s;
        QTest::newRow("letter case counts") << u"Abc abc"_s << u"abc"_s << u"x"_s << u"Abc x"_s;
        QTest::newRow("remove") << u"*BDE*X*BDE*Y"_s << u"*BDE*"_s << u""_s << u"XY"_s;
        QTest::newRow("whole text") << u"::"_s << u"::"_s << u":"_s << u":"_s;
    }
    void substituiTexto()
    {
        QFETCH(QString, texto);
        QFETCH(QString, antigo);
        QFETCH(QString, novo);
        QFETCH(QString, resultado);
        QCOMPARE(SubstituiTexto(texto, antigo, novo), resultado);
    }

    void switchText_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("expected");
        // stored and off are the same template in its two states, so the next four rows can use
        // them as input and as expected result in either direction.
        const QString stored = QStringLiteral("WHERE T.ATIVO = 1 /*F_COR(I)*/ AND T.COR = :P_COR /*F_COR(F)*/ ORDER BY T.ID");
        const QString off = QStringLiteral("WHERE T.ATIVO = 1 /*F_COR(R) AND T.COR = ::P_COR F_COR(R)*/ ORDER BY T.ID");
        QTest::newRow("worked example off") << stored << QStringList{u"F_COR"_s} << false << off;
        QTest::newRow("worked example on again") << off << QStringList{u"F_COR"_s} << true << stored;
        // The name is already off, so its text must be left alone; doubling again would turn
        // "::P_COR" into "::::P_COR".
        QTest::newRow("off twice changes nothing") << off << QStringList{u"F_COR"_s} << false << off;
        QTest::newRow("on twice changes nothing") << stored << QStringList{u"F_COR"_s} << true << stored;
        QTest::newRow("unknown name") << stored << QStringList{u"F_X"_s} << false << stored;
        // Without an end marker there is no piece to switch, and the text comes back unchanged.
        QTest::newRow("start without end") << u"A /*F_X(I)*/ B"_s << QStringList{u"F_X"_s} << false << u"A /*F_X(I)*/ B"_s;
        // Colons that are not parameters go through the same doubling, and the next row halves
        // them again: "::::" back to "::" and "::P" to ":P".
        QTest::newRow("literal double colon")
            << u"/*L(I)*/ X::Y :P /*L(F)*/"_s << QStringList{u"L"_s} << false << u"/*L(R) X::::Y ::P L(R)*/"_s;
        QTest::newRow("literal double colon back")
            << u"/*L(R) X::::Y ::P L(R)*/"_s << QStringList{u"L"_s} << true << u"/*L(I)*/ X::Y :P /*L(F)*/"_s;
        // All three names begin with P_DATA, so a match has to include the parenthesis that
        // follows the name.
        const QString dates = QStringLiteral("/*P_DATA(I)*/ A = :D /*P_DATA(F)*/ /*P_DATA_BASE(I)*/ B = :DB "
                                             "/*P_DATA_BASE(F)*/ /*P_DATA_EMBALAGEM(I)*/ C = :DE /*P_DATA_EMBALAGEM(F)*/");
        QTest::newRow("P_DATA leaves its longer names")
            << dates << QStringList{u"P_DATA"_s} << false
            << QStringLiteral("/*P_DATA(R) A = ::D P_DATA(R)*/ /*P_DATA_BASE(I)*/ B = :DB /*P_DATA_BASE(F)*/ "
                              "/*P_DATA_EMBALAGEM(I)*/ C = :DE /*P_DATA_EMBALAGEM(F)*/");
        const QString chambersOff = QStringLiteral("/*P_SEM_CAMARA(R) S = 1 P_SEM_CAMARA(R)*/ /*P_CAMARA(R) C = ::C P_CAMARA(R)*/");
        QTest::newRow("P_CAMARA leaves P_SEM_CAMARA")
            << chambersOff << QStringList{u"P_CAMARA"_s} << true
            << QStringLiteral("/*P_SEM_CAMARA(R) S = 1 P_SEM_CAMARA(R)*/ /*P_CAMARA(I)*/ C = :C /*P_CAMARA(F)*/");
        // F_HOJE marks two separate pieces with F_ONTEM between them, so one switch has to change
        // text on both sides of another name's piece.
        const QString sources = QStringLiteral(
            "SELECT X.A /*F_HOJE(I)*/ FROM T_ATUAL X, /*F_HOJE(F)*/ /*F_ONTEM(I)*/ FROM T_HIST X, /*F_ONTEM(F)*/ "
            "U Y WHERE X.K = Y.K /*F_HOJE(I)*/ AND X.FIM = 0 /*F_HOJE(F)*/");
        const QString bothOff = QStringLiteral(
            "SELECT X.A /*F_HOJE(R) FROM T_ATUAL X, F_HOJE(R)*/ /*F_ONTEM(R) FROM T_HIST X, F_ONTEM(R)*/ "
            "U Y WHERE X.K = Y.K /*F_HOJE(R) AND X.FIM = 0 F_HOJE(R)*/");
        QTest::newRow("two names off") << sources << QStringList{u"F_HOJE"_s, u"F_ONTEM"_s} << false << bothOff;
        QTest::newRow("two names off, other order") << sources << QStringList{u"F_ONTEM"_s, u"F_HOJE"_s} << false << bothOff;
        // Only F_ONTEM is named, so both F_HOJE pieces must stay inactive, doubled colons or not.
        QTest::newRow("as-of-date source on")
            << bothOff << QStringList{u"F_ONTEM"_s} << true
            << QStringLiteral("SELECT X.A /*F_HOJE(R) FROM T_ATUAL X, F_HOJE(R)*/ /*F_ONTEM(I)*/ FROM T_HIST X, "
                              "/*F_ONTEM(F)*/ U Y WHERE X.K = Y.K /*F_HOJE(R) AND X.FIM = 0 F_HOJE(R)*/");
    }
    void switchText()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, names);
        QFETCH(bool, on);
        QFETCH(QString, expected);
        QCOMPARE(HabilitaMarcadoresNoTexto(texto, names, on), expected);
    }

    // Any sequence of switches over generated templates gives exactly the text of the
    // model's state: off then on gives the stored text back, the order of names does not
    // matter, and a name never touches the pieces of another.
    void switchMatchesModelOnGeneratedTemplates()
    {
        // A fixed seed gives the same templates and switches in each run, so a failing round can
        // be repeated.
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 400; ++round) {
            const TemplateModel m = randomTemplate(rng);
            // Starts with all names on, the state in which stored is rendered.
            std::map<QString, bool> state;
            for (const QString &n : m.names)
                state[n] = true;
            const QString stored = m.render(state);
            QString text = stored;
            const int steps = 1 + rng.bounded(6);
            for (int s = 0; s < steps; ++s) {
                QStringList chosen;
                for (const QString &n : m.names) {
                    if (rng.bounded(2))
                        chosen << n;
                }
                // One step in four also asks for a name that no template has; it must change
                // nothing, and the count() check below keeps it out of the state.
                if (rng.bounded(4) == 0)
                    chosen << QStringLiteral("NAO_EXISTE");
                const bool on = rng.bounded(2);
                text = HabilitaMarcadoresNoTexto(text, chosen, on);
                for (const QString &n : chosen) {
                    if (state.count(n))
                        state[n] = on;
                }
                // Compared after each step, so a wrong switch shows up where it happens and cannot
                // be undone by a later one.
                QCOMPARE(text, m.render(state));
            }
            // Whatever the steps left off, switching all names on must restore the stored text to
            // the letter.
            text = HabilitaMarcadoresNoTexto(text, m.names, true);
            QCOMPARE(text, stored);
        }
    }

    // Texts that break the marker rules (stray, nested or crossed markers): the switch
    // ends, and a second identical switch finds nothing more to do.
    void brokenTemplatesEndAndSettle()
    {
        QRandomGenerator rng(7);
        // B_A ends with A, the overlap that randomNames() rules out.
        const QStringList names = {QStringLiteral("A"), QStringLiteral("B_A"), QStringLiteral("P")};
        const QStringList forms = {QStringLiteral("/*%1(I)*/"), QStringLiteral("/*%1(F)*/"),
                                   QStringLiteral("/*%1(R)"), QStringLiteral("%1(R)*/")};
        for (int round = 0; round < 400; ++round) {
            QString text;
            // From 0 to 11 tokens, so the empty text is covered as well.
            const int tokens = rng.bounded(12);
            for (int i = 0; i < tokens; ++i) {
                if (rng.bounded(3) == 0)
                    text += randomText(rng, 2);
                else
                    text += forms[rng.bounded(4)].arg(names[rng.bounded(3)]);
            }
            // Both draws may give the same name, so a repeated name in the list is tested too.
            const QStringList chosen = {names[rng.bounded(3)], names[rng.bounded(3)]};
            const bool on = rng.bounded(2);
            // No expected text exists for broken input; the test asks only that the result of one
            // switch is a fixed point of the same switch.
            const QString once = HabilitaMarcadoresNoTexto(text, chosen, on);
            QCOMPARE(HabilitaMarcadoresNoTexto(once, chosen, on), once);
        }
    }

    // The query re-reads its parameters from the switched text and keeps bound values.
    void switchedOffParametersLeaveTheQuery()
    {
        est03::db::Query q;
        // P_A occurs outside and inside the piece, P_B only inside it, and 'x::y' carries colons
        // that belong to a literal.
        q.setSqlText(QStringLiteral("SELECT * FROM T WHERE A = :P_A\n"
                                    "/*F_X(I)*/ AND B = :P_B AND C = :P_A AND D = 'x::y' /*F_X(F)*/"));
        q.paramByName(QStringLiteral("P_A")).setFloat(1);
        q.paramByName(QStringLiteral("P_B")).setFloat(2);

        HabilitaMarcadores(q, {QStringLiteral("F_X")}, false);
        QVERIFY(q.sqlText().contains(QStringLiteral("/*F_X(R) AND B = ::P_B")));
        // With its only occurrence inside the comment as "::P_B", P_B is no longer a parameter;
        // P_A survives through its occurrence outside.
        QVERIFY(!q.findParam(QStringLiteral("P_B")));
        QVERIFY(q.findParam(QStringLiteral("P_A")));
        // The lower-case name finds the same parameter, and its value has outlived the change of
        // text.
        QCOMPARE(q.paramByName(QStringLiteral("p_a")).value().toDouble(), 1.0);
        QCOMPARE(int(q.params().size()), 1);

        HabilitaMarcadores(q, {QStringLiteral("F_X")}, true);
        QVERIFY(q.findParam(QStringLiteral("P_B")));
        // P_B comes back as a new parameter: the value 2 was lost when it left the query and must
        // be set again before use.
        QVERIFY(!q.paramByName(QStringLiteral("P_B")).isBound());
        QCOMPARE(q.paramByName(QStringLiteral("P_A")).value().toDouble(), 1.0);
        QVERIFY(q.sqlText().contains(QStringLiteral("'x::y'")));
    }
};

// Supplies a main() with a core application and no GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMarkers)
#include "tst_markers.moc"
