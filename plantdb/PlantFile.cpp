/*
 * Says in plain words why a plant file cannot be used, at two moments. Before opening, the path
 * itself is examined; after a failed SQLite call, the error still held by the connection is
 * translated, so it must be asked before another call replaces it. An empty string means there is
 * nothing to say.
 */
#include "plantdb/PlantFile.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plantdb {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

int busyTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("EST03_BUSY_TIMEOUT_MS", &ok);
    // Unset, unreadable or negative values fall back to 5000; 0 is accepted and means no wait.
    return ok && ms >= 0 ? ms : 5000;
}

QString plantFileRefusal(const QString &path)
{
    struct stat st = {};
    // stat() follows symbolic links, so a link to a regular file is judged as that file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("no such database file") : systemReason(errno);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("is a folder, not a database file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("is a device, not a database file");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("is a FIFO, not a database file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a regular file, so not a database file");
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return QStringLiteral("cannot be read: %1").arg(systemReason(errno));
    return QString();
}

QString plantFileFault(sqlite3 *db)
{
    if (!db)
        return QString();
    const int code = sqlite3_extended_errcode(db);
    const int system = sqlite3_system_errno(db);
    const char *name = sqlite3_db_filename(db, "main");
    const QString file = name ? QFile::decodeName(name) : QString();
    // The low byte of an extended code is its primary code: 517, a busy snapshot, reduces to 5,
    // SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("locked by another program (waited %1 s for it; EST03_BUSY_TIMEOUT_MS)")
            .arg(busyTimeoutMs() / 1000.0, 0, 'f', 1);
    case SQLITE_FULL:
        return QStringLiteral("the disk is full: %1").arg(systemReason(system ? system : ENOSPC));
    case SQLITE_READONLY: {
        struct statvfs fs = {};
        if (!file.isEmpty() && ::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &fs) == 0
            && (fs.f_flag & ST_RDONLY))
            return QStringLiteral("on a read-only mount: %1").arg(systemReason(EROFS));
        return QStringLiteral("read-only: the file or its folder cannot be written");
    }
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // A file size limit or an exhausted quota stops writes just as a full disk does, so they
        // share its wording.
        if (system == ENOSPC || system == EFBIG || system == EDQUOT)
            return QStringLiteral("the disk is full: %1").arg(systemReason(system));
        if (system == EROFS)
            return QStringLiteral("on a read-only mount: %1").arg(systemReason(system));
        if (system)
            return systemReason(system);
        return QString();
    default:
        return QString();
    }
}

} // namespace plantdb
