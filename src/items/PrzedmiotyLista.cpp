/*
 * Builds the SQL text of the item list: its columns, its FROM/WHERE source with the employee test,
 * the quick-filter terms and a count query. It also computes totals over the listed rows.
 * PrzedmiotySumyLicz wraps the list query as a subquery and aggregates it. PrzedmiotySumyKluczy
 * runs that aggregate once per portion of keys and adds the parts. PrzedmiotySumyZmien turns known
 * totals and the before and after shares of changed rows into new totals, or gives nothing when
 * the result would not be exact. The filter fields are derived from the column list, so the two
 * stay in step.
 */
#include "PrzedmiotyLista.h"

#include "KartotekaFiltr.h"
#include "PrzedmiotyWspolne.h"

#include "jet/dao/Recordset.h"

#include <cmath>

namespace {

// A selector counts as chosen only when it is valid, not Null and its text is not empty; anything
// else adds no term.
bool wybrany(const QVariant& v)
{
    return !v.isNull() && v.isValid() && !v.toString().isEmpty();
}

// A prefix search on a text column; the typed text as a quoted literal with its quotes doubled.
QString przedrostek(const char* kolumna, const QString& tekst)
{
    // The "*" wildcard of the LIKE makes this a prefix match: "AB" on kvkar.nazwa gives " AND
    // kvkar.nazwa LIKE 'AB*' ".
    return QStringLiteral(" AND ") + QLatin1String(kolumna) + QStringLiteral(" LIKE '") + KarTekstSql(tekst) +
           QStringLiteral("*' ");
}

} // namespace

QStringList PrzedmiotyPola()
{
    // The order here is the grid's column order, and the same list feeds the filter fields and the
    // sums subquery, so a column added here appears in all three.
    return {QStringLiteral("kvkar.indkvi"),
            QStringLiteral("kvkar.Datazak"),
            QStringLiteral("kvkar.Data"),
            QStringLiteral("kvkar.Indgkv"),
            QStringLiteral("swgkv.nazwa"),
            QStringLiteral("kvkar.Indpra"),
            QStringLiteral("IIf(kvkar.indpra > 0, swpra.nazwisko & ' ' & swpra.imie, IIf(kvkar.indpra = 0, "
                           "'[Magazyn]', '[Kosz]')) As [Nazpra]"),
            QStringLiteral("kvkar.Numkvi"),
            QStringLiteral("kvkar.Numkat"),
            QStringLiteral("kvkar.Numser"),
            QStringLiteral("kvkar.Indskv"),
            QStringLiteral("swskv.nazwa"),
            QStringLiteral("kvkar.Nazwa"),
            QStringLiteral("kvkar.Ilosc"),
            QStringLiteral("kvkar.Indjed"),
            QStringLiteral("kvkar.Cenazak"),
            QStringLiteral("CurMul(kvkar.Ilosc, kvkar.Cenazak) As [Wartosc]"),
            QStringLiteral("kvkar.Srodek"),
            QStringLiteral("kvkar.Uwagi"),
            QStringLiteral("kvkar.Indoso")};
}

QStringList PrzedmiotyPolaFiltra()
{
    // Once lowered, the owner expression is the only entry beginning "iif(", so it alone is
    // replaced by the name of its result column.
    QStringList pola = KarPolaListy(PrzedmiotyPola());
    for (QString& p : pola)
        if (p.startsWith(QLatin1String("iif(")))
            p = QStringLiteral("nazpra");
    return pola;
}

// The WHERE always holds one term, so every condition appended after it can begin with " AND ".
QString PrzedmiotyZrodlo()
{
    // Outer joins: an item without a group or a state is listed all the same; one whose employee row is
    // gone is not.
    return QStringLiteral(" FROM ((kvkar LEFT JOIN swgkv ON kvkar.indgkv = swgkv.Indgkv) "
                          "LEFT JOIN swskv ON kvkar.indskv = swskv.indskv) "
                          "LEFT JOIN swpra ON kvkar.indpra = swpra.indpra "
                          "WHERE (kvkar.indpra <= 0 Or swpra.indpra Is Not Null) ");
}

