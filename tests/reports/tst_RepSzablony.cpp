/*
 * Data-driven Qt tests check the report-template catalogue. Each listing goes through wylistuj,
 * which resets the global RejestrBiezacy, fills a RepStan with a set name and caption, and calls
 * RepSzablony. The tests then compare the templates, titles and parameter labels it produces with
 * fixed expectations. Separate tests check how RepUklad maps a template key to a layout key, how
 * RepDesigner picks paper orientation, and how templates are added by hand and cleared together
 * with the parameter grid.
 */
#include "FakeParamSiatka.h"
#include "RejestrBiezacy.h"
#include "RepSzablony.h"

#include <QTest>

namespace {

// Flattens a listing into "key paper" strings, so one comparison checks both order and paper. For
// example, template rapDOKWP1 on A4 becomes "rapDOKWP1 A4".
QStringList kluczePapiery(const RepStan& stan)
{
    QStringList l;
    for (const RepSzablon& s : stan.szablony)
        l << s.klucz + QLatin1Char(' ') + s.papier;
    return l;
}

// Builds a listing the way a caller would: register kind and Indrkv 3 are set on a freshly cleared
// register, and the caption is "Katalog " plus the set name. When a grid is passed, it receives
// the parameters.
RepStan wylistuj(const QString& zestaw, const QString& rodzaj, FakeParamSiatka* siatka = nullptr)
{
    // Brace assignment resets every register field, so nothing set by an earlier row carries into
    // this one.
    RejestrBiezacy = {};
    RejestrBiezacy.Indrkv = 3;
    RejestrBiezacy.Rodzaj = rodzaj;
    RepStan stan;
    stan.MasSzab = zestaw;
    stan.caption = QStringLiteral("Katalog ") + zestaw;
    RepSzablony(stan, siatka);
    return stan;
}

} // namespace

