#include "WorkbookWriter.h"

#include "platform/datetime/DateFormat.h"

#include <QFile>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <stdexcept>

namespace est03::ui {

namespace {

quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The writer does not check the writes of its scratch files: on a full disk it packs
// truncated parts and reports success. Every part is read back, its checksum compared
// and its XML parsed to the end.
void verificaPacote(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the workbook cannot be read back: " + f.errorString().toStdString());
    const QByteArray zip = f.readAll();
    auto incompleto = [](const QString &parte) {
        throw std::runtime_error("the workbook was not written whole (" + parte.toStdString() + ")");
    };
    qsizetype fim = -1;
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 65557; --i)
        if (le(zip, i, 4) == 0x06054b50u) {
            fim = i;
            break;
        }
    if (fim < 0)
        incompleto(QStringLiteral("no directory"));
    const quint32 partes = le(zip, fim + 10, 2);
    qsizetype at = le(zip, fim + 16, 4);
    for (quint32 n = 0; n < partes; ++n) {
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50u)
            incompleto(QStringLiteral("directory"));
        const quint32 metodo = le(zip, at + 10, 2), crc = le(zip, at + 16, 4), comprimido = le(zip, at + 20, 4),
                      tamanho = le(zip, at + 24, 4), nome = le(zip, at + 28, 2), extra = le(zip, at + 30, 2),
                      comentario = le(zip, at + 32, 2), local = le(zip, at + 42, 4);
        const QString parte = QString::fromUtf8(zip.mid(at + 46, nome));
        at += 46 + nome + extra + comentario;
        if (qsizetype(local) + 30 > zip.size() || le(zip, local, 4) != 0x04034b50u)
            incompleto(parte);
        const qsizetype dados = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (dados + qsizetype(comprimido) > zip.size())
            incompleto(parte);
        QByteArray conteudo(qsizetype(tamanho), Qt::Uninitialized);
        if (metodo == 0) {
            conteudo = zip.mid(dados, comprimido);
        } else if (metodo == 8) {
            z_stream z = {};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                incompleto(parte);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + dados));
            z.avail_in = comprimido;
            z.next_out = reinterpret_cast<Bytef *>(conteudo.data());
            z.avail_out = tamanho;
            const int rc = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (rc != Z_STREAM_END || z.total_out != tamanho)
                incompleto(parte);
        } else {
            incompleto(parte);
        }
        if (quint32(conteudo.size()) != tamanho
            || crc32(0L, reinterpret_cast<const Bytef *>(conteudo.constData()), uInt(conteudo.size())) != crc)
            incompleto(parte);
        if (parte.endsWith(QLatin1String(".xml")) || parte.endsWith(QLatin1String(".rels"))) {
            QXmlStreamReader xml(conteudo);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                incompleto(parte);
        }
    }
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString &fileName)
    : m_fileName(fileName)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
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

void WorkbookWriter::addSheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!m_sheet)
        throw std::runtime_error("cannot add the sheet " + name.toStdString());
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
    verificaPacote(m_fileName);
}

} // namespace est03::ui
