#include "platform/report/Generator.h"

#include "platform/report/Document_p.h"

#include "platform/report/Format.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/SubReport.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace est03::report {

namespace {

// Tolerances, in millimetres. Positions are sums of many small heights: a band that
// fits to within kFit fits, and cuts closer than kFit are one cut.
constexpr double kFit = 1e-6;
// An item crosses a cut only when it reaches past it by more than this.
constexpr double kCrossing = 1e-4;
// A text is clipped only when wider than its frame by more than this.
constexpr double kClipSlack = 0.01;

} // namespace

// ---- text measurement ----

TextMeasurer::TextMeasurer(const PageResources &resources)
    : m_resources(resources), m_device(1, 1, QImage::Format_ARGB32)
{
    const int dpm = qRound(kLayoutDpi / 0.0254);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

const QFontMetricsF &TextMeasurer::metrics(std::uint16_t font)
{
    if (font >= m_metrics.size()) {
        m_metrics.resize(font + 1);
        m_lineHeights.resize(font + 1, -1);
    }
    if (!m_metrics[font])
        m_metrics[font] = std::make_unique<QFontMetricsF>(m_resources.fonts.at(font).toFont(), &m_device);
    return *m_metrics[font];
}

double TextMeasurer::width(const QString &text, std::uint16_t font)
{
    const QPair<QString, int> key(text, font);
    const auto it = m_widths.constFind(key);
    if (it != m_widths.constEnd())
        return *it;
    if (m_widths.size() > 20000)
        m_widths.clear();
    const double w = metrics(font).horizontalAdvance(text) * kMmPerLayoutUnit;
    m_widths.insert(key, w);
    return w;
}

double TextMeasurer::lineHeight(std::uint16_t font)
{
    metrics(font);
    if (m_lineHeights[font] < 0)
        m_lineHeights[font] = metrics(font).height() * kMmPerLayoutUnit;
    return m_lineHeights[font];
}

const QStringList &TextMeasurer::wrap(const QString &text, std::uint16_t font, double widthMm)
{
    WrapKey key{text, font, int(std::lround(widthMm * 100))};
    auto it = m_wraps.find(key);
    if (it != m_wraps.end())
        return *it;
    if (m_wraps.size() > 5000)
        m_wraps.clear();
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r')))
            para.chop(1);
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        // Greedy: as many words as fit; a word wider than the line is cut by characters.
        // A long text is measured by growing prefixes: shaping all of a pasted 100,000
        // characters for each line cut from it took seconds.
        const auto tooWide = [&](const QString &t) {
            for (qsizetype k = 256;; k *= 4) {
                if (width(t.left(k), font) > widthMm + kFit)
                    return true;
                if (k >= t.size())
                    return false;
            }
        };
        QString line;
        int i = 0;
        const int n = int(para.size());
        while (i < n) {
            int j = i;
            while (j < n && para.at(j) != QLatin1Char(' '))
                ++j;
            while (j < n && para.at(j) == QLatin1Char(' '))
                ++j;
            const QString word = para.mid(i, j - i);
            const QString candidate = line + word;
            if (line.isEmpty() || width(candidate.trimmed(), font) <= widthMm + kFit) {
                line = candidate;
            } else {
                lines << line.trimmed();
                line = word;
            }
            while (line.trimmed().size() > 1 && tooWide(line.trimmed())) {
                int k = 1;
                while (k < line.size() && width(line.left(k + 1), font) <= widthMm + kFit)
                    ++k;
                lines << line.left(k);
                line = line.mid(k);
            }
            i = j;
        }
        lines << line.trimmed();
    }
    return *m_wraps.insert(key, lines);
}

namespace {

size_t g_listPiece = 1000;

// What a band looks like once its handlers have run and its values are known: items with
// their y measured from the band's top (x from the page edge), where the band may be cut
// between pages, and which items depend on where the band lands.
struct BandImage
{
    enum ItemFlag : std::uint8_t {
        Reprint = 0x1,       // a suppressed value: printed only by the first such band on a page
        PageNumber = 0x2,    // text holds the page number mark
        RepeatOnly = 0x4,    // the continuation mark: printed only when the band is repeated
    };
    // The heading that goes above the rest of the band when it is cut between from and
    // to (a sub-report's title and captions over its lines).
    struct Head
    {
        double from = 0, to = 0;
        std::shared_ptr<const BandImage> image;
    };
    const Band *band = nullptr;   // null: a marker that ends groups (resetGroup)
    double height = 0;
    std::vector<DrawItem> items;
    std::vector<std::uint8_t> itemFlags;
    std::vector<double> breaks;   // allowed cuts, ascending, 0 < cut < height
    std::vector<Head> heads;
    size_t resetGroup = 0;        // markers: groups from this level inward are over
    bool continues = false;       // the rest of a band placed before (a list made in pieces)

    void add(DrawItem item, std::uint8_t flags = 0)
    {
        items.push_back(std::move(item));
        itemFlags.push_back(flags);
    }
    // Moves the other's items: a sub-report's lines are made once and not copied again.
    void append(BandImage &&other, double dy)
    {
        itemFlags.insert(itemFlags.end(), other.itemFlags.begin(), other.itemFlags.end());
        for (DrawItem &it : other.items) {
            it.rect.translate(0, dy);
            items.push_back(std::move(it));
        }
        for (double b : other.breaks)
            breaks.push_back(b + dy);
        for (Head &h : other.heads)
            heads.push_back({h.from + dy, h.to + dy, std::move(h.image)});
    }
    void append(const BandImage &other, double dy) { append(BandImage(other), dy); }
    // The height up to the first allowed cut: what must go on a page with what keeps
    // with it.
    double firstPiece() const { return breaks.empty() ? height : breaks.front(); }
};

bool cuttable(const DrawItem &it)
{
    return it.kind == ItemKind::Box || it.kind == ItemKind::Line;
}

double itemBottom(const DrawItem &it)
{
    return it.kind == ItemKind::Line ? std::max(it.rect.top(), it.rect.bottom()) : it.rect.bottom();
}

double itemTop(const DrawItem &it)
{
    return it.kind == ItemKind::Line ? std::min(it.rect.top(), it.rect.bottom()) : it.rect.top();
}

// The items of a band image that may show between two cuts: a tag list hundreds of pages
// long is not read whole again for each of its pages.
class ItemIndex
{
public:
    explicit ItemIndex(const BandImage &img)
    {
        for (size_t i = 0; i < img.items.size(); ++i) {
            const DrawItem &it = img.items[i];
            const double t = itemTop(it);
            if (itemBottom(it) - t > kShort)
                m_tall.push_back(std::uint32_t(i));
            else
                m_byTop.emplace_back(t, std::uint32_t(i));
        }
        std::sort(m_byTop.begin(), m_byTop.end());
    }

