/*
 * Measures text with the font paintPage draws with: wrapLines breaks each paragraph with
 * QTextLayout at a width in twips, and lineHeight gives the step from line to line, both in twips
 * because toQFont sizes the font in twips.
 */
#include "ReportWrap.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace report {

QStringList wrapLines(const ReportFont& font, double width, const QString& text)
{
    const QFont f = toQFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList out;
    // Example: "a\r\n\r\nb" gives "a", "" and "b".
    for (const QString& paragraph : QString(text).remove(u'\r').split(u'\n')) {
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, f);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return out;
}

double lineHeight(const ReportFont& font)
{
    return QFontMetricsF(toQFont(font)).lineSpacing();
}

} // namespace report
