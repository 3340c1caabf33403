#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;
class QTransform;

namespace est03::report {

// A font as the layouts name it; the display list refers to fonts by index.
struct FontSpec
{
    QString family;
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static FontSpec fromFont(const QFont &font);
    QFont toFont() const;   // hinting off, so that widths scale with the painter
    bool operator==(const FontSpec &o) const = default;
};

enum class ItemKind : std::uint8_t { Text, Line, Box, Ellipse, Image, Check };

// One drawing instruction of a page, in millimetres from the page's top-left corner.
struct DrawItem
{
    enum Flag : std::uint16_t {
        AlignLeft = 0x0, AlignRight = 0x1, AlignCenter = 0x2, AlignMask = 0x3,
        Clip = 0x4,          // the text is wider than its frame
        Checked = 0x8,       // check marks
        RoundCorners = 0x10, // boxes
    };

    ItemKind kind = ItemKind::Text;
    std::uint16_t flags = 0;
    std::uint16_t font = 0;    // Text: index into the page's fonts
    std::uint32_t image = 0;   // Image: index into the page's images
    QRectF rect;               // Line: from topLeft to bottomRight
    QRgb color = 0xff000000;   // text, outline, line or check colour
    QRgb fill = 0;             // Box/Ellipse fill, Text background; alpha 0: none
    float penWidth = 0;        // millimetres; 0: no outline
    QString text;
};

// Fonts and pictures shared by the pages of one document (a logo printed on every page
// is held once).
struct PageResources
{
    std::vector<FontSpec> fonts;
    std::vector<QImage> images;
};

struct Page
{
    int number = 0;            // 1-based
    QSizeF size;               // millimetres
    std::vector<DrawItem> items;
    std::shared_ptr<const PageResources> resources;
};

// The produced pages. Finished pages are kept serialised; past a memory bound they go to
// a temporary file, so a document of thousands of pages holds little in memory.
class Document
{
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    QString documentName() const;
    int pageCount() const;
    // True when the generation reached its end; false when an error stopped it, in which
    // case the pages made until then are kept.
    bool complete() const;
    // True once no more pages will come: the run reached its end, failed or was stopped.
    // Until then pages show the page count as not yet known.
    bool ended() const;

    // Page index is 0-based. Page counts and other values known only at the end are
    // filled in.
    std::shared_ptr<const Page> page(int index) const;

    // Bytes of serialised pages held in memory, and pages moved to the temporary file.
    qint64 memoryBytes() const;
    int spilledPages() const;

    // The display list of a page as text, one item a line, for comparisons.
    static QString dump(const Page &page);

    // Internal: used by the generator.
    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

// Memory bound of the page store for new documents (bytes of serialised pages).
void setPageStoreMemoryBound(qint64 bytes);
qint64 pageStoreMemoryBound();

// The transform that maps millimetres of a page to a paint device, at a zoom factor.
QTransform pageTransform(const QPaintDevice &device, double zoom = 1.0);

// Draws a page. The painter's transform must map millimetres from the page's top-left
// corner to the device (pageTransform, possibly translated). The one drawing path of
// the screen, the printer and PDF files.
void paintPage(const Page &page, QPainter &painter);

// Texts laid out once per font and string for a run of pages on one device: captions and
// names repeat on every page. Bounded; a cache serves one device only.
class TextCache
{
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache &) = delete;
    TextCache &operator=(const TextCache &) = delete;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};
void paintPage(const Page &page, QPainter &painter, TextCache &cache);

// Prints pages fromPage..toPage (1-based; 0 and 0: all) on a printer that is set up.
void printDocument(const Document &doc, QPrinter &printer, int fromPage = 0, int toPage = 0);

// Writes the document to a PDF file (text kept as text). Throws std::runtime_error when
// the file cannot be written.
void writePdf(const Document &doc, const QString &fileName, int resolution = 1200);

} // namespace est03::report
