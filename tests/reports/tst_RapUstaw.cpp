/*
 * Tests for how a report style is applied: each case builds a layout, calls RepSetStyle or one of
 * its helpers with a style record, header lines, texts, paper and a database, then checks the
 * styled ReportObjects or the PageModel that layoutReport places on the first page. Two temporary
 * databases are created once in initTestCase and shared by every test: one whose company record
 * holds a logo and one whose record has none. init installs an error handler that collects the
 * names of the procedures that report errors, so a test can assert that nothing was reported;
 * cleanup puts the previous handler back.
 */
#include "ErrorShow.h"
#include "RapMarginesy.h"
#include "RapUstaw.h"
#include "ReportLayouter.h"
#include "ReportPainter.h"
#include "Strukton.h"

#include "jet/dao/DBEngine.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Encodes a solid red w×h RGB32 image as PNG bytes; stored as the company logo so a test can check
// the size of the placed image, for example 40×20.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The first item of a type placed for an object whose name begins with the given text.
const PageItem* item(const PageModel& m, const QString& name, PageItem::Type type)
{
    // A model with no pages gives no item; only the first page is searched, and the pointer is
    // into m, so it is valid only while m lives.
    if (m.pages.isEmpty())
        return nullptr;
    for (const PageItem& i : m.pages.first().items)
        if (i.objectName.startsWith(name) && i.type == type)
            return &i;
    return nullptr;
}

// The rapKVKAR1 layout fed one row for its three columns, so the detail section has data when it
// is laid out.
LayoutReport ukladZWierszem()
{
    LayoutReport r = reportLayout(QStringLiteral("rapKVKAR1"));
    r.SetDataSource(
        ReportRows({QStringLiteral("Numkvi"), QStringLiteral("kvkar.Nazwa"), QStringLiteral("Ilosc")},
                   {{jet::Value("K-1"), jet::Value("Biurko"), jet::Value(2)}}));
    return r;
}

// Four header entries in the shape RepNaglowekFirmy returns: the first is empty and the next three
// are the company's Naglowek1..3; nagRap1 is expected to print entry 1.
const QStringList Naglowek = {QString(), QStringLiteral("Firma Sp. z o.o."), QStringLiteral("ul. Polna 1"),
                              QStringLiteral("tel. 22 123")};

} // namespace

class tst_RapUstaw : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Company record with all three header lines and a 40×20 PNG logo.
    jet::Database m_zLogo;
    // Company record with only the first line, a null and an empty second and third line, and no
    // logo.
    jet::Database m_bezLogo;
    ErrorHandler m_poprzedni;
    QStringList m_bledy;

    // Creates the database structure in a fresh file and, when firma is not empty, inserts one
    // company record binding its four values to the four placeholders in order.
    jet::Database baza(const QString& nazwa, const QList<jet::Value>& firma)
    {
        const QString sciezka = m_dir.filePath(nazwa);
        StruktonUtworz(sciezka);
        jet::Database db = jet::DBEngine::CreateWorkspace().OpenDatabase(sciezka, false, false, QString());
        if (!firma.isEmpty())
            db.Execute(QStringLiteral(
                           "INSERT INTO dbfir (Naglowek1, Naglowek2, Naglowek3, Logo) VALUES (?, ?, ?, ?)"),
                       firma);
        return db;
    }

