#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace est03::ui {

enum class MessageIcon { Warning, Error, Information, Question };

struct MessageRequest
{
    MessageIcon icon = MessageIcon::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Every modal message box of the library goes through here. Tests install a responder
// that records the request and answers it, so that no box blocks a test.
using MessageResponder = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
void setMessageResponder(MessageResponder responder);   // empty: real message boxes

QMessageBox::StandardButton showMessage(const MessageRequest &request, QWidget *parent = nullptr);

// Captions of the standard boxes, as the active language sets them: the title a box gets
// when its request has none, and the text of a button. Empty: the built-in text.
void setMessageTitle(MessageIcon icon, const QString &title);
QString messageTitle(MessageIcon icon);
void setMessageButtonText(QMessageBox::StandardButton button, const QString &text);
QString messageButtonText(QMessageBox::StandardButton button);   // empty: Qt's own

// One OK button boxes, as the windows use them.
void warning(const QString &text, QWidget *parent = nullptr);
void error(const QString &text, QWidget *parent = nullptr);
void information(const QString &text, QWidget *parent = nullptr);
// Yes/No question; returns true for Yes.
bool question(const QString &text, QWidget *parent = nullptr);

// Shows a warning box and ends the action with the silent stop.
[[noreturn]] void refuse(const QString &text, MessageIcon icon = MessageIcon::Warning, QWidget *parent = nullptr);

} // namespace est03::ui
