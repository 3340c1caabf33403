#pragma once

// The devices of a report with their windows: the viewer's preview window, the printer
// with its dialog, a PDF file. The report model itself opens no window.

class QWidget;

namespace est03::report {

class Report;

// Produces the report to its device: Screen shows it in a preview window of the viewer;
// Printer asks for the printer (when the report says so) and prints; PdfFile writes the
// report's file name. Returns false when the user cancelled the printer dialog.
bool printReport(Report &report, QWidget *parent = nullptr);

} // namespace est03::report
