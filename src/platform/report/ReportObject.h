#pragma once
#include <QColor>
#include <QImage>
#include <QString>

namespace report {

// Kinds as the program addresses them: 1 field, 2 text, 3 line, 4 box; a picture is kind 5.
enum class ObjectKind { Field = 1, Text = 2, Line = 3, Box = 4, Picture = 5 };

// What a field object shows besides a field of the current row.
enum class Special { None, RecordNumber, PageNumber, PageNofM, PrintDate, Sum, Count };

// Summaries are kept per report and per group.
enum class SumScope { Report, Group };

// Line styles by number: 0 none, 1 single solid, 2 double (drawn solid), 3 dashed, 4 dotted.
enum LineStyle { NoLine = 0, SingleLine = 1, DoubleLine = 2, DashLine = 3, DotLine = 4 };

struct ReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

// One object of a section. Positions and sizes are twips from the section's top left corner; a line runs
// from (Left, Top) to (Left + Width, Top + Height).
struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool suppress = false;

    // Field and text objects.
    QString text;      // a text object's text
    QString fieldName; // a field object's field
    Special special = Special::None;
    SumScope scope = SumScope::Report;
    int decimals = -1;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool canGrow = false; // wraps at word boundaries and grows downwards
    ReportFont font;
    QColor textColor = Qt::black;

    // Lines, boxes and framed objects.
    int lineStyle = SingleLine;
    QColor lineColor = Qt::black;
    int lineThickness = 20;
    bool hasDropShadow = false;
    QColor fillColor; // invalid: not filled
    QColor borderColor = Qt::black;
    int topLineStyle = NoLine;
    int bottomLineStyle = NoLine;
    int leftLineStyle = NoLine;
    int rightLineStyle = NoLine;

    QImage picture;

    // Setters that take the stored colour encoding (1 keeps the colour).
    void setTextColor(qint64 stored);
    void setLineColor(qint64 stored);
    void setFillColor(qint64 stored);
    void setBorderColor(qint64 stored);
    void setBorders(int style); // all four sides

    static ReportObject makeText(const QString& name, int left, int top, int width, int height,
                                 const QString& text);
    static ReportObject makeField(const QString& name, int left, int top, int width, int height,
                                  const QString& field);
    static ReportObject makeSpecial(const QString& name, int left, int top, int width, int height,
                                    Special special, const QString& field = QString());
    static ReportObject makeLine(const QString& name, int left, int top, int width, int height);
    static ReportObject makeBox(const QString& name, int left, int top, int width, int height);
    static ReportObject makePicture(const QString& name, int left, int top, int width, int height);
};

} // namespace report

class QFont;
namespace report {
// The font with its size in twips as pixels, so that a painter scaled to twips draws it at its point size.
QFont toQFont(const ReportFont& f);
} // namespace report
