/*
 * Tests RepTeksty, which writes a report's fixed texts into a layout from the print state, the
 * current register and the signed-in user. Each case builds a RepStan by hand or through
 * RepSzablony, loads the template with RepDesigner, runs RepTeksty on it and reads back object
 * texts, suppress flags or ReportComments. The globals RejestrBiezacy and UzytNazwa are set before
 * each run, so a case depends on them and not on earlier cases.
 */
#include "ModSysUzytkownik.h"
#include "RejestrBiezacy.h"
#include "RepSzablony.h"
#include "RepTeksty.h"
#include "ReportLayouter.h"

#include <QTest>

namespace {

// The layout objects whose texts the first test reads, in the fixed order each row's expected list
// follows; a template need not contain all of them.
const QStringList Obiekty{"tytTytul", "ptyRejestr", "rapFiltr", "tytSymbol", "txtWystawil", "opiOdbior"};

} // namespace

class tst_RepTeksty : public QObject
{
    Q_OBJECT

private slots:
    // The texts each template gets; "<name>" is what the object held before, "-" an object the layout lacks.
    void teksty_data()
    {
        // Template key passed to both RepDesigner and RepTeksty.
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<QString>("pierwszy"); // display text of the first parameter
        // Owner text placed in ParRap[2]; an empty string leaves that slot as a default
        // jet::Value.
        QTest::addColumn<QString>("wlasciciel");
        QTest::addColumn<QStringList>("oczekiwane"); // in the order of Obiekty
        // Expected suppress flag of opiPracownik, rapKoniec and rapKoniec1, checked only on those
        // the template has.
        QTest::addColumn<bool>("ukryte");
        const QString kw = QStringLiteral("Kartoteka wyposażenia");
        const QString rej = QStringLiteral("Rejestr: Sprzęt biurowy");
        QTest::newRow("item list") << "rapKVKAR2"
                                   << ""
                                   << "Nowak Anna" << QStringList{kw, rej, "<rapFiltr>", "-", "-", "-"}
                                   << false;
        QTest::newRow("warehouse card")
            << "rapMAKVI1"
            << ""
            << "[Magazyn]" << QStringList{kw, "[Magazyn]", rej, "-", "-", "-"} << false;
        QTest::newRow("bin card") << "rapKOKVI3"
                                  << ""
                                  << "" << QStringList{kw, "Kartoteka likwidacji", rej, "-", "-", "-"}
                                  << false;
        // With an empty first parameter the title object keeps what it held, so it stays at
        // "<tytTytul>"; the next row shows a given text replacing it.
        QTest::newRow("card keeps its title")
            << "rapKVKWP1"
            << ""
            << "Nowak Anna" << QStringList{"<tytTytul>", "Nowak Anna", rej, "-", "-", "-"} << false;
        QTest::newRow("card with a title")
            << "rapKVKWP3"
            << "Karta sprzętu"
            << "Nowak Anna" << QStringList{"Karta sprzętu", "Nowak Anna", rej, "-", "-", "-"} << false;
        QTest::newRow("tree card, default title")
            << "rapKVKSP1"
            << ""
            << "Nowak Anna" << QStringList{"Karta wyposażenia pracownika", "Nowak Anna", rej, "-", "-", "-"}
            << false;
        // The warehouse and bin tree cards are the only rows that expect the employee and end
        // objects hidden.
        QTest::newRow("warehouse tree card")
            << "rapKVKSM2"
            << ""
            << "[Magazyn]" << QStringList{kw, "[Magazyn]", rej, "-", "-", "-"} << true;
        QTest::newRow("bin tree card")
            << "rapKVKSK4"
            << ""
            << "" << QStringList{kw, "[Kartoteka likwidacji]", rej, "-", "-", "-"} << true;
        QTest::newRow("receipt")
            << "rapDOKPZ1"
            << "Wskazane wiersze"
            << "[Magazyn]" << QStringList{"Przyjęcie na kvolancję", "[Magazyn]", rej, "MPZ", "Jan Kowalski",
                                          "Potwierdzam przyjęcie"}
            << false;
        QTest::newRow("issue") << "rapDOKWP1"
                               << "Wszystkie"
                               << "Nowak Anna" << QStringList{"Wydanie przedmiotu pracownikowi",
                                                              "Nowak Anna",
                                                              rej,
                                                              "WPP",
                                                              "Jan Kowalski",
                                                              "Potwierdzam przyjęcie"}
                               << false;
        // An empty owner on a document leaves ptyRejestr empty, while the bin card rows above get
        // a fixed bin text there instead.
        QTest::newRow("liquidation from the bin")
            << "rapDOKPL1"
            << "Wszystkie"
            << ""
            << QStringList{"Protokół likwidacji", "", rej, "PLP", "Jan Kowalski", "Potwierdzam likwidację"}
            << false;
        QTest::newRow("item report") << "rapRPKAR5"
                                     << ""
                                     << "" << QStringList{kw, "<ptyRejestr>", "<rapFiltr>", "-", "-", "-"}
                                     << false;
        // The employee list and statistics keep all three preset texts, so RepTeksty writes none
        // of these objects for them.
        QTest::newRow("employee list")
            << "rapSWPRA1"
            << ""
            << "" << QStringList{"<tytTytul>", "<ptyRejestr>", "<rapFiltr>", "-", "-", "-"} << false;
        QTest::newRow("statistics") << "rapRPSTA1"
                                    << "Tak"
                                    << ""
                                    << QStringList{"<tytTytul>", "<ptyRejestr>", "<rapFiltr>", "-", "-", "-"}
                                    << false;
    }

