#pragma once

#include "platform/report/Elements.h"

#include <QString>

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

    // Page-breaking rules.
    // Never the last band of a page: it moves to the next page with the first piece of
    // the band that follows it (up to that band's first allowed cut). Group headers keep
    // with next unless told otherwise.
    bool keepWithNext() const { return m_keepWithNext; }
    void setKeepWithNext(bool on) { m_keepWithNext = on; }
    // Printed again at the top of a page that continues its group (group headers), or
    // above the rest of a list cut between pages (a sub-report's title and captions).
    // The repeat carries continuationText after its heading, in a smaller italic: after
    // the element continuationAfter, or after the rightmost text of the band's first line.
    bool repeatOnNewPage() const { return m_repeatOnNewPage; }
    void setRepeatOnNewPage(bool on) { m_repeatOnNewPage = on; }
    QString continuationText() const { return m_continuationText; }
    void setContinuationText(const QString &text) { m_continuationText = text; }
    const Element *continuationAfter() const { return m_continuationAfter; }
    void setContinuationAfter(const Element *e) { m_continuationAfter = e; }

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
    bool m_keepWithNext = false;
    bool m_repeatOnNewPage = false;
    QString m_continuationText;
    const Element *m_continuationAfter = nullptr;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A group of consecutive rows with the same key, with a header before and a footer
// after. The key is a field's value, or the printed text of a data field (a new group
// starts when the text on paper would change).
class Group
{
public:
    explicit Group(const QString &name)
        : m_name(name), m_header(BandKind::GroupHeader), m_footer(BandKind::GroupFooter)
    {
        m_header.setKeepWithNext(true);
        m_header.setRepeatOnNewPage(true);
        m_header.setContinuationText(QStringLiteral("(continuação)"));
    }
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
