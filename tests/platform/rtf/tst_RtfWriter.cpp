/*
 * Builds a document with the editor's formatting, writes it as RTF and reads it back. The slots
 * check that the description survives the round trip and that writing the result again gives the
 * same bytes. They also check that the output stays 7-bit with code page 1250 fallbacks, and that
 * text without a font of its own lands in font 0.
 */
#include "RtfDescribe.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Builds a character format from a flag string: b bold, i italic, u underline, s strike-out, and r
// a red foreground 200,0,0, which RtfDescribe shows as #c80000.
QTextCharFormat format(const QString& family, double points, const QString& flags = QString())
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(flags.contains(u'b') ? QFont::Bold : QFont::Normal);
    f.setFontItalic(flags.contains(u'i'));
    f.setFontUnderline(flags.contains(u'u'));
    f.setFontStrikeOut(flags.contains(u's'));
    if (flags.contains(u'r'))
        f.setForeground(QColor(200, 0, 0));
    return f;
}

// Every kind of formatting the editor makes, with Polish letters, characters outside code page 1250,
// characters that RTF escapes, and an empty paragraph.
void fill(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    c.insertText(QStringLiteral("Zażółć"), format(QStringLiteral("DejaVu Sans"), 14, QStringLiteral("b")));
    c.insertText(QStringLiteral(" gęślą"), format(QStringLiteral("DejaVu Sans"), 14, QStringLiteral("iu")));
    c.insertText(QStringLiteral(" jaźń"),
                 format(QStringLiteral("Liberation Serif"), 9, QStringLiteral("sr")));

    // A left margin of 100 twips converted to pixels, so reading back should describe it as li100.
    QTextBlockFormat bullet;
    bullet.setLeftMargin(rtf::TwipsToPx(100));
    c.insertBlock(bullet, format(QStringLiteral("DejaVu Sans"), 10));
    c.insertText(QStringLiteral("punkt {1} \\ koniec"), format(QStringLiteral("DejaVu Sans"), 10));
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(1);
    // createList turns the current block into the first list item; the next block must be added
    // with list->add to join it.
    QTextList* list = c.createList(lf);
    c.insertBlock(bullet, format(QStringLiteral("DejaVu Sans"), 10));
    c.insertText(QStringLiteral("ŁÓDŹ → 😀"), format(QStringLiteral("DejaVu Sans"), 10));
    list->add(c.block());

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(rtf::TwipsToPx(300));
    c.insertBlock(right, format(QStringLiteral("DejaVu Sans"), 10));
    c.insertText(QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("c"),
                 format(QStringLiteral("DejaVu Sans"), 10));

    // The last block is empty and carries only a 20 point character format, which the round trip
    // must keep though no text shows it.
    c.insertBlock(QTextBlockFormat(), format(QStringLiteral("DejaVu Sans"), 20));
}

} // namespace

class tst_RtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsFormatting()
    {
        QTextDocument doc;
        fill(doc);
        const QByteArray written = rtf::Write(doc);

        QTextDocument back;
        const rtf::ReadResult r = rtf::Read(written, back);
        QCOMPARE(r.status, rtf::ReadStatus::Ok);
        QCOMPARE(RtfDescribe(back), QStringLiteral("c |{b 14 DejaVu Sans}Zażółć|{i u 14 DejaVu Sans} gęślą"
                                                   "|{s #c80000 9 Liberation Serif} jaźń\n"
                                                   "l* li100 |{10 DejaVu Sans}punkt {1} \\ koniec\n"
                                                   "l* li100 |{10 DejaVu Sans}ŁÓDŹ → 😀\n"
                                                   "r li300 |{10 DejaVu Sans}a<tab>b<br>c\n"
                                                   "l "));
        // The fifth block is the empty one; its block character format must come back as 20
        // points.
        QCOMPARE(back.begin().next().next().next().next().charFormat().fontPointSize(), 20.0);
        // Written again, the text read back gives the same RTF.
        QCOMPARE(rtf::Write(back), written);
    }

    // 7-bit output; each letter beyond ASCII as \uN with its code page 1250 byte for readers without
    // Unicode, or "?" when that code page has none.
    void writesAsciiWithFallbacks()
    {
        QTextDocument doc;
        fill(doc);
        const QByteArray written = rtf::Write(doc);
        for (const char ch : written)
            QVERIFY(static_cast<unsigned char>(ch) < 0x80);
        QVERIFY(written.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0"));
        QVERIFY(written.contains("\\u322\\'B3")); // ł
        // The arrow has no code page 1250 byte, so its fallback is ?.
        QVERIFY(written.contains("\\u8594?"));    // →
        QVERIFY(written.contains("\\fcharset238 DejaVu Sans;"));
        QVERIFY(written.trimmed().endsWith('}'));
    }

    // Text without a font of its own is written in the document's default font, as font 0.
    void defaultFontIsFontZero()
    {
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("MS Sans Serif"), 10));
        doc.setPlainText(QStringLiteral("tekst"));
        const QByteArray written = rtf::Write(doc);
        // The document's default font becomes entry 0 of the font table, with charset 238.
        QVERIFY(written.contains("{\\f0\\fnil\\fcharset238 MS Sans Serif;}"));
        QTextDocument back;
        rtf::Read(written, back);
        // Reading back gives the default font's 10 points, not the 12 points seen when no size is
        // set.
        QCOMPARE(RtfDescribe(back), QStringLiteral("l |{10 MS Sans Serif}tekst"));
    }
};

QTEST_MAIN(tst_RtfWriter)
#include "tst_RtfWriter.moc"
