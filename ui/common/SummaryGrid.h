#pragma once

#include <QHash>
#include <QWidget>

#include <vector>

namespace est03::db {
class Query;
}

namespace est03::ui {

class DBGrid;

// A data grid with a footer row of summaries under its columns (the table view of the
// consultation windows). The footer follows the grid's columns as they move or resize.
class SummaryGrid : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryGrid(QWidget *parent = nullptr);

    DBGrid *view() const { return m_view; }
    void setQuery(est03::db::Query *query);

    // A count of the rows under the field's column, written with a format whose literal
    // text precedes ",0" (thousands grouping), e.g. "Total:,0" gives "Total:1.234".
    void addCountSummary(const QString &fieldName, const QString &format);
    QString footerText(const QString &fieldName) const;
    bool footerVisible() const;

private:
    class Footer;
    struct Summary
    {
        QString fieldName;
        QString format;
    };

    QString summaryText(const Summary &s) const;
    int countOf(const QString &fieldName) const;

    DBGrid *m_view;
    Footer *m_footer;
    std::vector<Summary> m_summaries;
    mutable QHash<QString, int> m_counts;   // per field, until the rows change
};

} // namespace est03::ui
