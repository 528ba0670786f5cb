/*
 * Holds the fixed catalogue of report layouts and the columns they may print. Single columns are
 * built once as namespace constants, then combined into two per-field-set pools and into the
 * twenty LayoutDef entries that build() assembles. layoutDefs() builds that list on its first call
 * and returns the same list on every later call. layoutColumns() serves custom column choices: it
 * resolves each requested name against the employee pool for field set A and against the item pool
 * otherwise, keeps the caller's order, and raises DzError with ErrItemNotFound for an unknown
 * name.
 */
#include "LayoutTable.h"

#include "DzError.h"
#include "jet/sql/JetErrorNumbers.h"

#include <algorithm>

namespace report {

namespace {

using K = ColumnKind;

// Names and fields are Latin-1 literals, while headings arrive as QString because they carry
// Polish letters; decimals stays -1 unless a column passes 2.
LayoutColumn col(const char* name, const QString& heading, const char* field, K kind, int weight,
                 int decimals = -1)
{
    return LayoutColumn{
        QString::fromLatin1(name), heading, QString::fromLatin1(field), kind, weight, decimals};
}

// Weights are the widths in twips a column wants; the columns of one layout are scaled to the page.
const LayoutColumn lp = col("Lp", QStringLiteral("Lp"), "", K::RecordNumber, 450);
const LayoutColumn pracownik =
    col("Nazwisko", QStringLiteral("Nazwisko i imię"), "NazwiskoImie", K::Text, 3400);
const LayoutColumn pokoj = col("Numpok", QStringLiteral("Nr pokoju"), "Numpok", K::Text, 1100);
const LayoutColumn telefon = col("Telefon", QStringLiteral("Telefon"), "Telefon", K::Text, 2200);
const LayoutColumn dzial = col("Dzial", QStringLiteral("Dział"), "swkom.Nazwa", K::Text, 1800);
const LayoutColumn grupaPrac = col("Grupa", QStringLiteral("Grupa"), "swgpc.Nazwa", K::Text, 1600);
const LayoutColumn email = col("Email", QStringLiteral("E-mail"), "email", K::Text, 2600);
const LayoutColumn wzrost = col("Wzrost", QStringLiteral("Wzrost"), "wzrost", K::Number, 900);
const LayoutColumn obuwie = col("Obuwie", QStringLiteral("Obuwie"), "obuwie", K::Number, 900);
const LayoutColumn kolnierz = col("Kolnierz", QStringLiteral("Kołnierz"), "kolnierz", K::Number, 1000);
const LayoutColumn uwagiPrac = col("Uwagi", QStringLiteral("Uwagi"), "Uwagi", K::Note, 2400);
// Shares the object name Ilosc with the item column below but is Blank, so it prints an empty cell
// to write in; ReportLayouts' columnIndex and the export column list both skip it.
const LayoutColumn iloscPusta = col("Ilosc", QStringLiteral("Ilość"), "", K::Blank, 900);
const LayoutColumn podpis = col("Podpis", QStringLiteral("Podpis"), "", K::Blank, 2200);

// Item columns: some fields are qualified names such as kvkar.Nazwa, while layoutColumns matches
// only on the object names before them.
const LayoutColumn numkvi = col("Numkvi", QStringLiteral("Nr kvolancyjny"), "Numkvi", K::Text, 1600);
const LayoutColumn numser = col("Numser", QStringLiteral("Nr seryjny"), "Numser", K::Text, 1600);
const LayoutColumn nazwa = col("Nazwa", QStringLiteral("Nazwa"), "kvkar.Nazwa", K::Text, 3600);
const LayoutColumn ilosc = col("Ilosc", QStringLiteral("Ilość"), "Ilosc", K::Number, 800);
const LayoutColumn jm = col("Indjed", QStringLiteral("J.m."), "Indjed", K::Text, 550);
// Cena and Wartość are the only item columns given two decimals.
const LayoutColumn cena = col("Cenazak", QStringLiteral("Cena"), "Cenazak", K::Number, 1150, 2);
const LayoutColumn wartosc = col("Wartosc", QStringLiteral("Wartość"), "Wartosc", K::Number, 1300, 2);
const LayoutColumn grupa = col("Grupa", QStringLiteral("Grupa"), "swgkv.Nazwa", K::Text, 1500);
const LayoutColumn stan = col("Stan", QStringLiteral("Stan"), "swskv.Nazwa", K::Text, 1300);
const LayoutColumn uzytkownik = col("Nazpra", QStringLiteral("Użytkownik"), "Nazpra", K::Text, 2400);
const LayoutColumn data = col("Data", QStringLiteral("Na stanie od"), "Data", K::Date, 1200);
const LayoutColumn uwagi = col("Uwagi", QStringLiteral("Uwagi"), "Uwagi", K::Note, 2400);

// What the layouts of each field set can print.
const QList<LayoutColumn> kolumnyPracownikow{lp,     pracownik, pokoj,  telefon,    dzial,     grupaPrac,
                                             email,  wzrost,    obuwie, kolnierz,   uwagiPrac, iloscPusta,
                                             podpis};
// Field sets B, C, D and E all resolve against this pool; only A uses the employee pool above.
const QList<LayoutColumn> kolumnyPrzedmiotow{lp,   numkvi, numser, nazwa, ilosc,      jm,   cena,
                                             wartosc, grupa, stan, uzytkownik, data, uwagi};

// Wraps the aggregate so each entry below fits in a line or two; the column list is moved in
// rather than copied again.
LayoutDef def(const char* name, const QString& title, const QString& summary, char set, LayoutVariant v,
              bool landscape, QList<LayoutColumn> columns)
{
    return LayoutDef{QString::fromLatin1(name), title, summary, set, v, landscape, std::move(columns)};
}

// Every layout prints the columns the titles of its templates list, in their order, after Lp and the
// register number; landscape where they do not fit a portrait page.
QList<LayoutDef> build()
{
    using V = LayoutVariant;
    const QString pracownicy = QStringLiteral("Pracownicy");
    const QString przedmioty = QStringLiteral("Przedmioty");
    const QString karta = QStringLiteral("Karta wyposażenia pracownika");
    const QString kolumnyPrac = QStringLiteral("Lp, Nazwisko, Nr pokoju, Telefon");
    const QString kolumny = QStringLiteral("Nr kvolancyjny, nazwa, ilość, jm.");
    QList<LayoutDef> d;
    // Entries keep this order. reportLayoutNames lists them in the same order, and defOf returns
    // the first match, so names must stay unique ignoring case.
    d << def("rapSWPRA1", pracownicy, kolumnyPrac, 'A', V::List, false, {lp, pracownik, pokoj, telefon});
    d << def("rapSWPRA2", pracownicy, QStringLiteral("Lp, Nazwisko, Dział, Nr pokoju, Ilość, Podpis"), 'A',
             V::List, false, {lp, pracownik, dzial, pokoj, iloscPusta, podpis});
    d << def("rapSWPRA3", pracownicy, kolumnyPrac, 'A', V::List, false,
             {lp, pracownik, dzial, wzrost, obuwie, kolnierz, uwagiPrac});
    d << def("rapKVKAR1", przedmioty, kolumny, 'B', V::List, false, {lp, numkvi, nazwa, ilosc, jm});
    d << def("rapKVKAR2", przedmioty, kolumny, 'B', V::List, false,
             {lp, numkvi, uzytkownik, nazwa, ilosc, jm});
    // Landscape goes with the heavier lists: KVKAR3's columns weigh 10550 twips against 7000 for
    // KVKAR1's, and gridOf fits either to the width of the chosen orientation.
    d << def("rapKVKAR3", przedmioty, kolumny, 'B', V::List, true,
             {lp, numkvi, uzytkownik, nazwa, ilosc, jm, cena});
    d << def("rapKVKAR4", karta, kolumny, 'B', V::List, true,
             {lp, numkvi, uzytkownik, nazwa, ilosc, jm, cena, uwagi, stan});
    d << def("rapKVKAR5", przedmioty, kolumny, 'B', V::List, true,
             {lp, numkvi, uzytkownik, nazwa, ilosc, jm, cena, uwagi});
    d << def("rapKVKAR6", przedmioty, QStringLiteral("Nr kvolancyjny, nazwa, ilość, jm. Cena, Wartość"), 'B',
             V::List, true, {lp, numkvi, uzytkownik, nazwa, ilosc, jm, cena, wartosc});
    d << def("rapKVKAR7", przedmioty, kolumny, 'B', V::List, false,
             {lp, numkvi, nazwa, ilosc, jm, cena, wartosc});
    d << def("rapKVKWP1", karta, kolumny, 'C', V::List, false, {lp, numkvi, nazwa, ilosc, jm});
    d << def("rapKVKWP2", karta, kolumny, 'C', V::List, true,
             {lp, numkvi, numser, nazwa, ilosc, jm, stan, uwagi});
    d << def("rapKVKWP3", karta, kolumny, 'C', V::List, false, {lp, numkvi, nazwa, ilosc, jm, cena, wartosc});
    // This is the only Document layout. ReportLayouts gives it a symbol line in the title and
    // issuer and receiver signatures in the footer.
    d << def("rapKVDOK1", QStringLiteral("Przyjęcie na stan"), kolumny, 'C', V::Document, false,
             {lp, numkvi, nazwa, ilosc, jm, uwagi});
    // TreeCard layouts get one detail section per depth, each shifting the Nazwa column further
    // right, so the indent shows only when Nazwa is in the list.
    d << def("rapKVKSP1", karta, kolumny, 'D', V::TreeCard, false, {lp, numkvi, nazwa, ilosc, jm});
    d << def("rapKVKSP2", karta, kolumny, 'D', V::TreeCard, true, {lp, numkvi, nazwa, ilosc, jm, stan, uwagi});
    d << def("rapKVKSP3", karta, kolumny, 'D', V::TreeCard, false,
             {lp, numkvi, nazwa, ilosc, jm, cena, wartosc});
    d << def("rapKVKSP4", karta, QStringLiteral("Nr seryjny, nazwa, ilość, jm."), 'D', V::TreeCard, false,
             {lp, numser, nazwa, ilosc, jm, cena, wartosc});
    d << def("rapKVKSP5", karta, kolumny, 'D', V::TreeCard, true,
             {lp, numkvi, numser, nazwa, ilosc, jm, stan, uwagi});
    // Statistics defines its columns inline because fields such as Liczba and Elementy are in
    // neither pool; layoutColumns refuses every name for field set E, so these columns cannot be
    // replaced.
    d << def("rapRPSTA1", QStringLiteral("Statystyka kvolancji wyposażenia"), kolumny, 'E', V::Statistics,
             false,
             {col("Nazwa", QStringLiteral("Nazwa"), "Nazwa", K::Text, 3600),
              col("Liczba", QStringLiteral("Liczba"), "Liczba", K::Number, 1200),
              col("Elementy", QStringLiteral("Elementy"), "Elementy", K::Number, 1200),
              col("Ilosc", QStringLiteral("Ilość"), "Ilosc", K::Number, 1400),
              col("Wartosc", QStringLiteral("Wartość"), "Wartosc", K::Number, 1800, 2)});
    return d;
}

} // namespace

// A function-local static is initialised once, on first use, and the language serialises
// concurrent first calls; the returned reference stays valid for the rest of the run.
const QList<LayoutDef>& layoutDefs()
{
    static const QList<LayoutDef> defs = build();
    return defs;
}

QList<LayoutColumn> layoutColumns(char fieldSet, const QStringList& names)
{
    // Any field set other than A, including C, D and E, searches the item pool.
    const QList<LayoutColumn>& pula = fieldSet == 'A' ? kolumnyPracownikow : kolumnyPrzedmiotow;
    QList<LayoutColumn> out;
    for (const QString& n : names) {
        // Matching ignores case, so "numkvi" finds Numkvi.
        const auto it = std::find_if(pula.begin(), pula.end(), [&](const LayoutColumn& c) {
            return c.name.compare(n, Qt::CaseInsensitive) == 0;
        });
        // Field set E fails here even for a name the item pool holds, so only an empty list passes
        // for it and yields no columns; the message names the entry that failed.
        if (it == pula.end() || fieldSet == 'E')
            throw DzError(jet::ErrItemNotFound, QStringLiteral("Nie ma kolumny raportu \"%1\".").arg(n));
        // Each requested name adds one copy, so a name given twice prints its column twice.
        out << *it;
    }
    return out;
}

} // namespace report
