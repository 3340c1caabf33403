/*
 * Drives a TNumEdit with simulated keys, clicks and focus changes in a real window, then compares
 * its text, selection, painted text and beeps with expected values. A plain QLineEdit beside it
 * gives the focus somewhere to go, because entering the field selects its text and leaving it
 * triggers the range check. Text with the focus is raw and has no thousands separators;
 * paintedText() gives the formatted number. The expected strings depend on the comma being set in
 * the shared format settings before a field is created.
 */
#include "ui/common/NumEdit.h"

#include "platform/i18n/FormatSettings.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Under Brazilian settings: comma as decimal separator, full stop between thousands.
class TestNumEdit : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once; init and cleanup run around each test function and, for the
    // table-driven ones, around each row, so no row sees the state left by another.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a slot named like a test plus _data first, then runs the test once per row.
    void typing_data();
    void typing();
    void readsText_data();
    void readsText();
    void paintsWithSeparators();
    void rangeKeepsTheFocus();
    void rangeCallsHandlerInsteadOfBeep();
    void clickSelectsAll();

private:
    // Types tokens: "<Home>", "<End>", "<Enter>", "<Left>", anything else character by character.
    void type(const QStringList &tokens);

    // Owns both fields below as parent, so those pointers are valid only between init() and
    // cleanup().
    std::unique_ptr<QWidget> m_window;
    TNumEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
    QChar m_savedSeparator;
};

void TestNumEdit::initTestCase()
{
    m_savedSeparator = est03::i18n::defaultFormatSettings().decimalSeparator;
    est03::i18n::defaultFormatSettings().decimalSeparator = u',';
}

void TestNumEdit::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_edit = new TNumEdit(m_window.get());
    // The "component name" row of readsText_data sets this same string as the text.
    m_edit->setObjectName(u"NumEdit1"_s);
    m_other = new QLineEdit(m_window.get());
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
    m_window->show();
    m_window->activateWindow();
    // Focus changes take effect only in an active window. A failure here makes Qt Test skip the
    // test function.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Starting outside the edit makes the setFocus() in a test a real focus entry, with its
    // select-all.
    m_other->setFocus();
}

void TestNumEdit::cleanup()
{
    m_window.reset();
    est03::i18n::defaultFormatSettings().decimalSeparator = u',';
}

