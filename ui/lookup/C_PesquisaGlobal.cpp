/*
 * Runs a modal lookup over a query whose text the caller has already set: Open() opens it, shows
 * the rows in a grid and returns one field of the chosen row. With WordSearch set, the typed word
 * is bound to the parameter of that name, and a new search closes, rebinds and reopens the query
 * without touching its SQL. A title click takes another path, through OrdenaGridPorTitulo, which
 * rewrites the ORDER BY part and reopens. Dialog, grid and sorting share one Query object, so its
 * text, parameters and open state carry over between these steps.
 */
#include "C_PesquisaGlobal.h"

#include "ui/lookup/LookupSql.h"
#include "ui/lookup/SearchDialog.h"

#include "ui/common/DBGrid.h"
#include "ui/common/EventGuard.h"
#include "ui/common/MessageBox.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/ToolBarPanel.h"
#include "ui/common/WaitCursor.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

using est03::ui::guarded;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent), m_query(std::make_unique<est03::db::Query>(QStringLiteral("Data_Base")))
{
    // Query is a plain pointer to the object that m_query owns; it must be set before the grid
    // takes it below.
    Query = m_query.get();
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    resize(426, 336);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    Panel_ToolBar = new est03::ui::ToolBarPanel(this);
    B_OK = new est03::ui::SpeedButton(QStringLiteral("&OK"), QString(), QIcon(), Panel_ToolBar->toolBar());
    B_Cancela = new est03::ui::SpeedButton(QStringLiteral("&Cancela"), QString(), QIcon(), Panel_ToolBar->toolBar());
    Panel_ToolBar->addWidget(B_OK);
    Panel_ToolBar->addWidget(B_Cancela);
    main->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search = new QLineEdit(Panel1);
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    auto *modes = new QHBoxLayout;
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    auto *word = new QHBoxLayout;
    word->addWidget(Word_Search, 1);
    word->addWidget(B_Pesquisa);
    panelLayout->addLayout(modes);
    panelLayout->addLayout(word);
    main->addWidget(Panel1);

    DBGrid1 = new est03::ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);
    DBGrid1->setTitleClickHandler([this](const QString &fieldName) { OrdenaGridPorTitulo(DBGrid1, fieldName); });
    main->addWidget(DBGrid1, 1);

    const est03::lookup::WindowMenu windowMenu = est03::lookup::buildWindowMenu(this, QStringLiteral("&Pesquisar"));
    PopupMenu1 = windowMenu.menu;
    Pesquisar1 = windowMenu.search;
    OK1 = windowMenu.ok;
    Cancela1 = windowMenu.cancel;
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    // The search panel's menu; its Enter wins over the window's inside the panel.
    PopupMenu2 = new QMenu(Panel1);
    Pesquisar2 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    Pesquisar2->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The action belongs only to the popup menu, so in widget context its Enter does not fire from
    // the panel's fields. eventFilter() catches the key there and triggers the action itself.
    Pesquisar2->setShortcutContext(Qt::WidgetShortcut);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    // Covers the children that exist at this point, so a widget added to the panel later needs its
    // own filter.
    for (QWidget *w : Panel1->findChildren<QWidget *>())
        w->installEventFilter(this);

    connect(B_OK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(B_Pesquisa, &QAbstractButton::clicked, this, [this] { guarded([this] { B_PesquisaClick(); }); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { guarded([this] { B_PesquisaClick(); }); });
    connect(Pesquisar2, &QAction::triggered, this, [this] {
        // The focus moves to the grid only when the search succeeds; an error leaves it where it
        // was.
        guarded([this] {
            B_PesquisaClick();
            DBGrid1->setFocus(Qt::OtherFocusReason);
        });
    });
    // Menu items and row activation go through the buttons, so each choice has one route, and a
    // disabled button blocks its menu item too.
    connect(OK1, &QAction::triggered, B_OK, &QAbstractButton::click);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QAbstractButton::click);
    connect(DBGrid1, &est03::ui::DBGrid::rowActivated, B_OK, &QAbstractButton::click);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    Query->close();
}

bool TF_PesquisaGlobal::isInSearchPanel(QObject *o) const
{
    // The type test comes first because the cast is valid only for widgets. Panel1 itself does not
    // count as inside.
    return o->isWidgetType() && Panel1->isAncestorOf(static_cast<QWidget *>(o));
}

// Enter arrives first as ShortcutOverride. Accepting it keeps Qt from matching the key to a
// shortcut, so it comes back as a normal KeyPress, and that one starts the search. Returning true
// both times keeps the key from the field and from the dialog's default button.
bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && isInSearchPanel(watched)) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is let through, as is Shift.
        // Enter with Ctrl or Alt is not handled here.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && !(ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            else
                Pesquisar2->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Binds the word in upper case and without outer spaces: " silva " becomes "SILVA" before