namespace {

// The quick-filter terms. In the list the register term does not choose the index (unary plus): the rows
// are read in the list's order from the name or number index (or the key), with no sort before the first
// screen. A count has no order and takes the register index.
QString warunek(const PrzedmiotyFiltr& f, QString& opis, bool indeksRejestru)
{
    // Each term begins " AND " to follow the source's WHERE; the single-register term adds nothing
    // to opis.
    QString c;
    if (!f.wszystkieRejestry)
        c += (indeksRejestru ? QStringLiteral(" AND kvkar.indrkv = ")
                             : QStringLiteral(" AND +kvkar.indrkv = ")) +
             QString::number(f.rejestr) + QLatin1Char(' ');
    else
        opis += QStringLiteral("Wszystkie rejestry; ");
    // The excluded registers matter only in the all-registers mode: wykluczone {3, 7} gives " AND
    // kvkar.indrkv NOT IN (3,7) ".
    if (f.wszystkieRejestry && !f.wykluczone.isEmpty()) {
        QStringList klucze;
        for (qint32 k : f.wykluczone)
            klucze << QString::number(k);
        c += QStringLiteral(" AND kvkar.indrkv NOT IN (") + klucze.join(QLatin1Char(',')) +
             QStringLiteral(") ");
    }
    // The key enters the SQL as a number from toLongLong, so a value that is not numeric becomes 0
    // rather than text.
    if (wybrany(f.grupa)) {
        c +=
            QStringLiteral(" AND kvkar.indgkv = ") + QString::number(f.grupa.toLongLong()) + QLatin1Char(' ');
        opis += QStringLiteral("Grupa = ") + f.grupaTekst + QStringLiteral("; ");
    }
    // A pracownik of -1 gives " AND kvkar.indpra = -1 ", the bin, and 0 gives the warehouse.
    if (wybrany(f.pracownik)) {
        c += QStringLiteral(" AND kvkar.indpra = ") + QString::number(f.pracownik.toLongLong()) +
             QLatin1Char(' ');
        opis += QStringLiteral("Użytkownik = ") + f.pracownikTekst + QStringLiteral("; ");
    }
    // The text terms are prefix matches; an empty text adds no term and no description.
    if (!f.nazwa.isEmpty()) {
        c += przedrostek("kvkar.nazwa", f.nazwa);
        opis += QStringLiteral("Nazwa = ") + f.nazwa + QStringLiteral("; ");
    }
    if (!f.numkvi.isEmpty()) {
        c += przedrostek("kvkar.numkvi", f.numkvi);
        opis += QStringLiteral("Nr kvolancyjny = ") + f.numkvi + QStringLiteral("; ");
    }
    if (!f.numser.isEmpty()) {
        c += przedrostek("kvkar.numser", f.numser);
        opis += QStringLiteral("Nr seryjny = ") + f.numser + QStringLiteral("; ");
    }
    return c;
}

} // namespace

// False keeps the unary plus on the register term for the list; the count passes true.
QString PrzedmiotyWarunek(const PrzedmiotyFiltr& f, QString& opis)
{
    return warunek(f, opis, false);
}

QString PrzedmiotyLiczenie(const PrzedmiotyFiltr& f)
{
    // The list's rows without the columns: only the employee join, which decides whether an item is listed.
    QString opis;
    // The count repeats the source's employee test, so it matches the listed rows under the quick
    // filters alone; the description built here is thrown away.
    return QStringLiteral("SELECT Count(*) FROM kvkar LEFT JOIN swpra ON kvkar.indpra = swpra.indpra "
                          "WHERE (kvkar.indpra <= 0 Or swpra.indpra Is Not Null) ") +
           warunek(f, opis, true);
}

qint64 PrzedmiotyKluczNajwiekszy(jet::Database& db)
{
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Max(Indkvi) FROM kvkar"), jet::dbOpenSnapshot, jet::dbReadOnly);
    // An empty recordset and a Null Max over an empty table both end as 0.
    const jet::Value v = rs.Eof() ? jet::Value() : rs.Fields(0).Value();
    rs.Close();
    return v.isNothing() || v.isNull() ? 0 : v.toLongLong();
}

