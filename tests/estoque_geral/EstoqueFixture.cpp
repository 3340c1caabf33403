#include "EstoqueFixture.h"

#include "../common/DemoPlantDatabase.h"

#include "platform/db/Query.h"
#include "ui/common/EventGuard.h"
#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"

#include <QFile>

EstoqueFixture::EstoqueFixture(int labels)
{
    m_database = openDemoPlantDatabase(m_dir, labels, m_db);
    setEmpresaAtual(1);

    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();

    est03::ui::setMessageResponder([this](const est03::ui::MessageRequest &r) {
        messages.append(r);
        return QMessageBox::Ok;
    });
    est03::ui::setApplicationExceptionHandler(
        [this](std::exception_ptr e) { errors.append(est03::ui::exceptionMessage(e)); });
}

EstoqueFixture::~EstoqueFixture()
{
    est03::ui::setMessageResponder({});
    est03::ui::setApplicationExceptionHandler({});
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
    m_database.reset();
    sqlite3_close_v2(m_db);
}

void EstoqueFixture::exec(const QString &sql)
{
    est03::db::Query q;
    q.setSqlText(sql);
    q.execSql();
}

void EstoqueFixture::setEmpresaAtual(int empresa)
{
    est03::db::Query q;
    q.setSqlText(QStringLiteral("BEGIN KELDA.PKG_KELDA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setInteger(empresa);
    q.execSql();
}

QStringList EstoqueFixture::messageTexts() const
{
    QStringList texts;
    for (const est03::ui::MessageRequest &m : messages)
        texts << m.text;
    return texts;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
