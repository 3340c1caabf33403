/*
 * Builds a white strip of stacked panels and lays the caller's widgets out in the middle one. The
 * button row ends in a stretch that both insertion methods keep last, so the widgets stay packed
 * to the left.
 */
#include "ToolBarPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace est03::ui {

namespace {
void makeWhite(QWidget *w)
{
    // Without auto-fill a plain child widget would not paint its own Window colour.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}
} // namespace

ToolBarPanel::ToolBarPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(37);
    makeWhite(this);

    m_top = new QFrame(this);
    m_top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    m_top->setFixedHeight(5);
    makeWhite(m_top);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setFixedHeight(30);
    makeWhite(m_toolBar);
    m_buttons = new QHBoxLayout(m_toolBar);
    m_buttons->setContentsMargins(0, 2, 0, 2);
    m_buttons->setSpacing(0);
    m_buttons->addStretch(1);

    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(3);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_top);
    v->addWidget(m_toolBar);
    v->addStretch(1);
    v->addWidget(m_bevel);
}

void ToolBarPanel::addWidget(QWidget *w)
{
    // Before the trailing stretch.
    m_buttons->insertWidget(m_buttons->count() - 1, w);
}

void ToolBarPanel::insertWidget(int position, QWidget *w)
{
    // count() includes the stretch: with two buttons it is 3, so the position is held within 0 to
    // 2, and 2 is the place just before the stretch.
    m_buttons->insertWidget(qBound(0, position, m_buttons->count() - 1), w);
}

int ToolBarPanel::indexOf(QWidget *w) const
{
    // Gives -1 when the widget is not in the row.
    return m_buttons->indexOf(w);
}

} // namespace est03::ui