// Keys go straight to m_edit. A token that matches no branch is typed literally, so a misspelled
// "<...>" would arrive as characters.
void TestNumEdit::type(const QStringList &tokens)
{
    for (const QString &t : tokens) {
        if (t == u"<Home>"_s)
            QTest::keyClick(m_edit, Qt::Key_Home);
        else if (t == u"<End>"_s)
            QTest::keyClick(m_edit, Qt::Key_End);
        else if (t == u"<Left>"_s)
            QTest::keyClick(m_edit, Qt::Key_Left);
        else if (t == u"<Enter>"_s)
            QTest::keyClick(m_edit, Qt::Key_Return);
        else if (t == u"<Backspace>"_s)
            QTest::keyClick(m_edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(m_edit, t);
    }
}

void TestNumEdit::typing_data()
{
    // Values in a row must follow this column order and these types. "text" is read while the
    // field still has the focus, "painted" after it has left.
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("painted");
    QTest::addColumn<int>("beeps");

    // Entering the field selects everything, so the first key replaces the text.
    QTest::newRow("full stop becomes comma") << 0.0 << 2 << QStringList{u"12.5"_s} << u"12,5"_s << u"12,50"_s << 0;
    // With 0 decimals the comma is refused, which accounts for the one beep.
    QTest::newRow("no separator without decimals") << 0.0 << 0 << QStringList{u"7,"_s} << u"7"_s << u"7"_s << 1;
    // The minus acts as a toggle on the whole number, so it lands in front although the caret is
    // at the end.
    QTest::newRow("sign on") << 5.0 << 2 << QStringList{u"<End>"_s, u"-"_s} << u"-5,00"_s << u"-5,00"_s << 0;
    QTest::newRow("sign off") << 5.0 << 2 << QStringList{u"<End>"_s, u"-"_s, u"-"_s} << u"5,00"_s << u"5,00"_s << 0;
    QTest::newRow("no sign on zero") << 0.0 << 2 << QStringList{u"<End>"_s, u"-"_s} << u"0,00"_s << u"0,00"_s << 0;
    QTest::newRow("minus replaces selection") << 5.0 << 2 << QStringList{u"-3"_s} << u"-3"_s << u"-3,00"_s << 0;
    QTest::newRow("enter is refused") << 4.0 << 2 << QStringList{u"<End>"_s, u"<Enter>"_s} << u"4,00"_s << u"4,00"_s << 1;
    // The "a", the space and the "b" beep once each; 1 and 2 stay.
    QTest::newRow("letters are refused") << 0.0 << 2 << QStringList{u"1a b2"_s} << u"12"_s << u"12,00"_s << 3;
    QTest::newRow("nothing before the sign") << -5.0 << 2 << QStringList{u"<Home>"_s, u"1"_s} << u"-5,00"_s << u"-5,00"_s << 1;
    QTest::newRow("decimals full at the end") << 1.23 << 2 << QStringList{u"<End>"_s, u"4"_s} << u"1,23"_s << u"1,23"_s << 1;
    // The comma moves the caret past the existing separator in "12,50"; the 7 then goes in before
    // the 5 and the final 0 drops off, giving "12,75".
    QTest::newRow("digit replaces the last decimal") << 12.5 << 2 << QStringList{u"<Home>"_s, u","_s, u"7"_s} << u"12,75"_s << u"12,75"_s << 0;
    // The caret stands between 3 and 4 in "12,34", so Backspace removes the 3 and the 4 moves up;
    // painting pads "12,4" to "12,40".
    QTest::newRow("backspace keeps the last decimal") << 12.34 << 2 << QStringList{u"<End>"_s, u"<Left>"_s, u"<Backspace>"_s} << u"12,4"_s << u"12,40"_s << 0;
    // Four steps left put the caret after the 1, so the comma makes "1,2345", which is cut to two
    // decimals.
    QTest::newRow("separator cuts extra decimals") << 0.0 << 2 << QStringList{u"12345"_s, u"<Left>"_s, u"<Left>"_s, u"<Left>"_s, u"<Left>"_s, u","_s} << u"1,23"_s << u"1,23"_s << 0;
}

void TestNumEdit::typing()
{
    QFETCH(double, start);
    QFETCH(int, decimals);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(QString, painted);
    QFETCH(int, beeps);

    m_edit->setDecimals(decimals);
    m_edit->setValue(start);
    // Created after the setup calls, so only beeps from the focus entry and the keys are counted.
    QSignalSpy beeped(m_edit, &TNumEdit::beeped);
    m_edit->setFocus(Qt::TabFocusReason);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_edit->selectedText(), m_edit->text());
    type(keys);
    QCOMPARE(m_edit->text(), text);
    QCOMPARE(beeped.count(), beeps);
    // The beeps are compared before this, since leaving the field can beep as well when a range is
    // set.
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_edit->paintedText(), painted);
}

void TestNumEdit::readsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("minus zero") << u"-0"_s << 0.0;
    QTest::newRow("thousands and decimals") << u"1.234,56"_s << 1234.56;
    QTest::newRow("letters") << u"abc"_s << 0.0;
    QTest::newRow("negative") << u"-12,5"_s << -12.5;
    // The first comma separates and the second is dropped, so the digits read as 1,23.
    QTest::newRow("second separator ignored") << u"1,2,3"_s << 1.23;
    QTest::newRow("sign only counts in front") << u"12-"_s << 12.0;
    // Gives 0, not 1, although the text ends in a digit.
    QTest::newRow("component name") << u"NumEdit1"_s << 0.0;
}

