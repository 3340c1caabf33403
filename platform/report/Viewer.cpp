/*
 * Generates a report's pages on the GUI thread and shows them one at a time in a scroll area, with
 * zoom, paging and printing. produce() steps a PageRun until the first page exists, then a timer
 * calls produceSlice() for the rest between user events. Finished, stopped and failed runs all
 * pass through runEnded(), which frees the run and rereads the page on screen. A request for a
 * page not yet made is kept in `wanted` and served by showWanted() after a slice or a stop. Paging
 * ends in showPage(), and size changes in applyZoom().
 */
#include "platform/report/Viewer.h"

#include "platform/report/Document.h"
#include "platform/report/Generator.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace est03::report {

namespace {

// Pages are made in slices this long between the user's events: short enough that
// scrolling and the buttons answer at once.
constexpr int kDefaultSliceMs = 40;

} // namespace

// The page on screen: the page drawn at the viewer's zoom with dead space around it.
class PageWidget : public QWidget
{
public:
    explicit PageWidget(QWidget *parent) : QWidget(parent) {}

    // Null until a page is shown; paintEvent then draws an empty sheet.
    std::shared_ptr<const Page> page;
    QSizeF pageSizeMm{210, 297};
    double zoom = 1.0;   // 1: real size at the screen's resolution
    int deadSpace = 30;
    QColor pageColor = Qt::white;
    QColor backgroundColor = Qt::gray;

    // Millimetres to inches to pixels, rounded up so that a partial last pixel still gets room: at
    // 96 dpi and zoom 1, 210 mm is 793.7, so 794 pixels.
    QSize pagePixels() const
    {
        return QSize(int(std::ceil(pageSizeMm.width() / 25.4 * logicalDpiX() * zoom)),
                     int(std::ceil(pageSizeMm.height() / 25.4 * logicalDpiY() * zoom)));
    }
    // To be called after a change of zoom, page size or dead space: the scroll bars take their
    // range from this fixed size. A sheet 794 pixels wide with 30 of dead space makes a widget of
    // 854.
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
        // The true combines this transform with the translation above; replacing it would draw the
        // page over the dead space in the corner.
        painter.setTransform(pageTransform(*this, zoom), true);
        paintPage(*page, painter);
    }
};

struct Viewer::Private
{
    Report *report = nullptr;
    std::shared_ptr<Document> doc;
    // 0-based index of the page on screen; -1 when there is none, which makes absolutePageNo()
    // return 0.
    int current = -1;
    ZoomSetting setting = ZoomSetting::PageWidth;
    int percent = 100;
    QScrollArea *scroll = nullptr;
    PageWidget *page = nullptr;
    QString status;

    // The generation under way; declared after doc, which it writes into.
    std::unique_ptr<PageRun> run;
    QTimer *slices = nullptr;
    int sliceMs = kDefaultSliceMs;
    // Set while produceSlice() is stepping the run; it blocks a nested slice and makes stop()
    // wait.
    bool inSlice = false;
    bool stopAsked = false;   // stop() came from inside a step (a handler's event loop)
    // Copy of the counts that outlives the run, for progress() to return afterwards.
    RunProgress progress;
    std::function<void(std::exception_ptr)> onError;
    int wanted = 0;   // page waited for, 1-based; -1 the last; 0 none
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
    d->slices = new QTimer(this);
    // Interval 0 fires whenever the event loop has no more events pending, so user input is served
    // between slices.
    d->slices->setInterval(0);
    connect(d->slices, &QTimer::timeout, this, &Viewer::produceSlice);
}

// Does not go through runEnded(): no signal is emitted and onRunEnded is not called during
// destruction.
Viewer::~Viewer()
{
    // The run lets the report's pipeline go while the report is still there.
    d->run.reset();
}

Report *Viewer::report() const
{
    return d->report;
}

void Viewer::setReport(Report *report)
{
    // Must come before the pointer changes: the run reads from the old report, and runEnded()
    // calls onRunEnded on whichever report is set.
    if (report != d->report)
        stop();
    d->report = report;
    if (report)
        d->page->pageSizeMm = report->pageSetup().pageSize();
    applyZoom();
}

