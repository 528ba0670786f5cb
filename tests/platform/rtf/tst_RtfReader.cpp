/*
 * Checks the RTF reader against whole samples and edge cases, comparing each read document through
 * RtfDescribe or through its plain text. The data-driven slots pair an input with its expected
 * description or text, and the limits slot checks what is left in a document after a refused or
 * cut-off read. malformedInputs feeds hundreds of cut and garbled variants of the two samples and
 * only requires that reading returns. The two sample strings serve both the expected-result rows
 * and the damage loops.
 */
#include "RtfDescribe.h"
#include "RtfReader.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextDocument>

namespace {

// As a Polish word processor on the desktop writes it: code page 1250 bytes, old-style bullets, centred
// bold heading, toggles inside paragraphs, a generator group and unknown words.
const char* const WordProcessorSample =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1045{\\fonttbl{\\f0\\fnil\\fcharset238 Calibri;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f0\\fs32\\lang21 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 "
    "ja\\'9f\\'f1\\b0\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720\\sa200"
    "\\sl276\\slmult1\\fs22 pierwszy\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}drugi\\par\r\n"
    "\\pard\\sa200\\sl276\\slmult1\\i kursywa\\i0  i \\ul podkre\\'9clenie\\ulnone\\par\r\n"
    "}\r\n";

// As an office suite writes it: Unicode escapes with a Western code page fallback that must be skipped,
// a style sheet, an information group, a colour table, list text and a field.
const char* const OfficeSuiteSample =
    "{\\rtf1\\ansi\\deff3\\adeflang1025\r\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}"
    "{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\s0\\snext0\\loch\\f3\\fs24\\lang1045 Normal;}}\r\n"
    "{\\*\\generator LibreOffice/7.4}{\\info{\\creatim\\yr2024\\mo1\\dy2\\hr10\\min5}}\r\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext \\'01\\u8226 ?;}}"
    "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\r\n"
    "\\pard\\plain \\s0\\ql\\widctlpar\\ltrpar\\cf0\\loch\\f3\\fs24\\lang1045{\\rtlch \\ltrch\\loch "
    "Za\\u380\\'bf\\u243\\'f3\\u322\\'b3\\u263\\'e6 }{\\cf2\\b\\rtlch \\ltrch\\loch Czerwony}\r\n"
    "\\par \\pard\\plain \\s0\\ls1\\li720\\ri0\\lin720\\rin0\\fi-360\\loch\\f3\\fs24{\\listtext\\pard\\plain "
    "\\u8226\\'3f\\tab}{\\rtlch \\ltrch\\loch punkt}\r\n"
    "\\par \\pard\\plain \\s0\\qr\\loch\\f3\\fs20{\\field{\\*\\fldinst HYPERLINK \"http://x.pl\"}"
    "{\\fldrslt odno\\u347\\'3fnik}}\\line druga linia\\tab koniec\r\n"
    "\\par }";

} // namespace

class tst_RtfReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("described");

        // The expected list paragraphs show \li720 as li520 and drop the \fi-360 first-line
        // indent, and \fs32 half-points become 16 points; the \pntext groups holding the bullet
        // character and tab never reach the text.
        QTest::newRow("word processor") << QByteArray(WordProcessorSample)
                                        << QStringLiteral("c |{b 16 Calibri}Zażółć gęślą jaźń\n"
                                                          "l* li520 |{11 Calibri}pierwszy\n"
                                                          "l* li520 |{11 Calibri}drugi\n"
                                                          "l |{i 11 Calibri}kursywa|{11 Calibri} i "
                                                          "|{u 11 Calibri}podkreślenie");
        QTest::newRow("office suite")
            << QByteArray(OfficeSuiteSample)
            << QStringLiteral("l |{12 Liberation Serif}Zażółć |{b #ff0000 12 Liberation Serif}Czerwony\n"
                              "l* li520 |{12 Liberation Serif}punkt\n"
                              "r |{10 Liberation Serif}odnośnik<br>druga linia<tab>koniec");
        QTest::newRow("no font table, default code page")
            << QByteArray("{\\rtf1 caf\\'e9 \\{x\\} a\\\\b\\par}") << QStringLiteral("l |{12}café {x} a\\b");
        QTest::newRow("uc0 and uc2 skip counts")
            << QByteArray("{\\rtf1\\uc0 \\u321 x{\\uc2 \\u380\\'bf\\'bfy}\\u-168 z}")
            << QStringLiteral("l |{12}Łxżyｘz");
        // b has no closing \par yet still forms a second paragraph, while c after the brace that
        // closes the document is dropped.
        QTest::newRow("text after last paragraph mark, stray close ignored")
            << QByteArray("{\\rtf1 a\\par b}}c") << QStringLiteral("l |{12}a\nl |{12}b");
        // Both the starred unknown group, with its nested group, and the unknown control word with
        // its number are skipped without adding text.
        QTest::newRow("unknown ignorable destination and words")
            << QByteArray("{\\rtf1{\\*\\nowy {tekst}\\slowo}\\zupelnienieznane12 tak\\par}")
            << QStringLiteral("l |{12}tak");
        // \bin4 takes the next four raw bytes, {}\}, as data, so they neither open nor close
        // groups and the following } still closes the \*\blipuid group.
        QTest::newRow("binary data skipped")
            << QByteArray("{\\rtf1 a{\\*\\blipuid \\bin4 {}\\}}b\\par}") << QStringLiteral("l |{12}ab");
        // The \pn numbering and \li400 set outside the braces last over \par until \pard resets
        // the paragraph, while \b ends with its group.
        QTest::newRow("numbered paragraphs and group scoped format")
            << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}\\li400{\\b jeden}\\par dwa\\par"
                          "\\pard trzy\\par}")
            << QStringLiteral("l# li200 |{b 12}jeden\nl# li200 |{12}dwa\nl |{12}trzy");
    }

    void reads()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, described);
        QTextDocument doc;
        const rtf::ReadResult r = rtf::Read(rtf, doc);
        // Fails with the reader's own message when read() reports no success.
        QVERIFY2(r.read(), qPrintable(r.message));
        QCOMPARE(RtfDescribe(doc), described);
    }

    // An escape takes exactly two hex digits; control characters other than the tab never enter the text,
    // whether written raw, as \'xx or as \uN.
    void escapesAndControlBytes_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // An escape cut short drops the incomplete escape but keeps the character that ended it.
        QTest::newRow("cut short by a blank") << QByteArray("{\\rtf1 a\\'b c}") << QStringLiteral("a c");
        // The one digit 4 is consumed with the escape, and x is text.
        QTest::newRow("cut short by a letter") << QByteArray("{\\rtf1 a\\'4xy}") << QStringLiteral("axy");
        QTest::newRow("cut short at the end") << QByteArray("{\\rtf1 a\\'b") << QStringLiteral("a");
        QTest::newRow("no digit") << QByteArray("{\\rtf1 a\\'zb}") << QStringLiteral("azb");
        // Uppercase hex such as \'0B is accepted too.
        QTest::newRow("NUL and line ends")
            << QByteArray("{\\rtf1 a\\'00b\\'0ac\\'0dd\\'0Be\\'1ff}") << QStringLiteral("abcdef");
        QTest::newRow("raw control bytes") << QByteArray("{\\rtf1 a\x01"
                                                         "b\x1f"
                                                         "c}")
                                           << QStringLiteral("abc");
        QTest::newRow("tab kept") << QByteArray("{\\rtf1 a\\'09b\\tab c}") << QStringLiteral("a\tb\tc");
        QTest::newRow("unicode controls")
            << QByteArray("{\\rtf1 a\\u0?b\\u10?c\\u9?d\\u32?e}") << QStringLiteral("abc\td e");
        QTest::newRow("two digits, the third is text")
            << QByteArray("{\\rtf1 \\'e9a}") << QStringLiteral(u"éa");
    }

    void escapesAndControlBytes()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        QVERIFY(rtf::Read(rtf, doc).read());
        QCOMPARE(doc.toPlainText(), text);
    }

    // Refused inputs leave the document as it was; a cut-off or too deep one gives what could be read.
    void limits()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("stary"));
        // Neither NotRtf nor TooLarge touches the document, so the earlier text stays.
        QCOMPARE(rtf::Read("zwykły tekst", doc).status, rtf::ReadStatus::NotRtf);
        rtf::ReadLimits small;
        small.maxBytes = 10;
        // maxBytes 10 is below the 21 bytes of this input.
        QCOMPARE(rtf::Read("{\\rtf1 dluzszy tekst}", doc, small).status, rtf::ReadStatus::TooLarge);
        QCOMPARE(doc.toPlainText(), QStringLiteral("stary"));

        // A Partial result replaces the document with the text read before the input ended.
        const rtf::ReadResult cut = rtf::Read("{\\rtf1 {\\b urwany", doc);
        QCOMPARE(cut.status, rtf::ReadStatus::Partial);
        QCOMPARE(doc.toPlainText(), QStringLiteral("urwany"));

        // 100000 nested groups are too deep; the text inside them is lost but the text on either
        // side is kept.
        QByteArray deep = "{\\rtf1 przed";
        deep += QByteArray(100000, '{') + "gleboko" + QByteArray(100000, '}');
        deep += " po}";
        const rtf::ReadResult d = rtf::Read(deep, doc);
        QCOMPARE(d.status, rtf::ReadStatus::Partial);
        QCOMPARE(doc.toPlainText(), QStringLiteral("przed po"));
    }

    // Cut off at every length and garbled at random places, nothing crashes (run under the sanitizers).
    void malformedInputs()
    {
        const QByteArray samples[] = {WordProcessorSample, OfficeSuiteSample};
        QTextDocument doc;
        // Every prefix, from the empty array to the whole sample, is read.
        for (const QByteArray& sample : samples) {
            for (qsizetype n = 0; n <= sample.size(); ++n)
                rtf::Read(sample.left(n), doc);
        }
        // A fixed seed makes the garbled inputs the same on every run.
        QRandomGenerator random(1250);
        const char noise[] = "{}\\'0123456789-abz;\r\n\xff\x80 ";
        for (int round = 0; round < 3000; ++round) {
            QByteArray garbled = samples[round % 2];
            const int changes = 1 + int(random.bounded(8));
            for (int c = 0; c < changes; ++c) {
                const qsizetype at = random.bounded(garbled.size());
                // sizeof noise - 1 leaves out the terminating NUL of the array.
                garbled[at] = noise[random.bounded(int(sizeof noise - 1))];
            }
            rtf::Read(garbled, doc);
        }
        const QByteArray edges[] = {"{\\rtf",
                                    "{\\rtf1\\",
                                    "{\\rtf1\\'",
                                    "{\\rtf1\\'4",
                                    "{\\rtf1\\u",
                                    "{\\rtf1\\u-",
                                    "{\\rtf1\\bin999999999 x}",
                                    "{\\rtf1\\fs-2147483648 x}",
                                    "{\\rtf1\\li99999999999999999999 x\\par}",
                                    "{\\rtf1{\\fonttbl{\\f0",
                                    "{\\rtf1{\\colortbl\\red300;",
                                    "{\\rtf1{\\*\\pn\\pnlvlblt"};
        // Each edge starts with {\rtf, so none may be refused as NotRtf however broken the rest
        // is; the values include a \bin count far beyond the input, the lowest int and a number
        // too long for 64 bits.
        for (const QByteArray& e : edges)
            QVERIFY(rtf::Read(e, doc).status != rtf::ReadStatus::NotRtf);
    }
};

QTEST_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
