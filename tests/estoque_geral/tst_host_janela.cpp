// est03-host opening EST03 through the library's export, as the plant runs it.

#include "plantdb/DemoPlant.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class tst_HostJanela : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_demo;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_demo = m_dir.filePath(u"demo.db"_s);
        plantdb::DemoOptions options;
        options.labels = 300;
        plantdb::createDemoDatabase(m_demo, options);
    }

    void screenshotOfTheOpenedWindow_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<qint64>("relogio");   // server clock shift, seconds
        QTest::addColumn<int>("saida");
        QTest::addColumn<QSize>("tamanho");    // empty: no picture
        QTest::newRow("modal, company with slaughter lots") << QStringList{} << qint64(0) << 0 << QSize(614, 727);
        QTest::newRow("non-modal, company without") << QStringList{u"--non-modal"_s, u"--company"_s, u"2"_s}
                                                    << qint64(0) << 0 << QSize(614, 665);
        QTest::newRow("modal, server a day ahead") << QStringList{} << qint64(86400) << 1 << QSize();
        QTest::newRow("non-modal, server a day ahead") << QStringList{u"--non-modal"_s} << qint64(86400) << 0
                                                       << QSize(614, 727);
    }
    void screenshotOfTheOpenedWindow()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(qint64, relogio);
        QFETCH(int, saida);
        QFETCH(QSize, tamanho);
        const QString png = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u".png"_s);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        env.insert(u"EST03_CLOCK_SHIFT_SECONDS"_s, QString::number(relogio));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EST03_BIN_DIR "/est03-host"),
                QStringList{u"--db"_s, m_demo, u"--screenshot"_s, png} + opcoes);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), saida);

        if (!tamanho.isValid()) {
            QVERIFY2(err.contains(u"Data/hora do servidor é muito diferente do computador local."_s), qPrintable(err));
            QVERIFY(!QFile::exists(png));
            return;
        }
        const QImage image(png);
        QVERIFY2(!image.isNull(), qPrintable(err));
        QCOMPARE(image.size(), tamanho);
        // A drawn window, not an empty frame: many colours (text, frames, icons).
        QSet<QRgb> cores;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                cores.insert(image.pixel(x, y));
        QVERIFY(cores.size() > 20);
    }
};

QTEST_MAIN(tst_HostJanela)
#include "tst_host_janela.moc"
