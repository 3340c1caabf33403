// The entry point's routine: modal with the server clock check, non-modal without it.

#include "EstoqueFixture.h"

#include "reports/estoque_geral/AbreEstoqueGeral.h"
#include "reports/estoque_geral/U_REstoqueGeral.h"

#include "platform/datetime/Clock.h"
#include "ui/common/SpeedButton.h"

#include <QThread>
#include <QTime>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's list of top-level widgets includes hidden ones, so a report window that was closed but not
// destroyed is still counted here. The leak checks and the cleanup depend on that.
QList<TF_REstoqueGeral *> janelasAbertas()
{
    QList<TF_REstoqueGeral *> list;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *j = qobject_cast<TF_REstoqueGeral *>(top))
            list << j;
    }
    return list;
}

// The server clock reads whole seconds: start at the beginning of one, so that the server
// and workstation readings fall in the same second.
void alinhaNoInicioDoSegundo()
{
    // Leaves at least about 850 ms of the current second for the call under test. Entered at .400,
    // it sleeps in 5 ms steps until the milliseconds wrap to a value of 150 or less.
    while (QTime::currentTime().msec() > 150)
        QThread::msleep(5);
}

} // namespace

// Tests the tolerance rule alone with fixed dates, then the whole opening routine with a shifted
// clock. The modal case is observed from a timer because the call blocks; the non-modal case is
// inspected after the call returns.
class tst_AbreEstoqueGeral : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EstoqueFixture> fx;

private slots:
    void initTestCase() { fx = std::make_unique<EstoqueFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init() { fx->clearLog(); }
    void cleanup()
    {
        // The shift outlives a test function, so it goes back to zero here, even after a failed
        // row.
        est03::datetime::setClockShiftSeconds(0);
        // The non-modal test leaves two windows behind. Deleting them must also reset the global
        // pointer, which the next line checks.
        qDeleteAll(janelasAbertas());
        QCOMPARE(F_REstoqueGeral, nullptr);
    }

    void clockTolerance_data()
    {
        QTest::addColumn<QDateTime>("servidor");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<bool>("compativeis");
        // Three hours after 21:30 is 00:30 on the next day, so comparing times of day alone would
        // see 21 hours instead of 3.
        const QDateTime local(QDate(2024, 6, 14), QTime(21, 30, 0));
        QTest::newRow("exactly 3 h ahead, over midnight") << local.addSecs(3 * 3600) << local << true;
        // The limit is inclusive and exact to the millisecond: 10,800,000 ms passes and 10,800,001
        // ms does not.
        QTest::newRow("3 h and 1 ms ahead") << local.addMSecs(3 * 3600 * 1000 + 1) << local << false;
        QTest::newRow("exactly 3 h behind") << local.addSecs(-3 * 3600) << local << true;
        QTest::newRow("3 h and 1 s behind") << local.addSecs(-3 * 3600 - 1) << local << false;
        QTest::newRow("a day apart") << local.addDays(1) << local << false;
    }
    void clockTolerance()
    {
        QFETCH(QDateTime, servidor);
        QFETCH(QDateTime, local);
        QFETCH(bool, compativeis);
        QCOMPARE(est03::estoque::relogiosCompativeis(servidor, local), compativeis);
    }

    void modalChecksTheServerClock_data()
    {
        QTest::addColumn<qint64>("deslocamento");
        QTest::addColumn<bool>("abre");
        QTest::newRow("same clock") << qint64(0) << true;
        QTest::newRow("exactly three hours ahead") << qint64(3 * 3600) << true;
        QTest::newRow("three hours and a second ahead") << qint64(3 * 3600 + 1) << false;
        QTest::newRow("three hours and a second behind") << qint64(-3 * 3600 - 1) << false;
        QTest::newRow("a day behind") << qint64(-86400) << false;
    }
    void modalChecksTheServerClock()
    {
        QFETCH(qint64, deslocamento);
        QFETCH(bool, abre);
        est03::datetime::setClockShiftSeconds(deslocamento);

        TF_REstoqueGeral *aberta = nullptr;
        bool global = false;
        bool modal = false;
        QTimer fecha;
        fecha.setSingleShot(true);
        // Runs inside the modal loop, the only moment the window can be inspected. With no report
        // window active it returns, leaving the pointer null.
        connect(&fecha, &QTimer::timeout, this, [&] {
            aberta = qobject_cast<TF_REstoqueGeral *>(QApplication::activeModalWidget());
            if (!aberta)
                return;
            global = F_REstoqueGeral == aberta;
            modal = aberta->isModal() || aberta->windowModality() != Qt::NonModal;
            aberta->B_Sair->click();
        });
        // Started before the blocking call. The alignment wait sleeps without processing events,
        // so the timer cannot fire too early.
        fecha.start(0);
        alinhaNoInicioDoSegundo();
        est03::estoque::abreEstoqueGeral(true);
        // When the opening is refused the timer may still be pending.
        fecha.stop();

        // The window is already freed at this point, so the pointer is only compared with null and
        // must not be dereferenced.
        QCOMPARE(aberta != nullptr, abre);
        if (abre) {
            QVERIFY(global);
            QVERIFY(modal);
            QVERIFY(fx->messages.isEmpty());
        } else {
            QCOMPARE(fx->messageTexts(), QStringList{u"Data/hora do servidor é muito diferente do computador local."_s});
            QCOMPARE(fx->messages.first().icon, est03::ui::MessageIcon::Warning);
        }
        // Freed in both cases.
        QVERIFY(janelasAbertas().isEmpty());
        QCOMPARE(F_REstoqueGeral, nullptr);
        QVERIFY(fx->errors.isEmpty());
    }

    void nonModalOpensWithoutTheCheck()
    {
        // A full day of shift, which the modal path refuses, shows that this path skips the check.
        est03::datetime::setClockShiftSeconds(86400);
        est03::estoque::abreEstoqueGeral(false);
        TF_REstoqueGeral *primeira = F_REstoqueGeral;
        QVERIFY(primeira);
        QVERIFY(primeira->isVisible());
        QVERIFY(!primeira->isModal());

        est03::estoque::abreEstoqueGeral(false);
        TF_REstoqueGeral *segunda = F_REstoqueGeral;
        // A second call builds another window and moves the global pointer to it; the first one
        // stays open, reachable only through the local pointer.
        QVERIFY(segunda && segunda != primeira);
        QCOMPARE(janelasAbertas().size(), 2);
        QVERIFY(primeira->isVisible() && segunda->isVisible());
        QVERIFY(fx->messages.isEmpty());

        // Closing hides the window; it stays until the host ends.
        primeira->B_Sair->click();
        QVERIFY(!primeira->isVisible());
        QCOMPARE(janelasAbertas().size(), 2);
    }
};

QTEST_MAIN(tst_AbreEstoqueGeral)
#include "tst_abre_estoque_geral.moc"
