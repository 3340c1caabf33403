#pragma once

#include "platform/report/Band.h"
#include "platform/report/SubReport.h"

#include <QDateTime>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>


namespace est03::report {

class Document;
class Pipeline;

enum class Paper { A4, Letter, Custom };
enum class Orientation { Portrait, Landscape };
enum class DeviceType { Screen, Printer, PdfFile };

// What a run has done so far.
struct RunProgress
{
    qint64 rows = 0;         // rows of the main pipeline read
    int pages = 0;           // pages finished
    bool finished = false;   // the last page is made
};

// A text printed cut short: wider than its frame, on one line.
struct ClippedText
{
    int page = 0;
    QString text;
    double frameWidth = 0;   // millimetres
    double textWidth = 0;
};

// One band, or the piece of a band cut between pages, as it was placed.
struct PlacedBand
{
    int page = 0;
    BandKind kind = BandKind::Detail;
    int group = -1;          // the group's index for group headers and footers
    bool repeat = false;     // a heading printed again on a continuation page
    bool continued = false;  // not the band's first piece (it began on an earlier page)
    double top = 0, bottom = 0;   // millimetres from the page's top edge
};

// What the engine did in the last run of a report: the texts it had to clip, always;
// every band it placed, when asked (recordPlacements).
struct RunRecord
{
    int clippedCount = 0;
    std::vector<ClippedText> clipped;   // the first few hundred
    std::vector<PlacedBand> placed;
};

struct PageSetup
{
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    // Portrait size in millimetres; set by setPaper for A4 and Letter.
    double paperWidth = 210.0;
    double paperHeight = 297.0;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;
    QString printerName = QStringLiteral("Default");
    QString documentName = QStringLiteral("Report");

    void setPaper(Paper p);                       // A4 210 x 297, Letter 215.9 x 279.4
    void setCustomPaper(double widthMm, double heightMm);
    QSizeF pageSize() const;                      // oriented, millimetres
    QRectF printableRect() const;                 // inside the margins
};

// A banded report: page header, groups (outer first), detail, summary, page footer,
// over a main pipeline. The layout is built once; before-print handlers adjust it as
// pages are generated.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }

    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *p) { m_pipeline = p; }

    Band &pageHeader() { return m_pageHeader; }
    Band &detail() { return m_detail; }
    Band &summary() { return m_summary; }
    Band &pageFooter() { return m_pageFooter; }

    Group &addGroup(const QString &name);   // appended inside the groups already added
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }
    Group *findGroup(const QString &name) const;

    // Any element of the report's own bands and groups (not of its sub-reports' bands).
    Element *findElement(const QString &name) const;
    template<typename T>
    T *find(const QString &name) const { return dynamic_cast<T *>(findElement(name)); }
    // Bands in print order: page header, group headers, detail, group footers (inner
    // first), summary, page footer.
    std::vector<Band *> bands();

    // Runs once before the first page is generated.
    std::function<void(Report &)> beforePrint;
    // The print date and time of system variables; the workstation clock when empty.
    std::function<QDateTime()> clock;
    // Called after each row of the main pipeline while pages are made, whatever the
    // device, and once more when the last page is made; what it throws stops the run as
    // a handler's error does.
    std::function<void(const RunProgress &)> onProgress;
    // The preview calls it once its run has ended (the last page made, stopped, or
    // failed): the pipelines are read no more, so what they hold can be let go.
    std::function<void()> onRunEnded;

    // The record of the run in progress, or of the last one.
    const RunRecord &runRecord() const { return m_runRecord; }
    RunRecord &runRecord() { return m_runRecord; }
    bool recordPlacements() const { return m_recordPlacements; }
    void setRecordPlacements(bool on) { m_recordPlacements = on; }

    // Output.
    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType d) { m_deviceType = d; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool on) { m_allowPrintToFile = on; }
    bool allowPrintToArchive() const { return m_allowPrintToArchive; }
    void setAllowPrintToArchive(bool on) { m_allowPrintToArchive = on; }
    QString defaultFileType() const { return m_defaultFileType; }          // "PDF"
    void setDefaultFileType(const QString &t) { m_defaultFileType = t; }
    QString defaultFileName() const { return m_defaultFileName; }
    void setDefaultFileName(const QString &f) { m_defaultFileName = f; }
    // The file that the PdfFile device writes.
    QString textFileName() const { return m_textFileName; }
    void setTextFileName(const QString &f) { m_textFileName = f; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }

    // Generates every page in one pass. Exceptions of the handlers and of the pipelines
    // leave this call.
    std::shared_ptr<Document> produce();

    // The same pass over the rows, its groups and its totals, making no page: each body
    // band that would print (group headers, detail, group footers inner first, summary;
    // not the page bands) is handed to `visit` after its handler ran, with its group's
    // index for group bands (-1 otherwise). In a footer or the summary the Total elements
    // hold what the band prints. Another output of the same groups, such as a workbook.
    void walk(const std::function<void(Band &band, int group)> &visit);

private:
    QString m_name;
    PageSetup m_pageSetup;
    Pipeline *m_pipeline = nullptr;
    Band m_pageHeader{BandKind::PageHeader};
    Band m_detail{BandKind::Detail};
    Band m_summary{BandKind::Summary};
    Band m_pageFooter{BandKind::PageFooter};
    std::vector<std::unique_ptr<Group>> m_groups;
    DeviceType m_deviceType = DeviceType::Screen;
    bool m_allowPrintToFile = false;
    bool m_allowPrintToArchive = false;
    QString m_defaultFileType = QStringLiteral("PDF");
    QString m_defaultFileName;
    QString m_textFileName;
    bool m_showPrintDialog = true;
    RunRecord m_runRecord;
    bool m_recordPlacements = false;
};

// The width of a one-line text in millimetres, as pages measure it (layouts size their
// columns with it).
double textWidth(const QString &text, const QFont &font);

} // namespace est03::report