    // A superset of the items that put() keeps for the span, in the image's order.
    const std::vector<std::uint32_t> &between(double cutFrom, double cutTo)
    {
        m_found = m_tall;
        // Nothing kept starts at or below cutTo, nor starts higher than its height above cutFrom.
        auto from = std::lower_bound(m_byTop.begin(), m_byTop.end(), std::make_pair(cutFrom - kShort - 1.0, std::uint32_t(0)));
        for (auto it = from; it != m_byTop.end() && it->first < cutTo; ++it)
            m_found.push_back(it->second);
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

private:
    static constexpr double kShort = 20.0;   // millimetres
    std::vector<std::pair<double, std::uint32_t>> m_byTop;
    std::vector<std::uint32_t> m_tall;
    std::vector<std::uint32_t> m_found;
};

QRgb rgba(const QColor &c)
{
    return c.isValid() ? c.rgba() : 0;
}

double pointsToMm(double pt)
{
    return pt * 25.4 / 72.0;
}

class Generator
{
public:
    Generator(Report &report, Document &doc)
        : m_report(report), m_doc(*doc.d_func()), m_measure(*m_doc.resources), m_record(report.runRecord()) {}

    // A walk makes no page: the body bands go to `visit` instead (Report::walk).
    using Visit = std::function<void(Band &band, int group)>;
    void setWalk(const Visit *visit) { m_walk = visit; }

    // The run in steps: start, one row of the main pipeline per record() while it has
    // rows, then finish. After an error, salvage() closes the page being filled.
    void start();
    bool atEnd() const { return !m_pipeline || m_pipeline->eof(); }
    void record();
    void finish();
    void salvage();
    // A run dropped before its end: the pinned row goes, the pages made stay.
    void abandon();
    RunProgress progress() const
    {
        RunProgress p;
        p.rows = m_rows;
        p.pages = int(m_doc.entries.size());
        return p;
    }

private:
    struct Placed
    {
        double top = 0;
        double height = 0;
        bool visible = false;
        bool done = false;
    };
    struct Content
    {
        QString text;
        QStringList lines;   // wrapped text
        bool wrapped = false;
        BandImage sub;       // sub-report, y from its own top
        bool suppressed = false;
        double height = 0;   // printed height before band-dependent adjustments
    };

    // bands
    BandImage renderBand(Band &band, double xOrigin, Pipeline *pipeline);
    std::vector<Content> measureElements(Band &band, double xOrigin, Pipeline *pipeline);
    std::vector<Placed> placeElements(Band &band, const std::vector<Content> &content);
    double stretchedHeight(Band &band, const std::vector<Placed> &placed);
    void drawElements(BandImage &img, Band &band, std::vector<Content> &content,
                      const std::vector<Placed> &placed, double xOrigin);
    void keepPageCuts(BandImage &img);
    void capLines(const Memo &memo, Content &c);
    void markContinuation(BandImage &img, Band &band, const std::vector<Content> &content,
                          const std::vector<Placed> &placed, double xOrigin);
    void renderSubReport(SubReport &sub, double xOrigin, BandImage &out);
    QString textOf(const Element &e, Pipeline *pipeline);
    Pipeline *pipelineOf(const DataField &f, Pipeline *fallback) const
    {
        return f.pipeline() ? f.pipeline() : fallback;
    }
    void emitText(BandImage &img, const TextElement &e, const QString &text, const QRectF &frame,
                  std::uint8_t flags);

    // pages
    void startPage();
    void endPage();
    void newPage();
    void place(BandImage img);
    void put(const BandImage &img, double cutFrom, double cutTo, bool repeat = false,
             const std::vector<std::uint32_t> *only = nullptr);
    void emitBand(BandImage img);
    void placeChained(BandImage img);
    void flushPending();
    void endGroups(size_t from);
    void flushKeptGroup();
    bool atTopOfPage() const { return m_bodyBandsOnPage == 0; }

    // data
    QString groupKey(const Group &g);
    void runHandler(Band &band)
    {
        if (band.beforePrint)
            band.beforePrint(band);
    }
    std::uint16_t fontOf(const TextElement &e)
    {
        const QFont &f = e.font();
        const auto it = m_fontCache.find(&e);
        if (it != m_fontCache.end() && it->second.first == f)
            return it->second.second;
        const std::uint16_t idx = m_doc.fontIndex(FontSpec::fromFont(f));
        m_fontCache[&e] = {f, idx};
        return idx;
    }

    Report &m_report;
    const Visit *m_walk = nullptr;
    // A long tag list is made in pieces of g_listPiece lines, one piece a step, placed as they
    // come: its first page shows before its last line is read, and its lines are not all held
    // at once. Only where the list is its band's last element, so nothing waits on its height.
    struct ListRest
    {
        SubReport *sub = nullptr;
        const Band *band = nullptr;
        std::vector<double> lefts;
        std::shared_ptr<BandImage> head;   // repeated above the lines on a new page; may be null
    };
    bool m_listPieces = false;   // the band being made may leave the rest of its list for later
    std::optional<ListRest> m_listRest;
    bool listInPieces(Band &band) const;
    bool listLines(SubReport &sub, Pipeline *p, std::vector<BandImage> &rows, size_t cols, bool pieces);
    BandImage listPiece(std::vector<BandImage> rows, const std::vector<double> &lefts, double y);
    void continueList();
    void endRecord();
    Document::Private &m_doc;
    TextMeasurer m_measure;
    std::unordered_map<const TextElement *, std::pair<QFont, std::uint16_t>> m_fontCache;

    QDateTime m_printTime;
    double m_left = 0;         // page's left margin
    double m_bodyTop = 0;      // below the page header
    double m_bodyBottom = 0;   // above the page footer
    double m_y = 0;
    Page m_page;
    bool m_pageOpen = false;
    int m_pageNumber = 0;
    int m_bodyBandsOnPage = 0;
    QSet<const Band *> m_bandsOnPage;

    // Suppressed repeated values: the last text printed by each element.
    std::unordered_map<const Element *, QString> m_lastText;

    // Keep-together: bands of the group being held back, and which group holds them.
    const Group *m_keeping = nullptr;
    std::vector<BandImage> m_kept;
    double m_keptHeight = 0;
    // A kept group already taller than a page, placed as it comes: no inner group keeps
    // together until it ends, as none would while it was held.
    const Group *m_keptPlaced = nullptr;
    // Keep-with-next: bands (and markers) waiting for the first piece of the next band.
    std::vector<BandImage> m_pending;
    // The headers of the groups open on the page, by level, to repeat on a new page.
    std::vector<std::shared_ptr<const BandImage>> m_repeats;
    std::unordered_map<const Band *, int> m_groupOfBand;
    double m_pageRight = 0;
    std::unordered_map<const Band *, std::uint16_t> m_markFonts;
    // The last capped text of each bounded memo (the page header prints it on every page).
    std::unordered_map<const Memo *, std::pair<QString, QStringList>> m_capped;
    RunRecord &m_record;

