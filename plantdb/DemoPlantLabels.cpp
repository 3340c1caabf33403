// The labels of the demo plant: boxes and hung pieces, where they are, what became of
// them, their movement history, quarters and automatic production.

#include "plantdb/DemoPlantParts.h"

#include "plantdb/Schema.h"

#include <array>
#include <cmath>

namespace plantdb::demo {

namespace {

// One label as drawn, before it is written.
struct Label
{
    qint64 id = 0;
    qint64 special = 0;   // 1..40: the label made to show one case
    int companyIdx = 0;
    qint64 companyCode = 0;
    const Product *p = nullptr;
    bool hung = false;
    // Days from production back to today. drawFate may raise it, so what is computed from it
    // earlier has to be moved along.
    int age = 0;
    qint64 warehouse = 0, chamberId = 0, addr = 0, pallet = 0;   // 0: none
    bool shipped = false, cancelled = false, exitMissing = false;
    // Day counts after drawFate has settled the age; an exitDate of 0 means none and is written as
    // NULL.
    double prodDayFinal = 0, productionFinal = 0, packedFinal = 0, exitDate = 0;
    bool blocked = false, releasedIn = false, releasedOut = false;
    qint64 contract = 0;   // -1: contract 0 ("no contract" written as a number)
    int especieIdx = 0;
    qint64 sif = 0, lot = 0, pcpTable = 0;
    bool noWeight = false;
    double weight = 0;
    qint64 pieces = 0;     // 0: none
    qint64 hungBand = 0;   // hung pieces only
};

using ChambersByWarehouse = std::array<std::vector<const Chamber *>, 5>;

// The product, the company and the production day.
void drawProduct(Rng &rng, const Plant &plant, Label &l)
{
    const qint64 special = l.special;
    // Gives about 70% to the first company, 20% to the second and 10% to the third.
    l.companyIdx = rng.chance(0.7) ? 0 : (rng.chance(0.67) ? 1 : 2);
    l.p = &plant.products[size_t(rng.below(int(plant.products.size())))];
    // Overrides the product already drawn, so forcing a case uses up the same random numbers here.
    // Entries 24 to 27 must be the hung pieces: label 28 takes 24 + 27 % 4 = 27.
    if ((special >= 1 && special <= 8) || special == 28)
        l.p = &plant.products[size_t(24 + (special - 1) % 4)];   // hung pieces
    if (special == 9)
        l.p = &plant.products[8];   // a boxed CCO cut
    l.hung = l.p->tipo == 'G';
    l.age = rng.below(plant.span);
    if (rng.chance(0.35))
        l.age = rng.below(qMin(plant.span, 30));   // recent production is denser
    if (special >= 1 && special <= 20)
        l.age = int(special % 5);
    if (special == 2 || special == 10 || special == 11)
        l.age = 0;   // produced today (the hung piece after midnight)
}

// Where the label is: chamber, address and pallet, or no chamber at all.
void drawPlace(Rng &rng, const Plant &plant, const ChambersByWarehouse &chambersOf, Label &l)
{
    const Company &company = plant.companies[size_t(l.companyIdx)];
    // below() takes a remainder by its argument, so each company needs at least one warehouse. The
    // same holds for the product list and for the SIF numbers in drawTerms.
    l.warehouse = company.warehouses[size_t(rng.below(int(company.warehouses.size())))];
    if (l.special == 12 || rng.chance(0.001))
        l.warehouse = 98;   // a warehouse that was never registered
    // The array has slots 0 to 4 only; a larger code such as 98 uses slot 0 instead of reading
    // past the end.
    const auto &wc = l.warehouse <= 4 ? chambersOf[size_t(l.warehouse)] : chambersOf[0];
    if (!wc.empty() && rng.chance(l.hung ? 0.5 : 0.75) && l.special != 13) {
        const Chamber *c = wc[size_t(rng.below(int(wc.size())))];
        if (l.special == 14 && l.warehouse == 1)
            c = &plant.chambers[3];   // not available for sale
        // Address and pallet are drawn only inside this branch, so a label without a chamber has
        // neither.
        l.chamberId = c->id;
        if (!c->addresses.empty() && rng.chance(0.8))
            l.addr = c->addresses[size_t(rng.below(int(c->addresses.size())))];
        // Forty consecutive ids share a pallet number: 40 to 79 give 10001 and 80 starts 10002.
        // Hung pieces get none.
        if (!l.hung && rng.chance(0.6))
            l.pallet = 10000 + (l.id / 40);
    }
}

// Shipped and cancelled labels: most of the old ones have left.
void drawFate(Rng &rng, const Plant &plant, Label &l, double production, double packed)
{
    const qint64 special = l.special;
    const double prodDay = plant.today - l.age;
    // The chance of having left grows with age: 0 on the day of production, 0.5 at 30 days, 0.75
    // at 45 and 0.97 after that.
    l.shipped = rng.chance(l.age > 45 ? 0.97 : l.age / 60.0);
    l.cancelled = !l.shipped && rng.chance(0.01);
    // Labels 15 to 30 show cases of goods in stock, so whatever was drawn is undone.
    if (special >= 15 && special <= 30)
        l.shipped = l.cancelled = false;
    if (special == 31)
        l.shipped = true, l.cancelled = false;
    if (special == 32)
        l.cancelled = true, l.shipped = false;
    if (special == 33 || (l.shipped && rng.chance(0.0005))) {
        // Shipped with no exit date recorded, long enough ago not to block the as-of-date stock.
        l.shipped = true;
        l.exitMissing = true;
        // Raises the age to at least 150 to 199 days, depending on the id; label 33 becomes at
        // least 183 days old. The result can exceed the plant's span, which is why drawTerms
        // limits the age it uses.
        l.age = qMax(l.age, 150 + int(l.id % 50));
    }
    // The age may just have changed, so both times move to the new production day while keeping
    // their distance from it. Without this, the label would still carry dates from the age first
    // drawn.
    l.prodDayFinal = plant.today - l.age;
    l.productionFinal = production - prodDay + l.prodDayFinal;
    l.packedFinal = packed - prodDay + l.prodDayFinal;
    // The exit comes one day or more after packing, plus up to ten hours, and is capped so that it
    // never falls after today.
    if ((l.shipped || l.cancelled) && !l.exitMissing)
        l.exitDate = qMin(plant.today + 0.99, l.packedFinal + 1 + rng.below(qMax(1, qMin(l.age, 40)))
                                                  + rng.below(600) / 1440.0);
}

// Blocking, release, contract, movement species, SIF and the lots it belongs to.
void drawTerms(Rng &rng, const Plant &plant, Label &l)
{
    const qint64 special = l.special;
    const Company &company = plant.companies[size_t(l.companyIdx)];
    l.blocked = special == 16 || special == 17 || rng.chance(0.02);
    // Only a hung piece that has not been shipped can still await release, about one in ten of
    // them; boxes and shipped labels are always released.
    l.releasedIn = l.shipped || !l.hung || !rng.chance(0.1);
    if (special == 3)
        l.releasedIn = false;
    l.releasedOut = l.shipped;
    // Three outcomes are kept apart: -1 is written as contract 0, 0 as NULL, and other values are
    // contracts of the label's own company.
    if (special == 18 || rng.chance(0.1)) {
        l.contract = -1;
    } else if (special != 19 && rng.chance(0.55) && !company.contracts.empty()) {
        l.contract = company.contracts[size_t(rng.below(int(company.contracts.size())))];
    }
    l.especieIdx = rng.chance(0.85) ? 0 : 1 + rng.below(4);
    // Labels 21 to 24 take species 1 to 4, so that even a small plant has REC, DEV, TRF and RPC.
    if (special >= 21 && special <= 24)
        l.especieIdx = int(special - 20);
    l.sif = company.sif[size_t(rng.below(int(company.sif.size())))];
    // The lot belongs to the day before production and the PCP table to the production day itself.
    // For the first company at age 10 these are 11 * 3 + 1 = 34 and 10 * 3 + 1 = 31.
    l.lot = lotId(l.companyIdx + 1, qMin(l.age + 1, plant.span + 3));
    l.pcpTable = lotId(l.companyIdx + 1, qMin(l.age, plant.span + 3));
}

// Weight, pieces and the hung piece's band, in the order the row used to draw them.
void drawMeasures(Rng &rng, Label &l)
{
    l.noWeight = l.special == 25 || rng.chance(0.002);   // a label without weight still counts
    // Between 80% and 120% of the product's weight, rounded to three decimals.
    if (!l.noWeight)
        l.weight = std::round(l.p->weight * (0.8 + 0.4 * rng.unit()) * 1000.0) / 1000.0;
    // A hung piece is a single piece and a box holds from 1 to the product's count; 0 stays for
    // products without pieces and is written as NULL.
    if (l.p->pieces != 0 && l.special != 26)
        l.pieces = l.hung ? 1 : 1 + rng.below(l.p->pieces);
    if (l.hung && l.special != 28)
        l.hungBand = 1 + rng.below(5);
}

// Draws a label in steps whose order matters twice over. Each step reads what earlier ones set:
// place and terms need the company, and terms and dates need the age as drawFate leaves it. They
// also share one random sequence, so moving, adding or dropping a draw changes this label and the
// ones after it.
Label drawLabel(Rng &rng, const Plant &plant, const ChambersByWarehouse &chambersOf, qint64 id)
{
    Label l;
    l.id = id;
    // The first labels are each made to show one case, so small plants have them all.
    l.special = id <= 40 ? id : 0;
    drawProduct(rng, plant, l);
    l.companyCode = plant.companies[size_t(l.companyIdx)].code;
    const double prodDay = plant.today - l.age;
    // Production falls between 05:00 and 21:59 of its day.
    const double production = prodDay + (5 + rng.below(17 * 60) / 60.0) / 24.0;
    const double packed = l.hung ? production : production + rng.below(3) + rng.below(600) / 1440.0;
    drawPlace(rng, plant, chambersOf, l);
    drawFate(rng, plant, l, production, packed);
    drawTerms(rng, plant, l);
    drawMeasures(rng, l);
    return l;
}

// Writes the label's row; the texts are bound without a copy.
class LabelWriter
{
public:
    LabelWriter(sqlite3 *db, const Plant &plant)
        : m_cols(detail::labelColumnNames())
        , m_label(db, QStringLiteral("KELDA_PCP__LOTE_ENTRADA (%1)").arg(m_cols.join(u',')), int(m_cols.size()))
        , m_span(plant.span)
    {
    }

