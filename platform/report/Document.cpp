/*
 * Stores the pages of a report and draws them on any paint device. A finished page is turned into
 * bytes by addPage, kept in memory or in a temporary file, and decoded again by load when page
 * asks for it. Pages refer to fonts and pictures by index into resources shared by the document,
 * so those lists may only grow. Every drawing goes through paintPage; printer and PDF output share
 * paintPages, which sets the page size and the millimetre transform before each call.
 */
#include "platform/report/Document.h"

#include "platform/report/Document_p.h"
#include "platform/report/Generator.h"
#include "platform/db/RunWatch.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QTransform>

#include <atomic>
#include <stdexcept>
#include <unordered_map>

namespace est03::report {

namespace {

// Atomic, as it is shared by the whole process; a document copies it when constructed.
std::atomic<qint64> g_memoryBound{4ll * 1024 * 1024};

constexpr size_t kDecodedPagesKept = 4;

// The byte format of one item; readItem must read the same fields in the same order and widths.
// The common part takes 23 bytes (1 + 2 + 4 × 4 + 4), so a line takes 27 with its pen width.
// Fields that a kind does not use are not stored and come back with their defaults.
void writeItem(QDataStream &out, const DrawItem &it)
{
    out << quint8(it.kind) << quint16(it.flags);
    // Millimetres are narrowed to single precision; near 210 mm the step is about 0.000015 mm, far
    // below anything printed.
    out << float(it.rect.x()) << float(it.rect.y()) << float(it.rect.width()) << float(it.rect.height());
    out << quint32(it.color);
    switch (it.kind) {
    case ItemKind::Text:
        out << quint16(it.font) << quint32(it.fill) << it.text;
        break;
    case ItemKind::Line:
        out << it.penWidth;
        break;
    case ItemKind::Box:
    case ItemKind::Ellipse:
        out << quint32(it.fill) << it.penWidth;
        break;
    case ItemKind::Image:
        out << quint32(it.image);
        break;
    case ItemKind::Check:
        break;
    }
}

// Mirrors writeItem. The values go through local variables of exact width, because the stream
// picks the number of bytes to read from the variable's type.
DrawItem readItem(QDataStream &in)
{
    DrawItem it;
    quint8 kind;
    quint16 flags;
    float x, y, w, h;
    quint32 color;
    in >> kind >> flags >> x >> y >> w >> h >> color;
    it.kind = ItemKind(kind);
    it.flags = flags;
    it.rect = QRectF(x, y, w, h);
    it.color = color;
    switch (it.kind) {
    case ItemKind::Text: {
        quint16 font;
        quint32 fill;
        in >> font >> fill >> it.text;
        it.font = font;
        it.fill = fill;
        break;
    }
    case ItemKind::Line:
        in >> it.penWidth;
        break;
    case ItemKind::Box:
    case ItemKind::Ellipse: {
        quint32 fill;
        in >> fill >> it.penWidth;
        it.fill = fill;
        break;
    }
    case ItemKind::Image: {
        quint32 image;
        in >> image;
        it.image = image;
        break;
    }
    case ItemKind::Check:
        break;
    }
    return it;
}

// Two decimals hide the rounding of the stored single-precision values, so dumps of equal pages
// compare equal.
QString mm(double v)
{
    return QString::number(v, 'f', 2);
}

// Opaque colours print as #rrggbb; any other alpha is put in front, as in #80ff0000 for a
// half-transparent red.
QString colorName(QRgb c)
{
    return QColor::fromRgba(c).name(qAlpha(c) == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

FontSpec FontSpec::fromFont(const QFont &font)
{
    FontSpec s;
    s.family = font.family();
    // A font sized in pixels reports a point size of -1; it gets 8 points instead.
    s.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    s.bold = font.bold();
    s.italic = font.italic();
    s.underline = font.underline();
    return s;
}

// Only the fields of the spec survive the round trip: a demi-bold font, for example, comes back as
// plain bold.
QFont FontSpec::toFont() const
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning, letter pairs are not drawn together, so a text's width does not depend on
    // which letters are neighbours.
    f.setKerning(false);
    return f;
}

// ---- document and page store ----

std::uint16_t Document::Private::fontIndex(const FontSpec &font)
{
    // A linear search is enough for the few fonts of a report. Finished pages hold these indexes
    // in 16 bits, so entries must not be removed or reordered, and a document can address 65536
    // distinct fonts.
    auto &fonts = resources->fonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font)
            return std::uint16_t(i);
    }
    fonts.push_back(font);
    return std::uint16_t(fonts.size() - 1);
}

// Looks a picture up in two steps: first by QImage's cache key, which costs nothing but differs
// for each separate load of a file, then by a hash of its pixels. Only a picture new in both ways
// is added to the resources.
std::uint32_t Document::Private::imageIndex(const QImage &image)
{
    const auto byKey = imageByCacheKey.constFind(image.cacheKey());
    if (byKey != imageByCacheKey.constEnd())
        return *byKey;
    // The same picture read again (a logo loaded on every page) is held once.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes()));
    // The size is hashed too, since a 20x10 and a 10x20 picture of a single colour have identical
    // bytes.
    hash.addData(QByteArray(QByteArray::number(img.width()) + 'x' + QByteArray::number(img.height())));
    const QByteArray digest = hash.result();
    std::uint32_t index;
    const auto byContent = imageByContent.constFind(digest);
    if (byContent != imageByContent.constEnd()) {
        index = *byContent;
    } else {
        // The picture is kept in its own format; the ARGB32 copy serves only to make hashes
        // comparable between formats.
        resources->images.push_back(image);
        index = std::uint32_t(resources->images.size() - 1);
        imageByContent.insert(digest, index);
    }
    // Remembered under this key as well, so the next use of the same QImage skips the conversion
    // and the hash.
    imageByCacheKey.insert(image.cacheKey(), index);
    return index;
}

// Serialises a page and appends it to the store; its place in entries is its 0-based index. The
// page is not referenced afterwards, so the caller may reuse or drop it.
void Document::Private::addPage(const Page &page)
{
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        // load must set the same precision, or every float would be read with the wrong number of
        // bytes.
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << qint32(page.number) << float(page.size.width()) << float(page.size.height());
        out << quint32(page.items.size());
        for (const DrawItem &it : page.items)
            writeItem(out, it);
    }
    Entry e;
    e.size = qint32(data.size());
    // Decided page by page: after a large page has gone to the file, a smaller one that still fits
    // under the bound stays in memory. With a bound of 0 every page goes to the file.
    if (memoryBytes + data.size() <= memoryBound) {
        memoryBytes += data.size();
        e.data = std::move(data);
    } else {
        // The file is created on the first overflow, so short documents never touch the disk.
        if (!spill) {
            spill = std::make_unique<QTemporaryFile>();
            if (!spill->open())
                throw std::runtime_error("Cannot create the temporary file of the report pages");
        }
        e.fileOffset = spill->size();
        // Reading a page back moves the same file position, so each write must first return to the
        // end.
        spill->seek(e.fileOffset);
        if (spill->write(data) != data.size())
            throw std::runtime_error("Cannot write the temporary file of the report pages");
        ++spilled;
    }
    entries.push_back(std::move(e));
}

