#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace est03::ui {

// A small owner of one .xlsx workbook being written (libxlsxwriter). Every failure
// raises std::runtime_error with the writer's reason; the file is complete only after
// save() returns.
class WorkbookWriter
{
public:
    explicit WorkbookWriter(const QString &fileName);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Adds a sheet at the end and makes it the one written to. Empty name: the writer's
    // own ("Sheet2", ...).
    void addSheet(const QString &name = QString());

    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value);
    void writeInteger(int row, int column, qint64 value);
    // Date-times carry a date format: "dd/mm/yyyy", with the time when withTime.
    void writeDateTime(int row, int column, const QDateTime &value, bool withTime);
    // Width in characters.
    void setColumnWidth(int column, double width);

    // Cells with a spreadsheet number format ("#,##0.000") and/or bold.
    void writeNumber(int row, int column, double value, const QString &numberFormat, bool bold = false);
    void writeText(int row, int column, const QString &text, bool bold);
    // Outline level of a row (0 to 7), so that the reader can fold the rows of a group.
    void setRowLevel(int row, int level);

    void save();

private:
    void check(int error, const char *what) const;
    lxw_worksheet *sheet() const;

    QString m_fileName;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    lxw_format *format(const QString &numberFormat, bool bold);
    QHash<QString, lxw_format *> m_formats;
};

} // namespace est03::ui
