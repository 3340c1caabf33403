/*
 * Builds the frame shared by the lookup dialogs (toolbar, search panel, menus and a query of their
 * own) and writes the typed word into the query's text as a search clause. Buttons, menu entries
 * and shortcuts lead to the same few handlers, run through guarded. Enter depends on the focus: in
 * the search word it searches, elsewhere it confirms. A search reaches B_LocalizaClick, where the
 * list dialog calls insertSearchClause and must then reopen the query, which that call leaves
 * closed.
 */
#include "SearchDialog.h"

#include "ui/common/EventGuard.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/ToolBarPanel.h"

#include "platform/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

namespace est03::lookup {

using est03::ui::guarded;

WindowMenu buildWindowMenu(QWidget *window, const QString &searchCaption)
{
    WindowMenu m;
    m.menu = new QMenu(window);
    m.search = m.menu->addAction(searchCaption);
    m.search->setShortcut(QKeySequence(Qt::Key_F3));
    m.ok = m.menu->addAction(QStringLiteral("OK"));
    m.ok->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m.cancel = m.menu->addAction(QStringLiteral("Cancela"));
    m.cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {m.search, m.ok, m.cancel}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // Shortcuts of an action held only by a closed popup menu do not fire. Adding the action
        // to the window itself makes F3, Enter and Esc work without opening the menu.
        window->addAction(a);
    }
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    // A copy of the pointer for the lambda, as m is local. The menu is a child of the window, so
    // it lives as long as the connection can fire.
    QMenu *menu = m.menu;
    QObject::connect(window, &QWidget::customContextMenuRequested, window,
                     [window, menu](const QPoint &pos) { menu->popup(window->mapToGlobal(pos)); });
    return m;
}

namespace {
// Keypad Enter and Shift+Enter count as Enter; with Ctrl or Alt held the key is left to others.
bool isEnterKey(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}
} // namespace

SearchDialog::SearchDialog(QWidget *parent)
    : QDialog(parent), m_query(std::make_unique<est03::db::Query>(QStringLiteral("Data_Base")))
{
    // Query is a plain pointer for the derived dialogs; m_query keeps the ownership, so nobody
    // else may delete it.
    Query = m_query.get();
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    Panel_ToolBar = new est03::ui::ToolBarPanel(this);
    Panel_TopToolBar = Panel_ToolBar->topPanel();
    Bevel_Panel = Panel_ToolBar->bevel();
    ToolBar2 = Panel_ToolBar->toolBar();
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = new est03::ui::SpeedButton(QStringLiteral("&OK"), QString(), QIcon(), ToolBar2);
    B_Cancela = new est03::ui::SpeedButton(QStringLiteral("&Cancela"), QString(), QIcon(), ToolBar2);
    B_Localiza = new est03::ui::SpeedButton(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                                            QIcon(), ToolBar2);
    B_Tabela = new est03::ui::SpeedButton(QStringLiteral("&Tabela"), QString(), QIcon(), ToolBar2);
    // The word starts out empty; the textChanged connection below enables the button with the
    // first character.
    B_Localiza->setEnabled(false);
    B_Tabela->hide();
    Panel_ToolBar->addWidget(B_OK);
    Panel_ToolBar->addWidget(B_Cancela);
    Panel_ToolBar->addWidget(new est03::ui::ToolDivider(ToolBar2));
    Panel_ToolBar->addWidget(B_Localiza);
    Panel_ToolBar->addWidget(B_Tabela);
    m_mainLayout->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(54);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(false);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setEditable(false);
    // Item n of this list is comparison number n of comparisonItems, and buildSearchClause
    // recognises the choice by its caption, so the texts must not be altered here.
    ComboBox2->addItems(comparisonItems());
    Word_Search = new QLineEdit(Panel1);
    auto *casePanel = new QWidget(Panel1);
    casePanel->setObjectName(QStringLiteral("Panel3"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), casePanel);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), casePanel);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), casePanel);
    // The three buttons exclude one another because they share casePanel as parent. Checking one
    // here means a case mode is chosen from the start.
    RadioMaiuscula->setChecked(true);
    auto *caseLayout = new QHBoxLayout(casePanel);
    caseLayout->setContentsMargins(0, 0, 0, 0);
    caseLayout->addWidget(RadioMaiuscula);
    caseLayout->addWidget(RadioMinuscula);
    caseLayout->addWidget(RadioIdentico);
    caseLayout->addStretch(1);
    m_casePanel = casePanel;

    m_searchLayout = new QGridLayout(Panel1);
    m_searchLayout->setContentsMargins(4, 2, 4, 2);
    m_searchLayout->setVerticalSpacing(2);
    m_searchLayout->addWidget(ComboBox1, 0, 0);
    m_searchLayout->addWidget(ComboBox2, 0, 1);
    m_searchLayout->addWidget(Word_Search, 0, 2);
    m_searchLayout->addWidget(casePanel, 1, 0, 1, 3);
    m_searchLayout->setColumnStretch(2, 1);
    m_mainLayout->addWidget(Panel1);

    // The window menu: its shortcuts work anywhere in the dialog.
    const WindowMenu windowMenu = buildWindowMenu(this, QStringLiteral("&Localizar"));
    PopupMenu1 = windowMenu.menu;
    Pesquisar1 = windowMenu.search;
    OK1 = windowMenu.ok;
    Cancela1 = windowMenu.cancel;

    // The word's own menu. Its Enter is dispatched by the event filter, so that it wins
    // over the window's Enter while the word has the focus.
    PopupMenu2 = new QMenu(Word_Search);
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    addEnterSearchWidget(Word_Search);

    connect(B_OK, &QAbstractButton::clicked, this, [this] { guarded([this] { B_OKClick(); }); });
    connect(B_Cancela, &QAbstractButton::clicked, this, [this] { guarded([this] { B_CancelaClick(); }); });
    connect(B_Localiza, &QAbstractButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(); }); });
    // Goes straight to the handler, not through B_Localiza, so an empty word that disables the
    // button does not stop F3. That is why ListSearchDialog disables this action itself when it
    // hides the panel.
    connect(Pesquisar1, &QAction::triggered, this, [this] { guarded([this] { B_LocalizaClick(); }); });
    // Clicks the button instead of calling its handler: click() does nothing on a disabled button,
    // so menu and shortcut obey the button's state.
    connect(OK1, &QAction::triggered, B_OK, &QAbstractButton::click);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QAbstractButton::click);
    connect(Localizar1, &QAction::triggered, this, [this] { guarded([this] { Localizar1Click(); }); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); });
}

