#include "platform/report/Viewer.h"

#include "platform/report/Document.h"
#include "platform/report/Generator.h"
#include "platform/report/Report.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace est03::report {

// The page on screen: the page drawn at the viewer's zoom with dead space around it.
class PageWidget : public QWidget
{
public:
    explicit PageWidget(QWidget *parent) : QWidget(parent) {}

    std::shared_ptr<const Page> page;
    QSizeF pageSizeMm{210, 297};
    double zoom = 1.0;   // 1: real size at the screen's resolution
    int deadSpace = 30;
    QColor pageColor = Qt::white;
    QColor backgroundColor = Qt::gray;

    QSize pagePixels() const
    {
        return QSize(int(std::ceil(pageSizeMm.width() / 25.4 * logicalDpiX() * zoom)),
                     int(std::ceil(pageSizeMm.height() / 25.4 * logicalDpiY() * zoom)));
    }
    void updateSize()
    {
        const QSize p = pagePixels();
        setFixedSize(p.width() + 2 * deadSpace, p.height() + 2 * deadSpace);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), backgroundColor);
        const QSize p = pagePixels();
        painter.fillRect(QRect(QPoint(deadSpace, deadSpace), p), pageColor);
        if (!page)
            return;
        painter.translate(deadSpace, deadSpace);
        painter.setTransform(pageTransform(*this, zoom), true);
        paintPage(*page, painter);
    }
};

struct Viewer::Private
{
    Report *report = nullptr;
    std::shared_ptr<Document> doc;
    int current = -1;
    ZoomSetting setting = ZoomSetting::PageWidth;
    int percent = 100;
    QScrollArea *scroll = nullptr;
    PageWidget *page = nullptr;
    QString status;
};

Viewer::Viewer(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->scroll = new QScrollArea(this);
    d->scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->page = new PageWidget(d->scroll);
    d->scroll->setWidget(d->page);
    d->scroll->setWidgetResizable(false);
    d->scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(d->scroll);
    d->page->updateSize();
}

Viewer::~Viewer() = default;

Report *Viewer::report() const
{
    return d->report;
}

void Viewer::setReport(Report *report)
{
    d->report = report;
    if (report)
        d->page->pageSizeMm = report->pageSetup().pageSize();
    applyZoom();
}

void Viewer::produce()
{
    if (!d->report)
        return;
    auto doc = std::make_shared<Document>();
    setStatus(QStringLiteral("Gerando páginas..."));
    try {
        generate(*d->report, *doc);
    } catch (...) {
        // Show what was made before the error, then let the error go on.
        setDocument(doc);
        throw;
    }
    setDocument(doc);
}

std::shared_ptr<Document> Viewer::document() const
{
    return d->doc;
}

void Viewer::setDocument(std::shared_ptr<Document> doc)
{
    d->doc = std::move(doc);
    d->current = -1;
    if (d->doc && d->doc->pageCount() > 0)
        showPage(0);
    else {
        d->page->page.reset();
        d->page->update();
        setStatus(QString());
    }
}

int Viewer::pageCount() const
{
    return d->doc ? d->doc->pageCount() : 0;
}

int Viewer::absolutePageNo() const
{
    return d->current + 1;
}

void Viewer::firstPage()
{
    gotoPage(1);
}

void Viewer::priorPage()
{
    gotoPage(absolutePageNo() - 1);
}

void Viewer::nextPage()
{
    gotoPage(absolutePageNo() + 1);
}

void Viewer::lastPage()
{
    gotoPage(pageCount());
}

void Viewer::gotoPage(int absolutePageNo)
{
    if (pageCount() == 0)
        return;
    showPage(qBound(1, absolutePageNo, pageCount()) - 1);
}

void Viewer::showPage(int index)
{
    d->current = index;
    std::shared_ptr<const Page> page = d->doc->page(index);
    d->page->page = page;
    if (page && page->size != d->page->pageSizeMm) {
        d->page->pageSizeMm = page->size;
        applyZoom();
    }
    d->page->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(index + 1).arg(pageCount()));
    // Also when the page stays: a page number beyond the report comes back corrected.
    Q_EMIT pageChanged();
}

ZoomSetting Viewer::zoomSetting() const
{
    return d->setting;
}

void Viewer::setZoomSetting(ZoomSetting z)
{
    d->setting = z;
    applyZoom();
}

int Viewer::zoomPercentage() const
{
    return int(std::lround(d->page->zoom * 100));
}

void Viewer::setZoomPercentage(int percent)
{
    d->setting = ZoomSetting::Percentage;
    d->percent = qBound(1, percent, 1000);
    applyZoom();
}

void Viewer::applyZoom()
{
    PageWidget *p = d->page;
    const QSize viewport = d->scroll->viewport()->size();
    const double pageW = p->pageSizeMm.width() / 25.4 * p->logicalDpiX();
    const double pageH = p->pageSizeMm.height() / 25.4 * p->logicalDpiY();
    const double availW = std::max(10, viewport.width() - 2 * p->deadSpace);
    const double availH = std::max(10, viewport.height() - 2 * p->deadSpace);
    switch (d->setting) {
    case ZoomSetting::PageWidth:
        p->zoom = availW / pageW;
        break;
    case ZoomSetting::WholePage:
        p->zoom = std::min(availW / pageW, availH / pageH);
        break;
    case ZoomSetting::Percentage:
        p->zoom = d->percent / 100.0;
        break;
    }
    p->updateSize();
    d->scroll->verticalScrollBar()->setSingleStep(20);
    d->scroll->horizontalScrollBar()->setSingleStep(20);
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (d->setting != ZoomSetting::Percentage)
        applyZoom();
}

void Viewer::print()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(d->doc->documentName());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (d->report)
        dialog.setOption(QAbstractPrintDialog::PrintToFile, d->report->allowPrintToFile());
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    printDocument(*d->doc, printer, from, to);
}

QScrollArea *Viewer::scrollBox() const
{
    return d->scroll;
}

QString Viewer::statusText() const
{
    return d->status;
}

void Viewer::setStatus(const QString &text)
{
    if (text == d->status)
        return;
    d->status = text;
    Q_EMIT statusChanged();
}

int Viewer::deadSpace() const
{
    return d->page->deadSpace;
}

void Viewer::setDeadSpace(int px)
{
    d->page->deadSpace = qMax(0, px);
    applyZoom();
}

void Viewer::setPageColor(const QColor &c)
{
    d->page->pageColor = c;
    d->page->update();
}

void Viewer::setBackgroundColor(const QColor &c)
{
    d->page->backgroundColor = c;
    d->page->update();
}

} // namespace est03::report