// boundValue() shapes it for the chosen mode. Contains is the fallback when neither of the other
// two buttons is checked. The query text must already hold the parameter WordSearch.
void TF_PesquisaGlobal::setSearchParameter()
{
    using est03::db::sql::Comparison;
    const QString word = est03::lookup::asciiUpper(Word_Search->text()).trimmed();
    const Comparison c = RadioButton2->isChecked()   ? Comparison::StartsWith
                         : RadioButton3->isChecked() ? Comparison::EndsWith
                                                     : Comparison::Contains;
    Query->paramByName(QStringLiteral("WordSearch")).setText(est03::db::sql::boundValue(c, word));
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    est03::ui::WaitCursor wait;
    // The parameter is changed while the query is closed, and the new value takes effect with the
    // next open().
    Query->close();
    setSearchParameter();
    Query->open();
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (WordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes the query on each way out of Open(), be it a choice, a cancel or an exception.
    struct CloseOnExit
    {
        est03::db::Query *query;
        ~CloseOnExit() { query->close(); }
    } closer{Query};

    // What the dialog does on showing; done before it shows so that an error in the
    // caller's query reaches the caller.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    Query->close();
    // The parameter must be bound before the first open(). The word has just been cleared, but the
    // radio buttons keep the mode of the previous call.
    if (WordSearch)
        setSearchParameter();
    Query->open();

    if (exec() != QDialog::Accepted)
        return QVariant();
    const int row = DBGrid1->currentRow();
    // The dialog can be accepted with nothing to return: a failed search may leave the query
    // closed, and an empty grid has no current row. The result is then null, as for a cancel.
    if (!Query->active() || row < 0 || row >= Query->recordCount())
        return QVariant();
    // Grid rows count from 0 and seek() from 1, so grid row 0 becomes seek(1).
    Query->seek(row + 1);
    // All fields are copied now because the query closes on return; GetResults() later reads this
    // copy.
    QVariantList values;
    for (int i = 0; i < Query->fieldCount(); ++i)
        values.append(Query->field(i).value());
    // Replaced only after a confirmed choice, so after a cancel GetResults() still answers for the
    // earlier row.
    m_results = values;
    // ResultField 1 reads values.at(0). An out-of-range number gives null here, yet GetResults()
    // can still read the row.
    return ResultField >= 1 && ResultField <= values.size() ? values.at(ResultField - 1) : QVariant();
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= m_results.size() ? m_results.at(index - 1) : QVariant();
}

// ---------------------------------------------------------------- title-click sorting

void OrdenaGridPorTitulo(est03::ui::DBGrid *grid, const QString &column)
{
    est03::ui::WaitCursor wait;
    est03::db::Query *query = grid ? grid->query() : nullptr;
    if (!query)
        return;

    // The lines are kept as they were set, so that the failure path can put back the same text;
    // the joined copy serves only for the rewrite.
    const QStringList oldLines = query->sql();
    QString text;
    for (const QString &line : oldLines)
        text += line + QLatin1String("\r\n");
    const std::vector<est03::db::Param> kept = query->params();

    const QString quoted = est03::db::sql::quotedIdentifier(column);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The current direction is read from the SQL text itself, not from a separate flag. For column
    // NOME the first click writes the ASC marker, the second finds it and writes DESC, and the
    // third finds no ASC marker and writes ASC again. A click on another column starts with ASC.
    const bool wasAscending =
        text.contains(QStringLiteral(" order by ") + quoted + ascending, Qt::CaseInsensitive);
    const QString newText = est03::db::sql::replaceOrderBy(
        text, quoted + (wasAscending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending));

    // Values are matched by name after the text has changed; a parameter that the new text lacks
    // is skipped.
    auto restoreParams = [&] {
        for (const est03::db::Param &p : kept) {
            if (est03::db::Param *now = query->findParam(p.name()))
                *now = p;
        }
    };
    try {
        query->close();
        query->setSqlText(newText);
        restoreParams();
        // An abort passes on as it is, without the message and without going back to the old text.
        query->open();
    } catch (const est03::ui::AbortError &) {
        throw;
    } catch (...) {
        // Any other failure brings back the old text and values and reopens the list, so the grid
        // shows rows again. The closing abort then ends the click without a second message.
        est03::ui::error(QStringLiteral("Erro no filtro!"));
        query->close();
        query->setSql(oldLines);
        restoreParams();
        query->open();
        est03::ui::abortSilently();
    }
}