void TestNumEdit::readsText()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    m_edit->setText(text);
    QCOMPARE(m_edit->Value(), value);
    // -0.0 compares equal to 0.0, so the comparison above cannot see the sign; signbit can.
    if (value == 0) {
        QVERIFY(!std::signbit(m_edit->Value()));   // never a negative zero
        QCOMPARE(m_edit->paintedText(), u"0,00"_s);
    }
}

void TestNumEdit::paintsWithSeparators()
{
    m_edit->setValue(1234567);
    QCOMPARE(m_edit->paintedText(), u"1.234.567,00"_s);
    m_edit->setValue(-1234.5);
    QCOMPARE(m_edit->paintedText(), u"-1.234,50"_s);
    m_edit->setShowSeparator(false);
    QCOMPARE(m_edit->paintedText(), u"-1234,50"_s);
    m_edit->setShowSeparator(true);
    m_edit->setValue(1234567);
    m_edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_edit->text(), u"1234567,00"_s);
    // Fewer decimals rewrite the text from the value.
    m_edit->setDecimals(0);
    QCOMPARE(m_edit->text(), u"1234567"_s);
    QCOMPARE(m_edit->selectedText(), u"1234567"_s);

    // Without the focus the control paints the formatted number, not the raw text.
    m_other->setFocus();
    // Both images show the same value and differ only in the separator setting; if the raw text
    // were painted, they would be identical.
    const QImage a = m_edit->grab().toImage();
    m_edit->setShowSeparator(false);
    const QImage b = m_edit->grab().toImage();
    QVERIFY(a != b);
}

void TestNumEdit::rangeKeepsTheFocus()
{
    m_edit->setMinValue(1);
    m_edit->setMaxValue(10);
    int exits = 0;
    m_edit->OnExit = [&](TNumEdit &) { ++exits; };
    QSignalSpy beeped(m_edit, &TNumEdit::beeped);

    m_edit->setFocus(Qt::TabFocusReason);
    // Typing replaces the selected text; 11 is just above the maximum of 10.
    QTest::keyClicks(m_edit, u"11"_s);
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(beeped.count(), 1);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_edit->selectedText(), u"11,00"_s);   // back in the field: all of it selected
    // A refused exit must not reach OnExit; it runs only once the focus really leaves.
    QCOMPARE(exits, 0);

    // Replaces the selected "11,00". The limit itself is accepted, so the beep count stays at 1.
    QTest::keyClicks(m_edit, u"10"_s);
    m_other->setFocus(Qt::TabFocusReason);
    QVERIFY(m_other->hasFocus());
    QCOMPARE(exits, 1);
    QCOMPARE(beeped.count(), 1);
}

void TestNumEdit::rangeCallsHandlerInsteadOfBeep()
{
    m_edit->setMinValue(1);
    m_edit->setMaxValue(10);
    int outOfRange = 0;
    // With this handler set, 0 (below the minimum of 1) calls it in place of the beep, and the
    // focus still stays in the field.
    m_edit->OnOutOfRange = [&](TNumEdit &) { ++outOfRange; };
    QSignalSpy beeped(m_edit, &TNumEdit::beeped);
    m_edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(m_edit, u"0"_s);
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(outOfRange, 1);
    QCOMPARE(beeped.count(), 0);
    QVERIFY(m_edit->hasFocus());
}

void TestNumEdit::clickSelectsAll()
{
    m_edit->setValue(42);
    // Clicks near the left edge, where a plain click would only place the caret; the focus entry
    // must select everything instead.
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(3, m_edit->height() / 2));
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_edit->selectedText(), u"42,00"_s);
    // A second click, with the focus already there, places the caret.
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(m_edit->width() - 3, m_edit->height() / 2));
    QVERIFY(!m_edit->hasSelectedText());
}

// Supplies main() with an application object. The moc include below is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
