#include "WorkbookWriter.h"

#include "platform/datetime/DateFormat.h"

#include <xlsxwriter.h>

#include <stdexcept>

namespace est03::ui {

WorkbookWriter::WorkbookWriter(const QString &fileName, RowOrder order)
    : m_fileName(fileName)
{
    lxw_workbook_options options = {};
    options.constant_memory = order == RowOrder::InOrder ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(fileName.toLocal8Bit().constData(), &options);
    if (!m_workbook)
        throw std::runtime_error("cannot create the workbook " + fileName.toStdString());
    m_dateFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateFormat, "dd/mm/yyyy");
    m_dateTimeFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
}

WorkbookWriter::~WorkbookWriter()
{
    // An export that failed before save() writes nothing.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void WorkbookWriter::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + lxw_strerror(static_cast<lxw_error>(error)));
}

lxw_worksheet *WorkbookWriter::sheet() const
{
    if (!m_sheet)
        throw std::logic_error("workbook without a sheet");
    return m_sheet;
}

int WorkbookWriter::addSheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!m_sheet)
        throw std::runtime_error("cannot add the sheet " + name.toStdString());
    m_sheets.push_back(m_sheet);
    return int(m_sheets.size()) - 1;
}

void WorkbookWriter::selectSheet(int index)
{
    m_sheet = m_sheets.at(size_t(index));
}

void WorkbookWriter::writeText(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;   // an empty string cell would only be a blank with a type
    check(worksheet_write_string(sheet(), row, column, text.toUtf8().constData(), nullptr), "write text");
}

void WorkbookWriter::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(sheet(), row, column, value, nullptr), "write number");
}

lxw_format *WorkbookWriter::format(const QString &numberFormat, bool bold)
{
    const QString key = numberFormat + (bold ? u"|b" : u"|");
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;
    lxw_format *f = workbook_add_format(m_workbook);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    if (bold)
        format_set_bold(f);
    m_formats.insert(key, f);
    return f;
}

void WorkbookWriter::writeNumber(int row, int column, double value, const QString &numberFormat, bool bold)
{
    check(worksheet_write_number(sheet(), row, column, value, format(numberFormat, bold)), "write number");
}

void WorkbookWriter::writeText(int row, int column, const QString &text, bool bold)
{
    if (text.isEmpty())
        return;
    check(worksheet_write_string(sheet(), row, column, text.toUtf8().constData(), format(QString(), bold)),
          "write text");
}

void WorkbookWriter::setRowLevel(int row, int level)
{
    lxw_row_col_options options = {};
    options.level = quint8(qBound(0, level, 7));
    check(worksheet_set_row_opt(sheet(), row, LXW_DEF_ROW_HEIGHT, nullptr, &options), "row outline");
}

void WorkbookWriter::writeInteger(int row, int column, qint64 value)
{
    check(worksheet_write_number(sheet(), row, column, double(value), nullptr), "write integer");
}

void WorkbookWriter::writeDateTime(int row, int column, const QDateTime &value, bool withTime)
{
    const QDate d = value.date();
    const QTime t = value.time();
    if (d.year() < 1900) {
        // Spreadsheets count days from 1900: earlier dates can only be text.
        writeText(row, column, est03::datetime::formatDateTime(
                                   value, withTime ? est03::datetime::dateTimeFormat() : est03::datetime::shortDateFormat()));
        return;
    }
    lxw_datetime dt = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(sheet(), row, column, &dt, withTime ? m_dateTimeFormat : m_dateFormat),
          "write date");
}

void WorkbookWriter::setColumnWidth(int column, double width)
{
    check(worksheet_set_column(sheet(), column, column, width, nullptr), "set column width");
}

void WorkbookWriter::save()
{
    lxw_workbook *wb = m_workbook;
    m_workbook = nullptr;
    check(workbook_close(wb), "save the workbook");
}

} // namespace est03::ui
