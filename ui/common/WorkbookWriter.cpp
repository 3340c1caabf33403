/*
 * Writes an .xlsx workbook through libxlsxwriter and, once it is saved, reads the finished file
 * back to prove that it is whole. A caller constructs the writer, adds a sheet, writes cells to
 * the current sheet and calls save() last; the library's error codes for cells, rows and columns
 * become exceptions in check(). save() closes the workbook, then verificaPacote walks the zip
 * directory and verificaParte tests each part. After save() the library has freed the workbook
 * with its sheets and formats, so nothing more may be written.
 */
#include "WorkbookWriter.h"

#include "platform/datetime/DateFormat.h"
#include "platform/db/RunWatch.h"

#include <QFile>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace est03::ui {

namespace {

// Reads a little-endian number of up to four bytes, starting from the highest: 50 4B 03 04 gives
// 0x04034b50. The quint8 cast keeps a byte above 0x7F from being sign-extended.
quint32 le(const char *b, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[i]);
    return v;
}

// Raises the runtime_error that save() catches. Being noreturn, it lets callers go on without an
// else or a return.
[[noreturn]] void incompleto(const QString &parte)
{
    throw std::runtime_error("the workbook was not written whole (" + parte.toStdString() + ")");
}

// One part of the package, inflated through a fixed buffer: its checksum compared and its
// XML parsed to the end, so that memory does not grow with the sheet.
void verificaParte(QFile &f, const QString &parte, quint32 metodo, quint32 crc, qint64 comprimido, qint64 tamanho)
{
    constexpr qint64 kBloco = 64 * 1024;
    const bool xml = parte.endsWith(QLatin1String(".xml")) || parte.endsWith(QLatin1String(".rels"));
    QXmlStreamReader leitor;
    // Takes each block of uncompressed content, whichever method produced it, and carries the
    // checksum, the byte count and the XML parser on from the block before.
    auto consome = [&](const char *dados, qint64 n, uLong &soma, qint64 &total) {
        db::RunWatch::beat();
        soma = crc32(soma, reinterpret_cast<const Bytef *>(dados), uInt(n));
        total += n;
        if (!xml)
            return;
        leitor.addData(QByteArray(dados, n));
        while (!leitor.atEnd())
            leitor.readNext();
        // Running out of data is the normal state between two blocks, and the parser resumes with
        // the next addData. Any other error is final. A document still unfinished after the last
        // block is caught by the test at the end of the function.
        if (leitor.hasError() && leitor.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            incompleto(parte);
    };
    uLong soma = crc32(0L, Z_NULL, 0);
    qint64 total = 0, restante = comprimido;
    QByteArray entrada(kBloco, Qt::Uninitialized), saida(kBloco, Qt::Uninitialized);
    // Method 0 is stored: the bytes in the file are the content itself. Method 8 is deflate, and
    // no other is accepted.
    if (metodo == 0) {
        while (restante > 0) {
            const qint64 n = f.read(entrada.data(), qMin(restante, kBloco));
            if (n <= 0)
                incompleto(parte);
            restante -= n;
            consome(entrada.constData(), n, soma, total);
        }
    } else if (metodo == 8) {
        z_stream z = {};
        // Negative window bits select raw deflate, since zip parts carry no zlib header or
        // trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            incompleto(parte);
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            // Input is refilled only when zlib has used it all, while the output buffer is emptied
            // on every turn. One input block can therefore yield many output blocks.
            if (z.avail_in == 0 && restante > 0) {
                const qint64 n = f.read(entrada.data(), qMin(restante, kBloco));
                if (n <= 0)
                    break;
                restante -= n;
                z.next_in = reinterpret_cast<Bytef *>(entrada.data());
                z.avail_in = uInt(n);
            }
            z.next_out = reinterpret_cast<Bytef *>(saida.data());
            z.avail_out = uInt(kBloco);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                break;   // Z_BUF_ERROR here: the part ends before its stream does
            consome(saida.constData(), kBloco - z.avail_out, soma, total);
        }
        inflateEnd(&z);
        if (rc != Z_STREAM_END)
            incompleto(parte);
    } else {
        incompleto(parte);
    }
    // Size and checksum must match the directory, and an XML part must have reached the end of its
    // document.
    if (total != tamanho || soma != crc || (xml && leitor.hasError()))
        incompleto(parte);
}

