#pragma once

#include <QElapsedTimer>

#include <functional>

namespace est03::db {

// While one lives, the long loops of a run (rows read, pages made and painted, rows and
// workbook cells written) call RunWatch::beat(); every few milliseconds the watch calls
// its check, which may throw to stop the run at that point. How a stop or a Cancel acts
// at once at every stage of a run, whatever the loop. Never alive across an event loop
// that the user drives (the preview): the check would throw into it.
class RunWatch
{
public:
    explicit RunWatch(std::function<void()> check, int everyMs = 20);
    ~RunWatch();
    RunWatch(const RunWatch &) = delete;
    RunWatch &operator=(const RunWatch &) = delete;

    // One read of a monotonic clock when a watch lives; call it once a row, not once a cell.
    static void beat();

private:
    std::function<void()> m_check;
    int m_everyMs;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    RunWatch *m_previous = nullptr;
};

} // namespace est03::db
