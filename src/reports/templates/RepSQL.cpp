/*
 * Builds the Jet SQL text and its bound values for each report template key, then reads the rows
 * the query returns. RepSQL chooses the case by key. List templates reuse the open list window's
 * query, while card and document templates call zdanie for one owner in the current register. The
 * item report fills the warwhere slot of PrzedmiotySQL, and the statistics report joins the parts
 * that statystyka selects. Each '?' marker gets a value appended to params in the order the
 * markers appear in the text. RepDane opens the query read-only and, for tree cards, reorders the
 * rows along the KartaDrzewo walk of the owner's tree.
 */
#include "RepSQL.h"

#include "KartaDrzewo.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "RejestrBiezacy.h"
#include "RepKlucze.h"
#include "RepParamWhere.h"
#include "RepParametry.h"

#include "jet/dao/Field.h"
#include "jet/dao/Recordset.h"

#include <QHash>

namespace {

// Sets whose items a query lists; it only chooses the owner-name column and whether swpra is
// joined.
enum class Wlasciciel { Pracownik, Magazyn, Kosz, Protokol };

// These are the thirteen item columns shared by every owner query, following the seven leading
// ones that zdanie writes.
const QString Kolumny = QStringLiteral(
    "kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, kvkar.Indskv, swskv.nazwa, kvkar.Nazwa, kvkar.Ilosc, "
    "kvkar.Indjed,  kvkar.Cenazak, CurMul(kvkar.Ilosc, kvkar.Cenazak) As [Wartosc], kvkar.Srodek, "
    "kvkar.Uwagi, kvkar.Indoso");

// Outer joins: an item without a group or a state, or whose group or state is gone, is still listed.
const QString ZGrupaStan = QStringLiteral(
    "(kvkar LEFT JOIN swgkv ON kvkar.indgkv = swgkv.Indgkv) LEFT JOIN swskv ON kvkar.indskv = swskv.indskv");

// The items of one kind of owner: 20 columns (the value with them, exact: CurMul), 22 for a tree card; the
// owner's condition follows.
QString zdanie(Wlasciciel w, bool drzewo)
{
    // The owner-name column is an employee's surname and first name, a fixed label for the
    // warehouse and the bin, and an empty text for a protocol.
    QString nazpra;
    switch (w) {
    case Wlasciciel::Pracownik:
        nazpra = QStringLiteral("swpra.nazwisko & ' ' & swpra.imie");
        break;
    case Wlasciciel::Magazyn:
        nazpra = QStringLiteral("'[Magazyn]'");
        break;
    case Wlasciciel::Kosz:
        nazpra = QStringLiteral("'[Kosz]'");
        break;
    case Wlasciciel::Protokol:
        nazpra = QStringLiteral("''");
        break;
    }
    QString s = QStringLiteral("SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, kvkar.Indgkv, swgkv.nazwa, "
                               "kvkar.Indpra, ") +
                nazpra + QStringLiteral(" As [Nazpra], ") + Kolumny;
    // Strord and Strpoz come last, so a tree card's 22 columns keep the first 20 in place; RepDane
    // finds them by name and overwrites their values.
    if (drzewo)
        s += QStringLiteral(", kvkar.Strord, kvkar.Strpoz");
    // Only the employee case joins swpra, and it uses an inner join, so an item whose indpra
    // matches no employee row is left out. Both returns end in ' WHERE ' so the caller can append
    // its condition.
    if (w == Wlasciciel::Pracownik)
        return s + QStringLiteral(" FROM (") + ZGrupaStan +
               QStringLiteral(") INNER JOIN swpra ON kvkar.indpra = swpra.indpra WHERE ");
    return s + QStringLiteral(" FROM ") + ZGrupaStan + QStringLiteral(" WHERE ");
}

// As the employee list window reads them: an employee without a group or a department is listed too.
const QString Pracownicy = QStringLiteral(
    "SELECT swpra.indpra, swpra.Aktywny, swgpc.nazwa, swkom.Nazwa, swpra.Nazwisko & ' ' & swpra.Imie As "
    "[NazwiskoImie], swpra.Numpok, swpra.Telefon, swpra.email, swpra.wzrost, swpra.kolnierz, swpra.obuwie, "
    "swpra.Uwagi FROM (swpra LEFT JOIN swgpc ON swpra.indgpc = swgpc.indgpc) LEFT JOIN swkom ON "
    "swpra.indkom = swkom.Indkom WHERE swpra.indpra Is Not Null ");

// The card and document cases append this last; its leading blank keeps it apart from the
// condition before it.
const QString PoNazwie = QStringLiteral(" ORDER BY kvkar.nazwa ");

// Every part names the six columns, groups by key and name and adds up all registers the user may see;
// each part binds the keys of the hidden registers anew (appended to wartosci). Values are added exactly
// (CurMul, CurSum).
QString statystyka(const RepParams& params, QList<jet::Value>& wartosci)
{
    QList<jet::Value> wykluczone;
    // ukryte is built once, but its markers are pasted into every part, so wykluczone holds one
    // copy of their values, which is appended once per part below.
    const QString ukryte = RepWykluczoneRejestry(wykluczone);
    static const QString Pola = QStringLiteral(
        "count(*) As [Liczba], count(kvkar.parent) As [Elementy], sum(kvkar.ilosc) As [Ilosc], "
        "CurSum(CurMul(kvkar.ilosc, kvkar.cenazak)) As [Wartosc]");
    const auto czesc = [&ukryte](const QString& rodzaj, const QString& nazwa, QString reszta) {
        // The hidden-register condition goes right after each part's WHERE, ahead of the join
        // condition. With nothing hidden, the part is left as written.
        if (!ukryte.isEmpty())
            reszta.replace(QStringLiteral("WHERE "),
                           QStringLiteral("WHERE ") + ukryte + QStringLiteral(" And "));
        // The numbered Rodzaj texts make ORDER BY 1 list the kinds in switch order.
        return QStringLiteral("SELECT '") + rodzaj + QStringLiteral("' As [Rodzaj], ") + nazwa +
               QStringLiteral(" As [Nazwa], ") + Pola + QStringLiteral(" FROM ") + reszta;
    };
    const QString pracownik = QStringLiteral("swpra.nazwisko & ' ' & swpra.imie");
    // There is one entry per switch parameter, taken by position, and index i is used only when
    // params[i] reads 'Tak'. The third switch gives three parts: warehouse items (indpra 0), bin
    // items (indpra below 0) and the items of each employee.
    const QList<QStringList> przelaczniki{
        {czesc(QStringLiteral("1. Wg rejestrów"), QStringLiteral("swrkv.nazwa"),
               QStringLiteral(
                   "swrkv, kvkar WHERE swrkv.indrkv = kvkar.indrkv GROUP BY swrkv.indrkv, swrkv.nazwa "))},
        {czesc(QStringLiteral("2. Wg grup przedmiotów"), QStringLiteral("swgkv.nazwa"),
               QStringLiteral(
                   "swgkv, kvkar WHERE swgkv.indgkv = kvkar.indgkv GROUP BY swgkv.indgkv, swgkv.nazwa "))},
        {czesc(QStringLiteral("3. Wg użytkowników"), QStringLiteral("'[Magazyn]'"),
               QStringLiteral("kvkar WHERE kvkar.indpra = 0 ")),
         czesc(QStringLiteral("3. Wg użytkowników"), QStringLiteral("'[Kosz]'"),
               QStringLiteral("kvkar WHERE kvkar.indpra < 0 ")),
         czesc(QStringLiteral("3. Wg użytkowników"), pracownik,
               QStringLiteral("swpra, kvkar WHERE swpra.indpra = kvkar.indpra GROUP BY swpra.indpra, ") +
                   pracownik + QLatin1Char(' '))},
        {czesc(QStringLiteral("4. Wg grup pracowników"), QStringLiteral("swgpc.nazwa"),
               QStringLiteral(
                   "swgpc, swpra, kvkar WHERE swgpc.indgpc = swpra.indgpc And swpra.indpra = kvkar.indpra "
                   "GROUP BY swgpc.indgpc, swgpc.nazwa "))},
        {czesc(QStringLiteral("5. Wg działów firmy"), QStringLiteral("swkom.nazwa"),
               QStringLiteral(
                   "swkom, swpra, kvkar WHERE swkom.indkom = swpra.indkom And swpra.indpra = kvkar.indpra "
                   "GROUP BY swkom.indkom, swkom.nazwa "))}};
    QStringList czesci;
    // The loop stops at the shorter list, so missing trailing parameters leave their parts off.
    for (int i = 0; i < przelaczniki.size() && i < params.size(); ++i)
        if (RepParamTekst(params[i]) == QLatin1String("Tak"))
            czesci << przelaczniki[i];
    // With no switch on, the result is an empty text, which leaves RepSQL with no query.
    if (czesci.isEmpty())
        return QString();
    // Example: two hidden registers with switches 1 and 3 on give four parts and eight values, two
    // per part in part order.
    for (qsizetype i = 0; i < czesci.size(); ++i)
        wartosci += wykluczone;
    // Parts of one kind in name order; the employee names are whole, however long.
    return czesci.join(QStringLiteral("UNION ALL ")) + QStringLiteral("ORDER BY 1, 2 ");
}

// Returns true when a value can serve as a row key: a number, or a text that is an integer once
// trimmed. Nothing and any other text fail.
bool kluczWiersza(const jet::Value& v)
{
    if (v.isNothing())
        return false;
    if (v.isNumber())
        return true;
    bool ok = false;
    v.toString().trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

QString PrzedmiotySQL()
{
    // The text is built once on the first call and cached; callers get a copy and replace warwhere
    // in it.
    static const QString Tresc = [] {
        // The union takes its column names from the first part, which names the three name columns as the
        // layouts read them.
        const auto czesc = [](bool pierwsza, const QString& nazpra, const QString& zrodlo) {
            // An alias is added only in the first part; the later parts take the union's column
            // names.
            const auto jako = [pierwsza](const char* kolumna, const char* nazwa) {
                return QLatin1String(kolumna) +
                       (pierwsza ? QStringLiteral(" As [") + QLatin1String(nazwa) + QLatin1Char(']')
                                 : QString());
            };
            return QStringLiteral("SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, kvkar.Indgkv, ") +
                   jako("swgkv.nazwa", "swgkv.Nazwa") + QStringLiteral(", kvkar.Indpra, ") + nazpra +
                   QStringLiteral(", kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, kvkar.Indskv, ") +
                   jako("swskv.nazwa", "swskv.Nazwa") + QStringLiteral(", ") +
                   jako("kvkar.Nazwa", "kvkar.Nazwa") + QStringLiteral(", kvkar.Ilosc, kvkar.Indjed, ") +
                   (pierwsza ? QString() : QStringLiteral(" ")) +
                   QStringLiteral("kvkar.Cenazak, CurMul(kvkar.Ilosc, kvkar.Cenazak)") +
                   (pierwsza ? QStringLiteral(" As [Wartosc]") : QString()) +
                   QStringLiteral(", kvkar.Srodek, kvkar.Uwagi, kvkar.Indoso FROM ") + zrodlo +
                   QStringLiteral(" warwhere ");
        };
        // The three parts split by the sign of indpra: employees above 0 through an inner join on
        // swpra, the warehouse at 0 and the bin below 0. UNION drops duplicate rows across the
        // parts.
        return czesc(true, QStringLiteral("swpra.nazwisko & ' ' & swpra.imie As [Nazpra]"),
                     QStringLiteral("(") + ZGrupaStan +
                         QStringLiteral(") INNER JOIN swpra ON kvkar.indpra = swpra.indpra WHERE "
                                        "kvkar.indpra > 0")) +
               QStringLiteral("UNION ") +
               czesc(false, QStringLiteral("'[Magazyn]'"),
                     ZGrupaStan + QStringLiteral(" WHERE kvkar.indpra = 0")) +
               QStringLiteral("UNION ") +
               czesc(false, QStringLiteral("'[Kosz]'"),
                     ZGrupaStan + QStringLiteral(" WHERE kvkar.indpra < 0"));
    }();
    return Tresc;
}

QString RepWykluczoneRejestry(QList<jet::Value>& params)
{
    if (BazaDatabase.isNothing())
        return QString();
    QStringList znaczniki;
    // One marker is added per excluded key, with its value appended in the same order.
    for (const qint32 k : UprWykluczone(QStringLiteral("swrkv"))) {
        znaczniki << QStringLiteral("?");
        params << jet::Value(k);
    }
    if (znaczniki.isEmpty())
        return QString();
    return QStringLiteral("kvkar.indrkv NOT IN (") + znaczniki.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString RepWybraneWiersze(const QList<qint32>& wybrane, QList<jet::Value>& params)
{
    if (wybrane.isEmpty())
        return QString();
    QStringList znaczniki;
    for (const qint32 id : wybrane) {
        znaczniki << QStringLiteral("?");
        params << jet::Value(id);
    }
    return QStringLiteral(" And kvkar.indkvi in (") + znaczniki.join(QStringLiteral(", ")) +
           QStringLiteral(") ");
}

QString RepListaOkno(const QString& klucz)
{
    // The list-window families are checked here; any other key gets an empty text, and RepSQL then
    // builds its own query.
    if (RepKluczRodziny(klucz, "rapSWPRA", 3))
        return QStringLiteral("karSWPRA");
    if (RepKluczRodziny(klucz, "rapKVKAR", 7))
        return QStringLiteral("karKVKAR");
    return QString();
}

RepZapytanie RepSQL(RepStan& stan, const QString& klucz, QString& filtr)
{
    RepZapytanie z;
    const QString brakWiersza = QStringLiteral("Nie wskazano wiersza listy - nie można utworzyć raportu.");
    // List templates print the list window's query and values as they stand. An empty list query
    // gives a message and no sql.
    const auto zListy = [&] {
        if (stan.lista.sql.trimmed().isEmpty()) {
            z.komunikat = QStringLiteral("Lista, z której drukuje się ten raport, nie jest otwarta.");
            return;
        }
        z.sql = stan.lista.sql;
        z.params = stan.lista.params;
        filtr = QLatin1Char(' ') + stan.listaOpis;
    };
    // The items of one owner in the current register.
    const auto wlasciciela = [&](Wlasciciel kto, bool drzewo) {
        // ParRap[1] must hold the owner's key. Without one, nothing is built and the message asks
        // the user to point at a row.
        if (!kluczWiersza(stan.par(1))) {
            z.komunikat = brakWiersza;
            return false;
        }
        // The two markers take the current register and the owner key, in that order. rejestr and
        // wlasciciel are also kept for the tree walk in RepDane.
        z.sql = zdanie(kto, drzewo) + QStringLiteral("kvkar.Indrkv = ? And kvkar.indpra = ? ");
        z.rejestr = RejestrBiezacy.Indrkv;
        z.wlasciciel = qint32(stan.par(1).toLongLong());
        z.params << z.rejestr << z.wlasciciel;
        return true;
    };
    // The documents print the marked items unless "Zakres drukowania" asks for all.
    const auto dokument = [&](Wlasciciel kto) {
        if (!wlasciciela(kto, false))
            return;
        // The first parameter is 'Zakres drukowania', which only the document sets declare; the
        // value 'Z' means the marked rows.
        if (!stan.params.isEmpty() && stan.params[0].Wartosc.toString() == QLatin1String("Z")) {
            if (stan.wybrane.isEmpty()) {
                // The reset drops the sql and values that wlasciciela already set, so the caller
                // sees only the message.
                z = RepZapytanie();
                z.komunikat = QStringLiteral("Nie zaznaczono przedmiotów do wydruku.");
                return;
            }
            z.sql += RepWybraneWiersze(stan.wybrane, z.params);
        }
        z.sql += PoNazwie;
    };
    const auto karta = [&](Wlasciciel kto) {
        if (wlasciciela(kto, false))
            z.sql += PoNazwie;
    };
    const auto drzewo = [&](Wlasciciel kto) {
        if (wlasciciela(kto, true)) {
            // The SQL order serves the rows the tree does not place: RepDane sets the order from
            // the tree and appends leftover rows in this order.
            z.sql += QStringLiteral(" ORDER BY kvkar.strord ");
            z.drzewo = true;
        }
    };

    // Cases are tried in this order and the first match wins. A key that no case names returns an
    // empty query with no message.
    if (!RepListaOkno(klucz).isEmpty()) {
        zListy();
    } else if (RepKluczRodziny(klucz, "rapLIPRA", 3)) {
        z.sql = Pracownicy + QStringLiteral("ORDER BY swpra.Nazwisko, swpra.Imie ");
    } else if (RepKluczRodziny(klucz, "rapRPPRA", 3)) {
        z.sql = Pracownicy;
        // Without parameters, the bare employee query is printed unfiltered and filtr is left as
        // given.
        if (RepParamJest(stan)) {
            const RepWarunek war = RepParamWhere(stan.params);
            if (!war.where.isEmpty()) {
                z.sql += QStringLiteral(" And ") + war.where + QLatin1Char(' ');
                z.params = war.params;
            }
            z.sql += war.order;
            filtr = war.opis;
        }
    } else if (RepKluczRodziny(klucz, "rapKVKWP", 3)) {
        karta(Wlasciciel::Pracownik);
    } else if (RepKluczRodziny(klucz, "rapKVKSP", 5)) {
        drzewo(Wlasciciel::Pracownik);
    } else if (RepKluczRodziny(klucz, "rapKVKSM", 5)) {
        drzewo(Wlasciciel::Magazyn);
    } else if (RepKluczRodziny(klucz, "rapKVKSK", 5)) {
        drzewo(Wlasciciel::Kosz);
    } else if (RepKluczRodziny(klucz, "rapMAKVI", 3)) {
        karta(Wlasciciel::Magazyn);
    } else if (RepKluczRodziny(klucz, "rapKOKVI", 3)) {
        karta(Wlasciciel::Kosz);
    } else if (RepKluczJeden(klucz, {"rapDOKWP1", "rapDOKZW1"})) {
        dokument(Wlasciciel::Pracownik);
    } else if (RepKluczJeden(klucz, {"rapDOKPZ1", "rapDOKWZ1"})) {
        dokument(Wlasciciel::Magazyn);
    } else if (RepKluczJeden(klucz, {"rapDOKPL1"})) {
        dokument(Wlasciciel::Protokol);
    } else if (RepKluczRodziny(klucz, "rapRPKAR", 7)) {
        QString tekst = PrzedmiotySQL();
        RepWarunek war;
        if (RepParamJest(stan)) {
            war = RepParamWhere(stan.params);
            filtr = war.opis;
        }
        QList<jet::Value> wartosci = war.params;
        QString warunek = war.where.isEmpty() ? QString() : QStringLiteral(" And ") + war.where;
        // The hidden-register values come after the filter's values because their markers follow
        // the filter in warunek.
        const QString ukryte = RepWykluczoneRejestry(wartosci);
        if (!ukryte.isEmpty())
            warunek += QStringLiteral(" And ") + ukryte;
        // Example: a filter with two values and one hidden register gives three values per part,
        // nine in all.
        tekst.replace(QStringLiteral("warwhere"), warunek);
        // The condition stands in each of the three parts, with its values each time.
        for (int i = 0; i < 3 && !warunek.isEmpty(); ++i)
            z.params += wartosci;
        z.sql = tekst + war.order;
    } else if (RepKluczJeden(klucz, {"rapRPSTA1"})) {
        // Without parameters, sql stays empty.
        if (RepParamJest(stan))
            z.sql = statystyka(stan.params, z.params);
    }
    return z;
}

report::ReportRows RepDane(jet::Database& db, const RepZapytanie& zapytanie)
{
    // The recordset is a read-only snapshot; the rows are copied out in full and the recordset is
    // closed before any reordering.
    jet::Recordset rs =
        db.OpenRecordset(zapytanie.sql, zapytanie.params, jet::dbOpenSnapshot, jet::dbReadOnly);
    const int n = rs.FieldCount();
    QStringList nazwy;
    for (int i = 0; i < n; ++i)
        nazwy << rs.Fields(i).Name();
    std::vector<std::vector<jet::Value>> wiersze;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<jet::Value> w;
        w.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            w.push_back(rs.Fields(i).Value());
        wiersze.push_back(std::move(w));
    }
    rs.Close();
    if (!zapytanie.drzewo)
        return report::ReportRows(nazwy, std::move(wiersze));

    // A field matches by the part after its last dot, ignoring case, so 'kvkar.Strord' and
    // 'Strord' both match; the result is -1 when no field matches.
    const auto kolumna = [&](const char* nazwa) {
        for (int i = 0; i < n; ++i)
            if (nazwy[i].section(QLatin1Char('.'), -1).compare(QLatin1String(nazwa), Qt::CaseInsensitive) ==
                0)
                return i;
        return -1;
    };
    const int klucz = kolumna("indkvi");
    const int strord = kolumna("Strord");
    const int strpoz = kolumna("Strpoz");
    // A query lacking any of these columns is returned in its own order.
    if (klucz < 0 || strord < 0 || strpoz < 0)
        return report::ReportRows(nazwy, std::move(wiersze));
    QHash<qint32, size_t> wierszKlucza;
    // When an indkvi repeats, the later row wins the map, and the earlier one is placed in the
    // leftover pass.
    for (size_t i = 0; i < wiersze.size(); ++i)
        wierszKlucza.insert(wiersze[i][size_t(klucz)].toInt(), i);
    std::vector<std::vector<jet::Value>> wDrzewie;
    std::vector<bool> uzyte(wiersze.size(), false);
    const auto dodaj = [&](size_t i, qint32 poziom) {
        uzyte[i] = true;
        wDrzewie.push_back(std::move(wiersze[i]));
        // Strord gets the row's 1-based position in the new order, because the size is read after
        // the push.
        wDrzewie.back()[size_t(strord)] = jet::Value(qint64(wDrzewie.size()));
        wDrzewie.back()[size_t(strpoz)] = jet::Value(poziom);
    };
    // Each tree node places its row once, at the node's depth. Nodes with no row in the result, or
    // whose row is already used, are skipped.
    for (const WezelDrzewa& wezel : KartaDrzewo(db, zapytanie.rejestr, zapytanie.wlasciciel)) {
        const auto it = wierszKlucza.constFind(wezel.indkvi);
        if (it != wierszKlucza.cend() && !uzyte[*it])
            dodaj(*it, wezel.poziom);
    }
    // Rows the tree did not reach follow at depth 0 in query order. Example: rows with indkvi 5, 7
    // and 9 and a tree of 7 (depth 0) and 5 (depth 1) give 7 at Strord 1, 5 at Strord 2 with depth
    // 1, and 9 at Strord 3 with depth 0.
    for (size_t i = 0; i < uzyte.size(); ++i)
        if (!uzyte[i])
            dodaj(i, 0);
    return report::ReportRows(nazwy, std::move(wDrzewie));
}