    // The run over the main pipeline.
    // inPieces: the band's tag list may be made in pieces (the report's detail band).
    void printBand(Band &band, bool inPieces = false);
    void printFooters(size_t downTo);
    Pipeline *m_pipeline = nullptr;
    std::vector<Total *> m_totals;
    std::vector<QString> m_keys, m_prevKeys;
    RowSnapshot m_prevRow;
    bool m_firstRow = true;
    qint64 m_rows = 0;
};

QString Generator::textOf(const Element &e, Pipeline *pipeline)
{
    switch (e.kind()) {
    case ElementKind::Label:
        return static_cast<const Label &>(e).caption();
    case ElementKind::Memo:
        return static_cast<const Memo &>(e).text();
    case ElementKind::DataField: {
        const auto &f = static_cast<const DataField &>(e);
        Pipeline *p = pipelineOf(f, pipeline);
        if (!p || f.dataField().isEmpty())
            return QString();
        return formatValue(p->value(f.dataField()), f.displayFormat(), f.blankWhenZero());
    }
    case ElementKind::Total: {
        const auto &t = static_cast<const Total &>(e);
        return formatValue(QVariant(t.value()), t.displayFormat(), t.blankWhenZero());
    }
    case ElementKind::SystemVariable: {
        const auto &v = static_cast<const SystemVariable &>(e);
        const QString fmt = v.displayFormat();
        switch (v.variable()) {
        case SystemVariableKind::PrintDateTime:
            return datetime::formatDateTime(m_printTime, fmt.isEmpty() ? datetime::dateTimeFormat() : fmt);
        case SystemVariableKind::PrintDate:
            return datetime::formatDateTime(m_printTime, fmt.isEmpty() ? datetime::shortDateFormat() : fmt);
        case SystemVariableKind::PrintTime:
            return datetime::formatDateTime(m_printTime, fmt.isEmpty() ? datetime::longTimeFormat() : fmt);
        case SystemVariableKind::PageNumber:
            return QString(kPageNumberMark);
        case SystemVariableKind::PageCount:
            return QString(kPageCountMark);
        case SystemVariableKind::PageSetDesc:
            return QStringLiteral("Página ") + kPageNumberMark + QStringLiteral(" de ") + kPageCountMark;
        case SystemVariableKind::PageDesc:
            return QStringLiteral("Página ") + kPageNumberMark;
        }
        return QString();
    }
    default:
        return QString();
    }
}

void Generator::emitText(BandImage &img, const TextElement &e, const QString &text, const QRectF &frame,
                         std::uint8_t flags)
{
    if (text.isEmpty() && !e.backgroundColor().isValid())
        return;
    DrawItem it;
    it.kind = ItemKind::Text;
    it.font = fontOf(e);
    it.rect = frame;
    it.color = rgba(e.textColor());
    it.fill = rgba(e.backgroundColor());
    const Qt::Alignment a = e.alignment();
    it.flags = a & Qt::AlignRight ? DrawItem::AlignRight : a & Qt::AlignHCenter ? DrawItem::AlignCenter : DrawItem::AlignLeft;
    // Page marks stand for a few digits; the paint path aligns the final text.
    if (!text.contains(kPageNumberMark) && !text.contains(kPageCountMark)
        && m_measure.width(text, it.font) > frame.width() + kClipSlack)
        it.flags |= DrawItem::Clip;
    it.text = text;
    if (text.contains(kPageNumberMark))
        flags |= BandImage::PageNumber;
    img.add(std::move(it), flags);
}

// A band is made in steps: its elements' contents measured, the elements placed (one
// shifted below another), the band stretched to what it holds, the items drawn, and the
// places where it may be cut between pages kept.
BandImage Generator::renderBand(Band &band, double xOrigin, Pipeline *pipeline)
{
    BandImage img;
    img.band = &band;
    std::vector<Content> content = measureElements(band, xOrigin, pipeline);
    const std::vector<Placed> placed = placeElements(band, content);
    img.height = stretchedHeight(band, placed);
    drawElements(img, band, content, placed, xOrigin);
    if (band.repeatOnNewPage() && !band.continuationText().isEmpty())
        markContinuation(img, band, content, placed, xOrigin);
    keepPageCuts(img);
    return img;
}

// A memo taller than its bound keeps the whole items that fit with "… e mais N" after them.
void Generator::capLines(const Memo &memo, Content &c)
{
    if (memo.maxHeight() <= 0)
        return;
    const std::uint16_t font = fontOf(memo);
    const double lh = m_measure.lineHeight(font);
    const qsizetype maxLines = std::max<qsizetype>(1, qsizetype(std::floor(memo.maxHeight() / lh + kFit)));
    if (c.lines.size() <= maxLines)
        return;
    const QString key = c.text + QLatin1Char('\0') + QString::number(memo.width()) + QLatin1Char('\0')
                        + QString::number(maxLines);
    auto &cached = m_capped[&memo];
    if (cached.first != key) {
        const QString sep = memo.itemSeparator();
        const QStringList items = sep.isEmpty() ? QStringList{c.text} : c.text.split(sep);
        const qsizetype n = items.size();
        auto capped = [&](qsizetype k) -> QString {
            QString t = items.mid(0, k).join(sep);
            if (k > 0)
                t += sep;
            return t + memo.overflowText().arg(n - k);
        };
        // The most items that fit (fewer items never take more lines).
        qsizetype lo = 0, hi = n - 1;
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (m_measure.wrap(capped(mid), font, memo.width()).size() <= maxLines)
                lo = mid;
            else
                hi = mid - 1;
        }
        QStringList lines = m_measure.wrap(capped(lo), font, memo.width());
        if (lines.size() > maxLines)
            lines = lines.mid(0, maxLines);
        cached = {key, lines};
    }
    c.lines = cached.second;
}

// "(continuação)" after the heading, smaller and in italics, kept on the band's image for
// its repeats: after the chosen element's text, or after the rightmost text of the first line.
void Generator::markContinuation(BandImage &img, Band &band, const std::vector<Content> &content,
                                 const std::vector<Placed> &placed, double xOrigin)
{
    const auto &elements = band.elements();
    int chosen = -1;
    double end = 0, top = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element &e = *elements[i];
        if (!placed[i].visible || content[i].text.isEmpty() || content[i].suppressed)
            continue;
        if (e.kind() != ElementKind::Label && e.kind() != ElementKind::DataField && e.kind() != ElementKind::Memo)
            continue;
        if (band.continuationAfter() && band.continuationAfter() != &e)
            continue;
        const auto &te = static_cast<const TextElement &>(e);
        const QString first = content[i].wrapped && !content[i].lines.isEmpty() ? content[i].lines.first() : content[i].text;
        const double w = std::min(m_measure.width(first, fontOf(te)), e.width());
        const double x = xOrigin + e.left();
        const Qt::Alignment a = te.alignment();
        const double textEnd = a & Qt::AlignRight ? x + e.width() : a & Qt::AlignHCenter ? x + (e.width() + w) / 2 : x + w;
        const double t = placed[i].top;
        const bool higher = chosen < 0 || t < top - 0.5;
        const bool sameLine = chosen >= 0 && std::fabs(t - top) <= 0.5;
        if (higher || (sameLine && textEnd > end)) {
            chosen = int(i);
            end = textEnd;
            top = t;
        }
    }
    if (chosen < 0)
        return;
    const auto &te = static_cast<const TextElement &>(*elements[size_t(chosen)]);
    auto font = m_markFonts.find(&band);
    if (font == m_markFonts.end()) {
        QFont f = te.font();
        f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.75));
        f.setItalic(true);
        f.setBold(false);
        font = m_markFonts.emplace(&band, m_doc.fontIndex(FontSpec::fromFont(f))).first;
    }
    const QString text = band.continuationText();
    const double w = m_measure.width(text, font->second) + 0.2;
    double x = end + 1.5;
    if (x + w > m_pageRight)
        x = std::max(xOrigin, m_pageRight - w);
    // On the heading's baseline, roughly: the smaller font's top lower by the difference.
    const double dy = std::max(0.0, (m_measure.lineHeight(fontOf(te)) - m_measure.lineHeight(font->second)) * 0.8);
    DrawItem it;
    it.kind = ItemKind::Text;
    it.font = font->second;
    it.rect = QRectF(x, top + dy, w, m_measure.lineHeight(font->second));
    it.color = rgba(te.textColor());
    it.text = text;
    img.add(std::move(it), BandImage::RepeatOnly);
}

