/*
 * For each template set, this declares the parameters shown in the grid and the templates listed,
 * and maps each template key to the report layout that prints it. RepSzablony upper-cases the set
 * name, adds the set's parameters, reads the grid's values back and then appends the templates. A
 * structure register (Rodzaj 'S') swaps the card sets for their tree variants. RepUklad and
 * RepKolumny turn a key into a layout name and, for warehouse and bin cards, a column list.
 * RepDesigner loads that layout, in landscape when the paper code contains '<->'.
 */
#include "RepSzablony.h"

#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "RejestrBiezacy.h"
#include "RepKlucze.h"
#include "RepParametry.h"

namespace {

// These are the paper codes stored with each template; RepDesigner reads '<->' as landscape.
const QString A4 = QStringLiteral("A4");
const QString A4Poziomo = QStringLiteral("A4<->");

// Fills a RepParam from plain values. Only a WHERE parameter starts with the '=' operator; all
// others start with none.
RepParam param(bool pamietaj, const QString& nazwa, const char* klauzula, const char* kontrolka,
               const jet::Value& wartosc, const char* typ, const QString& lista = QString(),
               const char* pole = "", const QString& wszystkie = QString())
{
    RepParam p;
    p.Pamietaj = pamietaj;
    p.Nazwa = nazwa;
    p.Klauzula = QString::fromLatin1(klauzula);
    p.Kontrolka = QString::fromLatin1(kontrolka);
    p.Wartosc = wartosc;
    p.Typ = QString::fromLatin1(typ);
    p.Pole = QString::fromLatin1(pole);
    p.Operator = p.Klauzula == QLatin1String("WHERE") ? QStringLiteral("=") : QString();
    p.Lista = lista;
    p.Wszystkie = wszystkie;
    return p;
}

// A "WHERE" choice of a key from a list, starting on its all-entry unless a default is given.
RepParam wybor(bool pamietaj, const QString& nazwa, const char* pole, const QString& lista,
               const QString& wszystkie, const jet::Value& wartosc = jet::Value())
{
    // A choice's values are typed NUMBER, matching the integer keys its lists return.
    return param(pamietaj, nazwa, "WHERE", "COMBO", wartosc, "NUMBER", lista, pole, wszystkie);
}

// These are list texts for COMBO parameters: entries are split by '|', and each entry is a value,
// a ';' and the text shown.
const QString Porzadek = QStringLiteral("LIST ASC;Rosnąco|DESC;Malejąco");
// Yes/No columns hold -1 and 0.
const QString TakNieLiczba = QStringLiteral("LIST -1;Tak|0;Nie");
const QString TakNie = QStringLiteral("LIST Tak;Tak|Nie;Nie");
// This is the shared all-entry text used by most choices.
const QString Wszystkie = QStringLiteral("...");

// The registers the "Rejestr" choice offers: those the user may see, as the main window's selector shows
// them. None when his lists cannot be read (reported).
QString rejestryWidoczne()
{
    // Without a database the list is not filtered; with one, the keys that UprWykluczone names for
    // swrkv are taken out.
    const QString sql = QStringLiteral("SELECT Indrkv, Nazwa FROM swrkv ORDER BY Nazwa ");
    try {
        if (BazaDatabase.isNothing())
            return sql;
        return WykluczeniaSql(sql, QStringLiteral("Indrkv"), UprWykluczone(QStringLiteral("swrkv")));
    } catch (...) {
        ErrorShow(QStringLiteral("RepSzablony"));
        return QStringLiteral("SELECT Indrkv, Nazwa FROM swrkv WHERE Indrkv Is Null ORDER BY Nazwa ");
    }
}

QList<RepParam> parametry(const QString& zestaw)
{
    // The document sets share one parameter. RepSQL's document case reads it as params[0] and
    // prints only the marked rows when it is 'Z'.
    if (zestaw == QLatin1String("DOKPP") || zestaw == QLatin1String("DOMAG") ||
        zestaw == QLatin1String("DOKOS"))
        return {param(true, QStringLiteral("Zakres drukowania"), "PARAM", "COMBO", jet::Value("Z"), "TEXT",
                      QStringLiteral("LIST Z;Wskazane wiersze|W;Wszystkie"))};
    if (zestaw == QLatin1String("KVKWP"))
        return {param(true, QStringLiteral("Tytuł raportu"), "PARAM", "TEXT",
                      jet::Value(QStringLiteral("Karta wyposażenia pracownika")), "")};
    // The employee report's grid; only the subtitle is built with Pamietaj false.
    if (zestaw == QLatin1String("RPPRA"))
        return {param(false, QStringLiteral("Podtytuł raportu"), "PARAM", "TEXT", jet::Value(), ""),
                wybor(true, QStringLiteral("Pracownik"), "swpra.Indpra",
                      QStringLiteral("SELECT indpra, nazwisko & ' ' & imie FROM swpra ORDER BY 2"),
                      QStringLiteral("... (wszyscy)")),
                wybor(true, QStringLiteral("Grupa pracowników"), "swpra.Indgpc",
                      QStringLiteral("SELECT Indgpc, Nazwa FROM swgpc ORDER BY Nazwa "), Wszystkie),
                wybor(true, QStringLiteral("Dział firmy"), "swpra.Indkom",
                      QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa "), Wszystkie),
                wybor(true, QStringLiteral("Aktywny"), "swpra.Aktywny", TakNieLiczba, Wszystkie),
                param(true, QStringLiteral("Sortuj wg kolumny"), "ORDER", "COMBO", jet::Value("5"), "TEXT",
                      QStringLiteral("LIST 1;Nr pracownika|2,5;Aktywny|3,5;Grupa|4,5;Dział firmy|"
                                     "5;Nazwisko, imię|6;Nr pokoju|7;Telefon|8;EMail|9,5;Wzrost|"
                                     "10,5;Nr kołnierza|11,5;Rozmiar obuwia")),
                param(true, QStringLiteral("Porządek sortowania"), "SORT", "COMBO", jet::Value("ASC"), "TEXT",
                      Porzadek)};
    if (zestaw == QLatin1String("RPKAR"))
        return {
            // The register choice starts on the current register and is built with Pamietaj false;
            // its list holds only the registers the user may see.
            wybor(false, QStringLiteral("Rejestr"), "kvkar.Indrkv", rejestryWidoczne(),
                  QStringLiteral("... (wszystkie)"), jet::Value(RejestrBiezacy.Indrkv)),
            wybor(true, QStringLiteral("Użytkownik"), "kvkar.Indpra",
                  QStringLiteral("SELECT -1, '[Kosz]' FROM dbfir UNION SELECT 0, '[Magazyn]' FROM dbfir "
                                 "UNION SELECT indpra, nazwisko & ' ' & imie FROM swpra ORDER BY 2"),
                  Wszystkie),
            wybor(true, QStringLiteral("Grupa przedmiotów"), "kvkar.Indgkv",
                  QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Nazwa "), Wszystkie),
            wybor(true, QStringLiteral("Stan przedmiotów"), "kvkar.Indskv",
                  QStringLiteral("SELECT Indskv, Nazwa FROM swskv ORDER BY Nazwa "), Wszystkie),
            wybor(true, QStringLiteral("Środek trwały"), "kvkar.Srodek", TakNieLiczba, Wszystkie),
            param(true, QStringLiteral("Sortuj wg kolumny"), "ORDER", "COMBO", jet::Value("13,8"), "TEXT",
                  QStringLiteral("LIST 2;Data nabycia|3;Data przyjęcia|5,13;Grupa|7,13;Użytkownik|"
                                 "8,13;Nr kvolancyjny|9;Nr katalogowy|10;Nr seryjny|12,13;Stan przedmiotu|"
                                 "13,8;Nazwa przedmiotu|14,13;Ilość|16,13;Cena zakupu")),
            param(true, QStringLiteral("Porządek sortowania"), "SORT", "COMBO", jet::Value("ASC"), "TEXT",
                  Porzadek)};
    // These are five yes/no switches, all on at first. Their order must match przelaczniki in
    // RepSQL's statystyka, which reads them by position.
    if (zestaw == QLatin1String("RPSTA")) {
        QList<RepParam> p;
        for (const QString& n : {QStringLiteral("Wg rejestrów"), QStringLiteral("Wg grup przedmiotów"),
                                 QStringLiteral("Wg użytkowników"), QStringLiteral("Wg grup pracowników"),
                                 QStringLiteral("Wg działów firmy")})
            p << param(true, n, "PARAM", "COMBO", jet::Value("Tak"), "TEXT", TakNie);
        return p;
    }
    return {};
}

// A listed template before its paper code is chosen; poziomo picks A4<-> over A4.
struct Wpis
{
    const char* klucz;
    bool poziomo;
    QString tytul;
};

QList<Wpis> szablony(const QString& zestaw, bool struktura)
{
    const QString karta = QStringLiteral("Karta wyposażenia ");
    const QString magazyn = QStringLiteral("Kartoteka magazynowa ");
    const QString likwidacja = QStringLiteral("Kartoteka likwidacji ");
    const QString lista = QStringLiteral("Lista przedmiotów ");
    const QString pracownicy = QStringLiteral("Lista pracowników ");
    if (zestaw == QLatin1String("DOKPP"))
        return {{"rapDOKWP1", false, QStringLiteral("Wydanie przedmiotu pracownikowi [WPP]")},
                {"rapDOKZW1", false, QStringLiteral("Zwrot przedmiotu od pracownika [ZWP]")}};
    if (zestaw == QLatin1String("DOMAG"))
        return {{"rapDOKPZ1", false, QStringLiteral("Przyjęcie do magazynu [MPZ]")},
                {"rapDOKWZ1", false, QStringLiteral("Wydanie na zewnątrz [MWZ]")}};
    if (zestaw == QLatin1String("DOKOS"))
        return {{"rapDOKPL1", false, QStringLiteral("Protokół likwidacji [PLP]")}};
    // When struktura is false, the card sets match here. When it is true, they fall through to the
    // tree-card keys below.
    if (zestaw == QLatin1String("KVKWP") && !struktura)
        return {{"rapKVKWP1", false, karta + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.]")},
                {"rapKVKWP3", false, karta + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapKVKWP2", true, karta + QStringLiteral("[Nr kv., ser., Nazwa, Ilość, Stan, Uwagi]")}};
    if (zestaw == QLatin1String("MAKVI") && !struktura)
        return {{"rapMAKVI1", false, magazyn + QStringLiteral("[Nr, Nazwa, Ilość, Jm]")},
                {"rapMAKVI3", false, magazyn + QStringLiteral("[Nr, Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapMAKVI2", true, magazyn + QStringLiteral("[Nr, Nazwa, Ilość, Jm, Stan, Uwagi]")}};
    if (zestaw == QLatin1String("KOKVI") && !struktura)
        return {{"rapKOKVI1", false, likwidacja + QStringLiteral("[Nr, Nazwa, Ilość, Jm]")},
                {"rapKOKVI3", false, likwidacja + QStringLiteral("[Nr, Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapKOKVI2", true, likwidacja + QStringLiteral("[Nr, Nazwa, Ilość, Jm, Stan, Uwagi]")}};
    // This is reached only when struktura holds. It lists the tree-card families KVKSP, KVKSM and
    // KVKSK, which RepSQL orders by the owner's tree.
    if (zestaw == QLatin1String("KVKWP"))
        return {{"rapKVKSP1", false, karta + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.]")},
                {"rapKVKSP3", false, karta + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapKVKSP4", false, karta + QStringLiteral("[Nr ser., Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapKVKSP2", true, karta + QStringLiteral("[Nr kv., Nazwa, Ilość, Stan, Uwagi]")},
                {"rapKVKSP5", true, karta + QStringLiteral("[Nr kv.ser., Nazwa, Ilość, Stan, Uwagi]")}};
    if (zestaw == QLatin1String("MAKVI"))
        return {{"rapKVKSM1", false, magazyn + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.]")},
                {"rapKVKSM3", false, magazyn + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapKVKSM4", false, magazyn + QStringLiteral("[Nr ser., Nazwa, Ilość, Jm.,Cena,Wartość]")},
                {"rapKVKSM2", true, magazyn + QStringLiteral("[Nr kv., Nazwa, Ilość, Stan, Uwagi]")},
                {"rapKVKSM5", true, magazyn + QStringLiteral("[Nr kv.,ser., Nazwa, Ilość, Stan, Uwagi]")}};
    if (zestaw == QLatin1String("KOKVI"))
        return {
            {"rapKVKSK1", false, likwidacja + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.]")},
            {"rapKVKSK3", false, likwidacja + QStringLiteral("[Nr kv., Nazwa, Ilość, Jm.,Cena,Wartość]")},
            {"rapKVKSK4", false, likwidacja + QStringLiteral("[Nr ser., Nazwa, Ilość, Jm.,Cena,Wartość]")},
            {"rapKVKSK2", true, likwidacja + QStringLiteral("[Nr kv., Nazwa, Ilość, Stan, Uwagi]")},
            {"rapKVKSK5", true, likwidacja + QStringLiteral("[Nr kv.,ser., Nazwa, Ilość, Stan, Uwagi]")}};
    // These titles are shared by the KVKAR and RPKAR sets. Each key's number picks the same layout
    // in both (RepUklad); only their list order differs.
    const QString t1 = lista + QStringLiteral("[Nazwa,Ilość,Jm]");
    const QString t7 = lista + QStringLiteral("[Nazwa,Ilość,Jm,Cena,Wartość]");
    const QString t2 = lista + QStringLiteral("[Użytkownik,Nazwa,Ilość,Jm]");
    const QString t3 = lista + QStringLiteral("[Użytkownik,Nazwa,Ilość,Jm,Cena]");
    const QString t6 = lista + QStringLiteral("[Użytkownik,Nazwa,Ilość,Jm,Cena,Wartość]");
    const QString t5 = lista + QStringLiteral("[Użytkownik,Nazwa,Ilość,Jm,Cena,Uwagi]");
    const QString t4 = lista + QStringLiteral("[Użytkownik,Nazwa,Ilość,Jm,Cena,Uwagi,Stan]");
    if (zestaw == QLatin1String("KVKAR"))
        return {{"rapKVKAR1", false, t1}, {"rapKVKAR7", false, t7}, {"rapKVKAR2", false, t2},
                {"rapKVKAR3", true, t3}, {"rapKVKAR6", true, t6}, {"rapKVKAR5", true, t5},
                {"rapKVKAR4", true, t4}};
    if (zestaw == QLatin1String("RPKAR"))
        return {{"rapRPKAR1", false, t1}, {"rapRPKAR7", false, t7}, {"rapRPKAR2", false, t2},
                {"rapRPKAR6", true, t6}, {"rapRPKAR3", true, t3}, {"rapRPKAR5", true, t5},
                {"rapRPKAR4", true, t4}};
    if (zestaw == QLatin1String("SWPRA") || zestaw == QLatin1String("LIPRA") ||
        zestaw == QLatin1String("RPPRA")) {
        static const char* const klucze[3][3] = {{"rapSWPRA1", "rapSWPRA2", "rapSWPRA3"},
                                                 {"rapLIPRA1", "rapLIPRA2", "rapLIPRA3"},
                                                 {"rapRPPRA1", "rapRPPRA2", "rapRPPRA3"}};
        // Picks the row of klucze for the set; the three employee sets share titles and layout
        // numbers.
        const int n = zestaw == QLatin1String("SWPRA") ? 0 : zestaw == QLatin1String("LIPRA") ? 1 : 2;
        return {
            {klucze[n][0], false, pracownicy + QStringLiteral("[Lp, Nazwisko, Nr pokoju, telefon]")},
            {klucze[n][1], false, pracownicy + QStringLiteral("[Lp, Nazwisko, Dział, Ilość, Podpis]")},
            {klucze[n][2], false, pracownicy + QStringLiteral("[Lp, Nazwisko, Dział, Wzrost, Obuwie...]")}};
    }
    if (zestaw == QLatin1String("RPSTA"))
        return {{"rapRPSTA1", false, QStringLiteral("Statystyka [Rodzaj, Nazwa, Liczba, Ilość, Wartość]")}};
    return {};
}

} // namespace

void RepSzablony(RepStan& stan, IRepParamSiatka* siatka)
{
    // The set name is compared in capitals, so MasSzab matches in any case.
    const QString zestaw = stan.MasSzab.toUpper();
    for (RepParam& p : parametry(zestaw))
        RepParamDodaj(stan.params, std::move(p));
    // Grid values are read back only when the set has parameters and a grid is given; caption goes
    // along with them.
    if (RepParamJest(stan) && siatka)
        RepParamOdczyt(stan.params, *siatka, stan.caption);
    // Rodzaj 'S' switches the card sets to the tree templates.
    const bool struktura = RejestrBiezacy.Rodzaj == QLatin1String("S");
    for (const Wpis& w : szablony(zestaw, struktura))
        RepSzablonDodaj(stan, QString::fromLatin1(w.klucz), w.poziomo ? A4Poziomo : A4, w.tytul);
}

QString RepUklad(const QString& klucz)
{
    const QString k = klucz.trimmed();
    struct Rodzina
    {
        const char* rdzen;
        int ostatni;
        const char* uklad;
    };
    // A family of keys printed by the layout family of the same number.
    static const Rodzina rodziny[] = {
        {"rapSWPRA", 3, "rapSWPRA"}, {"rapLIPRA", 3, "rapSWPRA"}, {"rapRPPRA", 3, "rapSWPRA"},
        {"rapKVKAR", 7, "rapKVKAR"}, {"rapRPKAR", 7, "rapKVKAR"}, {"rapKVKWP", 3, "rapKVKWP"},
        {"rapKVKSP", 5, "rapKVKSP"}, {"rapKVKSM", 5, "rapKVKSP"}, {"rapKVKSK", 5, "rapKVKSP"}};
    // The layout keeps the key's last character: 'rapRPKAR6' prints with 'rapKVKAR6', and
    // 'rapKVKSM4' prints with 'rapKVKSP4'.
    for (const Rodzina& r : rodziny)
        if (RepKluczRodziny(k, r.rdzen, r.ostatni))
            return QString::fromLatin1(r.uklad) + k.back();
    if (RepKluczRodziny(k, "rapMAKVI", 3) || RepKluczRodziny(k, "rapKOKVI", 3)) {
        // The card with price and value has no layout of its own: the item list with price and value (with
        // the card's own columns, RepKolumny).
        static const char* const uklady[] = {"rapKVKAR1", "rapKVKAR4", "rapKVKAR6"};
        // Example: 'rapMAKVI3' takes digit 3, index 2 and layout rapKVKAR6; digit 1 gives
        // rapKVKAR1 and digit 2 gives rapKVKAR4.
        return QString::fromLatin1(uklady[k.back().digitValue() - 1]);
    }
    // All five document keys share one layout.
    if (RepKluczJeden(k, {"rapDOKWP1", "rapDOKZW1", "rapDOKPZ1", "rapDOKWZ1", "rapDOKPL1"}))
        return QStringLiteral("rapKVDOK1");
    if (RepKluczJeden(k, {"rapRPSTA1"}))
        return QStringLiteral("rapRPSTA1");
    return QString();
}

QStringList RepKolumny(const QString& klucz)
{
    const QString k = klucz.trimmed();
    // Any other key gives an empty list.
    if (!RepKluczRodziny(k, "rapMAKVI", 3) && !RepKluczRodziny(k, "rapKOKVI", 3))
        return {};
    // A warehouse or bin card has one owner: no user column.
    switch (k.back().digitValue()) {
    // Variant 2 prints with layout rapKVKAR4 and variant 3 with rapKVKAR6 (see RepUklad); variant
    // 1 falls to the default and gets no list.
    case 2:
        return {QStringLiteral("Lp"),     QStringLiteral("Numkvi"), QStringLiteral("Nazwa"),
                QStringLiteral("Ilosc"),  QStringLiteral("Indjed"), QStringLiteral("Stan"),
                QStringLiteral("Uwagi")};
    case 3:
        return {QStringLiteral("Lp"),      QStringLiteral("Numkvi"),  QStringLiteral("Nazwa"),
                QStringLiteral("Ilosc"),   QStringLiteral("Indjed"),  QStringLiteral("Cenazak"),
                QStringLiteral("Wartosc")};
    default:
        return {};
    }
}

std::optional<report::LayoutReport> RepDesigner(const QString& klucz, const QString& papier)
{
    const QString nazwa = RepUklad(klucz);
    if (nazwa.isEmpty())
        return std::nullopt;
    try {
        // The layout is landscape when the paper code contains '<->'. Any failure is shown and
        // returns nullopt, the same as an unknown key.
        return report::reportLayout(nazwa, RepKolumny(klucz), papier.contains(QLatin1String("<->")));
    } catch (...) {
        ErrorShow(QString(), QString());
        return std::nullopt;
    }
}