    void teksty()
    {
        QFETCH(QString, klucz);
        QFETCH(QString, pierwszy);
        QFETCH(QString, wlasciciel);
        QFETCH(QStringList, oczekiwane);
        QFETCH(bool, ukryte);
        // Reset the global register so a field set by an earlier row cannot leak in; its name
        // reaches the layout as the "Rejestr: ..." text seen in the expected lists.
        RejestrBiezacy = {};
        RejestrBiezacy.Nazwa = QStringLiteral("Sprzęt biurowy");
        // The user name set here is what the documents expect in txtWystawil.
        UzytNazwa = QStringLiteral("Jan Kowalski");
        RepStan stan;
        stan.ParRap[2] = wlasciciel.isEmpty() ? jet::Value() : jet::Value(wlasciciel);
        RepParam p;
        p.Tekst = pierwszy;
        stan.params << p;
        std::optional<report::LayoutReport> r = RepDesigner(klucz);
        QVERIFY(r);
        // Preset each present object to its own name in angle brackets, so a text left unchanged
        // can be told apart from one RepTeksty wrote.
        for (const QString& o : Obiekty)
            if (r->hasObject(o))
                r->SetText(o, QLatin1Char('<') + o + QLatin1Char('>'));
        RepTeksty(stan, *r, klucz);
        QStringList teksty;
        for (const QString& o : Obiekty)
            teksty << (r->hasObject(o) ? r->object(o).text : QStringLiteral("-"));
        QCOMPARE(teksty, oczekiwane);
        for (const char* o : {"opiPracownik", "rapKoniec", "rapKoniec1"})
            if (r->hasObject(QLatin1String(o)))
                QCOMPARE(r->object(QLatin1String(o)).suppress, ukryte);
        // None of these templates may leave a subtitle in ReportComments.
        QCOMPARE(r->ReportComments, QString());
    }

    // The employee lists print the template's title under the report's title without its column list, or the
    // subtitle the user gave as given.
    void podtytulListyPracownikow_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<QString>("podany");
        QTest::addColumn<QString>("oczekiwany");
        const QString lista = QStringLiteral("Lista pracowników");
        QTest::newRow("SWPRA2") << "SWPRA"
                                << "rapSWPRA2"
                                << "" << lista;
        QTest::newRow("LIPRA3") << "LIPRA"
                                << "rapLIPRA3"
                                << "" << lista;
        QTest::newRow("RPPRA1") << "RPPRA"
                                << "rapRPPRA1"
                                << "" << lista;
        QTest::newRow("RPPRA3 given") << "RPPRA"
                                      << "rapRPPRA3"
                                      << "Stan [2026]"
                                      << "Stan [2026]";
    }

    void podtytulListyPracownikow()
    {
        QFETCH(QString, zestaw);
        QFETCH(QString, klucz);
        QFETCH(QString, podany);
        QFETCH(QString, oczekiwany);
        RepStan stan;
        stan.MasSzab = zestaw;
        // RepSzablony fills stan.szablony and stan.params for the set with no grid given;
        // params[0] then takes the user's subtitle when the row has one.
        RepSzablony(stan, nullptr);
        if (!podany.isEmpty())
            stan.params[0].Tekst = podany;
        std::optional<report::LayoutReport> r = RepDesigner(klucz);
        QVERIFY(r);
        // Copy the matching template's title into ReportComments; the check after it needs a '['
        // in it, so the case starts from a title that still carries a bracketed part.
        for (const RepSzablon& s : std::as_const(stan.szablony))
            if (s.klucz == klucz)
                r->ReportComments = s.tytul; // as the style sets it
        QVERIFY(r->ReportComments.contains(u'['));
        RepTeksty(stan, *r, klucz);
        // Lay out the report and collect the first page's texts: the expected subtitle must be
        // among them and none may contain "Lp,".
        const QStringList teksty = report::layoutReport(*r).texts(0);
        QVERIFY2(teksty.contains(oczekiwany), qPrintable(teksty.join(u'|')));
        QCOMPARE(teksty.filter(QStringLiteral("Lp,")).size(), 0);
    }

    // An empty first parameter keeps the subtitle the style put in ReportComments and a non-empty
    // one replaces it; the same state must then give a print count of 1 for "drukuj" and let
    // RepWydrukPrzebieg succeed for that count.
    void podtytul()
    {
        RepStan stan;
        stan.params << RepParam();
        std::optional<report::LayoutReport> r = RepDesigner(QStringLiteral("rapRPPRA2"));
        r->ReportComments = QStringLiteral("z komentarza stylu");
        RepTeksty(stan, *r, QStringLiteral("rapRPPRA2"));
        QCOMPARE(r->ReportComments, QStringLiteral("z komentarza stylu"));
        stan.params[0].Tekst = QStringLiteral("Stan na koniec roku");
        RepTeksty(stan, *r, QStringLiteral("rapRPPRA2"));
        QCOMPARE(r->ReportComments, QStringLiteral("Stan na koniec roku"));
        QCOMPARE(RepWydrukIlosc(stan, QStringLiteral("drukuj")), 1);
        QVERIFY(RepWydrukPrzebieg(stan, 1));
    }
};

QTEST_MAIN(tst_RepTeksty)
#include "tst_RepTeksty.moc"
