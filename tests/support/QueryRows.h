#pragma once

#include <QString>

namespace est03::db {
class Query;
}

// Every row of a query (opened here, closed after), its columns joined by "|" and its rows
// by ";", NULL as "-": a whole result in one comparable line.
QString rowsOf(est03::db::Query &q);
