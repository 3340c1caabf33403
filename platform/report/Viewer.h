#pragma once

#include "platform/report/Report.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QScrollArea;
class QScrollBar;

namespace est03::report {

class Document;
class PageWidget;

enum class ZoomSetting { PageWidth, WholePage, Percentage };

// Shows a report's pages one at a time inside a scroll box.
class Viewer : public QWidget
{
    Q_OBJECT

public:
    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    Report *report() const;
    void setReport(Report *report);   // not owned

    // Starts generating the report's pages into the viewer, shows the first page as soon
    // as it is made and goes on making the rest in short slices from the event loop while
    // the pages can be read. Whatever the generation throws before the first page is
    // shown leaves this call, after the pages made until then are shown; later errors go
    // to the error handler.
    void produce();
    // Stops the generation at once: the pages made stay, the report's pipeline is let go.
    void stop();
    bool producing() const;
    // Rows read and pages made by the generation under way (or the last one).
    RunProgress progress() const;
    // How long each slice of the generation may run before the events are served again
    // (milliseconds; 0: one row a slice).
    void setSliceDuration(int ms);
    // Receives an error of the generation raised after produce() returned.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler);

    std::shared_ptr<Document> document() const;
    void setDocument(std::shared_ptr<Document> doc);

    int pageCount() const;   // pages made so far
    int absolutePageNo() const;   // 1-based; 0 without pages
    void firstPage();
    void priorPage();
    void nextPage();
    // While pages are being made, the last page, or a page beyond those made, is shown
    // when it is made.
    void lastPage();
    void gotoPage(int absolutePageNo);   // clamped to the document

    ZoomSetting zoomSetting() const;
    void setZoomSetting(ZoomSetting z);
    int zoomPercentage() const;          // the zoom in effect, whatever the setting
    void setZoomPercentage(int percent); // also switches the setting to Percentage

    // Printer dialog, then the printer. Does nothing without pages.
    void print();

    QScrollArea *scrollBox() const;
    QString statusText() const;

    // Room around the page, in pixels, and the colours of page and background.
    int deadSpace() const;
    void setDeadSpace(int px);
    void setPageColor(const QColor &c);
    void setBackgroundColor(const QColor &c);

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    // Generation under way made progress, or ended (producing() false).
    void progressChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);
    void applyZoom();
    void setStatus(const QString &text);
    void produceSlice();
    void runEnded();
    void showWanted();
    void updateStatus();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace est03::report
