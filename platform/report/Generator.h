#pragma once

// Page generation: one pass over the report's pipeline into a document. Internal to the
// engine; layouts call Report::produce.

#include "platform/report/Document.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace est03::report {

class Report;

// Placeholders of values known only later: the page number (known when the band is
// placed) and the page count (known when the pass ends).
inline constexpr QChar kPageNumberMark = QChar(0xE000);
inline constexpr QChar kPageCountMark = QChar(0xE001);

// The engine measures text at a fixed resolution with hinting off, so that widths do not
// depend on the device that will show the page.
inline constexpr double kLayoutDpi = 600.0;
inline constexpr double kMmPerLayoutUnit = 25.4 / kLayoutDpi;

struct Document::Private
{
    QString documentName;
    std::shared_ptr<PageResources> resources = std::make_shared<PageResources>();
    QHash<qint64, std::uint32_t> imageByCacheKey;
    QHash<QByteArray, std::uint32_t> imageByContent;

    struct Entry
    {
        qint64 fileOffset = -1;   // in the spill file, or -1
        qint32 size = 0;
        QByteArray data;          // when held in memory
    };
    std::vector<Entry> entries;
    std::unique_ptr<QTemporaryFile> spill;
    qint64 memoryBound = 0;
    qint64 memoryBytes = 0;
    int spilled = 0;
    bool complete = false;

    // Pages decoded lately (the viewer asks for the same few pages again and again).
    mutable std::vector<std::pair<int, std::shared_ptr<const Page>>> cache;

    std::uint16_t fontIndex(const FontSpec &font);
    std::uint32_t imageIndex(const QImage &image);
    void addPage(const Page &page);
    std::shared_ptr<const Page> load(int index) const;
};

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

void generate(Report &report, Document &doc);

} // namespace est03::report
