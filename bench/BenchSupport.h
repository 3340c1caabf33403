#pragma once

// What the benchmarks share: processor time, peak memory, and a demo plant made in a child
// process so that the figures of the benchmark's own process are those of what it measures.

#include "plantdb/DemoPlant.h"
#include "plantdb/PlantDb.h"
#include "plantdb/PlantFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>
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

// The options that every plant benchmark takes: --labels N (the demo plant's size) and
// --db FILE (a plant to use, made when missing). Other options go to `other(name, value)`.
struct PlantOptions
{
    qint64 labels = 0;
    QString db;
};

template<typename Other>
PlantOptions plantOptions(int argc, char **argv, qint64 defaultLabels, Other other)
{
    PlantOptions o;
    o.labels = defaultLabels;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray opt = argv[i];
        if (opt == "--labels")
            o.labels = QByteArray(argv[i + 1]).toLongLong();
        else if (opt == "--db")
            o.db = QString::fromLocal8Bit(argv[i + 1]);
        else
            other(opt, QByteArray(argv[i + 1]));
    }
    return o;
}

// The plant file to measure on: o.db, or a demo plant in `dir`; made by a child process when
// missing. Empty when it could not be made.
inline QString plantFile(const PlantOptions &o, const QString &dir, const QDate &today = QDate())
{
    const QString path = o.db.isEmpty() ? dir + QStringLiteral("/demo.db") : o.db;
    if (QFileInfo::exists(path))
        return path;
    QElapsedTimer t;
    t.start();
    if (!makeDemo(path, o.labels, today))
        return QString();
    std::printf("demo database: %lld labels in %.1f s (%s)\n", o.labels, t.elapsed() / 1000.0, qPrintable(path));
    return path;
}

// The plant file opened as the host opens it (its busy wait, the plant database installed on it); null (and
// a line on standard error) when it cannot be opened.
inline sqlite3 *openPlant(const QString &path)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        sqlite3_close(raw);
        return nullptr;
    }
    // The host's wait for a lock: a scanner's write must not fail a benchmark's read.
    sqlite3_busy_timeout(raw, plantdb::busyTimeoutMs());
    plantdb::install(raw);
    return raw;
}

} // namespace bench
