/*
 * Exercises live switching of interface texts, lookup of texts loaded from ini-style sections, and
 * the default formatting of dates and numbers. The translation cases register texts in the order
 * Portuguese, Spanish, English with a Translator, change the language on the shared
 * mainDispatcher() and read the widgets back on the next line, so a switch has to take effect
 * before setActiveLanguage() returns. Because that dispatcher outlives the cases, each one starts
 * from a language set in init(). The Localizer and FormatSettings cases work on local objects
 * only.
 */
#include "platform/i18n/FormatSettings.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/Localizer.h"
#include "platform/i18n/Translator.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace est03::i18n;

class TestI18n : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. Several cases end in
    // Spanish or English, and captions registered by the next case would otherwise start in that
    // language.
    void init() { mainDispatcher().setActiveLanguage(Portuguese); }

    // Goes from Portuguese to Spanish, English and back, over a window title, a button, a label, a
    // group box, an action and a callback. The way back works only if the three texts are kept
    // apart from what the widget currently shows.
    void translatorRewritesCaptionsAndHints()
    {
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("&Sair"), &window);
        auto *label = new QLabel(QStringLiteral("Empresa"), &window);
        auto *group = new QGroupBox(QStringLiteral("Quebra"), &window);
        auto *action = new QAction(QStringLiteral("Fechar"), &window);
        auto *tr = new Translator(&window);
        tr->addCaption(&window, {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
        tr->addCaption(button, {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
        tr->addHint(button, {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                             QStringLiteral("Close the window")});
        // An empty translation keeps the design text.
        tr->addCaption(label, {QStringLiteral("Empresa"), QString(), QStringLiteral("Company")});
        tr->addCaption(group, {QStringLiteral("Quebra"), QStringLiteral("Quiebre"), QStringLiteral("Break")});
        tr->addCaption(action, {QStringLiteral("Fechar"), QStringLiteral("Cerrar"), QStringLiteral("Close")});
        // Captured by reference in the setter below and destroyed before the window, so no
        // language switch may happen once this scope starts to unwind.
        QString boxTitle;
        tr->addText([&boxTitle](const QString &t) { boxTitle = t; },
                    {QStringLiteral("Aviso"), QStringLiteral("Advertencia"), QStringLiteral("Warning")});

        mainDispatcher().setActiveLanguage(Spanish);
        QCOMPARE(window.windowTitle(), QStringLiteral("Reporte"));
        QCOMPARE(button->text(), QStringLiteral("&Salir"));
        QCOMPARE(button->toolTip(), QStringLiteral("Cierre la ventana"));
        QCOMPARE(label->text(), QStringLiteral("Empresa"));
        QCOMPARE(group->title(), QStringLiteral("Quiebre"));
        QCOMPARE(action->text(), QStringLiteral("Cerrar"));
        QCOMPARE(boxTitle, QStringLiteral("Advertencia"));

        mainDispatcher().setActiveLanguage(English);
        QCOMPARE(window.windowTitle(), QStringLiteral("Report"));
        // The label kept its text in Spanish but still follows English: an empty text skips that
        // one language, not the whole registration.
        QCOMPARE(label->text(), QStringLiteral("Company"));
        QCOMPARE(button->toolTip(), QStringLiteral("Close the window"));

        // Back to the design texts.
        mainDispatcher().setActiveLanguage(Portuguese);
        QCOMPARE(window.windowTitle(), QStringLiteral("Relatorio"));
        QCOMPARE(button->text(), QStringLiteral("&Sair"));
        QCOMPARE(boxTitle, QStringLiteral("Aviso"));
    }

    // No switch happens after the caption is registered, so addCaption() itself has to apply the
    // active language.
    void windowMadeWhileEnglishIsActiveStartsInEnglish()
    {
        mainDispatcher().setActiveLanguage(English);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Relatorio"));
        // Declared after the window and so destroyed before it. In the other order a window that
        // owns its translator would delete an object living on the stack.
        Translator tr(&window);
        tr.addCaption(&window, {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
        QCOMPARE(window.windowTitle(), QStringLiteral("Report"));
        QCOMPARE(tr.language(), int(English));
    }

    // One window loses first a widget and then itself, while the other stays intact. The surviving
    // label shows that a switch still reaches the remaining targets after some have gone.
    void deletedElementsAndTranslatorsAreLeftAlone()
    {
        QWidget other;
        auto *survivor = new QLabel(QStringLiteral("Empresa"), &other);
        auto *kept = new Translator(&other);
        kept->addCaption(survivor, {QStringLiteral("Empresa"), QStringLiteral("Compañía"), QStringLiteral("Company")});
        auto *window = new QWidget;
        auto *button = new QPushButton(window);
        auto *tr = new Translator(window);
        tr->addCaption(button, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Deleting a child also takes it out of its parent's list, so deleting the window later
        // does not free the button twice.
        delete button;
        mainDispatcher().setActiveLanguage(Spanish);   // must not touch the deleted button
        QCOMPARE(survivor->text(), QStringLiteral("Compañía"));
        delete window;                                 // takes the translator with it
        mainDispatcher().setActiveLanguage(English);
        QCOMPARE(survivor->text(), QStringLiteral("Company"));
    }

    // 0 and 4 lie just outside the range on either side and -2 well below it; all three must end
    // in the Portuguese text.
    void languageOutsideOneToThreeSelectsPortuguese_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 1 << QStringLiteral("Quebra");
        QTest::newRow("2") << 2 << QStringLiteral("Quiebre");
        QTest::newRow("3") << 3 << QStringLiteral("Break");
        QTest::newRow("0") << 0 << QStringLiteral("Quebra");
        QTest::newRow("4") << 4 << QStringLiteral("Quebra");
        QTest::newRow("-2") << -2 << QStringLiteral("Quebra");
    }
    void languageOutsideOneToThreeSelectsPortuguese()
    {
        QFETCH(int, requested);
        QFETCH(QString, caption);
        QWidget window;
        auto *group = new QGroupBox(QStringLiteral("Quebra"), &window);
        auto *tr = new Translator(&window);
        tr->addCaption(group, {QStringLiteral("Quebra"), QStringLiteral("Quiebre"), QStringLiteral("Break")});
        // Starting from English makes the fallback visible. If a request for 0 were merely
        // ignored, the title would stay "Break" instead of turning into "Quebra".
        mainDispatcher().setActiveLanguage(English);
        QCOMPARE(group->title(), QStringLiteral("Break"));
        mainDispatcher().setActiveLanguage(requested);
        QCOMPARE(group->title(), caption);
    }

    // Languages are numbered from 0 in the order of their sections, here Português 0, English 1
    // and Español 2, which is not the order the Translator cases use.
    void localizerKeepsFileOrderOfLanguages()
    {
        Localizer loc;
        loc.loadText(QStringLiteral("; grid texts\n"
                                    "orphan=ignored\n"
                                    "[Português]\nGrid.NoData=<Nenhum registro>\n"
                                    "[English]\nGrid.NoData = <No data>\n# comment\nGrid.Total=Total\n"
                                    "[Español]\nGrid.NoData=<Sin datos>\n"));
        QCOMPARE(loc.languages(), (QStringList{QStringLiteral("Português"), QStringLiteral("English"),
                                               QStringLiteral("Español")}));
        // Until setActive(true) the caller's own text comes back, even though the key is already
        // loaded.
        QCOMPARE(loc.text(QStringLiteral("Grid.NoData"), QStringLiteral("built-in")), QStringLiteral("built-in"));
        loc.selectLanguage(1);
        loc.setActive(true);
        QCOMPARE(loc.text(QStringLiteral("Grid.NoData"), QStringLiteral("built-in")), QStringLiteral("<No data>"));
        // This key stands before the first section heading, so it belongs to no language.
        QCOMPARE(loc.text(QStringLiteral("orphan"), QStringLiteral("built-in")), QStringLiteral("built-in"));
        loc.selectLanguage(2);
        // Español lacks this key. The lookup falls back to the caller's text and does not borrow
        // "Total" from English.
        QCOMPARE(loc.text(QStringLiteral("Grid.Total"), QStringLiteral("built-in")), QStringLiteral("built-in"));
        QVERIFY(!loc.loadFile(QStringLiteral("/nonexistent/traducao.ini")));
    }

    void defaultTextOfDatesAndNumbers()
    {
        FormatSettings fs;
        fs.decimalSeparator = QLatin1Char(',');
        QCOMPARE(fs.dateToText(QDate(2024, 1, 2)), QStringLiteral("02/01/2024"));
        // A time of exactly midnight is left out, so this prints like a plain date; any other time
        // is appended with its seconds.
        QCOMPARE(fs.dateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), QStringLiteral("02/01/2024"));
        QCOMPARE(fs.dateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(8, 30, 5))),
                 QStringLiteral("02/01/2024 08:30:05"));
        // No thousands separator is put in, and a whole number such as 7 gets no decimal part.
        QCOMPARE(fs.floatToText(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(fs.floatToText(7), QStringLiteral("7"));
        double v = 0;
        // Blanks around the number are accepted, and the comma is read as the decimal separator
        // set above.
        QVERIFY(fs.textToFloat(QStringLiteral(" 7,5 "), &v));
        QCOMPARE(v, 7.5);
        QVERIFY(!fs.textToFloat(QStringLiteral("abc"), &v));
        // Refused on purpose: Qt's own text-to-double conversion accepts "inf" as a number.
        QVERIFY(!fs.textToFloat(QStringLiteral("inf"), &v));
    }
};

// The class is defined in a .cpp file, so the moc output must be included after it; without that
// its meta-object code is missing at link time.
QTEST_MAIN(TestI18n)
#include "tst_i18n.moc"
