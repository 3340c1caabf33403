/*
 * Holds a report's page geometry and its bands, and hands the making of pages to the generator.
 * The list built by bands() also sets the order in which findElement searches. produce fills a new
 * document through generate, while walk passes its visitor on to walkBands.
 */
#include "platform/report/Report.h"

#include "platform/report/Document.h"
#include "platform/report/Generator.h"

#include <QPageLayout>

#include <stdexcept>

namespace est03::report {

void PageSetup::setPaper(Paper p)
{
    paper = p;
    switch (p) {
    case Paper::A4:
        paperWidth = 210.0;
        paperHeight = 297.0;
        break;
    case Paper::Letter:
        paperWidth = 215.9;
        paperHeight = 279.4;
        break;
    // The width and height set before stay in force; setCustomPaper is what changes them.
    case Paper::Custom:
        break;
    }
}

void PageSetup::setCustomPaper(double widthMm, double heightMm)
{
    paper = Paper::Custom;
    paperWidth = widthMm;
    paperHeight = heightMm;
}

QSizeF PageSetup::pageSize() const
{
    // Landscape swaps the stored sides, so A4 gives 297 by 210; the margins keep their sides.
    return orientation == Orientation::Portrait ? QSizeF(paperWidth, paperHeight)
                                                : QSizeF(paperHeight, paperWidth);
}

QRectF PageSetup::printableRect() const
{
    const QSizeF s = pageSize();
    return QRectF(marginLeft, marginTop, s.width() - marginLeft - marginRight,
                  s.height() - marginTop - marginBottom);
}

Report::Report() = default;
Report::~Report() = default;

Group &Report::addGroup(const QString &name)
{
    // Groups are held by pointer, so a returned reference stays valid when the vector grows.
    m_groups.push_back(std::make_unique<Group>(name));
    return *m_groups.back();
}

Group *Report::findGroup(const QString &name) const
{
    for (const auto &g : m_groups) {
        if (g->name() == name)
            return g.get();
    }
    return nullptr;
}

std::vector<Band *> Report::bands()
{
    std::vector<Band *> out{&m_pageHeader};
    for (const auto &g : m_groups)
        out.push_back(&g->header());
    out.push_back(&m_detail);
    // Footers go in reverse so that groups nest: with A added before B, the order is A header, B
    // header, detail, B footer, A footer.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        out.push_back(&(*it)->footer());
    out.push_back(&m_summary);
    out.push_back(&m_pageFooter);
    return out;
}

Element *Report::findElement(const QString &name) const
{
    // When names repeat, the first match in band order wins.
    for (Band *b : const_cast<Report *>(this)->bands()) {
        if (Element *e = b->find(name))
            return e;
    }
    return nullptr;
}

std::shared_ptr<Document> Report::produce()
{
    auto doc = std::make_shared<Document>();
    generate(*this, *doc);
    return doc;
}

void Report::walk(const std::function<void(Band &band, int group)> &visit)
{
    walkBands(*this, visit);
}

} // namespace est03::report