    // Binds by position, in the order of labelColumnNames(), so a column added or moved there
    // needs the same change here. Every branch must bind exactly one value per column, NULL
    // included; one bind too few shifts all later values into the wrong columns.
    void write(const Label &l, std::array<qint64, 64> &boxCounter)
    {
        const Product *p = l.p;
        m_i = 0;
        bindInt(l.id);
        bindInt(l.companyCode);
        bindStatic(l.hung ? m_tipoG : m_tipoE);
        bindStatic(m_klassBytes[klassIndex(p->klass)]);
        bindInt(p->seq);
        bindStatic(p->codeUtf8);
        bindStatic(p->descUtf8);
        bindInt(p->line);
        bindInt(p->conservation);
        bindInt(7000 + p->seq);
        if (l.noWeight)
            bindNull();
        else
            bindReal(l.weight);
        if (l.pieces == 0)
            bindNull();
        else
            bindInt(l.pieces);
        // Boxes are counted in 64 slots by age and company, and the company sets the base: the
        // first label in a slot for the second company gets 200001. Ages 64 days apart share a
        // slot and continue its count.
        bindInt(++boxCounter[size_t((l.age + l.companyIdx) % 64)] + 100000 * (l.companyIdx + 1));
        bindReal(l.productionFinal);
        bindReal(l.packedFinal);
        // Expiry is the production day plus the product's validity; label 27 falls one day short
        // of it.
        bindInt(qint64(l.prodDayFinal) + p->validityDays - (l.special == 27 ? 1 : 0));
        bindInt(l.sif);
        bindInt(l.warehouse);
        bindOptInt(l.chamberId);
        bindOptInt(l.addr);
        bindOptInt(l.pallet);
        if (l.contract == -1)
            bindInt(0);
        else
            bindOptInt(l.contract);
        bindStatic(m_especieBytes[l.especieIdx]);
        bindInt(l.cancelled ? 1 : 0);
        bindInt(l.shipped ? 1 : 0);
        bindInt(l.blocked ? 1 : 0);
        bindInt(l.releasedIn ? 1 : 0);
        bindInt(l.releasedOut ? 1 : 0);
        if (l.exitDate > 0)
            bindReal(l.exitDate);
        else
            bindNull();
        bindInt(l.pcpTable);
        // Table 31 and product 5 give 3105; table and product stay distinguishable while product
        // numbers are below 100.
        bindInt(l.pcpTable * 100 + p->seq);
        if (l.hung && l.special != 28) {
            bindInt(1 + (p->seq - 25));
            bindInt(l.hungBand);
        } else {
            bindNull();
            bindNull();
        }
        // Only received goods carry this reference: id 21 gives 10 * 2 + 1 + 0 = 21, and values
        // range from 11 to 203.
        if (l.especieIdx == 1)
            bindInt(10 * (1 + l.id % 20) + 1 + l.id % 3);
        else
            bindNull();
        if (l.especieIdx == 2)
            bindInt(1 + l.id % 10);
        else
            bindNull();
        if (p->family == 1) {
            bindInt(l.lot);
            // The number rises as the age falls: with a span of 60, the first company at age 10
            // gets 1000 + (63 - 11) + 1 = 1053.
            bindInt(1000 * (l.companyIdx + 1) + (m_span + 3 - qMin(l.age + 1, m_span + 3)) + 1);
        } else {
            bindNull();
            bindNull();
        }
        m_label.done();
    }

private:
    // Tells the classes apart by single letters: second letter C is CCO, second letter S is CSO,
    // first letter M is MIU, and anything else is written as SUB. The result indexes m_klassBytes,
    // whose order must match.
    static int klassIndex(const char *k) { return k[1] == 'C' ? 0 : (k[1] == 'S' ? 1 : (k[0] == 'M' ? 2 : 3)); }
    sqlite3_stmt *stmt() const { return m_label.stmt(); }
    void bindNull() { sqlite3_bind_null(stmt(), ++m_i); }
    void bindInt(qint64 v) { sqlite3_bind_int64(stmt(), ++m_i, v); }
    void bindOptInt(qint64 v)
    {
        ++m_i;
        v ? sqlite3_bind_int64(stmt(), m_i, v) : sqlite3_bind_null(stmt(), m_i);
    }
    void bindReal(double v) { sqlite3_bind_double(stmt(), ++m_i, v); }
    // SQLITE_STATIC makes SQLite read the caller's buffer when the row is stepped, so only bytes
    // that outlive the insert may be passed, such as these members or the plant's products.
    void bindStatic(const QByteArray &b) { sqlite3_bind_text(stmt(), ++m_i, b.constData(), int(b.size()), SQLITE_STATIC); }

