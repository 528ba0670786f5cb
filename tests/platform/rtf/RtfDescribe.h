#pragma once

#include "RtfReader.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

// A document in one line per paragraph, for comparing what was read:
//   "c* li200 |{b 16 Calibri}Zażółć|{12 Calibri} gęślą"
// alignment l/c/r/j, "*" bullet or "#" number, the left indent in twips when not 0, then each run with
// its flags (b bold, i italic, u underline, s strike-out, #rrggbb colour), size in points and font.
inline QString RtfDescribe(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        QString line = (a & Qt::AlignHCenter)   ? QStringLiteral("c")
                       : (a & Qt::AlignRight)   ? QStringLiteral("r")
                       : (a & Qt::AlignJustify) ? QStringLiteral("j")
                                                : QStringLiteral("l");
        if (QTextList* list = block.textList())
            line += list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("#")
                                                                           : QStringLiteral("*");
        if (rtf::PxToTwips(bf.leftMargin()) != 0)
            line += QStringLiteral(" li%1").arg(rtf::PxToTwips(bf.leftMargin()));
        if (rtf::PxToTwips(bf.textIndent()) != 0)
            line += QStringLiteral(" fi%1").arg(rtf::PxToTwips(bf.textIndent()));
        line += QStringLiteral(" ");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QStringList flags;
            if (f.fontWeight() >= QFont::DemiBold)
                flags << QStringLiteral("b");
            if (f.fontItalic())
                flags << QStringLiteral("i");
            if (f.fontUnderline())
                flags << QStringLiteral("u");
            if (f.fontStrikeOut())
                flags << QStringLiteral("s");
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                flags << f.foreground().color().name();
            flags << QString::number(f.fontPointSize());
            const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
            if (!families.isEmpty())
                flags << families.first();
            QString text = it.fragment().text();
            text.replace(QChar::LineSeparator, QStringLiteral("<br>"))
                .replace(u'\t', QStringLiteral("<tab>"));
            line += QStringLiteral("|{%1}%2").arg(flags.join(u' '), text);
        }
        lines << line;
    }
    return lines.join(u'\n');
}