// Content first: texts, wrapped lines and sub-reports, so that heights are known.
std::vector<Generator::Content> Generator::measureElements(Band &band, double xOrigin, Pipeline *pipeline)
{
    const auto &elements = band.elements();
    const size_t n = elements.size();
    std::vector<Content> content(n);
    for (size_t i = 0; i < n; ++i) {
        Element &e = *elements[i];
        Content &c = content[i];
        c.height = e.height();
        if (!e.visible())
            continue;
        switch (e.kind()) {
        case ElementKind::Label:
        case ElementKind::Memo:
        case ElementKind::DataField:
        case ElementKind::Total:
        case ElementKind::SystemVariable: {
            const auto &te = static_cast<const TextElement &>(e);
            c.text = textOf(e, pipeline);
            if (e.kind() == ElementKind::DataField) {
                const auto &f = static_cast<const DataField &>(e);
                if (f.suppressRepeatedValues()) {
                    auto last = m_lastText.find(&e);
                    if (last != m_lastText.end() && last->second == c.text)
                        c.suppressed = true;
                    m_lastText[&e] = c.text;
                }
            }
            if (te.wordWrap()) {
                c.wrapped = true;
                c.lines = m_measure.wrap(c.text, fontOf(te), e.width());
                if (e.kind() == ElementKind::Memo)
                    capLines(static_cast<const Memo &>(e), c);
                c.height = std::max(e.height(), c.lines.size() * m_measure.lineHeight(fontOf(te)));
            }
            break;
        }
        case ElementKind::SubReport:
            renderSubReport(static_cast<SubReport &>(e), xOrigin, c.sub);
            c.height = c.sub.height;
            break;
        default:
            break;
        }
    }
    return content;
}

// Positions: an element shifted relative to another keeps its designed gap below it.
std::vector<Generator::Placed> Generator::placeElements(Band &band, const std::vector<Content> &content)
{
    const auto &elements = band.elements();
    const size_t n = elements.size();
    std::unordered_map<const Element *, size_t> indexOf;
    for (size_t i = 0; i < n; ++i)
        indexOf[elements[i].get()] = i;
    std::vector<Placed> placed(n);
    std::function<void(size_t, int)> resolve = [&](size_t i, int depth) {
        Placed &p = placed[i];
        if (p.done)
            return;
        const Element &e = *elements[i];
        p.visible = e.visible();
        p.height = p.visible ? content[i].height : 0;
        p.top = e.top();
        bool first = true;
        for (const Element *rel : e.shiftsRelativeTo()) {
            auto found = indexOf.find(rel);
            if (found == indexOf.end() || found->second == i || depth >= 64)
                continue;
            resolve(found->second, depth + 1);
            const Placed &r = placed[found->second];
            const double top = r.top + r.height + (e.top() - (rel->top() + rel->height()));
            p.top = first ? top : std::max(p.top, top);
            first = false;
        }
        p.done = true;
    };
    for (size_t i = 0; i < n; ++i)
        resolve(i, 0);
    return placed;
}

// A stretching band takes the height of what it holds, keeping its designed room below.
double Generator::stretchedHeight(Band &band, const std::vector<Placed> &placed)
{
    const auto &elements = band.elements();
    const size_t n = elements.size();
    double height = band.height();
    if (band.stretch()) {
        double designBottom = 0;
        double bottom = 0;
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            const Element &e = *elements[i];
            designBottom = std::max(designBottom, e.top() + e.height());
            if (placed[i].visible && !e.parentHeight()) {
                bottom = std::max(bottom, placed[i].top + placed[i].height);
                any = true;
            }
        }
        const double padding = std::max(0.0, band.height() - designBottom);
        height = any ? bottom + padding : (n ? 0.0 : band.height());
    }
    return height;
}