// The writer does not check the writes of its scratch files: on a full disk it packs
// truncated parts and reports success. Every part is read back.
void verificaPacote(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the workbook cannot be read back: " + f.errorString().toStdString());
    const qint64 tamanhoArquivo = f.size();
    // The zip end record has 22 fixed bytes and a comment of at most 65535, so it must lie in the
    // last 65557 bytes. A smaller file is read from its start.
    const qint64 inicioCauda = qMax<qint64>(0, tamanhoArquivo - 65557);
    f.seek(inicioCauda);
    const QByteArray cauda = f.readAll();
    qsizetype fim = -1;
    // Searches backwards from the last place where 22 bytes still fit, so reads within the fixed
    // record stay inside the buffer. A tail shorter than 22 bytes skips the loop and ends as "no
    // directory".
    for (qsizetype i = cauda.size() - 22; i >= 0; --i)
        if (le(cauda.constData() + i, 4) == 0x06054b50u) {
            fim = i;
            break;
        }
    if (fim < 0)
        incompleto(QStringLiteral("no directory"));
    // The end record holds the number of entries at offset 10, the directory's size at 12 and its
    // position at 16. The last two are widened to 64 bits so that their sum below cannot wrap.
    const quint32 partes = le(cauda.constData() + fim + 10, 2);
    const qint64 tamanhoDiretorio = le(cauda.constData() + fim + 12, 4);
    const qint64 inicioDiretorio = le(cauda.constData() + fim + 16, 4);
    if (inicioDiretorio + tamanhoDiretorio > tamanhoArquivo || !f.seek(inicioDiretorio))
        incompleto(QStringLiteral("directory"));
    // The directory is held in memory because checking the parts moves the file position.
    const QByteArray diretorio = f.read(tamanhoDiretorio);
    qsizetype at = 0;
    for (quint32 n = 0; n < partes; ++n) {
        if (at + 46 > diretorio.size() || le(diretorio.constData() + at, 4) != 0x02014b50u)
            incompleto(QStringLiteral("directory"));
        const char *e = diretorio.constData() + at;
        // Sizes and checksum come from the directory, because a local header may leave them zero
        // and have them follow the data.
        const quint32 metodo = le(e + 10, 2), crc = le(e + 16, 4), comprimido = le(e + 20, 4), tamanho = le(e + 24, 4),
                      nome = le(e + 28, 2), extra = le(e + 30, 2), comentario = le(e + 32, 2), local = le(e + 42, 4);
        const QString parte = QString::fromUtf8(diretorio.mid(at + 46, nome));
        // An entry has 46 fixed bytes and three variable fields: for "[Content_Types].xml", 19
        // bytes, with no extra field or comment, the next one starts 65 bytes on.
        at += 46 + nome + extra + comentario;
        char cabecalho[30];
        if (!f.seek(local) || f.read(cabecalho, 30) != 30 || le(cabecalho, 4) != 0x04034b50u)
            incompleto(parte);
        // The local header has its own name and extra lengths, and the extra field can differ from
        // the directory's. With the header at 0, a 19-byte name and no extra field, the data
        // starts at 30 + 19 = 49.
        const qint64 dados = qint64(local) + 30 + le(cabecalho + 26, 2) + le(cabecalho + 28, 2);
        if (dados + qint64(comprimido) > tamanhoArquivo || !f.seek(dados))
            incompleto(parte);
        // Reads from the current file position, which the seek just above has set to the part's
        // data.
        verificaParte(f, parte, metodo, crc, comprimido, tamanho);
    }
}

