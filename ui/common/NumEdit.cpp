/*
 * Edits a number whose one store is the line edit's text: Value() parses it and setValue() formats
 * it, so nothing else has to be kept in step. A key passes OnKeyDown, becomes a character, passes
 * OnKeyPress and then the filters under KeyPress(), and what is left is applied to the text; a
 * null character at any stage ends the trip. Gaining the focus rewrites the text in plain form,
 * and losing it checks the range before OnExit runs. Without the focus, paintEvent() draws a
 * formatted copy and leaves the text alone.
 */
#include "NumEdit.h"

#include "EventGuard.h"

#include "platform/i18n/FormatSettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace {

// Ctrl with a letter gives the letter's place in the alphabet: C is 3, V is 22, X is 24. Ctrl+H
// gives 8 and so acts as Backspace.
constexpr QChar kCtrlC = QChar(3);
constexpr QChar kBackspace = QChar(8);
constexpr QChar kCtrlV = QChar(22);
constexpr QChar kCtrlX = QChar(24);

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The character a key produces, as the edit's key press sees it; null for keys that
// only move or delete (arrows, Home, End, Delete...).
QChar characterOf(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    // Ctrl together with Alt is how AltGr may arrive, so that pair falls through to the text the
    // key produces.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        return QChar();
    }
    switch (key) {
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString text = e->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return QChar();
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    setText(fixedText(0));
}

TNumEdit::~TNumEdit() = default;

QChar TNumEdit::decimalSeparator()
{
    const QChar sep = est03::i18n::defaultFormatSettings().decimalSeparator;
    return sep.isNull() ? QLatin1Char('.') : sep;
}

QString TNumEdit::fixedText(double v) const
{
    if (v == 0)
        v = 0;   // no "-0"
    QString s = QString::number(v, 'f', FDecimals);
    // Rounding can leave a bare sign: -0.001 with two decimals prints as "-0.00" and loses its
    // "-". The zero test also works with a comma as separator, although the point is still in the
    // string: "-0.05" then reads as -5, which is not zero either.
    if (s.startsWith(QLatin1Char('-')) && TextoParaValor(s) == 0)
        s.remove(0, 1);
    s.replace(QLatin1Char('.'), decimalSeparator());
    return s;
}

double TNumEdit::TextoParaValor(const QString &text)
{
    const QChar sep = decimalSeparator();
    // The leading 0 makes an empty text read as 0 and ",5" as 0.5. With a comma as separator,
    // "1.234,56" becomes "01234.56", the point being skipped.
    QString digits = QStringLiteral("0");
    bool hasSeparator = false;
    for (QChar c : text) {
        if (isDigit(c)) {
            digits += c;
        } else if (c == sep && !hasSeparator) {
            digits += QLatin1Char('.');
            hasSeparator = true;
        }
    }
    double value = digits.toDouble();
    if (digits != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value == 0 ? 0.0 : value;
}

double TNumEdit::Value() const
{
    // A field that shows its own object name counts as 0; the parser would read "edit1" as 1.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return TextoParaValor(text());
}

void TNumEdit::setValue(double v)
{
    // The text holds the rounded number, so with two decimals setValue(1.239) makes Value() return
    // 1.24. The range is not checked here.
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // Read the value before the text is rewritten. Digits rounded away are lost: 1.25 set to no
    // decimals and back to two gives 1.00.
    const double v = Value();
    FDecimals = qBound(0, decimals, 255);
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask;
    if (a == FAlignment)
        return;
    FAlignment = a;
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == FShowSeparator)
        return;
    FShowSeparator = on;
    update();
}

QString TNumEdit::paintedText() const
{
    const double v = Value();
    QString s = fixedText(v);
    if (!FShowSeparator)
        return s;
    const QChar sep = decimalSeparator();
    const QChar thousands = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    // The sign is set aside while grouping, or "-123" would turn into "-.123".
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    qsizetype intEnd = s.indexOf(sep);
    if (intEnd < 0)
        intEnd = s.size();
    // Going from right to left keeps the positions still to come valid: in "1234567,89" the marks
    // go in at 4 and then at 1, giving "1.234.567,89".
    for (qsizetype i = intEnd - 3; i > 0; i -= 3)
        s.insert(i, thousands);
    return negative ? QLatin1Char('-') + s : s;
}

bool TNumEdit::allSelected() const
{
    return hasSelectedText() && selectedText() == text();
}

void TNumEdit::beep()
{
    QApplication::beep();
    Q_EMIT beeped();
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // Brings whatever was left in the field to plain form, so an empty text becomes zero with its
    // decimals.
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        est03::ui::guarded([&] { OnEnter(*this); });
    // Selecting comes after OnEnter, so that a text set by the handler is selected as well.
    selectAll();
    // A click that brings the focus selects everything instead of placing the caret.
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    // Switching to another window is no exit from the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    m_selectOnClick = false;
    QLineEdit::focusOutEvent(event);
    // Out of range, the focus has already been taken back, so OnExit must not run.
    if (!ValidaFaixa())
        return;
    update();
    if (OnExit)
        est03::ui::guarded([&] { OnExit(*this); });
}

bool TNumEdit::ValidaFaixa()
{
    // Both limits are inclusive and belong together: with a minimum of 5 and the maximum left at
    // 0, no value passes.
    if (FMinValue == 0 && FMaxValue == 0)
        return true;
    const double v = Value();
    if (FMinValue <= v && v <= FMaxValue)
        return true;
    if (OnOutOfRange)
        est03::ui::guarded([&] { OnOutOfRange(*this); });
    else
        beep();
    selectAll();
    // Getting the focus back runs focusInEvent() again, OnEnter included.
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // The press that brought the focus is kept from QLineEdit, which would drop the selection and
    // place the caret.
    if (event->button() == Qt::LeftButton && m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
        event->accept();
        return;
    }
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
}

