/*
 * Builds report elements for hand-made layouts. Each element function adds a named element to the
 * band, copies the rectangle into its geometry, sets its properties and returns the pointer, so
 * that the caller can adjust it further. stockFooter combines these functions with two system
 * variables that it adds itself.
 */
#include "LayoutBuilder.h"

#include <QPainter>

namespace layout {

using namespace est03::report;

// The size is in points, unlike the millimetres of the elements' geometry.
QFont arial(int size, bool bold, bool italic)
{
    QFont f(QStringLiteral("Arial"), size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QImage logo(QSize size, const QColor &background, const QRect &square)
{
    QImage img(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill comes first and the square is painted over
    // it. Parts of the square outside the image are clipped.
    img.fill(background);
    QPainter p(&img);
    p.fillRect(square, Qt::yellow);
    return img;
}

Label *label(Band &band, const QString &name, const QRectF &at, const QString &caption, Qt::Alignment align,
             const QFont &font)
{
    auto *l = band.add<Label>(name);
    l->setGeometry(at.left(), at.top(), at.width(), at.height());
    l->setCaption(caption);
    l->setAlignment(align);
    l->setFont(font);
    return l;
}

DataField *field(Band &band, const QString &name, const QString &dataField, const QRectF &at, const QString &format,
                 Qt::Alignment align, const QFont &font)
{
    auto *f = band.add<DataField>(name);
    f->setGeometry(at.left(), at.top(), at.width(), at.height());
    f->setDataField(dataField);
    f->setDisplayFormat(format);
    f->setAlignment(align);
    f->setFont(font);
    return f;
}

Total *total(Band &band, const QString &name, const QString &dataField, const QRectF &at, const QString &format,
             Group *reset, const QFont &font)
{
    auto *t = band.add<Total>(name);
    t->setGeometry(at.left(), at.top(), at.width(), at.height());
    t->setDataField(dataField);
    t->setDisplayFormat(format);
    t->setResetGroup(reset);
    t->setFont(font);
    return t;
}

Line *line(Band &band, const QString &name, const QRectF &at)
{
    auto *l = band.add<Line>(name);
    l->setGeometry(at.left(), at.top(), at.width(), at.height());
    return l;
}

// The element names are fixed, so a second footer in the same report repeats them. The field gets
// the default Arial 8, whereas the system variables are given no font and keep their own.
void stockFooter(Band &footer, double width, const QRectF &user, const QRectF &printed, const QRectF &pages)
{
    // With a width of 190 the rule runs from 0 to 190 at the top of the band, in a box 1 mm high.
    line(footer, QStringLiteral("ppLine6"), QRectF(0, 0, width, 1));
    field(footer, QStringLiteral("dbUsuario"), QStringLiteral("USUARIO"), user);
    auto *emission = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable1"));
    emission->setGeometry(printed.left(), printed.top(), printed.width(), printed.height());
    emission->setVariable(SystemVariableKind::PrintDateTime);
    // Here mm is the month, so the minutes are written nn.
    emission->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    auto *pageSet = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable2"));
    pageSet->setGeometry(pages.left(), pages.top(), pages.width(), pages.height());
    pageSet->setVariable(SystemVariableKind::PageSetDesc);
    // Keeps the right edge at pages.left() + pages.width() however many digits the page numbers
    // have.
    pageSet->setAlignment(Qt::AlignRight);
}

} // namespace layout