// Closes the store. A page handed out earlier keeps its pending page count, so a view has to ask
// for it again to show the total.
void Document::Private::end(bool reachedEnd)
{
    complete = reachedEnd;
    ended = true;
    // Pages decoded so far show the page count as still unknown.
    cache.clear();
}

// Returns a decoded page, from the small cache when possible. The index must be valid; page checks
// it before calling.
std::shared_ptr<const Page> Document::Private::load(int index) const
{
    for (const auto &c : cache) {
        if (c.first == index)
            return c.second;
    }
    const Entry &e = entries[size_t(index)];
    QByteArray data = e.data;
    // A non-negative offset marks a page that was written to the temporary file; otherwise its
    // bytes are in the entry itself.
    if (e.fileOffset >= 0) {
        spill->seek(e.fileOffset);
        data = spill->read(e.size);
        if (data.size() != e.size)
            throw std::runtime_error("Cannot read the temporary file of the report pages");
    }
    auto page = std::make_shared<Page>();
    QDataStream in(data);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    qint32 number;
    float w, h;
    quint32 count;
    in >> number >> w >> h >> count;
    page->number = number;
    page->size = QSizeF(w, h);
    // Shared, not copied: the decoded page keeps fonts and pictures alive even after the document
    // is gone.
    page->resources = resources;
    page->items.reserve(count);
    // The total is known only once the run has ended. The stored bytes keep the mark, so the same
    // page decoded later gets the real number: with 12 pages, "3 / " followed by the mark becomes
    // "3 / 12".
    const QString total = ended ? QString::number(entries.size()) : QString(kPageCountPending);
    for (quint32 i = 0; i < count; ++i) {
        DrawItem it = readItem(in);
        if (it.kind == ItemKind::Text && it.text.contains(kPageCountMark))
            it.text.replace(kPageCountMark, total);
        page->items.push_back(std::move(it));
    }
    // Drops the page decoded longest ago, not the one used longest ago: after pages 0, 1, 2, 3 and
    // 0 again, loading 4 removes 0. Callers that still hold a dropped page keep it through their
    // shared pointer.
    if (cache.size() >= kDecodedPagesKept)
        cache.erase(cache.begin());
    cache.emplace_back(index, page);
    return page;
}

