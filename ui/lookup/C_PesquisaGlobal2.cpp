/*
 * Sets up ListSearchDialog as a single-choice lookup and returns one column of the chosen row. The
 * constructor puts the comparisons in its own order, places a search button inside the panel and
 * lets Enter search from the whole panel. Open() prepares the query, checks the result column,
 * runs the dialog and reads the value while the query is still open.
 */
#include "C_PesquisaGlobal2.h"

#include "ui/common/DBGrid.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/EventGuard.h"

#include "platform/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>

#include <stdexcept>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : ListSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    setBehaviour({.countRows = false, .hideRowId = false, .offerRowId = true, .toolBarSearchButton = false});
    B_Localiza->hide();

    ComboBox2->clear();
    // "Contendo" first here.
    using est03::db::sql::Comparison;
    for (Comparison c : {Comparison::Contains, Comparison::StartsWith, Comparison::EndsWith, Comparison::Equal,
                         Comparison::Less, Comparison::LessOrEqual, Comparison::Greater, Comparison::GreaterOrEqual,
                         Comparison::NotEqual})
        ComboBox2->addItem(est03::lookup::comparisonCaption(c));

    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    searchLayout()->addWidget(B_Pesquisa, 0, 3);
    connect(B_Pesquisa, &QAbstractButton::clicked, this, [this] { est03::ui::guarded([this] { B_LocalizaClick(); }); });

    Pesquisar1->setText(QStringLiteral("&Pesquisar"));
    Localizar1->setText(QStringLiteral("&Localizar"));
    // Here Enter searches from anywhere in the search panel, not only from the word.
    addEnterSearchWidget(Panel1);
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const est03::lookup::BoundValues &boundValues)
{
    // Declared before prepare(), so the query is also closed when that call throws.
    struct CloseOnExit
    {
        est03::db::Query *query;
        ~CloseOnExit() { query->close(); }
    } closer{Query};
    prepare(SQL, DefaultField, DefaultOperator, Style == pgWordSearch, QString(), boundValues);
    // The check has to follow prepare(), since the field count comes from the list it has set up.
    // With 4 fields, 1 to 4 pass, and valueAt() then gets 0 to 3.
    if (ResultField < 1 || ResultField > Query->fieldCount())
        throw std::invalid_argument("lookup result field out of range");
    if (!runModal())
        return QVariant();
    return valueAt(DBGrid1->currentRow(), ResultField - 1);
}
