#pragma once

// The pieces the demo plant is made of, one function per kind of plant object. They run
// in a fixed order and draw from one random sequence: the same seed gives the same plant
// only as long as each keeps its draws in the order it has.

#include "plantdb/DemoPlant.h"
#include "plantdb/SqliteUtil.h"

#include <QByteArray>
#include <QVariant>

#include <vector>

namespace plantdb::demo {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }

private:
    quint64 m_state;
};

// One prepared INSERT with positional values.
class Inserter
{
public:
    Inserter(sqlite3 *db, const QString &table, int columns);
    Inserter &operator<<(const QVariant &v)
    {
        detail::bindVariant(m_stmt.get(), ++m_index, v);
        return *this;
    }
    void row(std::initializer_list<QVariant> values)
    {
        for (const QVariant &v : values)
            *this << v;
        done();
    }
    void done();
    sqlite3_stmt *stmt() const { return m_stmt.get(); }

private:
    sqlite3 *m_db;
    detail::Stmt m_stmt;
    int m_index = 0;
};

inline QVariant str(const char *s)
{
    return QString::fromUtf8(s);
}

inline const QVariant null;

struct Product
{
    qint64 seq;
    const char *code;
    const char *description;
    qint64 line;
    qint64 conservation;
    const char *klass;   // CCO, CSO, MIU, SUB
    char tipo;           // 'E' box, 'G' hung piece
    qint64 family, group;
    int validityDays;
    double weight;
    int pieces;
    QByteArray codeUtf8, descUtf8;
};

struct Chamber
{
    qint64 id, code, number, warehouse;
    const char *description;
    bool structured;
    bool notForSale;
    std::vector<qint64> addresses;
};

struct Company
{
    qint64 code;
    std::vector<qint64> warehouses;
    std::vector<qint64> contracts;
    std::vector<qint64> sif;
};

// What the rows written so far offer to the ones that refer to them.
struct Plant
{
    double today = 0;   // day count
    int span = 0;       // production days back from today
    std::vector<Company> companies;
    std::vector<Chamber> chambers;
    std::vector<Product> products;
    bool longNames = false;
};

// Per company and production day: the slaughter lot and PCP table of a label.
inline qint64 lotId(int company, int age)
{
    return qint64(age) * 3 + company;
}
constexpr int registersPerLot = 12;

void addCompanies(sqlite3 *db);
void addWarehouses(sqlite3 *db, Plant &plant);
void addChambers(sqlite3 *db, Plant &plant);
void addCatalogue(sqlite3 *db);
void addProducts(sqlite3 *db, Plant &plant);
void addEntities(sqlite3 *db, const Plant &plant);
void addContracts(sqlite3 *db, Plant &plant);
void addSlaughterRegister(sqlite3 *db);
void addProductionDays(sqlite3 *db, const Plant &plant, Rng &rng);
void addReceivingAndReturns(sqlite3 *db, const Plant &plant);
// The labels with their movement history, quarters and automatic production.
void addLabels(sqlite3 *db, const Plant &plant, qint64 labels, Rng &rng, DemoSummary &summary);

} // namespace plantdb::demo
