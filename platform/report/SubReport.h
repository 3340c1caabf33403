#pragma once

#include "platform/report/Band.h"

#include <vector>

namespace est03::report {

// A list printed inside a band from its own pipeline: a title line, a caption line
// repeated over each column, and one detail line per row. The lines flow into columns
// across the page, filled left to right (rows 1..N on the first line, and so on); the
// whole list may continue on the next page between two lines, under its title and
// captions repeated (bands that repeatOnNewPage); the title, the captions and the
// first line are never parted. The pipeline is read
// from its first row each time the sub-report prints. A hidden sub-report takes no room;
// one without rows (or with a closed query) prints nothing unless printWhenEmpty.
class SubReport : public Element
{
public:
    explicit SubReport(const QString &name)
        : Element(name), m_title(BandKind::Title), m_columnHeader(BandKind::ColumnHeader),
          m_detail(BandKind::Detail)
    {
        // A list cut between pages goes on under its title and captions again.
        m_title.setRepeatOnNewPage(true);
        m_title.setContinuationText(QStringLiteral("(continuação)"));
        m_columnHeader.setRepeatOnNewPage(true);
    }
    ElementKind kind() const override { return ElementKind::SubReport; }

    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *p) { m_pipeline = p; }

    // Elements of the title band are placed from the sub-report's left edge; those of the
    // caption and detail bands from their column's left edge. A band of height 0 or
    // hidden is left out.
    Band &title() { return m_title; }
    Band &columnHeader() { return m_columnHeader; }
    Band &detail() { return m_detail; }

    // Left edges of the columns in millimetres from the page edge, and their width.
    // None: one column at the sub-report's own left edge and width.
    const std::vector<double> &columnLefts() const { return m_columnLefts; }
    double columnWidth() const { return m_columnWidth; }
    void setColumns(std::vector<double> leftsFromPageEdge, double width)
    {
        m_columnLefts = std::move(leftsFromPageEdge);
        m_columnWidth = width;
    }

    bool printWhenEmpty() const { return m_printWhenEmpty; }
    void setPrintWhenEmpty(bool on) { m_printWhenEmpty = on; }

private:
    Pipeline *m_pipeline = nullptr;
    bool m_printWhenEmpty = false;
    Band m_title;
    Band m_columnHeader;
    Band m_detail;
    std::vector<double> m_columnLefts;
    double m_columnWidth = 0;
};

} // namespace est03::report
