/*
 * Turns the command line into the HostOptions that the rest of the host works from, and supplies
 * the stderr line for its messages. parseOptions sets the bad-input status first and clears it
 * just before returning options, so each early return needs only to say why. Numbers go through
 * one range check, defaults included. The database text is passed on unexamined; openPlant judges
 * it.
 */
#include "HostSession.h"

#include "reports/estoque_geral/OpcoesRelatorio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace est03::host {

namespace {

// Feeds both the help text and the option's default value, so the two cannot disagree.
QString defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("est03/demo.db"));
}

// The bounds are inclusive and *value is written only on success. toInt clears ok for empty text,
// stray letters and numbers too big for an int: with bounds 1 and 3, "3" is stored while "4" and
// "2x" are refused.
bool parseNumber(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

} // namespace

void say(const QString &line)
{
    std::fprintf(stderr, "est03-host: %s\n", qPrintable(line));
}

std::optional<HostOptions> parseOptions(int *status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens a plant database and runs the EST03 plug-in on it as the ERP does."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Plant database file (default: %1).").arg(defaultDatabasePath()),
                                      QStringLiteral("FILE"), defaultDatabasePath());
    const QCommandLineOption companyOption(QStringLiteral("company"),
                                           QStringLiteral("Company of the session (default 1)."),
                                           QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("1 Portuguese, 2 Spanish, 3 English (default 1)."),
                                            QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption nonModalOption(
        QStringLiteral("non-modal"),
        QStringLiteral("Open EST03 non-modally; the host runs until the window is closed."));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Save a PNG of the EST03 window as it opens, then close it."),
        QStringLiteral("FILE"));
    const QCommandLineOption noWindowOption(
        QStringLiteral("no-window"), QStringLiteral("Adopt the session, print it and exit without opening EST03."));
    parser.addOption(dbOption);
    parser.addOption(companyOption);
    parser.addOption(languageOption);
    parser.addOption(nonModalOption);
    parser.addOption(screenshotOption);
    parser.addOption(noWindowOption);
    // The headless report: the window's filters as options, the report written to a PDF file.
    parser.addOptions(est03::estoque::opcoesRelatorio());
    *status = ExitBadInput;
    // Unlike process(), parse() returns on a bad option instead of ending the program, so say
    // words the error and the caller gets the status.
    if (!parser.parse(QApplication::arguments())) {
        say(parser.errorText());
        return std::nullopt;
    }
    // showHelp ends the process. Testing it before the value checks lets --help work beside a bad
    // --language.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
        return std::nullopt;
    }

    HostOptions options;
    if (!parseNumber(parser.value(languageOption), 1, 3, &options.language)) {
        say(QStringLiteral("--language must be 1, 2 or 3, not '%1'").arg(parser.value(languageOption)));
        return std::nullopt;
    }
    // Nine digits fit an int. Whether the company exists is asked later, once openPlant has a
    // connection.
    if (!parseNumber(parser.value(companyOption), 1, 999999999, &options.company)) {
        say(QStringLiteral("--company must be a company code (a positive whole number), not '%1'")
                .arg(parser.value(companyOption)));
        return std::nullopt;
    }
    options.databasePath = parser.value(dbOption);
    options.nonModal = parser.isSet(nonModalOption);
    if (parser.isSet(screenshotOption))
        options.screenshot = parser.value(screenshotOption);
    options.noWindow = parser.isSet(noWindowOption);
    // Records just that the option was given; its value and the report's filters pass the parser
    // but are not kept in HostOptions.
    options.report = parser.isSet(QStringLiteral("report"));
    *status = 0;
    return options;
}

} // namespace est03::host
