/*
 * Describes every table of the suite's database once, the first time it is asked for, and answers
 * questions about it. Fields come from the small builder P and its chained setters. Tabela then
 * raises each field's and each index's version to at least its table's version, so nothing is
 * dated earlier than the table that holds it. SchemaTabele keeps the built list in a
 * function-local static. Lookup by name is a linear scan that ignores letter case, and
 * SchemaWersje gathers every version mentioned, sorted and without repeats.
 */
#include "Schema.h"

#include "AppInfo.h"

#include <algorithm>

namespace {

// The versions that date tables, fields and indexes below; each one used turns up in SchemaWersje.
constexpr SchemaWersja V20{2, 0};
constexpr SchemaWersja V21{2, 1};
constexpr SchemaWersja V22{2, 2};
constexpr SchemaWersja V23{2, 3};
constexpr SchemaWersja V24{2, 4};

// Builds one field: text fields allow empty text unless they are required.
struct P
{
    // Holds the field under construction; the setters below change it and return the builder, so
    // calls chain.
    SchemaPole p;

    P(const char* nazwa, SchemaTyp typ, int rozmiar = 0)
    {
        p.Nazwa = QString::fromUtf8(nazwa);
        p.Typ = typ;
        p.Rozmiar = rozmiar;
        // Text and memo fields accept empty text by default, and every other type does not.
        p.PustyTekst = typ == SchemaTyp::Text || typ == SchemaTyp::Memo;
        // Every field starts at the first structure. Either od or the table's own version in
        // Tabela can raise it.
        p.Wersja = V20;
    }
    // A required text field must also be non-empty, so both flags change together.
    P& wymagane()
    {
        p.Wymagane = true;
        p.PustyTekst = false;
        return *this;
    }
    P& opis(const char* tekst)
    {
        p.Opis = QString::fromUtf8(tekst);
        return *this;
    }
    P& od(SchemaWersja w)
    {
        p.Wersja = w;
        return *this;
    }
    // Lets a chain such as Tekst(...).wymagane() sit directly in a SchemaPole list.
    operator SchemaPole() const { return p; }
};

P Tekst(const char* nazwa, int rozmiar)
{
    return P(nazwa, SchemaTyp::Text, rozmiar);
}
P Liczba(const char* nazwa, SchemaTyp typ = SchemaTyp::Long)
{
    return P(nazwa, typ);
}
P TakNie(const char* nazwa)
{
    return P(nazwa, SchemaTyp::Bool);
}
P Data(const char* nazwa)
{
    return P(nazwa, SchemaTyp::Date);
}
// A required Long key. Its PustyTekst stays false because P sets it only for text and memo fields.
P Autonumer(const char* nazwa)
{
    P f(nazwa, SchemaTyp::Long);
    f.p.Autonumer = true;
    f.p.Wymagane = true;
    return f;
}

// Without a version the table belongs to the first structure and has no further indexes.
SchemaTabela Tabela(const char* nazwa, std::vector<SchemaPole> pola, QStringList klucz,
                    SchemaWersja wersja = V20, std::vector<SchemaIndeks> indeksy = {})
{
    SchemaTabela t;
    t.Nazwa = QString::fromUtf8(nazwa);
    t.Pola = std::move(pola);
    t.Klucz = std::move(klucz);
    t.Indeksy = std::move(indeksy);
    t.Wersja = wersja;
    // For example, dblnk is dated V21, so its fields (V20 by default) become V21. A field marked
    // .od(V22) keeps V22 in any older table.
    for (SchemaPole& pole : t.Pola)
        pole.Wersja = std::max(pole.Wersja, wersja);
    for (SchemaIndeks& indeks : t.Indeksy)
        indeks.Wersja = std::max(indeks.Wersja, wersja);
    return t;
}

std::vector<SchemaTabela> Zbuduj()
{
    using T = SchemaTyp;
    // Tables are listed in this order, which is the order SchemaTabeleDef hands them out.
    std::vector<SchemaTabela> t;

    // Suite tables.
    t.push_back(Tabela("dbpar", {Tekst("Indpar", 50).wymagane(), Tekst("Wartosc", 255)}, {"Indpar"}));
    // One row per program of the suite. VerMajor and VerMinor hold the structure version that
    // StruktonWersja reads for this program's code.
    t.push_back(Tabela("dbprg",
                       {Tekst("Indprg", 10).wymagane(), Tekst("Nazwa", 50), Liczba("VerMajor", T::Integer),
                        Liczba("VerMinor", T::Integer)},
                       {"Indprg"}));
    // Haslo holds the salted hash of the password (about 90 characters).
    t.push_back(Tabela("dboso",
                       {Tekst("Indoso", 2).wymagane(), Tekst("Nazwisko", 20).wymagane(), Tekst("Imie", 30),
                        TakNie("Aktywny"), TakNie("Admin"), Tekst("Telefon", 50), Tekst("Email", 50),
                        Tekst("Haslo", 128), Liczba("Indkom").od(V22)},
                       {"Indoso"}));
    // A user's level per program; the two-field key allows one row for each pair.
    t.push_back(Tabela("dbupr",
                       {Tekst("Indoso", 2).wymagane(), Tekst("Indprg", 10).wymagane(), Tekst("Poziom", 10)},
                       {"Indoso", "Indprg"}));
    // The empty key list gives this table no primary key, because SchemaTabelaDef adds one only
    // for a non-empty Klucz.
    t.push_back(Tabela(
        "dbfir",
        {TakNie("OsobaFizyczna"), Tekst("nazwa", 255),     Tekst("Skrot", 60),       Tekst("NIP", 13),
         Tekst("NIPU", 13),       Tekst("Regon", 20),      Tekst("PESEL", 11),       Data("Dataur"),
         Tekst("DokRodzaj", 20),  Tekst("DokNumer", 20),   Tekst("Kraj", 20),        Tekst("Wojewodztwo", 40),
         Tekst("Powiat", 40),     Tekst("Gmina", 40),      Tekst("Ulica", 40),       Tekst("Nrdomu", 10),
         Tekst("Nrlokalu", 10),   Tekst("Kod", 10),        Tekst("Miejscowosc", 40), Tekst("Poczta", 40),
         Liczba("Indusk"),        Tekst("Telefon", 150),   Tekst("Faks", 50),        Tekst("Www", 255),
         Tekst("Email", 255),     Tekst("Naglowek1", 255), Tekst("Naglowek2", 255),  Tekst("Naglowek3", 255),
         P("Logo", T::LongBinary)},
        {}));
    // Brought in with 2.1 together with its Wlasciciel index, so a 2.0 database gets neither.
    t.push_back(Tabela("dblnk",
                       {Tekst("Kartoteka", 50), Tekst("Tablica", 10), Liczba("Rejestr"), Tekst("Numer", 20),
                        Liczba("Pozycja"), Tekst("Nazwa", 255), Tekst("Plik", 255), Autonumer("Serial")},
                       {"Serial"}, V21, {{"Wlasciciel", {"Tablica", "Rejestr", "Numer", "Pozycja"}, V21}}));

    // Employees and their dictionaries, shared by the suite.
    t.push_back(Tabela("swpra",
                       {Autonumer("indpra"), Tekst("Nazwisko", 30).wymagane(), Tekst("Imie", 20),
                        TakNie("Aktywny"), Liczba("Indgpc"), Liczba("Indkom"), Tekst("Numpok", 10),
                        Tekst("Telefon", 255), Tekst("Email", 255), Liczba("Wzrost"), Liczba("Kolnierz"),
                        Liczba("Obuwie"), Tekst("Uwagi", 255)},
                       {"indpra"}));
    // Small dictionaries: an AutoNumber key and a required name.
    t.push_back(Tabela("swgpc", {Autonumer("Indgpc"), Tekst("Nazwa", 20).wymagane()}, {"Indgpc"}));
    t.push_back(Tabela("swkom", {Autonumer("Indkom"), Tekst("Nazwa", 20).wymagane(), Tekst("Email", 255)},
                       {"Indkom"}));
    t.push_back(Tabela("swusk", {Autonumer("Indusk"), Tekst("nazwa", 60).wymagane()}, {"Indusk"}));

    // Contractors, shared by the suite.
    t.push_back(Tabela("swkon", {Autonumer("Indkon"),   Tekst("Nazwa", 255).wymagane(),
                                 Tekst("Skrot", 60),    Tekst("Symbol", 10),
                                 Tekst("Kod", 10),      Tekst("Miejscowosc", 40),
                                 Tekst("Ulica", 40),    Tekst("Nrdomu", 15),
                                 Tekst("NumIde", 20),   Tekst("Telefon", 150),
                                 Tekst("Faks", 50),     Tekst("Bank", 60),
                                 Tekst("Rachunek", 60), Liczba("TerDni", T::Double),
                                 Tekst("Email", 255),   Tekst("Www", 255),
                                 Tekst("Uwagi", 255),   Tekst("NumZew", 20),
                                 TakNie("Aktywny"),     Liczba("Indgko"),
                                 Liczba("Indfpl"),      Tekst("SymIde", 10),
                                 Tekst("TerPlat", 20),  Tekst("Indoso", 2),
                                 Data("Datazap")},
                       {"Indkon"}));
    t.push_back(Tabela("swgko", {Autonumer("Indgko"), Tekst("Nazwa", 50).wymagane()}, {"Indgko"}));
    t.push_back(Tabela("swfpl", {Autonumer("Indfpl"), Tekst("Nazwa", 50).wymagane()}, {"Indfpl"}));
    t.push_back(Tabela("swpko", {Autonumer("Indpko"), Liczba("Indkon"), Tekst("Email", 255)}, {"Indpko"}));

    // This program: registers, their dictionaries and the items.
    t.push_back(Tabela("swrkv",
                       {Autonumer("Indrkv"), Tekst("nazwa", 20).wymagane(), Tekst("Rodzaj", 1).wymagane(),
                        TakNie("WysNumkvi"), TakNie("WysNumkat"), TakNie("WysNumser"), TakNie("WysIlosc"),
                        TakNie("WysCena"), TakNie("NumAuto"), TakNie("NumEdycja"), Tekst("NumSzablon", 30),
                        TakNie("NumMiesieczna"), TakNie("NumGrupa"), Liczba("Startgkv"), Liczba("Startskv"),
                        Liczba("Startilosc", T::Double), Tekst("Startjed", 10)},
                       {"Indrkv"}));
    t.push_back(Tabela("swgkv", {Autonumer("Indgkv"), Tekst("Nazwa", 20).wymagane()}, {"Indgkv"}));
    t.push_back(Tabela("swskv", {Autonumer("Indskv"), Tekst("Nazwa", 20).wymagane()}, {"Indskv"}));
    t.push_back(Tabela("swjed", {Tekst("Indjed", 10).wymagane(), Tekst("Nazwa", 30)}, {"Indjed"}));
    // The opis texts name fields in messages. Strord and Strpoz arrive with 2.3, and the three
    // search indexes with 2.4, so a 2.3 database has the fields but not those indexes.
    t.push_back(Tabela("kvkar",
                       {Autonumer("Indkvi").opis("Numer"),
                        Liczba("Indrkv").wymagane(),
                        Tekst("Nazwa", 255).wymagane().opis("Nazwa"),
                        Liczba("Indskv").opis("Stan"),
                        Liczba("Parent").opis("Jest składnikiem zestawu"),
                        Liczba("Indgkv").opis("Grupa"),
                        Liczba("Indpra").wymagane().opis("Użytkownik"),
                        Liczba("Ilosc", T::Double).opis("Ilość"),
                        Tekst("Indjed", 10).opis("J.m."),
                        Liczba("Cenazak", T::Currency).opis("Cena zakupu"),
                        Tekst("Numkvi", 30).opis("Nr kvolancyjny"),
                        Tekst("Numser", 30).opis("Nr seryjny"),
                        Tekst("Numkat", 30).opis("Nr katalogowy"),
                        Data("Data").opis("Przyjęty na stan"),
                        Data("Datazak").opis("Data nabycia"),
                        Liczba("Miesiac", T::Integer),
                        Liczba("Rok", T::Integer),
                        Tekst("Uwagi", 255),
                        Tekst("Indoso", 2).opis("Wprowadził"),
                        TakNie("Srodek").opis("Środek trwały"),
                        Liczba("Ikona"),
                        Liczba("Strord", T::Integer).od(V23),
                        Liczba("Strpoz").od(V23)},
                       {"Indkvi"}, V20,
                       {{"Rejestr", {"Indrkv", "Indpra"}, V20},
                        {"Parent", {"Parent"}, V20},
                        // The item list sorts by and searches prefixes of these.
                        {"Nazwa", {"Nazwa"}, V24},
                        {"Numkvi", {"Numkvi"}, V24},
                        {"Numser", {"Numser"}, V24}}));
    // Every table's fields and indexes are already dated here, by P's default, od or Tabela's
    // raise.
    return t;
}

} // namespace

