#pragma once

#include <QWidget>

#include <memory>

class QScrollArea;
class QScrollBar;

namespace est03::report {

class Document;
class Report;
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

    // Generates the report's pages into the viewer and shows the first page. Whatever the
    // generation throws leaves this call after the pages made until then are shown.
    void produce();
    std::shared_ptr<Document> document() const;
    void setDocument(std::shared_ptr<Document> doc);

    int pageCount() const;
    int absolutePageNo() const;   // 1-based; 0 without pages
    void firstPage();
    void priorPage();
    void nextPage();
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);
    void applyZoom();
    void setStatus(const QString &text);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace est03::report