void Viewer::produce()
{
    if (!d->report)
        return;
    // The old run writes into the old document, so it ends before either is replaced.
    stop();
    // A new document for each run; whoever holds the previous one through document() keeps its
    // pages.
    auto doc = std::make_shared<Document>();
    d->doc = doc;
    d->current = -1;
    d->wanted = 0;
    d->page->page.reset();
    d->page->update();
    d->progress = RunProgress();
    d->run = std::make_unique<PageRun>(*d->report, *doc);
    updateStatus();
    try {
        // A step need not complete a page, so several may run here. The loop also ends when the
        // run does, even if it made no page.
        while (doc->pageCount() == 0 && !d->run->step()) {
        }
    } catch (...) {
        // Show what was made before the error, then let the error go on.
        runEnded();
        if (pageCount() > 0)
            showPage(0);
        throw;
    }
    // A run already over needs no timer. Ending it before showPage() lets the first page be read
    // with the final page count.
    if (d->run->finished())
        runEnded();
    else
        d->slices->start();
    if (pageCount() > 0)
        showPage(0);
    updateStatus();
    Q_EMIT progressChanged();
}

void Viewer::produceSlice()
{
    // A handler that opens its own event loop inside step() can let the timer fire again; the run
    // must not be stepped from within itself.
    if (!d->run || d->inSlice)
        return;
    d->inSlice = true;
    std::exception_ptr error;
    QElapsedTimer clock;
    clock.start();
    try {
        // The step comes before the clock test, so a slice of 0 ms still advances by one step.
        while (!d->run->step() && clock.elapsed() < d->sliceMs && !d->stopAsked) {
        }
    } catch (...) {
        error = std::current_exception();
    }
    d->inSlice = false;
    // The step has returned, so the stop put off by stop() can now destroy the run.
    if (d->stopAsked) {
        d->stopAsked = false;
        stop();
        return;
    }
    if (d->run->finished())
        runEnded();
    else
        d->progress = d->run->progress();
    if (d->current < 0 && pageCount() > 0)
        showPage(0);
    // After runEnded(), so that producing() is already false and a wait that can no longer be met
    // falls back to the last page.
    showWanted();
    updateStatus();
    Q_EMIT progressChanged();
    // Reported last, when the page, the status text and the listeners are up to date.
    if (error) {
        if (d->onError)
            d->onError(error);
        else
            qWarning("report generation failed");
    }
}

void Viewer::runEnded()
{
    // Remembered before the reset, so that onRunEnded is called only when there was a run to end.
    const bool hadRun = bool(d->run);
    if (d->run)
        d->progress = d->run->progress();
    // The run goes before onRunEnded is called, because that callback may free the data the
    // pipelines hold.
    d->run.reset();
    d->slices->stop();
    if (hadRun && d->report && d->report->onRunEnded)
        d->report->onRunEnded();
    // The pages now print the page count: the page on screen is read again.
    if (d->current >= 0 && d->doc) {
        d->page->page = d->doc->page(d->current);
        d->page->update();
    }
}

void Viewer::stop()
{
    if (!d->run)
        return;
    // The run's step() is still on the call stack and destroying it now would pull it from under
    // itself; produceSlice() finishes the stop once the step returns.
    if (d->inSlice) {
        d->stopAsked = true;
        return;
    }
    runEnded();
    if (d->current < 0 && pageCount() > 0)
        showPage(0);
    showWanted();
    updateStatus();
    Q_EMIT progressChanged();
}

bool Viewer::producing() const
{
    return d->run != nullptr;
}

RunProgress Viewer::progress() const
{
    return d->run ? d->run->progress() : d->progress;
}

void Viewer::setSliceDuration(int ms)
{
    // Negative values count as 0.
    d->sliceMs = qMax(0, ms);
}

void Viewer::setErrorHandler(std::function<void(std::exception_ptr)> handler)
{
    d->onError = std::move(handler);
}

std::shared_ptr<Document> Viewer::document() const
{
    return d->doc;
}

void Viewer::setDocument(std::shared_ptr<Document> doc)
{
    // A run under way writes into the document about to be replaced.
    stop();
    d->doc = std::move(doc);
    d->current = -1;
    d->wanted = 0;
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
    // On page 1 this asks for page 0, which gotoPage() clamps back to 1.
    gotoPage(absolutePageNo() - 1);
}

void Viewer::nextPage()
{
    // On the newest page of a run under way this becomes a wait for the next one.
    gotoPage(absolutePageNo() + 1);
}

void Viewer::lastPage()
{
    if (producing()) {
        // The number of the last page is unknown until the run ends, so -1 stands for it.
        d->wanted = -1;
        updateStatus();
        return;
    }
    gotoPage(pageCount());
}

