#pragma once

// Page generation: one pass over the report's pipeline into a document. Internal to the
// engine; layouts call Report::produce.

#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <memory>
#include <vector>

namespace est03::report {

// Placeholders of values known only later: the page number (known when the band is
// placed) and the page count (known when the pass ends).
inline constexpr QChar kPageNumberMark = QChar(0xE000);
inline constexpr QChar kPageCountMark = QChar(0xE001);
// What a page shows for the page count while later pages are still being made.
inline constexpr QChar kPageCountPending = QChar(0x2026);

// The engine measures text at a fixed resolution with hinting off, so that widths do not
// depend on the device that will show the page.
inline constexpr double kLayoutDpi = 600.0;
inline constexpr double kMmPerLayoutUnit = 25.4 / kLayoutDpi;

// Cached text measurements, by text and font (and width for wrapped text).
class TextMeasurer
{
public:
    explicit TextMeasurer(const PageResources &resources);

    double width(const QString &text, std::uint16_t font);       // millimetres
    double lineHeight(std::uint16_t font);                        // millimetres
    const QStringList &wrap(const QString &text, std::uint16_t font, double widthMm);

private:
    const QFontMetricsF &metrics(std::uint16_t font);

    const PageResources &m_resources;
    QImage m_device;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
    std::vector<double> m_lineHeights;
    QHash<QPair<QString, int>, double> m_widths;
    struct WrapKey
    {
        QString text;
        int font;
        int width;   // hundredths of a millimetre
        bool operator==(const WrapKey &o) const { return font == o.font && width == o.width && text == o.text; }
    };
    friend size_t qHash(const WrapKey &k, size_t seed) { return qHashMulti(seed, k.text, k.font, k.width); }
    QHash<WrapKey, QStringList> m_wraps;
};

// One pass over the report's pipeline into a document, made in steps so that a caller
// can show the first pages while the rest are made: the start, one row of the main
// pipeline (group footers and headers, detail) at a time, then the end. What a handler
// or a pipeline throws leaves step() after the page being filled is closed as it stands;
// the run is then over. A run dropped before its end leaves the pages made until then.
class PageRun
{
public:
    PageRun(Report &report, Document &doc);
    ~PageRun();
    PageRun(const PageRun &) = delete;
    PageRun &operator=(const PageRun &) = delete;

    // Makes the next step; true when the run is over.
    bool step();
    bool finished() const;
    void runToEnd();
    RunProgress progress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

void generate(Report &report, Document &doc);
// How many lines of a long tag list one step makes (default 1000).
void setListPieceLines(size_t lines);
// Report::walk.
void walkBands(Report &report, const std::function<void(Band &band, int group)> &visit);

} // namespace est03::report