PrzedmiotySumy PrzedmiotySumyLicz(jet::Database& db, const QString& warunek, const QList<jet::Value>& params)
{
    PrzedmiotySumy s;
    // The subquery exposes the computed Wartosc by its alias for CurSum. Sum(Ilosc <> Int(Ilosc))
    // counts items with fractional quantities; Jet's true is -1, so the sum is negative and its
    // absolute value is taken below. The condition's params bind to the placeholders in warunek.
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT Count(*), Sum(Ilosc), CurSum(Wartosc), Sum(Ilosc <> Int(Ilosc)) FROM (SELECT ") +
            PrzedmiotyPola().join(QStringLiteral(", ")) + PrzedmiotyZrodlo() + warunek + QStringLiteral(")"),
        params, jet::dbOpenSnapshot, jet::dbReadOnly);
    if (!rs.Eof()) {
        // Null aggregates, as over no rows, read as 0.
        const auto liczba = [&](int i) {
            const jet::Value v = rs.Fields(i).Value();
            return v.isNothing() || v.isNull() ? 0.0 : v.toDouble();
        };
        s.liczba = qint32(liczba(0));
        s.ilosc = liczba(1);
        // CurSum gives the double nearest to the exact sum, which reads back as that amount.
        s.wartosc = Currency::fromDouble(liczba(2));
        s.ulamkowe = qint32(std::abs(liczba(3)));
    }
    rs.Close();
    return s;
}

PrzedmiotySumy PrzedmiotySumyKluczy(jet::Database& db, const QString& warunek,
                                    const QList<jet::Value>& params, const QList<qint32>& klucze)
{
    PrzedmiotySumy s;
    // The condition's params come first and the keys after them, matching the order of the
    // placeholders. For example, 1200 keys run three queries over 500, 500 and 200 keys, and their
    // totals are added.
    for (qsizetype od = 0; od < klucze.size(); od += SprzetPorcja) {
        const QList<qint32> czesc = klucze.mid(od, SprzetPorcja);
        QList<jet::Value> p = params;
        for (qint32 k : czesc)
            p << k;
        const PrzedmiotySumy c =
            PrzedmiotySumyLicz(db,
                               warunek + QStringLiteral(" AND kvkar.indkvi IN (") +
                                   SprzetZnakiZapytania(czesc.size()) + QStringLiteral(") "),
                               p);
        s.liczba += c.liczba;
        s.ilosc += c.ilosc;
        s.wartosc += c.wartosc;
        s.ulamkowe += c.ulamkowe;
    }
    return s;
}

std::optional<PrzedmiotySumy> PrzedmiotySumyZmien(const PrzedmiotySumy& sumy, const PrzedmiotySumy& przed,
                                                  const PrzedmiotySumy& po)
{
    // Whole quantities below 2^53 add up exactly in any order, as the new computation would add them.
    constexpr double Dokladne = 9007199254740992.0;
    // True for a finite whole number below 2^53 in magnitude, where double addition loses nothing.
    const auto cale = [&](double x) { return std::abs(x) < Dokladne && x == std::trunc(x); };
    // Any fractional item or non-whole quantity in the three sums means the result cannot be
    // trusted, so the caller must compute again.
    if (sumy.ulamkowe != 0 || przed.ulamkowe != 0 || po.ulamkowe != 0 || !cale(sumy.ilosc) ||
        !cale(przed.ilosc) || !cale(po.ilosc))
        return std::nullopt;
    PrzedmiotySumy s;
    // Example: a quantity of 10 with a share of 3 before and 5 after gives 12, and the counts
    // change the same way.
    s.liczba = sumy.liczba - przed.liczba + po.liczba;
    s.ilosc = sumy.ilosc - przed.ilosc + po.ilosc;
    qint64 jednostki = 0;
    // The value is worked in Currency's integer units with overflow checks: 100.00 less 30.00 plus
    // 45.50 gives 115.50. A negative count or an overflow gives nothing.
    if (!cale(s.ilosc) || s.liczba < 0 ||
        __builtin_sub_overflow(sumy.wartosc.units(), przed.wartosc.units(), &jednostki) ||
        __builtin_add_overflow(jednostki, po.wartosc.units(), &jednostki))
        return std::nullopt;
    s.wartosc = Currency::fromUnits(jednostki);
    return s;
}
