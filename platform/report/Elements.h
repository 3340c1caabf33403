#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace est03::report {

class Band;
class Group;
class Pipeline;

enum class ElementKind { Label, Memo, DataField, Total, SystemVariable, Image, Line, Shape, CheckBox, SubReport };

// Something placed on a band. Positions and sizes are millimetres from the band's
// left and top edges (the band's left edge is the page's left margin). Before-print
// handlers may change any property; the change stays on the element.
class Element
{
public:
    explicit Element(const QString &name) : m_name(name) {}
    virtual ~Element() = default;
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    virtual ElementKind kind() const = 0;
    QString name() const { return m_name; }
    Band *band() const { return m_band; }

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setLeft(double mm) { m_left = mm; }
    void setTop(double mm) { m_top = mm; }
    void setWidth(double mm) { m_width = mm; }
    void setHeight(double mm) { m_height = mm; }
    void setGeometry(double left, double top, double width, double height)
    {
        m_left = left; m_top = top; m_width = width; m_height = height;
    }
    QRectF geometry() const { return QRectF(m_left, m_top, m_width, m_height); }

    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // Printed below another element of the same band, keeping the designed gap: when
    // that element grows, this one moves down; when it is hidden, this one moves up into
    // its place. Below several: under the lowest of them.
    Element *shiftRelativeTo() const { return m_shiftRelativeTo.empty() ? nullptr : m_shiftRelativeTo.front(); }
    void setShiftRelativeTo(Element *other)
    {
        m_shiftRelativeTo.clear();
        if (other)
            m_shiftRelativeTo.push_back(other);
    }
    void addShiftRelativeTo(Element *other) { m_shiftRelativeTo.push_back(other); }
    const std::vector<Element *> &shiftsRelativeTo() const { return m_shiftRelativeTo; }

    // The height follows the band's printed height (shading, vertical rules).
    bool parentHeight() const { return m_parentHeight; }
    void setParentHeight(bool on) { m_parentHeight = on; }

private:
    friend class Band;
    QString m_name;
    Band *m_band = nullptr;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_visible = true;
    bool m_parentHeight = false;
    std::vector<Element *> m_shiftRelativeTo;
};

// Common to everything that prints text.
class TextElement : public Element
{
public:
    using Element::Element;

    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }

    // Horizontal alignment: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a & Qt::AlignHorizontal_Mask; }

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c) { m_textColor = c; }
    // Invalid (the default): transparent.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &c) { m_backgroundColor = c; }

    // Wrapped into the width; the element grows downward with its lines (and its band
    // with it, when the band stretches). Off: one line, clipped to the frame.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }

private:
    QFont m_font{QStringLiteral("Arial"), 8};
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor;
    bool m_wordWrap = false;
};

class Label : public TextElement
{
public:
    using TextElement::TextElement;
    ElementKind kind() const override { return ElementKind::Label; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &text) { m_caption = text; }

private:
    QString m_caption;
};

// Static multi-line text that stretches downward with its content.
class Memo : public TextElement
{
public:
    explicit Memo(const QString &name) : TextElement(name) { setWordWrap(true); }
    ElementKind kind() const override { return ElementKind::Memo; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void setText(const QString &text) { m_lines = text.split(QLatin1Char('\n')); }
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList &lines) { m_lines = lines; }

    // At most this tall in millimetres (0: no bound). A longer text keeps the items
    // (parts between itemSeparator) that fit and ends with overflowText, its %1 the
    // number of items left out.
    double maxHeight() const { return m_maxHeight; }
    void setMaxHeight(double mm) { m_maxHeight = mm; }
    QString itemSeparator() const { return m_itemSeparator; }
    void setItemSeparator(const QString &s) { m_itemSeparator = s; }
    QString overflowText() const { return m_overflowText; }
    void setOverflowText(const QString &t) { m_overflowText = t; }

private:
    QStringList m_lines;
    double m_maxHeight = 0;
    QString m_itemSeparator = QStringLiteral(", ");
    QString m_overflowText = QStringLiteral("… e mais %1");
};

// A field of the current row of a pipeline (the report's own when none is set).
class DataField : public TextElement
{
public:
    using TextElement::TextElement;
    ElementKind kind() const override { return ElementKind::DataField; }

    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *p) { m_pipeline = p; }
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field; }

    // See formatNumber/formatDateTime; empty: the value's default text.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool on) { m_blankWhenZero = on; }

    // Prints only when its text differs from the row above. With reprintOnNewPage (the
    // default) the first such band on a page prints it all the same.
    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool on) { m_suppressRepeated = on; }
    bool reprintOnNewPage() const { return m_reprintOnNewPage; }
    void setReprintOnNewPage(bool on) { m_reprintOnNewPage = on; }
    // Where the comparison starts afresh: after a break of this group (or of a group
    // outside it). None: after any group break.
    Group *suppressionGroup() const { return m_suppressionGroup; }
    void setSuppressionGroup(Group *g) { m_suppressionGroup = g; }

