#include "C_Global_Form5.h"

#include "ToolBarPanel.h"

#include <QFont>
#include <QVBoxLayout>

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
}