bool TNumEdit::event(QEvent *event)
{
    // Control keys other than copy, paste and cut are no edit keys here: leave them to the
    // window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QChar c = characterOf(ke);
        if (!c.isNull() && c.unicode() < 32 && c != kCtrlC && c != kCtrlV && c != kCtrlX && c != kBackspace) {
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyDown) {
        // Of the changes a handler makes to key, just 0 has an effect; the character below is
        // worked out from the event itself.
        est03::ui::guarded([&] { OnKeyDown(*this, key, event->modifiers()); });
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QChar ch = characterOf(event);
    // Arrows, Home, Delete and the like go straight to QLineEdit, past OnKeyPress and the filters.
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (OnKeyPress) {
        est03::ui::guarded([&] { OnKeyPress(*this, ch); });
        if (ch.isNull())
            return;
    }
    KeyPress(ch);
    if (ch.isNull())
        return;
    // The edit is made here and not by QLineEdit's key handling, because ch may no longer be the
    // character of the event.
    if (ch == kCtrlC)
        copy();
    else if (ch == kCtrlV)
        paste();
    else if (ch == kCtrlX)
        cut();
    else if (ch == kBackspace)
        backspace();
    else
        insert(QString(ch));
}

void TNumEdit::KeyPress(QChar &Key)
{
    // Must run first: it turns a typed point or comma into the current separator, which the
    // comparison below relies on.
    FiltraTecla(Key);
    if (Key.isNull())
        return;
    if (Key == QLatin1Char('-')) {
        TrocaSinal(Key);
        if (Key.isNull())
            return;
    }
    if (Key == decimalSeparator()) {
        PosicionaDecimais(Key);
        if (Key.isNull())
            return;
    }
    LimitaDecimais(Key);
}

void TNumEdit::FiltraTecla(QChar &Key)
{
    const QChar sep = decimalSeparator();
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.'))
        Key = sep;
    const bool accepted = Key == kCtrlC || Key == kBackspace || Key == kCtrlV || Key == kCtrlX
                          || Key == QLatin1Char(',') || Key == QLatin1Char('-') || Key == QLatin1Char('.')
                          || isDigit(Key);
    bool refuse = !accepted;
    // Nothing may be typed in front of the sign.
    if (!refuse && Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && Key != QLatin1Char('-'))
        refuse = true;
    // Without decimals there is no place for a separator.
    if (!refuse && Key == sep && FDecimals == 0)
        refuse = true;
    if (refuse) {
        beep();
        Key = QChar();
    }
}

void TNumEdit::TrocaSinal(QChar &Key)
{
    if (allSelected())
        return;   // the "-" replaces the selection
    const int pos = cursorPosition();
    const double v = Value();
    // A negative value implies that the text starts with "-", so dropping one character removes
    // just the sign. The caret moves along with its digit: "5" with the caret at 1 becomes "-5"
    // with the caret at 2.
    if (v < 0) {
        setText(text().mid(1));
        setCursorPosition(qMax(0, pos - 1));
    } else if (v > 0) {
        setText(QLatin1Char('-') + text());
        setCursorPosition(pos + 1);
    }
    // The sign is already in place, so the key must not be inserted too. For zero the key does
    // nothing.
    Key = QChar();
}

void TNumEdit::PosicionaDecimais(QChar &Key)
{
    const QChar sep = decimalSeparator();
    const qsizetype sepPos = text().indexOf(sep);
    // There can be one separator, so a second one just jumps behind it: in "12,50" the caret goes
    // to 3.
    if (sepPos >= 0 && !allSelected()) {
        setCursorPosition(int(sepPos + 1));
        Key = QChar();
        return;
    }
    if (!allSelected()) {
        const int pos = cursorPosition();
        // A separator put inside a whole number turns the digits behind it into decimals, so the
        // surplus is cut first. With two decimals, "12345" and the caret at 1 become "123", and
        // the key then makes "1,23".
        if (text().size() - pos > FDecimals) {
            setText(text().left(pos + FDecimals));
            setCursorPosition(pos);
        }
    }
}

void TNumEdit::LimitaDecimais(QChar &Key)
{
    const qsizetype sepPos = text().indexOf(decimalSeparator());
    const int pos = cursorPosition();
    // Nothing to limit left of the separator, with a selection about to be replaced, or while
    // decimals are missing.
    if (sepPos < 0 || pos <= sepPos || hasSelectedText() || text().size() - sepPos - 1 < FDecimals)
        return;
    // With two decimals, typing 9 in "1,23" with the caret at 2 cuts the text to "1,2", and the
    // insert then gives "1,92". At the very end no digit is left to give way, so the key is
    // refused.
    if (pos < text().size()) {
        // The typed digit takes the place of the last one. Only digits: backspace and the
        // clipboard keys must not lose a digit on the way.
        if (isDigit(Key)) {
            setText(text().left(text().size() - 1));
            setCursorPosition(pos);
        }
    } else if (Key != kBackspace) {
        beep();
        Key = QChar();
    }
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // QLineEdit would paint its raw text, so the frame and the formatted number are drawn by hand;
    // text() stays free of thousands separators.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &painter, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins());
    r.adjust(2, 0, -2, 0);
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(r, int(FAlignment | Qt::AlignVCenter), paintedText());
}
