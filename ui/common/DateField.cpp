/*
 * Lets the user type a date or pick it from a pop-up calendar. Typed text is judged when editing
 * ends and picked dates at once; both go through setDate, which rewrites the text and signals a
 * change against the last committed date. That date is also what a bad entry falls back to.
 */
#include "DateField.h"

#include "platform/datetime/DateFormat.h"
#include "platform/i18n/Localizer.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QWidgetAction>

namespace est03::ui {

DateField::DateField(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setPlaceholderText(
        i18n::gridLocalizer().text(QStringLiteral("DateEdit.Placeholder"), QStringLiteral("dd/mm/aaaa")));
    m_edit->setMaxLength(10);
    // Digits and slashes only; whether it is a real date is decided when the field is left.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,2}(/[0-9]{0,2}(/[0-9]{0,4})?)?")), m_edit));
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit, 1);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("calendarButton"));
    m_button->setText(QStringLiteral("▾"));
    m_button->setToolTip(
        i18n::gridLocalizer().text(QStringLiteral("DateEdit.CalendarHint"), QStringLiteral("Calendário (F4)")));
    // Clicking the button leaves the keyboard focus in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_button);

    m_popup = new QMenu(this);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    auto *action = new QWidgetAction(m_popup);
    action->setDefaultWidget(m_calendar);
    m_popup->addAction(action);

    connect(m_button, &QToolButton::clicked, this, &DateField::showCalendar);
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        m_popup->close();
        setDate(d);
        m_edit->setFocus(Qt::PopupFocusReason);
    });
    // A double click can raise both calendar signals; the second setDate finds the same date and
    // stays silent.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        m_popup->close();
        setDate(d);
        m_edit->setFocus(Qt::PopupFocusReason);
    });
    connect(m_edit, &QLineEdit::editingFinished, this, &DateField::commitText);

    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
}

QDate DateField::parse(const QString &text)
{
    return datetime::readDate(text);
}

// Reads the text as it stands, so during typing it can differ from the last committed date.
QDate DateField::date() const
{
    return parse(m_edit->text());
}

void DateField::setDate(const QDate &date)
{
    const QDate d = date.isValid() ? date : QDate();
    m_edit->setText(datetime::formatDate(d));
    // m_last is updated before the signal, so a listener that sets the same date again causes no
    // second one.
    if (d != m_last) {
        m_last = d;
        Q_EMIT dateChanged(d);
    }
}

void DateField::clear()
{
    setDate(QDate());
}

void DateField::commitText()
{
    const QString t = m_edit->text().trimmed();
    // An emptied field is a valid choice and commits a null date.
    if (t.isEmpty()) {
        setDate(QDate());
        return;
    }
    const QDate d = parse(t);
    // Half-typed or impossible dates fall back to the last good value instead of
    // turning silently into a blank filter.
    setDate(d.isValid() ? d : m_last);
}

void DateField::showCalendar()
{
    if (!isEnabled())
        return;
    const QDate current = date();
    // Today is only where the calendar opens; the field changes when a day is picked.
    m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    m_popup->popup(mapToGlobal(QPoint(0, height())));
    m_calendar->setFocus(Qt::PopupFocusReason);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4
            || (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier))) {
            showCalendar();
            // Keeps the key from reaching the edit as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

} // namespace est03::ui
