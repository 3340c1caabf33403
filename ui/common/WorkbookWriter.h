#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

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
    // InOrder: each sheet's rows are written top to bottom (a row's cells and its outline
    // level before any later row of that sheet); finished rows go to a temporary file, so
    // memory stays flat whatever the row count. Any: cells in any order, all held in memory.
    enum class RowOrder { Any, InOrder };

    explicit WorkbookWriter(const QString &fileName, RowOrder order = RowOrder::Any);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Adds a sheet at the end and makes it the one written to; returns its index. Empty
    // name: the writer's own ("Sheet2", ...).
    int addSheet(const QString &name = QString());
    // Makes an earlier sheet the one written to.
    void selectSheet(int index);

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
    std::vector<lxw_worksheet *> m_sheets;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    lxw_format *format(const QString &numberFormat, bool bold);
    QHash<QString, lxw_format *> m_formats;
};

} // namespace est03::ui
