/*
 * Reads an .xlsx by having unzip print one part at a time and streaming its XML. The constructor
 * loads the sheet names, shared strings and style formats; cells() later resolves the indexes
 * stored in each cell against those lists. cells() and columnWidths() extract the sheet part anew
 * on each call, so callers should keep the result. A missing workbook part sets error(), while
 * missing strings or styles just leave their lists empty.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {
// "_xHHHH_" in a text is the character HHHH, as a spreadsheet reads it.
QString unescaped(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype from = 0;
    // The scan resumes behind each match, so decoded text is not decoded again: "_x005F_x0041_"
    // gives "_x0041_", not "A".
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(from, m.capturedStart() - from);
        result += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return result + text.mid(from);
}

// Built-in formats have no numFmt entry to look up. An id without a case keeps its number, so 9
// gives "builtin:9".
QString builtInFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 14: return QStringLiteral("mm-dd-yy");
    case 22: return QStringLiteral("m/d/yy h:mm");
    default: return QStringLiteral("builtin:%1").arg(id);
    }
}
} // namespace

XlsxReader::XlsxReader(const QString &path)
    : m_path(path)
{
    const QByteArray workbook = part(QStringLiteral("xl/workbook.xml"));
    if (workbook.isEmpty()) {
        m_error = QStringLiteral("no workbook part in ") + path;
        return;
    }
    QXmlStreamReader wb(workbook);
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == u"sheet")
            m_sheetNames << wb.attributes().value(QLatin1String("name")).toString();
    }

    QXmlStreamReader ss(part(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inSi = false;
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (ss.isStartElement() && ss.name() == u"t" && inSi) {
            // Rich text splits one entry into several runs, each with its own t; "ab" and "cd"
            // must join to "abcd" to stay one entry, as cells refer to entries by position.
            current += ss.readElementText();
        } else if (ss.isEndElement() && ss.name() == u"si") {
            inSi = false;
            m_sharedStrings << unescaped(current);
        }
    }

    QHash<int, QString> formats;
    QXmlStreamReader st(part(QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == u"numFmt") {
            formats.insert(st.attributes().value(QLatin1String("numFmtId")).toInt(), st.attributes().value(QLatin1String("formatCode")).toString());
        } else if (st.isStartElement() && st.name() == u"cellXfs") {
            // xf elements also occur under cellStyleXfs; counting those would shift the index that
            // cells use.
            inCellXfs = true;
        } else if (st.isEndElement() && st.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (inCellXfs && st.isStartElement() && st.name() == u"xf") {
            const int id = st.attributes().value(QLatin1String("numFmtId")).toInt();
            // A format code defined in the file wins over the built-in one.
            m_styleFormats << formats.value(id, builtInFormat(id));
        }
    }
    m_ok = true;
}

QByteArray XlsxReader::part(const QString &name) const
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_path, name});
    // A timeout after 10 seconds, a failed start and a part not in the zip all come back as empty
    // bytes.
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

QMap<QString, XlsxReader::Cell> XlsxReader::cells(int sheet) const
{
    QMap<QString, Cell> result;
    // Sheet 0 is sheet1.xml, so the index matches sheetNames() when the parts are numbered in
    // workbook order.
    QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet + 1)));
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value(QLatin1String("r")).toString();
            cell = Cell();
            cell.type = x.attributes().value(QLatin1String("t")).toString();
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
            const int s = x.attributes().value(QLatin1String("s")).toInt();
            // A cell without a style attribute reads as style 0 and gets the first format;
            // "General" is for an index past the list.
            cell.format = s < m_styleFormats.size() ? m_styleFormats.at(s) : QStringLiteral("General");
        } else if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t")) {
            cell.value = x.readElementText();
            // The stored value is an index here; one outside the list gives an empty string.
            if (cell.type == u"s")
                cell.value = m_sharedStrings.value(cell.value.toInt());
            else if (cell.type == u"str" || cell.type == u"inlineStr")
                cell.value = unescaped(cell.value);
        } else if (x.isEndElement() && x.name() == u"c") {
            result.insert(ref, cell);
        }
    }
    return result;
}

QMap<int, double> XlsxReader::columnWidths(int sheet) const
{
    QMap<int, double> widths;
    QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet + 1)));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"col") {
            const int min = x.attributes().value(QLatin1String("min")).toInt();
            const int max = x.attributes().value(QLatin1String("max")).toInt();
            // One col element covers a 1-based range: min 2 and max 4 fill keys 1, 2 and 3.
            for (int c = min; c <= max; ++c)
                widths.insert(c - 1, x.attributes().value(QLatin1String("width")).toDouble());
        }
    }
    return widths;
}
