#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QCalendarWidget;
class QMenu;

namespace est03::ui {

// A date that may be left blank: typed as dd/mm/yyyy or picked from a calendar pop-up.
// QDateEdit always holds a date, and the report filters need to tell "no date" apart.
class DateField : public QWidget
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // Invalid QDate when blank (or when the typed text is not a date yet).
    QDate date() const;
    bool isBlank() const { return !date().isValid(); }
    void setDate(const QDate &date);   // an invalid date blanks the field
    void clear();

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *calendarButton() const { return m_button; }

    static QDate parse(const QString &text);   // dd/mm/yyyy or d/m/yyyy; invalid otherwise

Q_SIGNALS:
    void dateChanged(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void commitText();
    void showCalendar();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QMenu *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_last;   // last committed value, restored when the typed text is not a date
};

} // namespace est03::ui