    // Must stay declared before m_label: members are initialised in declaration order, and the
    // INSERT is built from this list.
    const QStringList m_cols;
    Inserter m_label;
    const int m_span;
    int m_i = 0;
    const QByteArray m_tipoE{"E"}, m_tipoG{"G"};
    const QByteArray m_klassBytes[4] = {"CCO", "CSO", "MIU", "SUB"};
    const QByteArray m_especieBytes[5] = {"PRD", "REC", "DEV", "TRF", "RPC"};
};

// History: the entry, a transfer now and then into the final place, the exit.
void addMovements(Inserter &movimento, Rng &rng, const Label &l, qint64 &movementId)
{
    const QVariant chamberV = l.chamberId ? QVariant(l.chamberId) : QVariant();
    const QVariant addrV = l.addr ? QVariant(l.addr) : QVariant();
    const QVariant palletV = l.pallet ? QVariant(l.pallet) : QVariant();
    // About a quarter of the labels enter without a place and are transferred half a day later.
    // Either way, the last movement before an exit names the place in the label's own row.
    if (rng.chance(0.25) || l.special == 29) {
        movimento.row({++movementId, l.id, l.packedFinal, str("ENT"), l.warehouse, null, null, null});
        movimento.row({++movementId, l.id, l.packedFinal + 0.5, str("TRF"), l.warehouse, chamberV, addrV, palletV});
    } else {
        movimento.row({++movementId, l.id, l.packedFinal, str("ENT"), l.warehouse, chamberV, addrV, palletV});
    }
    // A shipped label without an exit date still gets its exit movement, set two days after
    // packing, so the history shows a departure that the label's row leaves undated.
    if (l.exitDate > 0 || l.exitMissing)
        movimento.row({++movementId, l.id, l.exitDate > 0 ? l.exitDate : l.packedFinal + 2,
                       l.cancelled ? str("CAN") : str("EXP"), l.warehouse, null, null, null});
}

// Quarters tie hung pieces and bone-in boxes to their carcass.
void addQuarter(Inserter &quarteio, Rng &rng, const Label &l, qint64 &quarterId)
{
    if (l.p->family == 1 && (l.hung || (l.p->klass[1] == 'C' && rng.chance(0.7)))) {
        const QVariant band = (l.special == 30 || rng.chance(0.05)) ? QVariant() : QVariant(1 + rng.below(2));
        // Picks one of the lot's 12 registers: lot 34 covers 408 to 419. The multiplier and the
        // draw must use the same constant, or lots would overlap.
        quarteio.row({++quarterId, l.id, l.lot * registersPerLot + rng.below(registersPerLot), band});
    }
}

// Some boxes come from a pre-label of a separation lot.
void addPreLabel(Inserter &preEtiqueta, Inserter &producaoAuto, Rng &rng, const Label &l, qint64 &preLabelId)
{
    if (!l.hung && (l.special == 34 || l.special == 35 || rng.chance(0.05))) {
        // One number serves as the pre-label's id and as the id of the production row that links
        // it to the box.
        ++preLabelId;
        preEtiqueta.row({preLabelId, l.pcpTable, l.p->seq, l.pcpTable});
        producaoAuto.row({preLabelId, preLabelId, l.id});
    }
}

} // namespace

// Writes the labels one by one, each followed by the rows that refer to it. The id counters and
// box counters live here for the whole load, and the related rows draw from the same random
// sequence as the labels, so the order of calls in the loop is part of the generated content.
void addLabels(sqlite3 *db, const Plant &plant, qint64 labels, Rng &rng, DemoSummary &summary)
{
    LabelWriter label(db, plant);
    Inserter movimento(db, QStringLiteral("KELDA_PCP__LOTE_ENTRADA_MOVIMENTO"), 8);
    Inserter quarteio(db, QStringLiteral("KELDA_PCP__QUARTEIO"), 4);
    Inserter preEtiqueta(db, QStringLiteral("KELDA_PCP__PRE_ETIQUETA"), 4);
    Inserter producaoAuto(db, QStringLiteral("KELDA_PCP__PRODUCAO_AUTOMATICA"), 3);
    qint64 movementId = 0, quarterId = 0, preLabelId = 0;
    ChambersByWarehouse chambersOf;
    // Stores pointers into plant.chambers, which must not change during the load. Warehouse codes
    // must lie between 0 and 4, since they index the array directly.
    for (const Chamber &c : plant.chambers)
        chambersOf[size_t(c.warehouse)].push_back(&c);
    std::array<qint64, 64> boxCounter{};
    for (qint64 id = 1; id <= labels; ++id) {
        const Label l = drawLabel(rng, plant, chambersOf, id);
        label.write(l, boxCounter);
        addMovements(movimento, rng, l, movementId);
        addQuarter(quarteio, rng, l, quarterId);
        addPreLabel(preEtiqueta, producaoAuto, rng, l, preLabelId);

        ++summary.labels;
        (l.hung ? summary.hungPieces : summary.boxes)++;
        if (!l.shipped && !l.cancelled)
            ++summary.inStock;
    }
    // Goes up by one for each movement row, so the last id is also the count.
    summary.movements = movementId;
}

} // namespace plantdb::demo
