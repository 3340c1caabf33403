/*
 * Looks at key presses ahead of a window's controls and decides what the Enter key does there. An
 * application-wide event filter picks out the presses aimed at one window and passes them to its
 * handler, whose true result ends the event. applyEnterRule() answers in the same terms: it checks
 * what kind of control has the focus, then leaves the key to it or calls focusNextControl().
 */
#include "KeyPreview.h"

#include "DBGrid.h"
#include "SummaryGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace est03::ui {

KeyPreview::KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    // At shutdown the application object may be gone before this one.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // A key travels up the parent chain when a control ignores it; look at it once only,
    // at its first stop.
    QWidget *first = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
    if (w != first || w->window() != m_window)
        return false;
    return m_handler && m_handler(static_cast<QKeyEvent *>(event));
}

namespace {

bool isEnter(const QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // Ctrl+Enter is a line feed, not character 13.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

template<typename T>
T *ancestorOf(QWidget *w, QWidget *stop)
{
    // The stop widget itself is not tested, so the search stays below the window.
    for (QWidget *p = w; p && p != stop; p = p->parentWidget()) {
        if (auto *t = qobject_cast<T *>(p))
            return t;
    }
    return nullptr;
}

} // namespace

void focusNextControl(QWidget *window)
{
    QWidget *start = window->focusWidget() ? window->focusWidget() : window;
    QWidget *w = start->nextInFocusChain();
    // The focus chain is a ring: back at the start, no other control qualified and the focus stays
    // where it is.
    while (w && w != start) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window)
            && w->isEnabled() && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

bool applyEnterRule(QWidget *window, QKeyEvent *event, EnterRule rule)
{
    if (!isEnter(event))
        return false;
    // With no focused control there is nothing to move on from, so the key passes through.
    QWidget *focus = window->focusWidget();
    if (!focus)
        return false;

    if (ancestorOf<SummaryGrid>(focus, window)) {
        if (rule == EnterRule::DataGridsMemosAndSummaryGrids)
            return false;
        focusNextControl(window);
        return true;
    }
    if (auto *grid = ancestorOf<DBGrid>(focus, window)) {
        grid->moveToNextColumn();
        return false;
    }
    if (ancestorOf<QPlainTextEdit>(focus, window) || ancestorOf<QTextEdit>(focus, window))
        return false;
    focusNextControl(window);
    return true;
}

} // namespace est03::ui
