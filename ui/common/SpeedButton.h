#pragma once

#include <QFrame>
#include <QIcon>
#include <QToolButton>

namespace est03::ui {

// The flat tool bar button of every window: bold navy caption under its picture,
// 65 x 26 unless told otherwise, the hint as tool tip.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);
    SpeedButton(const QString &caption, const QString &hint, const QIcon &picture, QWidget *parent = nullptr);

    void setHint(const QString &hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }
};

// A thin divider between groups of tool bar buttons.
class ToolDivider : public QFrame
{
    Q_OBJECT
public:
    explicit ToolDivider(QWidget *parent = nullptr);
};

} // namespace est03::ui
