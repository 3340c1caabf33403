#pragma once

#include <QDialog>
#include <QVariant>
#include <QVariantList>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace est03::db {
class Query;
}
namespace est03::ui {
class DBGrid;
class SpeedButton;
class ToolBarPanel;
}

// The oldest single-choice lookup: the caller fills Query itself (its text and, when
// searching, a parameter WordSearch) and sets ResultField and WordSearch before Open.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    est03::ui::ToolBarPanel *Panel_ToolBar;
    est03::ui::SpeedButton *B_OK;
    est03::ui::SpeedButton *B_Cancela;
    QFrame *Panel1;
    QLabel *Label1;
    QRadioButton *RadioButton1;   // "Conteúdo"
    QRadioButton *RadioButton2;   // "Iniciado por"
    QRadioButton *RadioButton3;   // "Finalizado por"
    QLineEdit *Word_Search;
    QToolButton *B_Pesquisa;
    est03::ui::DBGrid *DBGrid1;
    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Pesquisar2;

    est03::db::Query *Query;

    int ResultField = 1;      // 1-based
    bool WordSearch = false;  // show the search panel and fill the parameter WordSearch

    // The value of field ResultField of the chosen row, null when cancelled.
    QVariant Open();
    // The index-th (1-based) field value of the last chosen row; null when out of range.
    QVariant GetResults(int index) const;

    void B_PesquisaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSearchParameter();
    bool isInSearchPanel(QObject *o) const;
    QVariantList m_results;
    std::unique_ptr<est03::db::Query> m_query;
};

// Re-sorts the query behind a grid by the clicked column; successive clicks on one column
// alternate ascending and descending. On failure the previous text is put back and
// "Erro no filtro!" is shown.
void OrdenaGridPorTitulo(est03::ui::DBGrid *grid, const QString &column);

extern TF_PesquisaGlobal *F_PesquisaGlobal;