void Generator::drawElements(BandImage &img, Band &band, std::vector<Content> &content,
                             const std::vector<Placed> &placed, double xOrigin)
{
    const auto &elements = band.elements();
    const size_t n = elements.size();
    const double height = img.height;
    // Items in element order (later elements on top).
    for (size_t i = 0; i < n; ++i) {
        if (!placed[i].visible)
            continue;
        Element &e = *elements[i];
        Content &c = content[i];
        const double x = xOrigin + e.left();
        const double top = placed[i].top;
        const double h = e.parentHeight() ? std::max(0.0, height - top) : placed[i].height;
        switch (e.kind()) {
        case ElementKind::Label:
        case ElementKind::Memo:
        case ElementKind::DataField:
        case ElementKind::Total:
        case ElementKind::SystemVariable: {
            const auto &te = static_cast<const TextElement &>(e);
            std::uint8_t flags = 0;
            if (c.suppressed) {
                if (!static_cast<const DataField &>(e).reprintOnNewPage())
                    break;
                flags |= BandImage::Reprint;
            }
            if (c.wrapped) {
                const double lh = m_measure.lineHeight(fontOf(te));
                if (te.backgroundColor().isValid()) {
                    DrawItem bg;
                    bg.kind = ItemKind::Box;
                    bg.rect = QRectF(x, top, e.width(), h);
                    bg.fill = rgba(te.backgroundColor());
                    img.add(bg, flags);
                }
                double ly = top;
                for (qsizetype l = 0; l < c.lines.size(); ++l) {
                    if (!c.lines[l].isEmpty()) {
                        const size_t k = img.items.size();
                        emitText(img, te, c.lines[l], QRectF(x, ly, e.width(), lh), flags);
                        img.items[k].fill = 0;
                    }
                    ly += lh;
                    if (l + 1 < c.lines.size() && band.kind() != BandKind::PageHeader && band.kind() != BandKind::PageFooter)
                        img.breaks.push_back(ly);
                }
            } else {
                emitText(img, te, c.text, QRectF(x, top, e.width(), h), flags);
            }
            break;
        }
        case ElementKind::Image: {
            const auto &im = static_cast<const Image &>(e);
            if (im.picture().isNull())
                break;
            QRectF frame(x, top, e.width(), h);
            if (!im.stretch()) {
                const QSizeF s = QSizeF(im.picture().size()).scaled(frame.size(), Qt::KeepAspectRatio);
                frame = QRectF(frame.topLeft(), s);
            }
            DrawItem it;
            it.kind = ItemKind::Image;
            it.rect = frame;
            it.image = m_doc.imageIndex(im.picture());
            img.add(std::move(it));
            break;
        }
        case ElementKind::Line: {
            const auto &ln = static_cast<const Line &>(e);
            const double w = pointsToMm(ln.weight());
            DrawItem it;
            it.kind = ItemKind::Line;
            it.penWidth = float(w);
            it.color = rgba(ln.color());
            // The rule lies inside the frame along its edge.
            switch (ln.position()) {
            case LinePosition::Top:
                it.rect = QRectF(QPointF(x, top + w / 2), QPointF(x + e.width(), top + w / 2));
                break;
            case LinePosition::Bottom:
                it.rect = QRectF(QPointF(x, top + h - w / 2), QPointF(x + e.width(), top + h - w / 2));
                break;
            case LinePosition::Left:
                it.rect = QRectF(QPointF(x + w / 2, top), QPointF(x + w / 2, top + h));
                break;
            case LinePosition::Right:
                it.rect = QRectF(QPointF(x + e.width() - w / 2, top), QPointF(x + e.width() - w / 2, top + h));
                break;
            }
            img.add(std::move(it));
            break;
        }
        case ElementKind::Shape: {
            const auto &sh = static_cast<const Shape &>(e);
            DrawItem it;
            it.kind = sh.shapeKind() == ShapeKind::Ellipse ? ItemKind::Ellipse : ItemKind::Box;
            if (sh.shapeKind() == ShapeKind::RoundRect)
                it.flags |= DrawItem::RoundCorners;
            it.rect = QRectF(x, top, e.width(), h);
            it.fill = rgba(sh.brushColor());
            it.penWidth = float(sh.penColor().isValid() ? pointsToMm(sh.penWidth()) : 0.0);
            it.color = rgba(sh.penColor());
            img.add(std::move(it));
            break;
        }
        case ElementKind::CheckBox: {
            const auto &cb = static_cast<const CheckBox &>(e);
            DrawItem it;
            it.kind = ItemKind::Check;
            it.rect = QRectF(x, top, e.width(), h);
            it.color = rgba(cb.color());
            if (cb.checked())
                it.flags |= DrawItem::Checked;
            img.add(std::move(it));
            break;
        }
        case ElementKind::SubReport: {
            img.append(std::move(c.sub), top);
            break;
        }
        }
    }
}

// A cut may not pass through a text, picture or check mark; boxes and rules are cut.
void Generator::keepPageCuts(BandImage &img)
{
    std::sort(img.breaks.begin(), img.breaks.end());
    img.breaks.erase(std::unique(img.breaks.begin(), img.breaks.end(),
                                 [](double a, double b) { return std::fabs(a - b) < kFit; }),
                     img.breaks.end());
    std::vector<double> valid;
    for (double b : img.breaks) {
        if (b <= kFit || b >= img.height - kFit)
            continue;
        bool ok = true;
        for (const DrawItem &it : img.items) {
            if (cuttable(it))
                continue;
            if (itemTop(it) < b - kCrossing && itemBottom(it) > b + kCrossing) {
                ok = false;
                break;
            }
        }
        if (ok)
            valid.push_back(b);
    }
    img.breaks = std::move(valid);
}

// The list's lines up to its end, or up to a piece's worth when the band may be made in
// pieces; true when lines are left.
bool Generator::listLines(SubReport &sub, Pipeline *p, std::vector<BandImage> &rows, size_t cols, bool pieces)
{
    while (!p->eof()) {
        if (pieces && rows.size() >= std::max<size_t>(g_listPiece, 1) && rows.size() % cols == 0)
            return true;
        if (sub.detail().visible()) {
            runHandler(sub.detail());
            if (sub.detail().visible()) {
                rows.push_back(renderBand(sub.detail(), 0, p));
            }
        }
        p->next();
    }
    return false;
}

// Lines laid out in the list's columns from y on, with a cut allowed between them.
BandImage Generator::listPiece(std::vector<BandImage> rows, const std::vector<double> &lefts, double y)
{
    BandImage out;
    size_t lines = 0;
    for (const BandImage &r : rows)
        lines += r.items.size();
    out.items.reserve(lines);
    out.itemFlags.reserve(lines);
    const size_t cols = lefts.size();
    const double from = y;
    for (size_t r = 0; r < rows.size(); r += cols) {
        if (r > 0)
            out.breaks.push_back(y);
        double h = 0;
        for (size_t c = 0; c < cols && r + c < rows.size(); ++c) {
            BandImage &cell = rows[r + c];
            const double dx = lefts[c];
            for (DrawItem &it : cell.items)
                it.rect.translate(dx, 0);
            cell.breaks.clear();   // one line of the list is not cut
            h = std::max(h, cell.height);
            out.append(std::move(cell), y);
        }
        y += h;
    }
    out.height = y - from;
    return out;
}

void Generator::renderSubReport(SubReport &sub, double xOrigin, BandImage &out)
{
    out = BandImage();
    Pipeline *p = sub.pipeline();
    std::vector<double> lefts = sub.columnLefts();
    if (lefts.empty())
        lefts.push_back(xOrigin + sub.left());
    const size_t cols = lefts.size();

    // Rows first: an empty list prints nothing (unless asked to).
    // Only the band's own list goes in pieces, not a list inside its lines.
    const bool pieces = m_listPieces;
    m_listPieces = false;
    std::vector<BandImage> rows;
    bool more = false;
    if (p && p->active()) {
        p->first();
        more = listLines(sub, p, rows, cols, pieces);
    }
    if (rows.empty() && !sub.printWhenEmpty())
        return;

    double y = 0;
    auto head = std::make_shared<BandImage>();
    Band &title = sub.title();
    if (title.visible() && (title.height() > 0 || !title.elements().empty())) {
        runHandler(title);
        if (title.visible()) {
            BandImage t = renderBand(title, xOrigin + sub.left(), p);
            head->band = &title;
            head->append(t, y);
            y += t.height;
        }
    }
    Band &captions = sub.columnHeader();
    if (captions.visible() && (captions.height() > 0 || !captions.elements().empty())) {
        double h = 0;
        for (size_t c = 0; c < cols; ++c) {
            runHandler(captions);
            if (!captions.visible())
                break;
            BandImage ch = renderBand(captions, lefts[c], p);
            if (!head->band)
                head->band = &captions;
            head->append(ch, y);
            h = std::max(h, ch.height);
        }
        y += h;
    }
    head->height = y;
    head->breaks.clear();
    out.append(*head, 0);
    const double linesFrom = y;
    BandImage piece = listPiece(std::move(rows), lefts, y);
    const bool hasLines = piece.height > 0;
    out.height = linesFrom + piece.height;
    out.append(std::move(piece), 0);
    const bool repeats = head->band && head->band->repeatOnNewPage();
    if (more)
        m_listRest = ListRest{&sub, nullptr, lefts, repeats ? head : nullptr};
    if (repeats && hasLines)
        out.heads.push_back({linesFrom, out.height, std::move(head)});
}

