/*
 * Builds report objects and sets their colours. Every factory fills kind, name and geometry
 * through make. The colour setters turn a stored colour number into a QColor: KeepColor leaves the
 * current colour, and a system colour is looked up in the application's palette.
 */
#include "ReportObject.h"

#include "ReportColor.h"

#include <QGuiApplication>

namespace report {

namespace {
QPalette appPalette()
{
    // Without a QGuiApplication there is no application palette, so Qt's default palette is used.
    return qGuiApp ? QGuiApplication::palette() : QPalette();
}

ReportObject make(ObjectKind kind, const QString& name, int left, int top, int width, int height)
{
    ReportObject o;
    o.kind = kind;
    o.name = name;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    return o;
}
} // namespace

void ReportObject::setTextColor(qint64 stored)
{
    textColor = colorFromStored(stored, textColor, appPalette());
}

void ReportObject::setLineColor(qint64 stored)
{
    lineColor = colorFromStored(stored, lineColor, appPalette());
}

void ReportObject::setFillColor(qint64 stored)
{
    fillColor = colorFromStored(stored, fillColor, appPalette());
}

void ReportObject::setBorderColor(qint64 stored)
{
    borderColor = colorFromStored(stored, borderColor, appPalette());
}

void ReportObject::setBorders(int style)
{
    // One style is set for all four sides; the layouter adds a line item for each side that is not
    // NoLine.
    topLineStyle = bottomLineStyle = leftLineStyle = rightLineStyle = style;
}

ReportObject ReportObject::makeText(const QString& name, int left, int top, int width, int height,
                                    const QString& text)
{
    ReportObject o = make(ObjectKind::Text, name, left, top, width, height);
    o.text = text;
    return o;
}

ReportObject ReportObject::makeField(const QString& name, int left, int top, int width, int height,
                                     const QString& field)
{
    ReportObject o = make(ObjectKind::Field, name, left, top, width, height);
    o.fieldName = field;
    return o;
}

ReportObject ReportObject::makeSpecial(const QString& name, int left, int top, int width, int height,
                                       Special special, const QString& field)
{
    // Special objects are field objects with a special role. They keep the field name, which a sum
    // reads.
    ReportObject o = makeField(name, left, top, width, height, field);
    o.special = special;
    return o;
}

ReportObject ReportObject::makeLine(const QString& name, int left, int top, int width, int height)
{
    return make(ObjectKind::Line, name, left, top, width, height);
}

ReportObject ReportObject::makeBox(const QString& name, int left, int top, int width, int height)
{
    return make(ObjectKind::Box, name, left, top, width, height);
}

ReportObject ReportObject::makePicture(const QString& name, int left, int top, int width, int height)
{
    ReportObject o = make(ObjectKind::Picture, name, left, top, width, height);
    // Pictures start with no outline line style.
    o.lineStyle = NoLine;
    return o;
}

} // namespace report

#include <QFont>

namespace report {

QFont toQFont(const ReportFont& f)
{
    QFont q(f.family);
    // A point is 20 twips, so the size is given in twips as pixels: 10 pt gives 200. The size is
    // at least 1, so a zero or negative size still makes a usable font.
    q.setPixelSize(qMax(1, qRound(f.pointSize * 20)));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // Hinting is turned off, so glyphs are not adjusted to the pixel grid at this twip scale.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

} // namespace report