// This program's code, used for the dbprg and dbupr rows and by StruktonWersja's query.
QString SchemaProgramKod()
{
    return QStringLiteral("KV");
}

QString SchemaProgramNazwa()
{
    return AppProductName();
}

// Built on the first call and kept for the program's life, so the returned reference and pointers
// into it stay valid.
const std::vector<SchemaTabela>& SchemaTabele()
{
    static const std::vector<SchemaTabela> tabele = Zbuduj();
    return tabele;
}

// The first table whose name matches wins. The pointer points into the static list.
const SchemaTabela* SchemaTabelaZnajdz(const QString& nazwa)
{
    for (const SchemaTabela& t : SchemaTabele()) {
        if (t.Nazwa.compare(nazwa, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// For example, the tables here mention 2.0, 2.1, 2.2, 2.3 and 2.4. Together with the initial and
// program versions, sorting and unique give [2.0, 2.1, 2.2, 2.3, 2.4].
std::vector<SchemaWersja> SchemaWersje()
{
    std::vector<SchemaWersja> w{SchemaWersjaPoczatkowa, SchemaWersjaProgramu};
    for (const SchemaTabela& t : SchemaTabele()) {
        w.push_back(t.Wersja);
        for (const SchemaPole& p : t.Pola)
            w.push_back(p.Wersja);
        for (const SchemaIndeks& i : t.Indeksy)
            w.push_back(i.Wersja);
    }
    // The defaulted <=> orders by Major, then Minor. unique needs that sorted order to drop every
    // repeat.
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
    return w;
}
