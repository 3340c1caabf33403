#pragma once

#include <QFrame>

class QHBoxLayout;

namespace est03::ui {

class SpeedButton;

// The white tool bar strip along the top edge of the library's windows:
// Panel_ToolBar (37 high) holding Panel_TopToolBar (5), ToolBar1 (30) and Bevel_Panel (3).
class ToolBarPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ToolBarPanel(QWidget *parent = nullptr);

    QFrame *topPanel() const { return m_top; }
    QWidget *toolBar() const { return m_toolBar; }
    QFrame *bevel() const { return m_bevel; }

    // Buttons and dividers are laid out left to right in the order added.
    void addWidget(QWidget *w);
    void insertWidget(int position, QWidget *w);
    int indexOf(QWidget *w) const;

private:
    QFrame *m_top;
    QWidget *m_toolBar;
    QHBoxLayout *m_buttons;
    QFrame *m_bevel;
};

} // namespace est03::ui