// m_query is destroyed right after this body, but the child widgets only later, in the base
// destructor. Closing here happens while query and grid both still exist.
SearchDialog::~SearchDialog()
{
    // The grid's model watches the query; it goes first.
    if (Query)
        Query->close();
}

void SearchDialog::B_OKClick()
{
    accept();
}

void SearchDialog::B_CancelaClick()
{
    reject();
}

CaseMode SearchDialog::caseMode() const
{
    if (RadioMaiuscula->isChecked())
        return CaseMode::Upper;
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    // Reached when neither of the other two is checked, so Exact needs no test of its own.
    return CaseMode::Exact;
}

void SearchDialog::addEnterSearchWidget(QWidget *widget)
{
    m_enterSearch.append(widget);
    widget->installEventFilter(this);
    // In a composite widget the focus may sit on an inner child, which then receives the keys, so
    // the children need the filter too. Only children present at this call are covered.
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool SearchDialog::isEnterSearchWidget(QObject *o) const
{
    for (QWidget *w : m_enterSearch) {
        // Descendants count as well, to match the filters installed on the children.
        if (o == w || (o->isWidgetType() && w->isAncestorOf(static_cast<QWidget *>(o))))
            return true;
    }
    return false;
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    // One press of Enter passes here twice. Qt first sends ShortcutOverride, which is accepted to
    // claim the key; the key then arrives as an ordinary KeyPress, and only that one starts the
    // search.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && isEnterSearchWidget(watched)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (isEnterKey(ke)) {
            // Accepting the override keeps the window's Enter (OK) from firing.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // Triggering the action takes the same guarded path as choosing it from the word's
            // menu.
            Localizar1->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::fillSearchColumns()
{
    // Emptied first, so that opening the dialog again does not list the fields twice.
    ComboBox1->clear();
    ComboBox1->addItems(Query->fieldNames());
}

void SearchDialog::selectItem(QComboBox *box, int oneBasedIndex)
{
    // With 5 items, 3 selects index 2, while 0 or 6 falls back to the first item. An empty box
    // gets -1, no selection.
    const int i = oneBasedIndex - 1;
    box->setCurrentIndex(i >= 0 && i < box->count() ? i : (box->count() > 0 ? 0 : -1));
}

void SearchDialog::insertSearchClause()
{
    // Built before the query is touched: an unknown comparison throws here and leaves the query
    // open with its old text.
    const SearchClause clause =
        buildSearchClause(ComboBox1->currentText(), caseMode(), Word_Search->text(), ComboBox2->currentText());
    QStringList lines = Query->sql();
    db::sql::replaceMarkedWhere(lines, clause.condition);
    Query->close();
    Query->setSql(lines);
    // Comes after setSql because the parameter exists only through the new text. The query stays
    // closed; the caller opens it.
    bindSearchValue(*Query, clause.value);
}

void SearchDialog::Localizar1Click()
{
    // The focus moves to the list only if the search returns normally. In ListSearchDialog a
    // search that leaves two or more rows aborts inside this call when rows are counted, so the
    // next lines are skipped and the user can go on typing.
    B_LocalizaClick();
    if (QWidget *list = listWidget())
        list->setFocus(Qt::OtherFocusReason);
}

} // namespace est03::lookup
