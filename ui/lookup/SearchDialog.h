#pragma once

#include "ui/lookup/LookupSql.h"
#include "ui/lookup/PesquisaStyle.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QLineEdit;
class QMenu;
class QRadioButton;
class QVBoxLayout;

namespace est03::db {
class Query;
}
namespace est03::ui {
class SpeedButton;
class ToolBarPanel;
}

namespace est03::lookup {

// The window menu of a search dialog: Search (F3), OK (Enter) and Cancel (Esc), whose
// shortcuts work anywhere in `window`, shown as the window's context menu.
struct WindowMenu
{
    QMenu *menu;
    QAction *search;
    QAction *ok;
    QAction *cancel;
};
WindowMenu buildWindowMenu(QWidget *window, const QString &searchCaption);

// What every search dialog of the family shares: the white tool bar strip with OK,
// Cancel and Search, the search panel (column, comparison, word, case mode), the window
// menu (F3 search, Enter OK, Esc cancel), the word's menu (Enter searches) and the query.
// The component names are the ones the dialogs have always used, so they stay public.
class SearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SearchDialog(QWidget *parent = nullptr);
    ~SearchDialog() override;

    est03::ui::ToolBarPanel *Panel_ToolBar;
    QFrame *Bevel_Panel;
    QFrame *Panel_TopToolBar;
    QWidget *ToolBar2;
    est03::ui::SpeedButton *B_OK;
    est03::ui::SpeedButton *B_Cancela;
    est03::ui::SpeedButton *B_Localiza;
    est03::ui::SpeedButton *B_Tabela;

    QFrame *Panel1;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;

    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Localizar1;

    est03::db::Query *Query;

    // The search: derived dialogs say what follows the clause (row counting, active flag).
    virtual void B_LocalizaClick() = 0;
    void B_OKClick();
    void B_CancelaClick();

    CaseMode caseMode() const;
    bool isSearchDialog() const { return m_searchDialog; }

protected:
    // Where the tool bar and the search panel sit; the grid goes below them.
    QVBoxLayout *mainLayout() const { return m_mainLayout; }
    QGridLayout *searchLayout() const { return m_searchLayout; }
    QWidget *casePanel() const { return m_casePanel; }

    void setSearchDialog(bool on) { m_searchDialog = on; }

    // Enter pressed in one of these widgets (or their children) runs Localizar1 instead of OK.
    void addEnterSearchWidget(QWidget *widget);

    // Fills ComboBox1 with the result's field names.
    void fillSearchColumns();
    // Selects a 1-based item of a combo box, the first one when out of range.
    static void selectItem(QComboBox *box, int oneBasedIndex);

    // Steps shared by every search: the clause from the search panel goes between the
    // markers of the query text and the word is bound. The query is left closed.
    void insertSearchClause();

    // Localizar1: the search, then the focus to the list.
    virtual void Localizar1Click();
    virtual QWidget *listWidget() const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isEnterSearchWidget(QObject *o) const;

    QVBoxLayout *m_mainLayout;
    QGridLayout *m_searchLayout;
    QWidget *m_casePanel;
    QList<QWidget *> m_enterSearch;
    bool m_searchDialog = false;
    std::unique_ptr<est03::db::Query> m_query;
};

} // namespace est03::lookup
