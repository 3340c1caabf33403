/*
 * Prepares the demo database for the lookup cases and turns rows, columns and words into mouse and
 * key events. The constructor adjusts the data through exec() and then installs two handlers that
 * append to messages and errors; the destructor takes them out again. The free functions send
 * their events to the viewports, where item views and headers receive mouse input.
 */
#include "LookupFixture.h"

#include "../common/DemoPlantDatabase.h"

#include "platform/db/Query.h"
#include "ui/common/EventGuard.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>

LookupFixture::LookupFixture()
{
    m_database = openDemoPlantDatabase(m_dir, 50, m_db);

    exec(QStringLiteral("UPDATE KELDA_MAT.ALMOXARIFADO SET ATIVO = 'N' WHERE CODIGO_ALMOXARIFADO = 4"));
    // The doubled quote is SQL escaping: the stored description ends in d'Ouro with a single one.
    exec(QStringLiteral("INSERT INTO KELDA_MAT.ESPECIE (CODIGO_ESPECIE, DESCRICAO) "
                        "VALUES ('QTE', 'Caixa 10% \"Especial\" d''Ouro')"));

    // Answers at once, so a message box never waits for a user. Both handlers capture this and
    // must not outlive the fixture.
    est03::ui::setMessageResponder([this](const est03::ui::MessageRequest &r) {
        messages.append(r);
        return QMessageBox::Ok;
    });
    est03::ui::setApplicationExceptionHandler(
        [this](std::exception_ptr e) { errors.append(est03::ui::exceptionMessage(e)); });
}

// The order matters: first the handlers that point into this object, then the database object, and
// the raw SQLite handle last.
LookupFixture::~LookupFixture()
{
    est03::ui::setMessageResponder({});
    est03::ui::setApplicationExceptionHandler({});
    m_database.reset();
    sqlite3_close_v2(m_db);
}

void LookupFixture::exec(const QString &sql)
{
    est03::db::Query q;
    q.setSqlText(sql);
    q.execSql();
}

// Reads the first field of the first row, so the statement should yield a single value.
int LookupFixture::count(const QString &sql)
{
    est03::db::Query q;
    q.setSqlText(sql);
    q.open();
    return q.field(0).value().toInt();
}

// Aims at the middle of the section, since a press near its edge would start a column resize.
void clickTitle(QTableView *view, int column)
{
    QHeaderView *h = view->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void clickCell(QTableView *view, int row, int column, Qt::KeyboardModifiers modifiers)
{
    const QRect r = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, r.center());
}

void doubleClickCell(QTableView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double click may already have closed the dialog, so the release is sent only while the
    // view is still visible.
    if (view->isVisible())
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // The char form of keyClick() covers ASCII only; accented letters go in as text with no
        // key code.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
