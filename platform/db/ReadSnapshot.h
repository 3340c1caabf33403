#pragma once

#include <QString>

namespace est03::db {

// Keeps one read transaction open on a database component's connection for its lifetime,
// so that every statement run meanwhile sees the same committed state of the file while
// other connections go on writing (the file is in WAL mode). A transaction the caller
// already holds is left as it is. A statement still open when it ends keeps reading the
// old state until it is closed: close the queries first.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(const QString &databaseName = QStringLiteral("Data_Base"));
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    bool holding() const { return m_holding; }

private:
    void *m_handle = nullptr;
    bool m_holding = false;
};

} // namespace est03::db