private slots:
    void initTestCase()
    {
        m_zLogo = baza(QStringLiteral("logo.mdb"), {Naglowek[1], Naglowek[2], Naglowek[3], png(40, 20)});
        m_bezLogo = baza(QStringLiteral("bez.mdb"),
                         {jet::Value("Firma"), jet::Value(), jet::Value(""), jet::Value()});
        DrukarkaBiezacaUstaw(QStringLiteral("Testowa"));
    }
    void init()
    {
        m_bledy.clear();
        // Each reported error adds its procedure name; an empty list at the end of a test means
        // nothing was reported.
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    }
    void cleanup() { ErrorShowSetHandler(m_poprzedni); }

    void headerLines()
    {
        QCOMPARE(RepNaglowekFirmy(m_zLogo), Naglowek);
        // A null and an empty header line both come back as an empty string.
        QCOMPARE(RepNaglowekFirmy(m_bezLogo),
                 (QStringList{QString(), QStringLiteral("Firma"), QString(), QString()}));
        jet::Database pusta = baza(QStringLiteral("pusta.mdb"), {});
        // With no company record the result is four empty strings.
        QCOMPARE(RepNaglowekFirmy(pusta), QStringList(4));

        // Three empty lines suppress the header section, the logo with it.
        LayoutReport r = ukladZWierszem();
        RapStylRec s;
        s.RapStandard = QStringLiteral("1");
        // The logo database is passed, yet with all three header lines empty neither the header
        // text nor the logo is placed.
        RepSetStyle(r, s, RepNaglowekFirmy(pusta), QString(), QString(), QStringLiteral("A4"), QString(),
                    false, m_zLogo);
        const PageModel m = layoutReport(r);
        QVERIFY(!item(m, QStringLiteral("nagRap"), PageItem::Text));
        QVERIFY(!item(m, QStringLiteral("picLogo"), PageItem::Image));
        QVERIFY(m_bledy.isEmpty());
        pusta.Close();
    }

    // The user's style on a layout's page model: header box, lines, fonts by name, logo at the right.
    void userStyle()
    {
        LayoutReport r = ukladZWierszem();
        LayoutReport wzor = ukladZWierszem();
        RapStylRec s;
        s.RapStandard = QStringLiteral("0");
        s.RapRamStyl = 3;
        s.RapRamGrub = 40; // not used: the box is not drawn with a solid line
        s.RapRamCien = 1;
        s.RapRamKolLini = 255;
        // The box fill is expected to stay the layout's own fill, so this background colour does
        // not reach the page.
        s.RapRamKolTla = 1;
        s.RapLogoMiejsce = QStringLiteral("Prawy");
        s.RapLogoRamka = 1;
        s.RapLogoKolRamki = 65280;
        s.RapLinieStyl = 4;
        s.RapLinieKolor = 16711680;
        // Fields are bold, italic, underline and colour; colours are integers with red in the low
        // byte, so 255 is red, 65280 green and 16711680 blue, as the box, line and logo frame
        // checks below expect.
        s.RapEleNagKolum = QStringLiteral("1,1,0,255");
        // Underline only; colour 1 leaves the text colour as it was, here black.
        s.RapElePoleNume = QStringLiteral("0,0,1,1");
        s.RapEleNaglowek = QStringLiteral("1"); // no comma: every flag off, the colour kept
        // An empty spec keeps the layout's font for the text fields.
        s.RapElePoleText = QString();
        RepSetStyle(r, s, Naglowek, QStringLiteral("Stan: wszystkie"), QStringLiteral("Przedmioty"),
                    QStringLiteral("A4"), QStringLiteral("QA-57"), false, m_zLogo);
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(u',')));
        // The fifth argument becomes the report's comments.
        QCOMPARE(r.ReportComments, QStringLiteral("Przedmioty"));
        const PageModel m = layoutReport(r);

        const PageItem* box = item(m, QStringLiteral("boxNaglowek"), PageItem::Box);
        QVERIFY(box);
        QCOMPARE(box->lineStyle, 3);
        QVERIFY(box->shadow);
        QCOMPARE(box->color, QColor(Qt::red));
        // Box thickness and fill are compared with the first object of the first section of an
        // unstyled layout, the header box.
        QCOMPARE(box->lineThickness, wzor.Sections()[0].objects[0].lineThickness);
        QCOMPARE(box->fill, wzor.Sections()[0].objects[0].fillColor);

        const PageItem* linia = item(m, QStringLiteral("linKolumny"), PageItem::Line);
        QVERIFY(linia);
        QCOMPARE(linia->lineStyle, 4);
        QCOMPARE(linia->color, QColor(Qt::blue));

        const PageItem* kol = item(m, QStringLiteral("kol"), PageItem::Text);
        QVERIFY(kol && kol->font.bold && kol->font.italic && !kol->font.underline);
        QCOMPARE(kol->color, QColor(Qt::red));
        const PageItem* num = item(m, QStringLiteral("numIlosc"), PageItem::Text);
        QVERIFY(num && num->font.underline && !num->font.bold);
        QCOMPARE(num->color, QColor(Qt::black));
        const PageItem* txt = item(m, QStringLiteral("txt"), PageItem::Text);
        QVERIFY(txt);
        QCOMPARE(txt->font, wzor.object(txt->objectName).font);

        const PageItem* nag = item(m, QStringLiteral("nagRap1"), PageItem::Text);
        QVERIFY(nag);
        QCOMPARE(nag->text, Naglowek[1]);
        QVERIFY(!nag->font.bold);
        // The header lines start 120 twips inside the left margin when the logo is on the right,
        // the same offset they get when no logo is printed.
        QCOMPARE(nag->rect.left(), r.LeftMargin + 120);

        const PageItem* logo = item(m, QStringLiteral("picLogo"), PageItem::Image);
        QVERIFY(logo);
        QCOMPARE(logo->image.size(), QSize(40, 20));
        const ReportObject& ramka = r.object(QStringLiteral("boxNaglowek"));
        // The logo's right edge sits 115 twips inside the header box's right edge; QRect::right is
        // left + width - 1, hence the + 1.
        QCOMPARE(logo->rect.right() + 1, r.LeftMargin + ramka.left + ramka.width - 115);
        // The logo frame is drawn as separate line items under the same object name.
        const PageItem* brzeg = item(m, QStringLiteral("picLogo"), PageItem::Line);
        QVERIFY(brzeg);
        QCOMPARE(brzeg->color, QColor(Qt::green));

        // The identifier, the filter text and the package text all appear among the texts placed
        // on page 0.
        QVERIFY(m.texts(0).contains(QStringLiteral("QA-57")));
        QVERIFY(m.texts(0).contains(QStringLiteral("Stan: wszystkie")));
        QVERIFY(m.texts(0).contains(RapPakietTekst()));

        // The same page painted to PDF (kept where DZ_PDF names, for a look at it as a picture).
        const QString pdf = qEnvironmentVariableIsEmpty("DZ_PDF") ? m_dir.filePath(QStringLiteral("styl.pdf"))
                                                                  : qEnvironmentVariable("DZ_PDF");
        writePdf(m, pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // Under the standard style ("", "1" or anything but "0") only the texts and the logo change: the logo
    // stays at the left with the frame and shadow the record holds.
    void standardStyle_data()
    {
        // The three values that must all count as the standard style.
        QTest::addColumn<QString>("standard");
        QTest::newRow("pusty") << QString();
        QTest::newRow("1") << QStringLiteral("1");
        QTest::newRow("2") << QStringLiteral("2");
    }
    void standardStyle()
    {
        QFETCH(QString, standard);
        LayoutReport r = ukladZWierszem();
        LayoutReport wzor = ukladZWierszem();
        RapStylRec s;
        s.RapStandard = standard;
        s.RapLinieStyl = 0;
        s.RapLinieKolor = 255;
        s.RapEleNagKolum = QStringLiteral("0,1,1,255");
        s.RapLogoMiejsce = QStringLiteral("Prawy");
        s.RapLogoRamka = 1;
        s.RapLogoCien = 1;
        RepSetStyle(r, s, Naglowek, QString(), QString(), QStringLiteral("A4"), QString(), false, m_zLogo);
        // Under the standard style the right logo placement is ignored for layout without being
        // written back to the record.
        QCOMPARE(s.RapLogoMiejsce, QStringLiteral("Prawy")); // the record is not changed
        // Walks the styled and the unstyled layouts side by side, which needs RepSetStyle to keep
        // every section's objects in the same order and number.
        for (size_t i = 0; i < r.Sections().size(); ++i)
            for (int j = 0; j < r.Sections()[i].objects.size(); ++j) {
                const ReportObject& o = r.Sections()[i].objects[j];
                const ReportObject& w = wzor.Sections()[i].objects[j];
                // The logo keeps the layout's left position but takes its shadow from RapLogoCien
                // and its top border from RapLogoRamka.
                if (o.name == QLatin1String("picLogo")) {
                    QCOMPARE(o.left, w.left);
                    QVERIFY(o.hasDropShadow);
                    QCOMPARE(o.topLineStyle, 1);
                    continue;
                }
                QVERIFY2(o.font == w.font && o.textColor == w.textColor && o.lineStyle == w.lineStyle &&
                             o.lineColor == w.lineColor && o.suppress == w.suppress && o.left == w.left,
                         qPrintable(o.name));
            }
        QVERIFY(item(layoutReport(r), QStringLiteral("picLogo"), PageItem::Image));
    }

    // No logo printed: header group at the left edge and picLogo suppressed, under both styles.
    void withoutLogo_data()
    {
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("miejsce");
        QTest::addColumn<bool>("bezLogo");
        QTest::addColumn<bool>("logoWBazie");
        // The logo is dropped in three ways: the no-logo flag, a user style with an empty logo
        // place, and a database whose company record has no logo.
        QTest::newRow("standard, flaga") << "1"
                                         << "Lewy" << true << true;
        QTest::newRow("wlasny, flaga") << "0"
                                       << "Lewy" << true << true;
        QTest::newRow("wlasny, bez miejsca") << "0"
                                             << "" << false << true;
        QTest::newRow("standard, baza bez logo") << "1"
                                                 << "Lewy" << false << false;
        QTest::newRow("wlasny, baza bez logo") << "0"
                                               << "Lewy" << false << false;
    }
    void withoutLogo()
    {
        QFETCH(QString, standard);
        QFETCH(QString, miejsce);
        QFETCH(bool, bezLogo);
        QFETCH(bool, logoWBazie);
        LayoutReport r = ukladZWierszem();
        RapStylRec s;
        s.RapStandard = standard;
        s.RapLogoMiejsce = miejsce;
        RepSetStyle(r, s, Naglowek, QString(), QString(), QStringLiteral("A4"), QString(), bezLogo,
                    logoWBazie ? m_zLogo : m_bezLogo);
        QVERIFY(m_bledy.isEmpty());
        QVERIFY(r.object(QStringLiteral("picLogo")).suppress);
        // With no logo the three header lines move to 120 twips from the layout's left edge.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(r.object(QStringLiteral("nagRap%1").arg(i)).left, 120);
        QVERIFY(!item(layoutReport(r), QStringLiteral("picLogo"), PageItem::Image));
    }

    // Lines hidden by line style 0 and the borders of fields that have them; sides without stay without.
    void linesAndBorders()
    {
        // A minimal report: a text field bordered only on top, a plain line and a header box, all
        // in one detail section.
        Report r;
        ReportSection& s = r.addSection(QStringLiteral("Section3"), SectionKind::Detail, 400);
        ReportObject ramka =
            ReportObject::makeText(QStringLiteral("txtRamka"), 0, 0, 1000, 300, QStringLiteral("x"));
        ramka.topLineStyle = 1;
        s.objects << ramka << ReportObject::makeLine(QStringLiteral("linia"), 0, 350, 1000, 0)
                  << ReportObject::makeBox(QStringLiteral("boxNaglowek"), 0, 0, 1000, 400);
        for (int styl : {0, 3}) {
            // Each style starts from a copy of the unstyled report so the two runs do not affect
            // each other.
            Report kopia = r;
            RapStylRec st;
            st.RapStandard = QStringLiteral("0");
            st.RapLinieStyl = qint16(styl);
            st.RapLinieKolor = 1;
            st.RapRamStyl = 1;
            st.RapRamGrub = 70;
            RapSetElement(kopia, st, QStringLiteral("Lewy"), false);
            const ReportObject& t = kopia.object(QStringLiteral("txtRamka"));
            // Only sides that already have a border take the line style; the border colour stays
            // even with RapLinieKolor set.
            QCOMPARE(t.topLineStyle, styl);
            QCOMPARE(t.leftLineStyle, 0);
            QCOMPARE(t.borderColor, ramka.borderColor);
            // Line style 0 hides plain lines, while the header box is never hidden and takes its
            // thickness from RapRamGrub.
            QCOMPARE(kopia.object(QStringLiteral("linia")).suppress, styl == 0);
            QCOMPARE(kopia.object(QStringLiteral("boxNaglowek")).suppress, false);
            QCOMPARE(kopia.object(QStringLiteral("boxNaglowek")).lineThickness, 70);
        }
    }

    void fontSpec_data()
    {
        QTest::addColumn<QString>("ustawienie");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<QColor>("kolor");
        // The object starts bold and underlined in this colour; each row gives what remains after
        // the spec is applied.
        const QColor bylo(10, 20, 30);
        QTest::newRow("pusty") << "" << true << false << true << bylo;
        QTest::newRow("1") << "1" << false << false << false << bylo;
        // Without a fourth field the colour is kept.
        QTest::newRow("1,1,1") << "1,1,1" << true << true << false << bylo;
        QTest::newRow("czerwony") << "1,0,0,255" << true << false << false << QColor(Qt::red);
        // 1.5, 0.5 and the unconvertible x all leave their flags off, while 65280 still sets
        // green.
        QTest::newRow("liczby") << " 1.5,0.5,x,65280" << false << false << false << QColor(Qt::green);
        // Colour 1 keeps the existing colour, as it did for the number fields above.
        QTest::newRow("zwykly") << "0,0,0,1" << false << false << false << bylo;
    }
    void fontSpec()
    {
        QFETCH(QString, ustawienie);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(QColor, kolor);
        ReportObject o = ReportObject::makeText(QStringLiteral("txt"), 0, 0, 10, 10, QString());
        o.font.bold = o.font.underline = true;
        o.textColor = QColor(10, 20, 30);
        RapSetFont(o, ustawienie);
        QCOMPARE(o.font.bold, bold);
        QCOMPARE(o.font.italic, italic);
        QCOMPARE(o.font.underline, underline);
        QCOMPARE(o.textColor, kolor);
    }

    void specByName()
    {
        RapStylRec s;
        s.RapEleNaglowek = QStringLiteral("N");
        s.RapEleFiltrRap = QStringLiteral("F");
        s.RapEleIdentRap = QStringLiteral("I");
        s.RapElePodtytul = QStringLiteral("P");
        s.RapElePoleInne = QStringLiteral("X");
        // Only nagRap names, rapFiltr, rapIdent and ptyRejestr pick their own specs; a different
        // prefix such as Nagl1, a longer name such as rapFiltr2, and rapPakiet all fall back to
        // RapElePoleInne.
        const QList<std::pair<const char*, const char*>> przypadki = {
            {"nagRap1", "N"},  {"Nagl1", "X"},      {"rapFiltr", "F"}, {"rapFiltr2", "X"},
            {"rapIdent", "I"}, {"ptyRejestr", "P"}, {"rapPakiet", "X"}};
        for (const auto& [nazwa, ustawienie] : przypadki)
            QCOMPARE(RapSpecDlaNazwy(s, QString::fromLatin1(nazwa)), QString::fromLatin1(ustawienie));
    }
};

QTEST_MAIN(tst_RapUstaw)
#include "tst_RapUstaw.moc"
