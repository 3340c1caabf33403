#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace est03::ui {

// Lets a window see key presses before its controls do. The handler returns true to
// swallow the key. Installed on the application; only keys for the window's own focus
// widget (or the window itself) reach the handler.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<bool(QKeyEvent *)> m_handler;
};

// Which controls keep the Enter key to themselves.
enum class EnterRule {
    DataGridsMemosAndSummaryGrids,   // the base window family
    DataGridsAndMemos,               // the print base window: a summary grid moves on like an edit
};

// The Enter key of the library's windows. Returns true when the key is swallowed (the focus
// moved to the next control in tab order). In a data grid the selected column moves one to
// the right (from the last to the first) and the key still reaches the grid.
bool applyEnterRule(QWidget *window, QKeyEvent *event, EnterRule rule);

// Moves the focus to the next control of the window in tab order, as Tab does.
void focusNextControl(QWidget *window);

} // namespace est03::ui
