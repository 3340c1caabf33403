/*
 * Builds the list of command-line options for running the report without a window. Two local
 * helpers make the two sorts of option, one that takes a value and one that is a bare switch, and
 * the function returns them in a new list on each call. Nothing is parsed or checked here, so
 * values reach the caller as plain text.
 */
#pragma once

// The options of the headless report, shared by est03-host (which must accept them) and
// the library (which builds the report's filter state from them).

#include <QCommandLineOption>
#include <QList>
#include <QString>

namespace est03::estoque {

inline QList<QCommandLineOption> opcoesRelatorio()
{
    // The value name is what makes Qt expect a value after the option. Defaults quoted in the help
    // texts are not set on the option, so an absent one reads as an empty string and the reading
    // code has to supply the default.
    auto v = [](const char *nome, const char *ajuda, const char *valor) {
        return QCommandLineOption(QString::fromLatin1(nome), QString::fromUtf8(ajuda), QString::fromLatin1(valor));
    };
    auto f = [](const char *nome, const char *ajuda) {
        return QCommandLineOption(QString::fromLatin1(nome), QString::fromUtf8(ajuda));
    };
    // Lists and ranges stay single strings: "--sif 12,34" arrives as "12,34" and "--days 0:30" as
    // "0:30", and splitting is left to the reader.
    return {
        v("report", "Write the report to this PDF file without showing anything.", "FILE.pdf"),
        v("break", "Break 0 to 16, as the window's list (default 0).", "N"),
        v("form", "analytic or synthetic (default synthetic).", "FORM"),
        f("group-addressed", "Analytic: list addressed labels apart."),
        v("order", "code or alpha (default code).", "ORDER"),
        v("warehouse", "Warehouse code (default: the company's default warehouse).", "N"),
        v("line", "Product line code.", "CODE"),
        v("chamber", "Chamber code; -1 labels in no chamber.", "N"),
        v("contract", "Sales contract; -1 labels with none.", "N"),
        v("conservation", "Conservation type.", "N"),
        v("product", "Product code.", "CODE"),
        v("mix", "Product mix (0: every mix).", "N"),
        v("sif", "SIF codes, comma-separated.", "A,B"),
        v("species", "Movement species, comma-separated.", "A,B"),
        v("lots", "Slaughter lots, comma-separated.", "A,B"),
        v("kinds", "Checked product kinds: tendal,desossa,miudos,subproduto.", "LIST"),
        v("days", "Days in stock, FROM:TO.", "FROM:TO"),
        v("production", "Production period, DD/MM/YYYY:DD/MM/YYYY.", "PERIOD"),
        v("packing", "Packing period, DD/MM/YYYY:DD/MM/YYYY.", "PERIOD"),
        v("as-of", "Stock as of this date, DD/MM/YYYY.", "DATE"),
        f("available-only", "Only boxes in chambers available for sale."),
        v("blocked", "Blocked production: list, exclude or only (default list).", "MODE"),
        v("rows", "Also write the main query's rows as tab-separated text.", "FILE.tsv"),
        f("sql", "Print the main query's final statement with its bound values."),
        v("xlsx", "Also write the report's workbook (groups, subtotals, tags).", "FILE.xlsx"),
    };
}

} // namespace est03::estoque
