/*
 * Sets up the demo plant, the session's company and the two global lookup dialogs for a test's
 * lifetime, and provides helpers that format expected figures and extract PDF text.
 */
#include "EstoqueFixture.h"

#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"

#include <QLocale>
#include <QProcess>

#include <cmath>

namespace {

TestPlant::Options plantaDemo(int labels, bool nomesLongos)
{
    TestPlant::Options o = TestPlant::demo(labels);
    o.longNames = nomesLongos;
    return o;
}

} // namespace

EstoqueFixture::EstoqueFixture(int labels, bool nomesLongos)
    : TestPlant(plantaDemo(labels, nomesLongos))
    , MessageRecorder(QMessageBox::Ok, RecordErrors | AnswerEveryBox)
{
    setCompany(1);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
}

EstoqueFixture::~EstoqueFixture()
{
    // Nulled after deletion so that the globals never point at dead dialogs between fixtures.
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
}

QString br(double v, int casas)
{
    // Formats the magnitude and adds a plain hyphen itself: br(-1234.5, 2) gives "-1.234,50".
    const QString s = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(std::abs(v), 'f', casas);
    return v < 0 ? QStringLiteral("-") + s : s;
}

QString textoPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
