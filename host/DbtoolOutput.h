#pragma once

#include <QString>

#include <cstdio>

// What every est03-dbtool command shares: its exit statuses and how it writes a line.
namespace est03::dbtool {

inline constexpr int exitFailed = 1;
inline constexpr int exitBadInput = 2;

inline void out(FILE *to, const QString &line)
{
    std::fputs(line.toUtf8().constData(), to);
    std::fputc('\n', to);
}

} // namespace est03::dbtool