Document::Document() : d(std::make_unique<Private>())
{
    // Fixed for the life of the document; a later setPageStoreMemoryBound affects only documents
    // made after it.
    d->memoryBound = pageStoreMemoryBound();
}

// Defined here because deleting Private needs its full definition, which the public header only
// declares.
Document::~Document() = default;

QString Document::documentName() const
{
    return d->documentName;
}

int Document::pageCount() const
{
    return int(d->entries.size());
}

bool Document::complete() const
{
    return d->complete;
}

bool Document::ended() const
{
    return d->ended;
}

// An index out of range gives null, while a failed read of the temporary file throws.
std::shared_ptr<const Page> Document::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    return d->load(index);
}

qint64 Document::memoryBytes() const
{
    return d->memoryBytes;
}

int Document::spilledPages() const
{
    return d->spilled;
}

// Writes a header line and one line per item in drawing order. Optional attributes appear only
// when they differ from the plain case, so an A4 page with one black text gives "page 1
// 210.00x297.00" and a single text line without colour or fill.
QString Document::dump(const Page &page)
{
    QStringList lines;
    lines << QStringLiteral("page %1 %2x%3").arg(page.number).arg(mm(page.size.width()), mm(page.size.height()));
    for (const DrawItem &it : page.items) {
        const QRectF &r = it.rect;
        const QString geo = QStringLiteral("%1,%2 %3x%4").arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
        switch (it.kind) {
        case ItemKind::Text: {
            const FontSpec &f = page.resources->fonts.at(it.font);
            QString font = QStringLiteral("%1 %2").arg(f.family, QString::number(f.pointSize));
            if (f.bold)
                font += QStringLiteral(" bold");
            if (f.italic)
                font += QStringLiteral(" italic");
            if (f.underline)
                font += QStringLiteral(" underline");
            const int align = it.flags & DrawItem::AlignMask;
            const QString a = align == DrawItem::AlignRight ? QStringLiteral("R")
                              : align == DrawItem::AlignCenter ? QStringLiteral("C") : QStringLiteral("L");
            QString line = QStringLiteral("text %1 [%2] %3").arg(geo, font, a);
            if (it.flags & DrawItem::Clip)
                line += QStringLiteral(" clip");
            // Black is the default and is left out, whatever its alpha; so is a colour with alpha
            // 0.
            if (qAlpha(it.color) && (it.color & 0xffffff) != 0)
                line += QStringLiteral(" color=") + colorName(it.color);
            if (qAlpha(it.fill))
                line += QStringLiteral(" fill=") + colorName(it.fill);
            // The text is appended rather than passed through arg, so a percent sign in it stays
            // as it is.
            lines << line + QStringLiteral(" \"") + it.text + QLatin1Char('"');
            break;
        }
        case ItemKind::Line:
            lines << QStringLiteral("line %1,%2-%3,%4 w=%5 %6")
                         .arg(mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()), mm(it.penWidth),
                              colorName(it.color));
            break;
        case ItemKind::Box:
        case ItemKind::Ellipse: {
            QString line = QStringLiteral("%1 %2").arg(it.kind == ItemKind::Box ? QStringLiteral("box") : QStringLiteral("ellipse"), geo);
            if (it.penWidth > 0)
                line += QStringLiteral(" pen=%1 %2").arg(mm(it.penWidth), colorName(it.color));
            if (qAlpha(it.fill))
                line += QStringLiteral(" fill=") + colorName(it.fill);
            if (it.flags & DrawItem::RoundCorners)
                line += QStringLiteral(" round");
            lines << line;
            break;
        }
        case ItemKind::Image: {
            const QImage &img = page.resources->images.at(it.image);
            lines << QStringLiteral("image %1 #%2 %3x%4px").arg(geo).arg(it.image).arg(img.width()).arg(img.height());
            break;
        }
        case ItemKind::Check:
            lines << QStringLiteral("check %1 %2").arg(geo, it.flags & DrawItem::Checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
            break;
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void setPageStoreMemoryBound(qint64 bytes)
{
    g_memoryBound = bytes;
}

qint64 pageStoreMemoryBound()
{
    return g_memoryBound;
}

// ---- drawing ----

QTransform pageTransform(const QPaintDevice &device, double zoom)
{
    // Pixels per millimetre in each direction: at 96 dpi and zoom 1 the factor is 96 / 25.4 =
    // 3.78, so a 210 mm page is about 794 pixels wide.
    return QTransform::fromScale(device.logicalDpiX() / 25.4 * zoom, device.logicalDpiY() / 25.4 * zoom);
}

struct TextCache::Private
{
    struct Shaped
    {
        std::unique_ptr<QTextLayout> layout;
        // Width of the laid-out line, kept so that right and centred texts can be placed without
        // measuring again.
        double advance = 0;
    };
    // Enough for a page's distinct captions and names many times over; tag numbers, which
    // never repeat, only cycle through it.
    static constexpr qsizetype kMaxEntries = 4096;
    // The device the layouts were made for; paintPage empties the cache when it changes.
    const QPaintDevice *device = nullptr;
    std::unordered_map<QString, Shaped> entries;   // font key, a separator, the text

    // As QPainter::drawText(rect, AlignTop | TextSingleLine | TextDontClip) lays a text out:
    // one manually wrapped line at the layout's origin, trailing spaces included.
    const Shaped &shaped(const QFont &font, const QString &fontKey, const QString &text)
    {
        QString key;
        key.reserve(fontKey.size() + 1 + text.size());
        // The separator keeps font and text apart: without it, a key ending in 1 with text "2"
        // would equal a key without the 1 with text "12".
        key.append(fontKey).append(QChar(0x1f)).append(text);
        auto found = entries.find(key);
        if (found != entries.end())
            return found->second;
        // Everything is dropped at once when full. The reference returned by shaped is therefore
        // good only until the next call, and the caller must draw before asking for another text.
        if (qsizetype(entries.size()) >= kMaxEntries)
            entries.clear();
        QString line = text;
        // Line breaks become spaces, so the single line created below holds the whole text.
        for (QChar &c : line)
            if (c == u'\n' || c == QChar::LineSeparator)
                c = u' ';
        Shaped s;
        s.layout = std::make_unique<QTextLayout>(line, font);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        s.layout->setTextOption(option);
        // Keeps the shaped glyphs after endLayout; otherwise each draw of a repeated caption would
        // shape it again.
        s.layout->setCacheEnabled(true);
        s.layout->beginLayout();
        QTextLine l = s.layout->createLine();
        if (l.isValid()) {
            l.setLineWidth(0x01000000);
            l.setPosition(QPointF(0, 0));
        }
        s.layout->endLayout();
        // A text that yields no line has width 0.
        s.advance = l.isValid() ? l.horizontalAdvance() : 0;
        return entries.emplace(std::move(key), std::move(s)).first->second;
    }
};

TextCache::TextCache() : d(std::make_unique<Private>()) {}
TextCache::~TextCache() = default;

void paintPage(const Page &page, QPainter &painter)
{
    // This cache lasts for one page only; loops over many pages pass their own to reuse layouts
    // between pages.
    TextCache cache;
    paintPage(page, painter, cache);
}

void paintPage(const Page &page, QPainter &painter, TextCache &textCache)
{
    TextCache::Private &cache = *textCache.d_func();
    // Layouts are shaped with fonts resolved for one device, and their widths would be wrong on
    // another.
    if (cache.device != painter.device()) {
        cache.entries.clear();
        cache.device = painter.device();
    }
    // Paired with the restore at the end, so the caller gets back its transform, pen, brush and
    // hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Draw in layout units so that fonts are large in world coordinates; the painter's
    // transform does the rest. A point size is turned into world units through the
    // device's resolution, hence the correction of each font by that resolution.
    painter.scale(kMmPerLayoutUnit, kMmPerLayoutUnit);
    const double u = 1.0 / kMmPerLayoutUnit;
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    std::vector<QFont> fonts;
    std::vector<QString> fontKeys;
    fonts.reserve(page.resources->fonts.size());
    fontKeys.reserve(page.resources->fonts.size());
    for (const FontSpec &font : page.resources->fonts) {
        QFont f = font.toFont();
        // The device's resolution cancels out: the painter turns points into pixels with deviceDpi
        // / 72, so 8 points become 8 * kLayoutDpi / 72 units on any device. The page then has the
        // same proportions on screen and on paper.
        f.setPointSizeF(font.pointSize * kLayoutDpi / deviceDpi);
        // The font as the painter holds it once set: resolved for this device.
        fonts.emplace_back(f, painter.device());
        // Both lists run parallel to the page's fonts, so an item's font index serves for either.
        fontKeys.push_back(fonts.back().key());
    }
    auto scaled = [u](const QRectF &r) { return QRectF(r.x() * u, r.y() * u, r.width() * u, r.height() * u); };

    for (const DrawItem &it : page.items) {
        switch (it.kind) {
        case ItemKind::Text: {
            const QRectF r = scaled(it.rect);
            // The background covers the whole frame and is painted before the test for empty text,
            // so an empty field still shows its fill.
            if (qAlpha(it.fill))
                painter.fillRect(r, QColor::fromRgba(it.fill));
            if (it.text.isEmpty())
                break;
            painter.setPen(QColor::fromRgba(it.color));
            const TextCache::Private::Shaped &text = cache.shaped(fonts.at(it.font), fontKeys.at(it.font), it.text);
            const int align = it.flags & DrawItem::AlignMask;
            // Measured on the final text, after the page count has been filled in, so a
            // right-aligned total ends at the frame's edge. For a frame at 10 with width 50 and a
            // text of 30, x is 30 for right, 20 for centre and 10 for left. A text wider than its
            // frame sticks out on the left, on both sides or on the right respectively.
            const double x = align == DrawItem::AlignRight    ? r.right() - text.advance
                             : align == DrawItem::AlignCenter ? r.x() + (r.width() - text.advance) / 2
                                                              : r.x();
            if (it.flags & DrawItem::Clip) {
                painter.save();
                // Intersecting keeps any clip the caller has set; the surrounding save and restore
                // stop this one from cutting later items.
                painter.setClipRect(r, Qt::IntersectClip);
                text.layout->draw(&painter, QPointF(x, r.y()));
                painter.restore();
            } else {
                text.layout->draw(&painter, QPointF(x, r.y()));
            }
            break;
        }
        case ItemKind::Line: {
            // Flat caps end the line exactly at its two points, so adjoining lines do not overlap
            // by half a pen width.
            QPen pen(QColor::fromRgba(it.color), it.penWidth * u, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            // Runs from corner to corner; a rectangle with negative height therefore gives a
            // rising line.
            painter.drawLine(QLineF(it.rect.topLeft() * u, it.rect.bottomRight() * u));
            break;
        }
        case ItemKind::Box:
        case ItemKind::Ellipse: {
            const QRectF r = scaled(it.rect);
            // A QPen of width 0 would still draw a line one pixel wide, so no outline needs NoPen.
            if (it.penWidth > 0)
                painter.setPen(QPen(QColor::fromRgba(it.color), it.penWidth * u, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            else
                painter.setPen(Qt::NoPen);
            painter.setBrush(qAlpha(it.fill) ? QBrush(QColor::fromRgba(it.fill)) : QBrush(Qt::NoBrush));
            if (it.kind == ItemKind::Ellipse)
                painter.drawEllipse(r);
            else if (it.flags & DrawItem::RoundCorners)
                painter.drawRoundedRect(r, 1.5 * u, 1.5 * u);
            else
                painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case ItemKind::Image:
            // The picture is stretched to the frame; its proportions are kept only if the frame
            // already has them.
            painter.drawImage(scaled(it.rect), page.resources->images.at(it.image));
            break;
        case ItemKind::Check: {
            // A square with a tick, sized to the smaller side of the frame.
            const double side = qMin(it.rect.width(), it.rect.height());
            // The square sits at the frame's top-left corner and is not centred. All strokes scale
            // with it: a side of 4 mm gives an outline of 0.32 mm and a tick of 0.56 mm.
            const QRectF box(it.rect.x() * u, it.rect.y() * u, side * u, side * u);
            const QColor c = QColor::fromRgba(it.color);
            painter.setPen(QPen(c, side * 0.08 * u));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (it.flags & DrawItem::Checked) {
                QPainterPath tick;
                tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
                tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
                tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.22);
                painter.setPen(QPen(c, side * 0.14 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPath(tick);
            }
            break;
        }
        }
    }
    painter.restore();
}

namespace {

// QPageSize describes paper upright, so a wide page is turned first and marked as landscape:
// 297x210 becomes 210x297 plus Landscape, which the device reads as 297x210 again. ExactMatch
// keeps an unusual size from being replaced by a similar standard one. With zero margins the
// origin is the paper's corner.
QPageLayout layoutFor(const QSizeF &sizeMm)
{
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    const QPageSize pageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The one loop of every paged device: the device is set to each page's size, the painter
// maps millimetres to it.
template<typename Device>
void paintPages(const Document &doc, Device &device, int from, int to)
{
    if (doc.pageCount() == 0)
        return;
    // Limits are 1-based and inclusive. With 12 pages, 0 and 0 become 1 to 12, and 5 and 99 become
    // 5 to 12; from must not exceed the page count.
    if (from <= 0)
        from = 1;
    if (to <= 0 || to > doc.pageCount())
        to = doc.pageCount();
    std::shared_ptr<const Page> first = doc.page(from - 1);
    // Set before begin, because begin opens the first page with the layout in force at that
    // moment. That is also why the loop calls newPage only from the second page on.
    device.setPageLayout(layoutFor(first->size));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Cannot start the output device of the report");
    TextCache texts;
    for (int i = from; i <= to; ++i) {
        std::shared_ptr<const Page> page = i == from ? first : doc.page(i - 1);
        if (i > from) {
            // The layout must precede newPage, so that the new page opens with its own size and
            // not with that of the page before.
            device.setPageLayout(layoutFor(page->size));
            device.newPage();
        }
        // Replaces the transform instead of adding to it, so the scale does not build up from page
        // to page.
        painter.setTransform(pageTransform(device));
        paintPage(*page, painter, texts);
        db::RunWatch::beat();
    }
    // Ending the painter finishes the job on the device, so a failure here means the output is not
    // complete.
    if (!painter.end())
        throw std::runtime_error("Cannot finish the output device of the report");
}

} // namespace

void printDocument(const Document &doc, QPrinter &printer, int fromPage, int toPage)
{
    // Puts the origin at the paper's corner instead of the printable area's, which is where page
    // coordinates start.
    printer.setFullPage(true);
    // A name already given by the caller wins over the document's.
    if (printer.docName().isEmpty())
        printer.setDocName(doc.documentName());
    paintPages(doc, printer, fromPage, toPage);
}

void writePdf(const Document &doc, const QString &fileName, int resolution)
{
    // Our own file, so that a write that fails (a full disk) is seen: the writer ignores it.
    QFile file(fileName);
    // Existing content is gone once the file opens, so a failure while drawing leaves a partial
    // file behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(file.errorString().toStdString());
    {
        // The writer lives only in this block, so it has finished with the file before the checks
        // below.
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setTitle(doc.documentName());
        writer.setCreator(QStringLiteral("EST03"));
        paintPages(doc, writer, 0, 0);
    }
    // Buffered bytes may reach the disk only now, so a full disk can first show up here.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    file.close();
    // Closing can fail as well, so success is reported only after it.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace est03::report