QString Generator::groupKey(const Group &g)
{
    QVariant v;
    if (const DataField *f = g.breakOnText())
        return QStringLiteral("t:") + textOf(*f, m_report.pipeline());
    Pipeline *p = m_report.pipeline();
    v = p ? p->value(g.breakField()) : QVariant();
    if (v.isNull())
        return QStringLiteral("n:");
    switch (v.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("s:") + v.toString();
    case QMetaType::QDateTime:
        return QStringLiteral("d:") + QString::number(datetime::toDayCount(v.toDateTime()), 'g', 17);
    case QMetaType::QDate:
        return QStringLiteral("d:") + v.toDate().toString(Qt::ISODate);
    default:
        break;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QStringLiteral("f:") + QString::number(d, 'g', 17) : QStringLiteral("s:") + v.toString();
}

// ---- pages ----

void Generator::startPage()
{
    const PageSetup &ps = m_report.pageSetup();
    m_page = Page();
    m_page.number = ++m_pageNumber;
    m_page.size = ps.pageSize();
    m_pageOpen = true;
    m_bodyBandsOnPage = 0;
    m_bandsOnPage.clear();
    m_left = ps.marginLeft;
    m_y = ps.marginTop;
    Band &footer = m_report.pageFooter();
    m_bodyBottom = m_page.size.height() - ps.marginBottom - (footer.visible() ? footer.height() : 0.0);

    Band &header = m_report.pageHeader();
    if (header.visible()) {
        runHandler(header);
        if (header.visible()) {
            BandImage img = renderBand(header, m_left, m_report.pipeline());
            put(img, 0, img.height);
            m_y += img.height;
        }
    }
    m_bodyTop = m_y;
}

void Generator::endPage()
{
    if (!m_pageOpen)
        return;
    const PageSetup &ps = m_report.pageSetup();
    Band &footer = m_report.pageFooter();
    if (footer.visible()) {
        runHandler(footer);
        if (footer.visible()) {
            BandImage img = renderBand(footer, m_left, m_report.pipeline());
            m_y = m_page.size.height() - ps.marginBottom - footer.height();
            put(img, 0, img.height);
        }
    }
    m_doc.addPage(m_page);
    m_page = Page();
    m_pageOpen = false;
}

// A page break inside the body: the next page opens with the headers of the groups that
// go on, and their continuation marks.
void Generator::newPage()
{
    endPage();
    startPage();
    double total = 0;
    for (const auto &r : m_repeats)
        total += r ? r->height : 0.0;
    // Headings that would leave less than half the page for rows are not repeated.
    if (total <= 0 || total > (m_bodyBottom - m_bodyTop) / 2)
        return;
    for (const auto &r : m_repeats) {
        if (!r)
            continue;
        put(*r, 0, r->height, true);
        m_y += r->height;
    }
}

// Copies the part [cutFrom, cutTo) of a band to the page at m_y; a repeat shows the
// band's continuation mark.
void Generator::put(const BandImage &img, double cutFrom, double cutTo, bool repeat,
                    const std::vector<std::uint32_t> *only)
{
    const bool firstOfItsBand = img.band && !m_bandsOnPage.contains(img.band);
    const bool whole = cutFrom <= 0 && cutTo >= img.height;
    const QString pageNo = QString::number(m_pageNumber);
    if (m_report.recordPlacements() && img.band) {
        PlacedBand pb;
        pb.page = m_pageNumber;
        pb.kind = img.band->kind();
        const auto g = m_groupOfBand.find(img.band);
        pb.group = g != m_groupOfBand.end() ? g->second : -1;
        pb.repeat = repeat;
        pb.continued = cutFrom > kFit || img.continues;
        pb.top = m_y;
        pb.bottom = m_y + (std::min(cutTo, img.height) - cutFrom);
        m_record.placed.push_back(pb);
    }
    const size_t count = only ? only->size() : img.items.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = only ? (*only)[k] : k;
        const std::uint8_t flags = img.itemFlags[i];
        if ((flags & BandImage::Reprint) && !firstOfItsBand)
            continue;
        if ((flags & BandImage::RepeatOnly) && !repeat)
            continue;
        DrawItem it = img.items[i];
        if (!whole) {
            const double t = itemTop(it), b = itemBottom(it);
            if (cuttable(it)) {
                if (b <= cutFrom + kFit || t >= cutTo - kFit) {
                    if (!(t == b && t >= cutFrom - kFit && t < cutTo - kFit))
                        continue;
                }
                if (it.kind == ItemKind::Box) {
                    const double nt = std::max(t, cutFrom), nb = std::min(b, cutTo);
                    it.rect.setTop(nt);
                    it.rect.setBottom(nb);
                } else {
                    // vertical rules are cut, horizontal ones go where they lie
                    QPointF a = it.rect.topLeft(), z = it.rect.bottomRight();
                    a.setY(std::clamp(a.y(), cutFrom, cutTo));
                    z.setY(std::clamp(z.y(), cutFrom, cutTo));
                    it.rect = QRectF(a, z);
                }
            } else if (t < cutFrom - kCrossing || t >= cutTo - kCrossing) {
                continue;
            }
        }
        it.rect.translate(0, m_y - cutFrom);
        if (flags & BandImage::PageNumber)
            it.text.replace(kPageNumberMark, pageNo);
        if (it.flags & DrawItem::Clip) {
            ++m_record.clippedCount;
            if (m_record.clipped.size() < 500)
                m_record.clipped.push_back({m_pageNumber, it.text, it.rect.width(), m_measure.width(it.text, it.font)});
        }
        m_page.items.push_back(std::move(it));
    }
    if (img.band)
        m_bandsOnPage.insert(img.band);
}

