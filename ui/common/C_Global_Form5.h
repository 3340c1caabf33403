#pragma once

#include <QDialog>

class QFrame;
class QVBoxLayout;

namespace est03::ui {
class ToolBarPanel;
}

// Layout shared by the library's windows: the white tool bar strip along the top and the
// client area below it, where derived windows put their controls.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *clientArea() const { return m_client; }

    est03::ui::ToolBarPanel *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;

private:
    QWidget *m_client = nullptr;
};
