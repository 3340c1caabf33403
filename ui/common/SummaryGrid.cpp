/*
 * Stacks a DBGrid over a painted footer that shows, under each summarised column, how many rows
 * have a value there. Painting asks summaryText() for the text, which asks countOf() for the
 * number; that is counted on first need and kept in m_counts until the model resets. Resizing,
 * moving or scrolling columns only repaints the footer and reuses the kept counts.
 */
#include "SummaryGrid.h"

#include "DBGrid.h"

#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace est03::ui {

class SummaryGrid::Footer : public QWidget
{
public:
    explicit Footer(SummaryGrid *grid)
        : QWidget(grid), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().buttonText().color());
        const DBGrid *view = m_grid->m_view;
        const QHeaderView *header = view->horizontalHeader();
        const int offset = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x();
        for (const Summary &s : m_grid->m_summaries) {
            const int col = view->queryModel()->columnOfField(s.fieldName);
            // A summary whose column is absent or hidden is passed over for this paint only; it
            // stays registered and returns with its column.
            if (col < 0 || view->isColumnHidden(col))
                continue;
            // Header positions are relative to the grid's viewport, so offset moves them into the
            // footer's coordinates. With offset 20 and a section at 100 that is 80 wide, the text
            // gets x 122 and width 76, two pixels clear on each side.
            const QRect r(offset + header->sectionViewportPosition(col) + 2, 1, header->sectionSize(col) - 4, height() - 1);
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, m_grid->summaryText(s));
        }
    }

private:
    SummaryGrid *m_grid;
};

SummaryGrid::SummaryGrid(QWidget *parent)
    : QWidget(parent), m_view(new DBGrid(this)), m_footer(new Footer(this))
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_view, 1);
    v->addWidget(m_footer);
    setFocusProxy(m_view);

    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    // The rows may differ after a reset, so the next paint has to count again.
    connect(m_view->queryModel(), &QAbstractItemModel::modelReset, this, [this] {
        m_counts.clear();
        m_footer->update();
    });
}

void SummaryGrid::setQuery(est03::db::Query *query)
{
    m_view->setQuery(query);
}

void SummaryGrid::addCountSummary(const QString &fieldName, const QString &format)
{
    m_summaries.push_back({fieldName, format});
    m_footer->update();
}

bool SummaryGrid::footerVisible() const
{
    // isHidden() tells only of an explicit hide, so the answer is true even before the window is
    // on screen.
    return !m_footer->isHidden();
}

QString SummaryGrid::footerText(const QString &fieldName) const
{
    for (const Summary &s : m_summaries) {
        if (s.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return summaryText(s);
    }
    return QString();
}

int SummaryGrid::countOf(const QString &fieldName) const
{
    // The upper-case key lets spellings that differ only in case share one count.
    const QString key = fieldName.toUpper();
    const auto it = m_counts.constFind(key);
    if (it != m_counts.constEnd())
        return *it;
    // The count leaves out rows whose field is null, as a count summary does.
    const QueryModel *model = m_view->queryModel();
    const int col = model->columnOfField(fieldName);
    int count = 0;
    if (col >= 0) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (!model->data(model->index(r, col), Qt::EditRole).isNull())
                ++count;
        }
    }
    m_counts.insert(key, count);
    return count;
}

QString SummaryGrid::summaryText(const Summary &s) const
{
    const int count = countOf(s.fieldName);
    QString literal = s.format;
    bool grouped = false;
    // ",0" has to be tested before "0", which would match it too and leave the comma behind. For
    // 1234 rows, "Total:0" gives "Total:1234"; a format with neither ending is kept whole and the
    // plain number follows it.
    if (literal.endsWith(u",0")) {
        literal.chop(2);
        grouped = true;
    } else if (literal.endsWith(u'0')) {
        literal.chop(1);
    }
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return literal + (grouped ? locale.toString(count) : QString::number(count));
}

} // namespace est03::ui
