/*
 * Shows a list of texts as radio buttons in a titled box and reports the chosen one by its index.
 * A button's id in the QButtonGroup is its item's index, so the group holds the current choice and
 * no copy of it is kept. A change of items or columns goes through rebuild(), which replaces all
 * buttons, so pointers from button() do not outlive it.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace est03::ui {

RadioGroup::RadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setVerticalSpacing(0);
    // A new choice toggles two buttons, the old one off and the new one on; reporting the second
    // alone gives one signal per change.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT itemIndexChanged(id);
    });
}

void RadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void RadioGroup::rebuild()
{
    const int previous = itemIndex();
    const auto old = m_group->buttons();
    for (QAbstractButton *b : old) {
        m_group->removeButton(b);
        delete b;
    }
    // Rounds up: 5 items in 2 columns need 3 rows, so item 3 starts the second column.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items.at(i), this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        m_group->addButton(b, i);
        // Items run down the first column, then the next, as a radio group fills them.
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    // Checking the new button emits itemIndexChanged() again for the same index. If that item is
    // gone, nothing is checked and no signal is sent.
    if (previous >= 0 && previous < m_items.size())
        m_group->button(previous)->setChecked(true);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // Out of range: nothing checked.
    if (QAbstractButton *b = m_group->checkedButton()) {
        // An exclusive group does not let its checked button be switched off, so the rule is
        // lifted for a moment. The handler in the constructor ignores switching off, hence the
        // signal by hand.
        m_group->setExclusive(false);
        b->setChecked(false);
        m_group->setExclusive(true);
        Q_EMIT itemIndexChanged(-1);
    }
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

} // namespace est03::ui
