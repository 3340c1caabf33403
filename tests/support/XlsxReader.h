#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads back what a test needs from an .xlsx file (a zip of XML parts, read with unzip):
// sheet names, cells with their type, value and number format, and column widths.
class XlsxReader
{
public:
    struct Cell
    {
        QString type;     // "s" shared string, "n" number, "str"/"inlineStr" text, "b" Boolean
        QString value;    // the text of a string cell; the stored number otherwise
        QString format;   // number format code of the cell's style ("General" without one)
    };

    explicit XlsxReader(const QString &path);
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    QStringList sheetNames() const { return m_sheetNames; }
    // Cells of a sheet (0-based index) by reference, "A1".
    QMap<QString, Cell> cells(int sheet) const;
    // Column widths set on a sheet, by 0-based column.
    QMap<int, double> columnWidths(int sheet) const;

private:
    QByteArray part(const QString &name) const;

    QString m_path;
    bool m_ok = false;
    QString m_error;
    QStringList m_sheetNames;
    QStringList m_sharedStrings;
    QStringList m_styleFormats;   // by cellXfs index
};
