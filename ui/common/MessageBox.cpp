#include "MessageBox.h"

#include "EventGuard.h"

#include <QApplication>

namespace est03::ui {

namespace {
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

QString defaultTitle(MessageIcon icon)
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

void setMessageResponder(MessageResponder responder)
{
    responderSlot() = std::move(responder);
}

QMessageBox::StandardButton showMessage(const MessageRequest &request, QWidget *parent)
{
    MessageRequest r = request;
    if (r.title.isEmpty())
        r.title = defaultTitle(r.icon);
    if (const MessageResponder &responder = responderSlot())
        return responder(r);
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(toQt(r.icon), r.title, r.text, r.buttons, parent);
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
    return showMessage({MessageIcon::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                       parent)
        == QMessageBox::Yes;
}

void refuse(const QString &text, MessageIcon icon, QWidget *parent)
{
    showMessage({icon, QString(), text, QMessageBox::Ok, QMessageBox::Ok}, parent);
    abortSilently();
}

} // namespace est03::ui
