/*
 * Builds the frame that derived windows fill: a tool bar strip above a client area that takes the
 * remaining height. Button handlers, the show hook and the key hook all run inside guarded(), so a
 * derived window only supplies the handler or overrides FormShow and FormKeyPress.
 */
#include "C_Global_Form5.h"

#include "EventGuard.h"
#include "KeyPreview.h"
#include "SpeedButton.h"
#include "ToolBarPanel.h"

#include <QFont>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace est03::ui;

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Single border: the size is the window's own.
    setFixedSize(398, 210);

    Panel_ToolBar = new est03::ui::ToolBarPanel(this);
    Bevel_Panel = Panel_ToolBar->bevel();
    Panel_TopToolBar = Panel_ToolBar->topPanel();
    ToolBar1 = Panel_ToolBar->toolBar();

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    Panel_ToolBar->addWidget(Panel_Separator_1);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(Panel_ToolBar);
    v->addWidget(m_client, 1);

    // Key preview: the window sees keys before its controls.
    m_keyPreview = new KeyPreview(this, [this](QKeyEvent *e) {
        // Starts as false, so a handler that fails before returning leaves the key unswallowed.
        bool swallowed = false;
        guarded([&] { swallowed = FormKeyPress(e); });
        return swallowed;
    });
}

SpeedButton *TF_Global_Form5::addSpeedButton(const QString &name, const QString &caption, const QString &hint,
                                             const QIcon &picture, std::function<void(QObject *)> onClick)
{
    auto *b = new SpeedButton(caption, hint, picture, ToolBar1);
    b->setObjectName(name);
    Panel_ToolBar->addWidget(b);
    // Without a handler the button is added unconnected. The lambda copies b and onClick because
    // it outlives this call.
    if (onClick)
        connect(b, &QToolButton::clicked, this, [b, onClick] { guarded([&] { onClick(b); }); });
    return b;
}

void TF_Global_Form5::FormShow()
{
}

bool TF_Global_Form5::FormKeyPress(QKeyEvent *)
{
    return false;
}

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not run FormShow again.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}
