/*
 * Sets up the flat caption-and-picture button and the sunken line that separates groups of such
 * buttons. Both get a fixed height of 26, so they line up in one row and a layout cannot stretch
 * them.
 */
#include "SpeedButton.h"

#include <QFont>
#include <QPalette>

namespace est03::ui {

namespace {
const QColor kNavy(0, 0, 128);
}

SpeedButton::SpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);   // flat
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(12, 12));
    setFixedSize(65, 26);
    setFocusPolicy(Qt::NoFocus);   // speed buttons never take the focus from the fields
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, kNavy);
    p.setColor(QPalette::WindowText, kNavy);
    setPalette(p);
}

// The delegated constructor has already fixed the size, so a caller wanting another one calls
// setFixedSize() after construction.
SpeedButton::SpeedButton(const QString &caption, const QString &hint, const QIcon &picture, QWidget *parent)
    : SpeedButton(parent)
{
    setText(caption);
    setToolTip(hint);
    setIcon(picture);
}

ToolDivider::ToolDivider(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(8, 26);
}

} // namespace est03::ui
