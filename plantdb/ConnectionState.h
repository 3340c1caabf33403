#pragma once

// What the plant database keeps per connection, as the server keeps it per session:
// current company, user name, national-language settings, the statement clock and the
// accounting inconsistencies waiting to be recorded.

#include "plantdb/OracleFormat.h"

#include <QString>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace plantdb::detail {

struct PendingInconsistency
{
    qint64 company = 0;
    double date = 0;
    QString key;
    QString species;
    QString document;
    QString description;
};

struct ConnectionState
{
    qint64 company = 1;
    QString user;
    const QByteArray &userUtf8()
    {
        if (m_userUtf8Of != user) {
            m_userUtf8 = user.toUtf8();
            m_userUtf8Of = user;
        }
        return m_userUtf8;
    }
    QString nlsDateFormat = QStringLiteral("DD-MON-RR");
    NumericChars nls;
    // SYSDATE is read once per statement: the trace hook clears it when a statement starts.
    bool clockValid = false;
    double clockDays = 0;
    // While a report run holds its clock, SYSDATE is that one value for every statement.
    std::optional<double> runClock;
    // Counts the statements started on the connection, so that a routine can keep a lookup
    // for the rest of the statement that called it. A routine's own lookups (while
    // routineDepth > 0) are part of the calling statement and count nothing.
    quint64 statementEpoch = 0;
    int routineDepth = 0;
    // The traceability masks read during the statement counted by epoch (0: none yet; every
    // statement counts from 1), by company.
    struct
    {
        quint64 epoch = 0;
        std::vector<std::pair<double, QString>> byCompany;
    } traceMasks;
    std::vector<PendingInconsistency> pending;

private:
    QString m_userUtf8Of;
    QByteArray m_userUtf8;
};

// The state of the connection, created on first use; it lives until the connection closes.
std::shared_ptr<ConnectionState> connectionState(sqlite3 *db);

// User data for sqlite3_create_function_v2: a shared reference released by destroyUserData.
void *newUserData(const std::shared_ptr<ConnectionState> &state);
void destroyUserData(void *p);
ConnectionState &stateOf(sqlite3_context *ctx);

double statementClock(ConnectionState &state);

void registerBuiltins(sqlite3 *db, const std::shared_ptr<ConnectionState> &state);
void registerRoutines(sqlite3 *db, const std::shared_ptr<ConnectionState> &state);

} // namespace plantdb::detail
