#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace est03::ui {

// A titled group of radio buttons read by item index, laid out in a number of columns.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(const QString &title = QString(), QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    void setColumns(int columns);
    int columns() const { return m_columns; }

    int itemIndex() const;               // -1 when none is checked
    void setItemIndex(int index);        // emits itemIndexChanged when it changes
    QRadioButton *button(int index) const;

Q_SIGNALS:
    // Whenever the checked item changes, by the user or by the program.
    void itemIndexChanged(int index);

private:
    void rebuild();

    QStringList m_items;
    int m_columns = 1;
    QButtonGroup *m_group = nullptr;
    QGridLayout *m_layout = nullptr;
};

} // namespace est03::ui
