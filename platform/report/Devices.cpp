/*
 * Sends a report to the device it names. For the screen the viewer produces the report inside a
 * modal window; for the printer and PDF the report is produced here first and the finished
 * document is passed to the drawing functions. Exceptions from producing or writing are not
 * caught, so they reach the caller.
 */
#include "platform/report/Devices.h"

#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <stdexcept>

namespace est03::report {

bool printReport(Report &report, QWidget *parent)
{
    switch (report.deviceType()) {
    case DeviceType::Screen: {
        QDialog dialog(parent);
        dialog.setWindowTitle(report.pageSetup().documentName);
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *viewer = new Viewer(&dialog);
        layout->addWidget(viewer);
        dialog.resize(900, 700);
        viewer->setReport(&report);
        viewer->produce();
        // Blocks until the window closes; the viewer, a child of this local dialog, is destroyed
        // with it, while the caller's report still exists.
        dialog.exec();
        return true;
    }
    case DeviceType::Printer: {
        const PageSetup &setup = report.pageSetup();
        // Produced before the dialog opens, because the dialog's page limits need the page count.
        const std::shared_ptr<Document> doc = report.produce();
        QPrinter printer(QPrinter::HighResolution);
        if (setup.printerName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0 && !setup.printerName.isEmpty())
            printer.setPrinterName(setup.printerName);
        printer.setDocName(setup.documentName);
        // Both stay 0, meaning all pages, unless the user picks a range.
        int from = 0, to = 0;
        if (report.showPrintDialog()) {
            QPrintDialog dialog(&printer, parent);
            dialog.setMinMax(1, qMax(1, doc->pageCount()));
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile());
            if (dialog.exec() != QDialog::Accepted)
                return false;
            if (printer.printRange() == QPrinter::PageRange) {
                from = printer.fromPage();
                to = printer.toPage();
            }
        }
        printDocument(*doc, printer, from, to);
        return true;
    }
    case DeviceType::PdfFile: {
        // Checked before producing, so a missing name costs no generation run.
        if (report.textFileName().isEmpty())
            throw std::runtime_error("No file name for the PDF output");
        const std::shared_ptr<Document> doc = report.produce();
        writePdf(*doc, report.textFileName());
        return true;
    }
    }
    return false;
}

} // namespace est03::report