bool ehHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A spreadsheet reads "_xHHHH_" in a text as the character HHHH. Control characters go
// that way (XML cannot carry most of them and turns CR into LF), and a literal "_xHHHH_"
// gets its underscore written as "_x005F_", so that every cell reads back as the text was.
QByteArray textoDaCelula(const QString &texto)
{
    // Tells whether the seven characters from i on have the form "_xHHHH_"; the caller has already
    // seen the first underscore. Too short a rest is refused before any index is used.
    auto literal = [&texto](qsizetype i) {
        if (i + 6 >= texto.size() || texto[i + 1] != u'x' || texto[i + 6] != u'_')
            return false;
        for (qsizetype k = i + 2; k < i + 6; ++k)
            if (!ehHex(texto[k]))
                return false;
        return true;
    };
    QString r;
    r.reserve(texto.size());
    // A CR becomes "_x000D_", and the text "_x0041_" becomes "_x005F_x0041_": only its first
    // underscore is replaced. The closing underscore gets its own test, so in "_x0041_x0042_" the
    // middle one is escaped too.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            r += u"_x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u'_';
        else if (c == u'_' && literal(i))
            r += u"_x005F_"_s;
        else
            r += c;
    }
    return r.toUtf8();
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString &fileName, RowOrder order)
    : m_fileName(fileName)
{
    lxw_workbook_options options = {};
    // In constant-memory mode the library flushes a row when a later one begins, so InOrder
    // requires ascending rows. Any other order keeps the cells in memory until save().
    options.constant_memory = order == RowOrder::InOrder ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(fileName.toLocal8Bit().constData(), &options);
    if (!m_workbook)
        throw std::runtime_error("cannot create the workbook " + fileName.toStdString());
    // The workbook owns these formats and frees them with itself.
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
    // A logic_error, because writing before addSheet is a mistake of the caller and not a failed
    // export.
    if (!m_sheet)
        throw std::logic_error("workbook without a sheet");
    return m_sheet;
}

// Makes the new sheet the current one and returns its index, counted from 0, for selectSheet. With
// an empty name the library is passed null and picks a default name itself.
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
    check(worksheet_write_string(sheet(), row, column, textoDaCelula(text).constData(), nullptr), "write text");
}

void WorkbookWriter::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(sheet(), row, column, value, nullptr), "write number");
}

// Returns one shared format for each pair of number format and weight, so that a long column does
// not add a format per cell. The suffix keeps the pairs apart: "0.00|b" is bold, "0.00|" is not.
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
    check(worksheet_write_string(sheet(), row, column, textoDaCelula(text).constData(), format(QString(), bold)),
          "write text");
}

void WorkbookWriter::setRowLevel(int row, int level)
{
    lxw_row_col_options options = {};
    // Spreadsheets allow outline levels up to 7; a level of 9 becomes 7 and -1 becomes 0.
    options.level = quint8(qBound(0, level, 7));
    check(worksheet_set_row_opt(sheet(), row, LXW_DEF_ROW_HEIGHT, nullptr, &options), "row outline");
}

void WorkbookWriter::writeInteger(int row, int column, qint64 value)
{
    // Cells hold doubles, which represent every whole number up to 2^53 exactly.
    check(worksheet_write_number(sheet(), row, column, double(value), nullptr), "write integer");
}

void WorkbookWriter::writeDateTime(int row, int column, const QDateTime &value, bool withTime)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // An invalid QDate reports year 0, so it takes the text path as well.
    if (d.year() < 1900) {
        // Spreadsheets count days from 1900: earlier dates can only be text.
        writeText(row, column, est03::datetime::formatDateTime(
                                   value, withTime ? est03::datetime::dateTimeFormat() : est03::datetime::shortDateFormat()));
        return;
    }
    // Milliseconds go into the fraction of the seconds: 30 s and 250 ms give 30.25.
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
    // workbook_close frees the workbook even when it fails, so the member is cleared first to keep
    // the destructor from freeing it again.
    m_workbook = nullptr;
    // The library does not pass on why its writes failed; the system's last word does.
    errno = 0;
    const int fechado = workbook_close(wb);
    // Kept at once, because the read-back below makes system calls that can change errno.
    const int erro = errno;
    try {
        check(fechado, "save the workbook");
        verificaPacote(m_fileName);
    } catch (const std::runtime_error &) {
        // Applies to a failed close and to a failed read-back alike: if the system reported a full
        // disk, a size or quota limit or an I/O error, its message replaces the general one. When
        // both steps succeed, the saved errno is ignored.
        if (erro == ENOSPC || erro == EFBIG || erro == EDQUOT || erro == EIO)
            throw std::runtime_error(std::strerror(erro));
        throw;
    }
}

} // namespace est03::ui