void Generator::place(BandImage img)
{
    if (!img.band) {
        endGroups(img.resetGroup);
        return;
    }
    // Once placed, a group header is repeated on the pages its group goes on to.
    std::shared_ptr<BandImage> repeat;
    size_t level = 0;
    if (img.band->kind() == BandKind::GroupHeader && img.band->repeatOnNewPage()) {
        const auto group = m_groupOfBand.find(img.band);
        if (group != m_groupOfBand.end()) {
            level = size_t(group->second);
            repeat = std::make_shared<BandImage>(img);
            repeat->breaks.clear();
            repeat->heads.clear();
        }
    }
    const auto placed = [&] {
        if (!repeat)
            return;
        if (m_repeats.size() <= level)
            m_repeats.resize(level + 1);
        m_repeats[level] = std::move(repeat);
    };
    double from = 0;
    std::optional<ItemIndex> index;   // made once the image is cut
    const auto piece = [&](double cutTo) -> const std::vector<std::uint32_t> * {
        if (!index)
            index.emplace(img);
        return &index->between(from, cutTo);
    };
    while (true) {
        const double rest = img.height - from;
        if (m_y + rest <= m_bodyBottom + kFit) {
            put(img, from, img.height, false, from > 0 ? piece(img.height) : nullptr);
            m_y += rest;
            ++m_bodyBandsOnPage;
            placed();
            return;
        }
        // The largest allowed cut that fits in the room left.
        const auto next = std::upper_bound(img.breaks.begin(), img.breaks.end(), from + kFit);
        double cut = -1;
        for (auto b = next; b != img.breaks.end(); ++b) {
            if (m_y + (*b - from) <= m_bodyBottom + kFit)
                cut = *b;
            else
                break;
        }
        if (cut < 0 && atTopOfPage()) {
            // Taller than an empty page without a cut that fits: take the first cut, or all.
            if (next != img.breaks.end())
                cut = *next;
            if (cut < 0) {
                put(img, from, img.height, false, from > 0 ? piece(img.height) : nullptr);
                m_y += rest;
                ++m_bodyBandsOnPage;
                placed();
                return;
            }
        }
        if (cut > 0) {
            put(img, from, cut, false, piece(cut));
            m_y += cut - from;
            ++m_bodyBandsOnPage;
            from = cut;
        }
        newPage();
        // A list cut between its lines goes on under its heading.
        for (const BandImage::Head &h : img.heads) {
            if (from > h.from + kFit && from < h.to - kFit) {
                put(*h.image, 0, h.image->height, true);
                m_y += h.image->height;
                break;
            }
        }
    }
}

void Generator::endGroups(size_t from)
{
    for (size_t i = from; i < m_repeats.size(); ++i)
        m_repeats[i].reset();
}

void Generator::emitBand(BandImage img)
{
    if (m_walk)
        return;
    if (m_keeping) {
        m_keptHeight += img.height;
        m_kept.push_back(std::move(img));
        // Taller than an empty page, the group goes on from here whatever follows: a long
        // tag list is then not held whole.
        double waiting = m_keptHeight;
        for (const BandImage &b : m_pending)
            waiting += b.height;
        if (waiting > m_bodyBottom - m_bodyTop + kFit) {
            m_keptPlaced = m_keeping;
            flushKeptGroup();
        }
        return;
    }
    placeChained(std::move(img));
}

// Keep-with-next: a band so marked waits for the next; both go on this page only if the
// next band's first piece fits after it, else (unless the page is still empty) they
// open the next page together.
void Generator::placeChained(BandImage img)
{
    if (!img.band || img.band->keepWithNext()) {
        if (!img.band && m_pending.empty())
            place(std::move(img));
        else
            m_pending.push_back(std::move(img));
        return;
    }
    if (!m_pending.empty()) {
        double need = img.firstPiece();
        for (const BandImage &b : m_pending)
            need += b.height;
        if (m_y + need > m_bodyBottom + kFit && !atTopOfPage() && need <= m_bodyBottom - m_bodyTop + kFit) {
            // The markers among the waiting bands end their groups before the new page.
            for (const BandImage &b : m_pending) {
                if (!b.band)
                    endGroups(b.resetGroup);
            }
            newPage();
        }
        flushPending();
    }
    place(std::move(img));
}

void Generator::flushPending()
{
    std::vector<BandImage> pending = std::move(m_pending);
    m_pending.clear();
    for (BandImage &b : pending)
        place(std::move(b));
}

void Generator::flushKeptGroup()
{
    std::vector<BandImage> kept = std::move(m_kept);
    m_kept.clear();
    m_keeping = nullptr;
    m_keptHeight = 0;
    double total = 0;
    for (const BandImage &b : kept)
        total += b.height;
    // Headings waiting to keep with the group go where it goes.
    for (const BandImage &b : m_pending)
        total += b.height;
    const bool fitsHere = m_y + total <= m_bodyBottom + kFit;
    const bool fitsEmptyPage = total <= m_bodyBottom - m_bodyTop + kFit;
    if (!fitsHere && fitsEmptyPage && !atTopOfPage())
        newPage();
    for (BandImage &b : kept)
        placeChained(std::move(b));
}

void Generator::start()
{
    m_doc.documentName = m_report.pageSetup().documentName;
    m_printTime = m_report.clock ? m_report.clock() : datetime::localNow();
    if (m_report.beforePrint)
        m_report.beforePrint(m_report);

    m_pipeline = m_report.pipeline();
    if (m_pipeline) {
        m_pipeline->unpin();
        if (!m_pipeline->active())
            m_pipeline->open();
        m_pipeline->first();
    }

    // Totals of the report's own bands.
    m_totals.clear();
    for (Band *b : m_report.bands()) {
        for (const auto &e : b->elements()) {
            if (e->kind() == ElementKind::Total)
                m_totals.push_back(static_cast<Total *>(e.get()));
        }
    }
    for (Total *t : m_totals)
        t->reset();

    const size_t ng = m_report.groups().size();
    m_groupOfBand.clear();
    for (size_t gi = 0; gi < ng; ++gi) {
        m_groupOfBand[&m_report.groups()[gi]->header()] = int(gi);
        m_groupOfBand[&m_report.groups()[gi]->footer()] = int(gi);
    }
    m_repeats.assign(ng, nullptr);
    m_pending.clear();
    if (!m_walk)   // a walk leaves the record of the last printed run
        m_record = RunRecord();
    m_pageRight = m_report.pageSetup().pageSize().width() - m_report.pageSetup().marginRight;
    m_keys.assign(ng, QString());
    m_prevKeys.assign(ng, QString());
    m_prevRow = RowSnapshot();
    m_firstRow = true;
    m_rows = 0;

    if (!m_walk)
        startPage();
}

void Generator::printBand(Band &band, bool inPieces)
{
    if (!band.visible())
        return;
    runHandler(band);
    if (!band.visible())
        return;
    if (m_walk) {
        const auto g = m_groupOfBand.find(&band);
        (*m_walk)(band, g != m_groupOfBand.end() ? g->second : -1);
        return;
    }
    // After the handler, which decides what the band shows.
    m_listPieces = inPieces && listInPieces(band);
    BandImage img = renderBand(band, m_left, m_pipeline);
    m_listPieces = false;
    emitBand(std::move(img));
}

void Generator::printFooters(size_t downTo)
{
    const auto &groups = m_report.groups();
    for (size_t gi = groups.size(); gi-- > downTo;) {
        Group &g = *groups[gi];
        printBand(g.footer());
        BandImage end;
        end.resetGroup = gi;
        emitBand(std::move(end));
        for (Total *t : m_totals) {
            if (t->resetGroup() == &g)
                t->reset();
        }
        if (m_keeping == &g)
            flushKeptGroup();
        if (m_keptPlaced == &g)
            m_keptPlaced = nullptr;
    }
}

