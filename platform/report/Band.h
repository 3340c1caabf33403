#pragma once

#include "platform/report/Elements.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace est03::report {

enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter, Title, ColumnHeader };

// A horizontal strip of a report with its elements, printed as a whole (a band with
// sub-reports or wrapped text may continue on the next page between their lines).
class Band
{
public:
    explicit Band(BandKind kind) : m_kind(kind) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandKind kind() const { return m_kind; }

    // Designed height in millimetres. A stretching band takes the height of its content
    // (the lowest visible element plus the designed space below the lowest element), so
    // hidden sub-reports take no room; a fixed band keeps its height.
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }

    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // Runs just before the band prints: on every page for page bands, on every row for
    // detail bands, on every break for group bands. Whatever it throws ends the
    // generation and leaves the produce call.
    std::function<void(Band &)> beforePrint;

    // Elements print in the order they were added (later ones on top).
    template<typename T>
    T *add(const QString &name)
    {
        auto element = std::make_unique<T>(name);
        T *raw = element.get();
        adopt(std::move(element));
        return raw;
    }
    Element *find(const QString &name) const;
    template<typename T>
    T *find(const QString &name) const { return dynamic_cast<T *>(find(name)); }
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }

private:
    void adopt(std::unique_ptr<Element> element);

    BandKind m_kind;
    double m_height = 0;
    bool m_stretch = false;
    bool m_visible = true;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A group of consecutive rows with the same key, with a header before and a footer
// after. The key is a field's value, or the printed text of a data field (a new group
// starts when the text on paper would change).
class Group
{
public:
    explicit Group(const QString &name)
        : m_name(name), m_header(BandKind::GroupHeader), m_footer(BandKind::GroupFooter) {}
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    QString name() const { return m_name; }

    QString breakField() const { return m_breakField; }
    void setBreakField(const QString &field) { m_breakField = field; m_breakText = nullptr; }
    const DataField *breakOnText() const { return m_breakText; }
    void setBreakOnText(const DataField *element) { m_breakText = element; m_breakField.clear(); }

    // The whole group (header, rows, footer) moves to a new page when it does not fit
    // in the room left but would fit on an empty page.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }

    Band &header() { return m_header; }
    Band &footer() { return m_footer; }

private:
    QString m_name;
    QString m_breakField;
    const DataField *m_breakText = nullptr;
    bool m_keepTogether = false;
    Band m_header;
    Band m_footer;
};

} // namespace est03::report