// Every test except listaSzablonow builds its state from scratch, either through wylistuj or by
// calling the free functions directly.
class tst_RepSzablony : public QObject
{
    Q_OBJECT

private slots:
    // The templates of every set in the order the user sees, with their paper, for both register kinds.
    void szablony_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<QString>("oczekiwane");
        // Row names join set and kind, e.g. "KVKAR S", so rows produced by the loop over both
        // kinds stay distinct.
        const auto wiersz = [](const char* zestaw, const char* rodzaj, const char* oczekiwane) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(zestaw), QLatin1String(rodzaj))))
                << zestaw << rodzaj << oczekiwane;
        };
        // These sets are expected to list the same templates whatever the kind, so each one is
        // checked under both L and S.
        for (const char* rodzaj : {"L", "S"}) {
            wiersz("DOKPP", rodzaj, "rapDOKWP1 A4, rapDOKZW1 A4");
            wiersz("DOMAG", rodzaj, "rapDOKPZ1 A4, rapDOKWZ1 A4");
            wiersz("DOKOS", rodzaj, "rapDOKPL1 A4");
            wiersz("KVKAR", rodzaj,
                   "rapKVKAR1 A4, rapKVKAR7 A4, rapKVKAR2 A4, rapKVKAR3 A4<->, rapKVKAR6 A4<->, rapKVKAR5 A4<->, "
                   "rapKVKAR4 A4<->");
            wiersz("RPKAR", rodzaj,
                   "rapRPKAR1 A4, rapRPKAR7 A4, rapRPKAR2 A4, rapRPKAR6 A4<->, rapRPKAR3 A4<->, rapRPKAR5 A4<->, "
                   "rapRPKAR4 A4<->");
            wiersz("SWPRA", rodzaj, "rapSWPRA1 A4, rapSWPRA2 A4, rapSWPRA3 A4");
            wiersz("LIPRA", rodzaj, "rapLIPRA1 A4, rapLIPRA2 A4, rapLIPRA3 A4");
            wiersz("RPPRA", rodzaj, "rapRPPRA1 A4, rapRPPRA2 A4, rapRPPRA3 A4");
            wiersz("RPSTA", rodzaj, "rapRPSTA1 A4");
            // An empty or unknown set must yield no templates; an empty list joins to the empty
            // expected string.
            wiersz("", rodzaj, "");
            wiersz("XXXXX", rodzaj, "");
        }
        // For these three sets the kind matters. Under L each set lists its own keys; under S it
        // lists KVKS-prefixed keys with two more entries.
        wiersz("KVKWP", "L", "rapKVKWP1 A4, rapKVKWP3 A4, rapKVKWP2 A4<->");
        wiersz("MAKVI", "L", "rapMAKVI1 A4, rapMAKVI3 A4, rapMAKVI2 A4<->");
        wiersz("KOKVI", "L", "rapKOKVI1 A4, rapKOKVI3 A4, rapKOKVI2 A4<->");
        wiersz("KVKWP", "S", "rapKVKSP1 A4, rapKVKSP3 A4, rapKVKSP4 A4, rapKVKSP2 A4<->, rapKVKSP5 A4<->");
        wiersz("MAKVI", "S", "rapKVKSM1 A4, rapKVKSM3 A4, rapKVKSM4 A4, rapKVKSM2 A4<->, rapKVKSM5 A4<->");
        wiersz("KOKVI", "S", "rapKVKSK1 A4, rapKVKSK3 A4, rapKVKSK4 A4, rapKVKSK2 A4<->, rapKVKSK5 A4<->");
    }

    void szablony()
    {
        QFETCH(QString, zestaw);
        QFETCH(QString, rodzaj);
        QFETCH(QString, oczekiwane);
        const RepStan stan = wylistuj(zestaw, rodzaj);
        QCOMPARE(kluczePapiery(stan).join(QStringLiteral(", ")), oczekiwane);
        // Every offered template is printed by a layout; a portrait template on a landscape layout gets
        // landscape paper, and a landscape template always does.
        for (const RepSzablon& s : stan.szablony) {
            // An empty optional means no layout can print the template, which fails the row with
            // the key as message.
            const std::optional<report::LayoutReport> r = RepDesigner(s.klucz, s.papier);
            QVERIFY2(r, qPrintable(s.klucz));
            // Only landscape paper is checked here, because a portrait template may be printed
            // either way (see orientacja).
            if (s.papier == QLatin1String("A4<->"))
                QCOMPARE(r->paperOrientation, report::PaperOrientation::Landscape);
        }
    }

    void tytuly()
    {
        const RepStan rpkar = wylistuj(QStringLiteral("RPKAR"), QStringLiteral("L"));
        const RepStan kvkar = wylistuj(QStringLiteral("KVKAR"), QStringLiteral("L"));
        // The same title, fourth in one list and fifth in the other.
        QCOMPARE(kvkar.szablony[3].tytul,
                 QStringLiteral("Lista przedmiotów [Użytkownik,Nazwa,Ilość,Jm,Cena]"));
        // Same template family, different position. KVKAR lists rapKVKAR3 at index 3, while RPKAR
        // puts rapRPKAR6 before rapRPKAR3, pushing it to index 4.
        QCOMPARE(rpkar.szablony[4].tytul, kvkar.szablony[3].tytul);
        // The display text is expected to be the paper, a tab, then the title.
        QCOMPARE(rpkar.szablony[4].tekst(),
                 QStringLiteral("A4<->\tLista przedmiotów [Użytkownik,Nazwa,Ilość,Jm,Cena]"));
        // Index 4 of MAKVI under kind S is rapKVKSM2, the first landscape entry.
        const RepStan magazyn = wylistuj(QStringLiteral("MAKVI"), QStringLiteral("S"));
        QCOMPARE(magazyn.szablony[4].tytul,
                 QStringLiteral("Kartoteka magazynowa [Nr kv.,ser., Nazwa, Ilość, Stan, Uwagi]"));
        const RepStan dokumenty = wylistuj(QStringLiteral("DOMAG"), QStringLiteral("S"));
        QCOMPARE(dokumenty.szablony[0].tytul, QStringLiteral("Przyjęcie do magazynu [MPZ]"));
        const RepStan statystyka = wylistuj(QStringLiteral("RPSTA"), QStringLiteral("L"));
        QCOMPARE(statystyka.szablony[0].tytul,
                 QStringLiteral("Statystyka [Rodzaj, Nazwa, Liczba, Ilość, Wartość]"));
    }

    // The parameters of each set, and a grid filled only when the set declares some.
    void parametry_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<QStringList>("etykiety");
        QTest::newRow("DOKPP") << "DOKPP" << QStringList{"Zakres drukowania"};
        QTest::newRow("DOKOS") << "DOKOS" << QStringList{"Zakres drukowania"};
        QTest::newRow("KVKWP") << "KVKWP" << QStringList{"Tytuł raportu"};
        QTest::newRow("RPPRA") << "RPPRA"
                               << QStringList{"Podtytuł raportu",   "Pracownik", "Grupa pracowników",
                                              "Dział firmy",        "Aktywny",   "Sortuj wg kolumny",
                                              "Porządek sortowania"};
        QTest::newRow("RPSTA") << "RPSTA"
                               << QStringList{"Wg rejestrów", "Wg grup przedmiotów", "Wg użytkowników",
                                              "Wg grup pracowników", "Wg działów firmy"};
        // Sets without parameters, including the empty name, must leave both the parameter list
        // and the grid empty.
        for (const char* bez : {"MAKVI", "KOKVI", "KVKAR", "SWPRA", "LIPRA", ""})
            QTest::newRow(bez) << bez << QStringList{};
    }

    void parametry()
    {
        QFETCH(QString, zestaw);
        QFETCH(QStringList, etykiety);
        FakeParamSiatka siatka;
        // Parameters are only checked under kind L.
        const RepStan stan = wylistuj(zestaw, QStringLiteral("L"), &siatka);
        QStringList nazwy;
        for (const RepParam& p : stan.params)
            nazwy << p.Nazwa;
        QCOMPARE(nazwy, etykiety);
        // The grid must show the same labels, in the same order, as the parameter list.
        QCOMPARE(siatka.etykiety(), etykiety);
        // RepParamJest must be true exactly when at least one parameter was declared.
        QCOMPARE(RepParamJest(stan), !etykiety.isEmpty());
    }

    void uklady_data()
    {
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<QString>("uklad");
        // Pairs of template key and expected layout key. Some keys map to themselves, several keys
        // share one layout (e.g. rapDOKPL1 and rapDOKZW1 both use rapKVDOK1), and unknown keys map
        // to an empty string.
        const QList<std::pair<const char*, const char*>> mapa{
            {"rapLIPRA2", "rapSWPRA2"}, {"rapRPPRA3", "rapSWPRA3"}, {"rapRPKAR3", "rapKVKAR3"},
            {"rapKVKAR7", "rapKVKAR7"}, {"rapMAKVI1", "rapKVKAR1"}, {"rapKOKVI2", "rapKVKAR4"},
            {"rapMAKVI3", "rapKVKAR6"}, {"rapKOKVI3", "rapKVKAR6"}, {"rapKVKWP2", "rapKVKWP2"},
            {"rapKVKSK5", "rapKVKSP5"}, {"rapKVKSM1", "rapKVKSP1"}, {"rapDOKPL1", "rapKVDOK1"},
            {"rapDOKZW1", "rapKVDOK1"}, {"rapRPSTA1", "rapRPSTA1"}, {"rapKVKAR8", ""},
            {"rapDOKXX1", ""},          {"rapRPSTA2", ""},          {"", ""}};
        for (const auto& [k, u] : mapa)
            QTest::newRow(k) << k << u;
    }

    void uklady()
    {
        QFETCH(QString, klucz);
        QTEST(RepUklad(klucz), "uklad");
        // RepDesigner must find a layout exactly when RepUklad names one, so the two lookups
        // cannot drift apart.
        QCOMPARE(RepDesigner(klucz).has_value(), !RepUklad(klucz).isEmpty());
    }

    void orientacja()
    {
        // A portrait template on a landscape layout; a card with columns of its own follows its paper.
        QCOMPARE(RepDesigner(QStringLiteral("rapKVKAR3"), QStringLiteral("A4"))->paperOrientation,
                 report::PaperOrientation::Landscape);
        // rapMAKVI3 shares layout rapKVKAR6, yet on A4 it stays portrait, unlike rapKVKAR3 above.
        QCOMPARE(RepDesigner(QStringLiteral("rapMAKVI3"), QStringLiteral("A4"))->paperOrientation,
                 report::PaperOrientation::Portrait);
        QCOMPARE(RepDesigner(QStringLiteral("rapMAKVI2"), QStringLiteral("A4<->"))->paperOrientation,
                 report::PaperOrientation::Landscape);
        QCOMPARE(RepDesigner(QStringLiteral("rapKVKSP2"), QStringLiteral("A4<->"))->paperOrientation,
                 report::PaperOrientation::Landscape);
    }

    void listaSzablonow()
    {
        // RepSzablonDodaj appends in call order, keeping each template's paper and title.
        RepStan stan;
        RepSzablonDodaj(stan, QStringLiteral("rapA1"), QStringLiteral("A4"), QStringLiteral("Pierwszy"));
        RepSzablonDodaj(stan, QStringLiteral("rapB1"), QStringLiteral("A4"), QStringLiteral("Drugi"));
        RepSzablonDodaj(stan, QStringLiteral("rapC1"), QStringLiteral("A4<->"), QStringLiteral("Trzeci"));
        QCOMPARE(stan.szablony.size(), 3);
        QCOMPARE(stan.szablony[2].papier, QStringLiteral("A4<->"));
        QCOMPARE(stan.szablony[2].tytul, QStringLiteral("Trzeci"));
        FakeParamSiatka siatka;
        // Listing DOKPP after three manual additions; DOKPP declares one parameter, and the grid
        // then reports two rows.
        stan.MasSzab = QStringLiteral("DOKPP");
        RepSzablony(stan, &siatka);
        QVERIFY(RepParamJest(stan));
        QCOMPARE(siatka.Wiersze(), 2);
        // Clearing empties both parameters and templates and leaves the grid with one row, versus
        // two when a parameter was present.
        RepParamCzysc(stan, &siatka);
        QVERIFY(!RepParamJest(stan));
        QVERIFY(stan.szablony.isEmpty());
        QCOMPARE(siatka.Wiersze(), 1);
    }
};

// The test runs without a GUI application; the moc include is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_RepSzablony)
#include "tst_RepSzablony.moc"
