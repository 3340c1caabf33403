/*
 * Installs a message responder, and on request an exception handler, that write into this object
 * until the destructor clears them. Both hold its address, which is why it cannot be copied and
 * must clear them before it goes.
 */
#include "MessageRecorder.h"

#include "ui/common/EventGuard.h"

MessageRecorder::MessageRecorder(QMessageBox::StandardButton answer, Options options)
    : defaultAnswer(answer)
    , m_options(options)
{
    est03::ui::setMessageResponder([this](const est03::ui::MessageRequest &r) {
        messages.append(r);
        // Queued answers are used as they are, even if the box does not offer them.
        if (!answers.isEmpty())
            return answers.takeFirst();
        // With Ok as default answer, a Yes/No box whose default button is No gets No, but Ok under
        // AnswerEveryBox.
        if ((m_options & AnswerEveryBox) || (r.buttons & defaultAnswer))
            return defaultAnswer;
        return r.defaultButton != QMessageBox::NoButton ? r.defaultButton : QMessageBox::Ok;
    });
    if (m_options & RecordErrors)
        est03::ui::setApplicationExceptionHandler(
            [this](std::exception_ptr e) { errors.append(est03::ui::exceptionMessage(e)); });
}

MessageRecorder::~MessageRecorder()
{
    est03::ui::setMessageResponder({});
    if (m_options & RecordErrors)
        est03::ui::setApplicationExceptionHandler({});
}

QStringList MessageRecorder::messageTexts() const
{
    QStringList texts;
    for (const est03::ui::MessageRequest &m : messages)
        texts << m.text;
    return texts;
}
