/*
 * Builds and shows the library's message boxes, with captions that can be replaced at run time.
 * The short forms such as warning() and question() fill in a MessageRequest and pass it to
 * showMessage(), which settles the title and then asks the installed responder or, without one,
 * opens a modal QMessageBox. Title overrides, button texts and the responder are shared by all
 * callers and take effect from the next box on. refuse() goes one step further and throws after
 * the box is closed.
 */
#include "MessageBox.h"

#include "EventGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>

namespace est03::ui {

namespace {
// Built on first use, so it is ready even for a call made while other static objects are still
// being set up.
MessageResponder &responderSlot()
{
    static MessageResponder responder;
    return responder;
}

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QHash<int, QString> &titleOverrides()
{
    static QHash<int, QString> titles;
    return titles;
}

QHash<int, QString> &buttonTexts()
{
    static QHash<int, QString> texts;
    return texts;
}

QString builtInTitle(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return QStringLiteral("Aviso");
    case MessageIcon::Error: return QStringLiteral("Erro");
    case MessageIcon::Information: return QStringLiteral("Informação");
    case MessageIcon::Question: return QStringLiteral("Confirmação");
    }
    return QString();
}
} // namespace

void setMessageTitle(MessageIcon icon, const QString &title)
{
    // An empty title removes the override, which brings the built-in one back; storing it would
    // leave boxes without a title.
    if (title.isEmpty())
        titleOverrides().remove(int(icon));
    else
        titleOverrides().insert(int(icon), title);
}

QString messageTitle(MessageIcon icon)
{
    return titleOverrides().value(int(icon), builtInTitle(icon));
}

void setMessageButtonText(QMessageBox::StandardButton button, const QString &text)
{
    if (text.isEmpty())
        buttonTexts().remove(int(button));
    else
        buttonTexts().insert(int(button), text);
}

QString messageButtonText(QMessageBox::StandardButton button)
{
    return buttonTexts().value(int(button));
}

void setMessageResponder(MessageResponder responder)
{
    responderSlot() = std::move(responder);
}

QMessageBox::StandardButton showMessage(const MessageRequest &request, QWidget *parent)
{
    // Work on a copy, since the caller's request is const and the title may have to be filled in.
    MessageRequest r = request;
    if (r.title.isEmpty())
        r.title = messageTitle(r.icon);
    // The responder gets the final title but the text with its CR LF breaks intact, as these are
    // replaced further down.
    if (const MessageResponder &responder = responderSlot())
        return responder(r);
    if (!parent)
        parent = QApplication::activeWindow();
    // The texts keep the CR LF line breaks of the messages; the box shows them as one break.
    QString text = r.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(toQt(r.icon), r.title, text, r.buttons, parent);
    // The table may name buttons this box does not have; button() returns null for those and they
    // are skipped.
    for (auto it = buttonTexts().cbegin(); it != buttonTexts().cend(); ++it) {
        if (QAbstractButton *b = box.button(QMessageBox::StandardButton(it.key())))
            b->setText(it.value());
    }
    if (r.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(r.defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void warning(const QString &text, QWidget *parent)
{
    showMessage({MessageIcon::Warning, QString(), text, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

void error(const QString &text, QWidget *parent)
{
    showMessage({MessageIcon::Error, QString(), text, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

void information(const QString &text, QWidget *parent)
{
    showMessage({MessageIcon::Information, QString(), text, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

bool question(const QString &text, QWidget *parent)
{
    // No is the default button and also what Esc gives, so Yes takes a deliberate choice.
    return showMessage({MessageIcon::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                       parent)
        == QMessageBox::Yes;
}

void refuse(const QString &text, MessageIcon icon, QWidget *parent)
{
    // The answer does not matter here; the throw comes after the box has closed, and guarded()
    // discards it quietly.
    showMessage({icon, QString(), text, QMessageBox::Ok, QMessageBox::Ok}, parent);
    abortSilently();
}

} // namespace est03::ui