void Generator::record()
{
    if (m_listRest) {
        continueList();
        if (!m_listRest)
            endRecord();
        return;
    }
    const auto &groups = m_report.groups();
    const size_t ng = groups.size();
    for (size_t gi = 0; gi < ng; ++gi)
        m_keys[gi] = groupKey(*groups[gi]);
    size_t level = ng;
    if (m_firstRow) {
        level = 0;
    } else {
        for (size_t gi = 0; gi < ng; ++gi) {
            if (m_keys[gi] != m_prevKeys[gi]) {
                level = gi;
                break;
            }
        }
    }
    if (!m_firstRow && level < ng) {
        m_pipeline->pin(m_prevRow);
        printFooters(level);
        m_pipeline->unpin();
    }
    if (level < ng) {
        // A new group shows its values again (from the field's own group outward).
        for (auto it = m_lastText.begin(); it != m_lastText.end();) {
            const Group *g = static_cast<const DataField *>(it->first)->suppressionGroup();
            size_t gi = 0;
            while (g && gi < ng && groups[gi].get() != g)
                ++gi;
            if (!g || gi >= ng || gi >= level)
                it = m_lastText.erase(it);
            else
                ++it;
        }
        for (size_t gi = level; gi < ng; ++gi) {
            Group &g = *groups[gi];
            if (g.keepTogether() && !m_keeping && !m_keptPlaced && !m_walk)
                m_keeping = &g;
            printBand(g.header());
        }
    }
    for (Total *t : m_totals)
        t->accumulate(t->dataField().isEmpty() ? 0.0 : m_pipeline->value(t->dataField()).toDouble());
    Band &detail = m_report.detail();
    printBand(detail, true);
    if (m_listRest) {
        m_listRest->band = &detail;
        return;   // the row ends with its list's last piece
    }
    endRecord();
}

bool Generator::listInPieces(Band &band) const
{
    if (!band.stretch() || band.keepWithNext())
        return false;
    const Element *list = nullptr;
    double designBottom = 0;
    for (const auto &e : band.elements()) {
        designBottom = std::max(designBottom, e->top() + e->height());
        if (e->kind() != ElementKind::SubReport || !e->visible())
            continue;
        if (list)
            return false;
        list = e.get();
    }
    if (!list || band.height() > designBottom + kFit)
        return false;
    for (const auto &e : band.elements()) {
        if (e.get() == list || !e->visible())
            continue;
        if (e->parentHeight() || e->top() + e->height() > list->top() + kFit)
            return false;
        for (const Element *rel : e->shiftsRelativeTo()) {
            if (rel == list)
                return false;
        }
    }
    return true;
}

void Generator::continueList()
{
    ListRest &rest = *m_listRest;
    std::vector<BandImage> rows;
    const bool more = listLines(*rest.sub, rest.sub->pipeline(), rows, rest.lefts.size(), true);
    BandImage piece = listPiece(std::move(rows), rest.lefts, 0);
    piece.band = rest.band;
    piece.continues = true;
    // Opening a page, the piece goes under the list's heading, as a list cut there would.
    if (rest.head && piece.height > 0)
        piece.heads.push_back({-1.0, piece.height, rest.head});
    if (!more)
        m_listRest.reset();
    if (piece.height > 0)
        emitBand(std::move(piece));
}

void Generator::endRecord()
{
    m_prevRow = m_pipeline->snapshot();
    m_prevKeys = m_keys;
    m_firstRow = false;
    m_pipeline->next();
    ++m_rows;
    if (m_report.onProgress)
        m_report.onProgress(progress());
}

void Generator::finish()
{
    if (m_pipeline && !m_firstRow)
        m_pipeline->pin(m_prevRow);
    if (!m_firstRow)
        printFooters(0);
    if (m_keeping)
        flushKeptGroup();
    // The summary and the last page footer print the values of the last row.
    printBand(m_report.summary());
    if (!m_walk) {
        flushPending();
        endPage();
    }
    if (m_pipeline)
        m_pipeline->unpin();
    if (m_report.onProgress) {
        RunProgress last = progress();
        last.finished = true;
        m_report.onProgress(last);
    }
    m_doc.end(true);
}

void Generator::salvage()
{
    // Keep what was made: the page being filled is closed as it stands.
    if (m_pipeline)
        m_pipeline->unpin();
    try {
        if (m_keeping) {
            for (BandImage &b : m_kept)
                place(std::move(b));
            m_kept.clear();
            m_keeping = nullptr;
            m_keptHeight = 0;
        }
        flushPending();
        if (m_pageOpen) {
            m_doc.addPage(m_page);
            m_pageOpen = false;
        }
    } catch (...) {
    }
    m_doc.end(false);
}

void Generator::abandon()
{
    if (m_pipeline)
        m_pipeline->unpin();
    m_doc.end(false);
}

} // namespace

struct PageRun::Impl
{
    Impl(Report &report, Document &doc) : generator(report, doc) {}
    Generator generator;
    enum class Stage { Start, Rows, Finished } stage = Stage::Start;
};

PageRun::PageRun(Report &report, Document &doc) : d(std::make_unique<Impl>(report, doc)) {}

PageRun::~PageRun()
{
    if (d->stage == Impl::Stage::Rows)
        d->generator.abandon();
}

bool PageRun::finished() const
{
    return d->stage == Impl::Stage::Finished;
}

RunProgress PageRun::progress() const
{
    return d->generator.progress();
}

bool PageRun::step()
{
    Generator &g = d->generator;
    switch (d->stage) {
    case Impl::Stage::Start:
        try {
            g.start();
        } catch (...) {
            // Nothing to keep before the first page is open.
            d->stage = Impl::Stage::Finished;
            g.abandon();
            throw;
        }
        d->stage = Impl::Stage::Rows;
        return false;
    case Impl::Stage::Rows:
        try {
            if (!g.atEnd()) {
                g.record();
                return false;
            }
            g.finish();
        } catch (...) {
            d->stage = Impl::Stage::Finished;
            g.salvage();
            throw;
        }
        d->stage = Impl::Stage::Finished;
        return true;
    case Impl::Stage::Finished:
        break;
    }
    return true;
}

void PageRun::runToEnd()
{
    while (!step()) {
    }
}

double textWidth(const QString &text, const QFont &font)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    const int dpm = qRound(kLayoutDpi / 0.0254);
    device.setDotsPerMeterX(dpm);
    device.setDotsPerMeterY(dpm);
    return QFontMetricsF(FontSpec::fromFont(font).toFont(), &device).horizontalAdvance(text) * kMmPerLayoutUnit;
}

void setListPieceLines(size_t lines)
{
    g_listPiece = lines;
}

void generate(Report &report, Document &doc)
{
    PageRun(report, doc).runToEnd();
}

void walkBands(Report &report, const std::function<void(Band &band, int group)> &visit)
{
    Document doc;
    Generator g(report, doc);
    g.setWalk(&visit);
    try {
        g.start();
        while (!g.atEnd())
            g.record();
        g.finish();
    } catch (...) {
        g.abandon();
        throw;
    }
}

} // namespace est03::report