private:
    Pipeline *m_pipeline = nullptr;
    QString m_dataField;
    QString m_displayFormat;
    bool m_blankWhenZero = false;
    bool m_suppressRepeated = false;
    bool m_reprintOnNewPage = true;
    Group *m_suppressionGroup = nullptr;
};

enum class TotalKind { Sum, Count };

// Sum of a column, or count of rows, over the rows of the main pipeline. It restarts
// after its reset group's footer has printed; without a reset group it covers the whole
// report.
class Total : public TextElement
{
public:
    explicit Total(const QString &name) : TextElement(name) { setAlignment(Qt::AlignRight); }
    ElementKind kind() const override { return ElementKind::Total; }

    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field; }
    TotalKind totalKind() const { return m_totalKind; }
    void setTotalKind(TotalKind k) { m_totalKind = k; }
    Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group *g) { m_resetGroup = g; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool on) { m_blankWhenZero = on; }

    // The running value during page generation.
    double value() const { return m_value; }
    void reset() { m_value = 0; }
    void accumulate(double v) { m_value += m_totalKind == TotalKind::Count ? 1.0 : v; }

private:
    QString m_dataField;
    TotalKind m_totalKind = TotalKind::Sum;
    Group *m_resetGroup = nullptr;
    QString m_displayFormat;
    bool m_blankWhenZero = false;
    double m_value = 0;
};

enum class SystemVariableKind {
    PrintDateTime,   // date and time the generation started (displayFormat, or dd/mm/yyyy hh:nn:ss)
    PrintDate,
    PrintTime,
    PageNumber,      // "3"
    PageCount,       // "12"
    PageSetDesc,     // "Página 3 de 12"
    PageDesc,        // "Página 3"
};

class SystemVariable : public TextElement
{
public:
    using TextElement::TextElement;
    ElementKind kind() const override { return ElementKind::SystemVariable; }
    SystemVariableKind variable() const { return m_variable; }
    void setVariable(SystemVariableKind v) { m_variable = v; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }

private:
    SystemVariableKind m_variable = SystemVariableKind::PrintDateTime;
    QString m_displayFormat;
};

// A picture; stretched to its frame, or scaled inside it keeping its proportions.
class Image : public Element
{
public:
    using Element::Element;
    ElementKind kind() const override { return ElementKind::Image; }
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &img) { m_picture = img; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }

private:
    QImage m_picture;
    bool m_stretch = true;
};

enum class LinePosition { Top, Bottom, Left, Right };

// A rule along one edge of its frame.
class Line : public Element
{
public:
    using Element::Element;
    ElementKind kind() const override { return ElementKind::Line; }
    LinePosition position() const { return m_position; }
    void setPosition(LinePosition p) { m_position = p; }
    double weight() const { return m_weight; }   // points
    void setWeight(double points) { m_weight = points; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }

private:
    LinePosition m_position = LinePosition::Top;
    double m_weight = 0.75;
    QColor m_color = Qt::black;
};

enum class ShapeKind { Rectangle, RoundRect, Ellipse };

// A filled and/or outlined shape.
class Shape : public Element
{
public:
    using Element::Element;
    ElementKind kind() const override { return ElementKind::Shape; }
    ShapeKind shapeKind() const { return m_shapeKind; }
    void setShapeKind(ShapeKind k) { m_shapeKind = k; }
    QColor brushColor() const { return m_brushColor; }   // invalid: not filled
    void setBrushColor(const QColor &c) { m_brushColor = c; }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor &c) { m_penColor = c; }
    double penWidth() const { return m_penWidth; }       // points; 0: no outline
    void setPenWidth(double points) { m_penWidth = points; }

private:
    ShapeKind m_shapeKind = ShapeKind::Rectangle;
    QColor m_brushColor = Qt::white;
    QColor m_penColor = Qt::black;
    double m_penWidth = 0.75;
};

// A check box printed checked or unchecked.
class CheckBox : public Element
{
public:
    using Element::Element;
    ElementKind kind() const override { return ElementKind::CheckBox; }
    bool checked() const { return m_checked; }
    void setChecked(bool on) { m_checked = on; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }

private:
    bool m_checked = false;
    QColor m_color = Qt::black;
};

} // namespace est03::report
