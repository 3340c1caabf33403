#pragma once

// What the benchmarks share: processor time, peak memory, and a demo plant made in a child
// process so that the figures of the benchmark's own process are those of what it measures.

#include "plantdb/DemoPlant.h"

#include <QDate>
#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace bench {

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// today: the plant's day (null: the server clock's).
inline bool makeDemo(const QString &path, qint64 labels, const QDate &today = QDate())
{
    const pid_t child = fork();
    if (child == 0) {
        try {
            plantdb::DemoOptions options;
            options.labels = labels;
            options.today = today;
            plantdb::createDemoDatabase(path, options);
            _exit(0);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "demo database: %s\n", e.what());
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace bench
