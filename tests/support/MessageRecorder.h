#pragma once

#include "ui/common/MessageBox.h"

#include <QList>
#include <QStringList>

// Answers the library's message boxes and keeps what they said; with RecordErrors it also
// keeps every error that reaches the application's handler (the error window's texts).
class MessageRecorder
{
public:
    enum Option {
        NoOption = 0,
        RecordErrors = 1,
        // Every box gets `answer`, offered or not, as a user who always presses Enter on
        // a plain OK box. Otherwise a box that does not offer it gets its default button.
        AnswerEveryBox = 2,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok, Options options = NoOption);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<est03::ui::MessageRequest> messages;
    QStringList errors;
    // Answers, in order; when used up, the default answer.
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton defaultAnswer;

    QStringList messageTexts() const;
    void clearLog()
    {
        messages.clear();
        errors.clear();
    }

private:
    Options m_options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageRecorder::Options)