void Viewer::gotoPage(int absolutePageNo)
{
    // With 5 pages made and the run going on, asking for 8 leaves the screen as it is and waits.
    // Once the run is over, 8 is clamped to 5 and index 4 is shown.
    if (producing() && absolutePageNo > pageCount()) {
        d->wanted = absolutePageNo;
        updateStatus();
        return;
    }
    // Going to a page that exists cancels an earlier wait.
    d->wanted = 0;
    if (pageCount() == 0)
        return;
    showPage(qBound(1, absolutePageNo, pageCount()) - 1);
}

// Shows the page waited for once it is made, or the last one when the run ended short.
void Viewer::showWanted()
{
    if (d->wanted == 0 || pageCount() == 0)
        return;
    const bool ended = !producing();
    if (d->wanted > 0 && d->wanted <= pageCount()) {
        const int page = d->wanted;
        // Cleared before showPage(), which rewrites the status text and emits pageChanged; both
        // would otherwise still see the wait.
        d->wanted = 0;
        showPage(page - 1);
    } else if (ended) {
        // Reached by -1 and by numbers the run never got to: waiting for 12 when it ended at 9
        // shows index 8.
        d->wanted = 0;
        showPage(pageCount() - 1);
    }
}

// The index is 0-based and is not checked here; callers make sure first that the document has
// pages.
void Viewer::showPage(int index)
{
    d->current = index;
    std::shared_ptr<const Page> page = d->doc->page(index);
    d->page->page = page;
    // Pages carry their own size, so a different one changes the fitted zoom and the widget's
    // size.
    if (page && page->size != d->page->pageSizeMm) {
        d->page->pageSizeMm = page->size;
        applyZoom();
    }
    d->page->update();
    updateStatus();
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
    // Kept apart from the zoom in effect, which the two fitting settings overwrite.
    d->percent = qBound(1, percent, 1000);
    applyZoom();
}

void Viewer::applyZoom()
{
    PageWidget *p = d->page;
    const QSize viewport = d->scroll->viewport()->size();
    // Page size in pixels at zoom 1, the base for both fitting ratios.
    const double pageW = p->pageSizeMm.width() / 25.4 * p->logicalDpiX();
    const double pageH = p->pageSizeMm.height() / 25.4 * p->logicalDpiY();
    // The floor of 10 keeps the zoom above zero when the viewport is smaller than the dead space.
    // A viewport 1000 wide leaves 940, and 940 / 793.7 gives a zoom of about 1.18.
    const double availW = std::max(10, viewport.width() - 2 * p->deadSpace);
    const double availH = std::max(10, viewport.height() - 2 * p->deadSpace);
    switch (d->setting) {
    case ZoomSetting::PageWidth:
        p->zoom = availW / pageW;
        break;
    case ZoomSetting::WholePage:
        // The smaller ratio, so that neither side overflows.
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
    // A fixed percentage does not depend on the window's size.
    if (d->setting != ZoomSetting::Percentage)
        applyZoom();
}

void Viewer::print()
{
    // The printer gets the whole report: the pages still to come are made first.
    if (d->run) {
        try {
            d->run->runToEnd();
        } catch (...) {
            // Ends the run and keeps the pages made; the error goes to the caller and nothing is
            // printed.
            stop();
            throw;
        }
        stop();
    }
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
    // Both stay 0 unless the user chose a page range.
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

void Viewer::updateStatus()
{
    const int made = pageCount();
    if (producing()) {
        const RunProgress p = d->run->progress();
        QString text = QStringLiteral("Gerando páginas… (%1 até agora, %2 linhas lidas)").arg(made).arg(p.rows);
        // A wait takes precedence over the current page in the prefix, so the user sees that the
        // request was taken.
        if (d->wanted < 0)
            text = QStringLiteral("Aguardando a última página. ") + text;
        else if (d->wanted > 0)
            text = QStringLiteral("Aguardando a página %1. ").arg(d->wanted) + text;
        else if (d->current >= 0)
            text = QStringLiteral("Página %1. ").arg(d->current + 1) + text;
        setStatus(text);
        return;
    }
    if (d->current < 0 || made == 0) {
        setStatus(QString());
        return;
    }
    QString text = QStringLiteral("Página %1 de %2").arg(d->current + 1).arg(made);
    if (d->doc && !d->doc->complete())
        text += QStringLiteral(" (geração interrompida)");
    setStatus(text);
}

void Viewer::setStatus(const QString &text)
{
    // Slices refresh the status again and again; listeners hear only of real changes.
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
    // The dead space is taken off the room for the page, so a fitted zoom changes with it.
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
