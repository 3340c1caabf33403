/*
 * Links the living watches through one global pointer; a beat reaches only the newest.
 */
#include "platform/db/RunWatch.h"

namespace est03::db {

namespace {
RunWatch *g_watch = nullptr;
}

RunWatch::RunWatch(std::function<void()> check, int everyMs)
    : m_check(std::move(check)), m_everyMs(everyMs), m_previous(g_watch)
{
    m_clock.start();
    g_watch = this;
}

RunWatch::~RunWatch()
{
    g_watch = m_previous;
}

void RunWatch::beat()
{
    RunWatch *w = g_watch;
    if (!w || !w->m_check)
        return;
    const qint64 now = w->m_clock.elapsed();
    if (now - w->m_last < w->m_everyMs)
        return;
    // Stamped before the call, so a check that itself beats is not re-entered within the interval.
    w->m_last = now;
    w->m_check();
}

} // namespace est03::db
