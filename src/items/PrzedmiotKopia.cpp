/*
 * Copies rows of kvkar. The paste duplicates an item with its component tree into the current
 * register for a new owner, and the split divides an item's quantity between the item and a new
 * copy. WezelDoTablicy uses doTablicy to flatten the tree depth-first into a work list. Both the
 * paste and the split duplicate a row field by field with kopiaDodaj and then set the fields that
 * differ. Each write runs inside one BazaTransakcja call, whose lambda returns false when nothing
 * is to be kept.
 */
#include "PrzedmiotKopia.h"

#include "BazaTransakcja.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"
#include "RejestrBiezacy.h"

#include <QHash>
#include <QSet>

namespace {

const QString PoleKlucza = QStringLiteral("Indkvi");

// The direct children are gathered and their snapshot is closed before recursing, so no more than
// one snapshot is open at once.
void doTablicy(qint32 indkvi, qint32 wlasciciel, QList<SprzetWpis>& lista, QSet<qint32>& znane)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT parent, indkvi FROM kvkar WHERE parent = ? And indpra = ? ORDER BY nazwa"),
        {indkvi, wlasciciel}, jet::dbOpenSnapshot);
    QList<SprzetWpis> dzieci;
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint32 k = qint32(rs.GetInt64(1));
        // Rows already listed are skipped. If stored data puts A under B and B under A, a walk
        // from A lists A, then B, and stops.
        if (!znane.contains(k)) {
            znane.insert(k);
            dzieci << SprzetWpis{qint32(rs.GetInt64(0)), k, 0};
        }
    }
    rs.Close();
    for (const SprzetWpis& d : dzieci) {
        lista << d;
        doTablicy(d.Stary, wlasciciel, lista, znane);
    }
}

// Adds a copy of the current row of zrodlo to cel (a dynaset on kvkar) and gives its key; the caller sets
// the fields that differ and calls Update.
qint32 kopiaDodaj(const jet::Recordset& zrodlo, jet::Recordset& cel)
{
    cel.AddNew();
    for (const QString& pole : zrodlo.FieldNames()) {
        // The key field is skipped, matched by case-insensitive name, so the added row keeps its
        // own key.
        if (pole.compare(PoleKlucza, Qt::CaseInsensitive) != 0)
            cel.Fields(pole) = zrodlo.Fields(pole).Value();
    }
    return cel.Fields(PoleKlucza).Value().toInt();
}

bool przedmiotWlasciciela(qint32 indkvi, qint32 rejestr, qint32 wlasciciel)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT indkvi FROM kvkar WHERE indkvi = ? And indrkv = ? And indpra = ?"),
        {indkvi, rejestr, wlasciciel}, jet::dbOpenForwardOnly);
    const bool jest = !rs.Eof();
    rs.Close();
    return jest;
}

} // namespace

QList<SprzetWpis> WezelDoTablicy(qint32 indkvi, qint32 wlasciciel)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT parent, indkvi FROM kvkar WHERE indkvi = ? And indpra = ?"),
        {indkvi, wlasciciel}, jet::dbOpenForwardOnly);
    if (rs.Eof())
        return {};
    // The top entry keeps its stored parent; the paste later gives its copy cel instead.
    QList<SprzetWpis> lista{SprzetWpis{qint32(rs.GetInt64(0)), indkvi, 0}};
    rs.Close();
    QSet<qint32> znane{indkvi};
    doTablicy(indkvi, wlasciciel, lista, znane);
    return lista;
}

SprzetWynik SprzetWklej(qint32 copyIndkvi, qint32 copyIndpra, qint32 wlasciciel, qint32 cel, qint32* ostatni)
{
    if (copyIndkvi <= 0)
        return SprzetWynik::BezZmian;
    const qint32 rejestr = RejestrBiezacy.Indrkv;
    // In a register of kind "L", every copy is a root and cel is never checked.
    const bool lista = RejestrBiezacy.Rodzaj == u"L";
    if (!SprzetEdycjaDozwolona(rejestr))
        return SprzetWynik::Odmowa;
    SprzetWynik wynik = SprzetWynik::BezZmian;
    BazaTransakcja([&] {
        QList<SprzetWpis> wpisy = WezelDoTablicy(copyIndkvi, copyIndpra);
        if (wpisy.isEmpty())
            return false;
        if (!lista && cel > 0 && !przedmiotWlasciciela(cel, rejestr, wlasciciel)) {
            wynik = SprzetWynik::BlednaStruktura;
            return false;
        }
        // A copy put into a set changes that set.
        if (!lista && cel > 0 && !SprzetWlasne({cel})) {
            wynik = SprzetWynik::NieWlasny;
            return false;
        }
        // Selecting key 0 opens no existing row; this dynaset only receives the new rows.
        jet::Recordset nowe = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM kvkar WHERE indkvi = 0"), jet::dbOpenDynaset);
        // Pre-order: a set is copied before its components, so their new parent is known.
        QHash<qint32, qint32> kopie;
        for (qsizetype i = 0; i < wpisy.size(); ++i) {
            SprzetWpis& w = wpisy[i];
            jet::Recordset stary = BazaDatabase.OpenRecordset(
                QStringLiteral("SELECT * FROM kvkar WHERE indkvi = ?"), {w.Stary}, jet::dbOpenSnapshot);
            // A row deleted since the walk is skipped and keeps Nowy 0. Its components then find
            // no entry in kopie and become roots.
            if (stary.Eof())
                continue;
            w.Nowy = kopiaDodaj(stary, nowe);
            stary.Close();
            // Example: pasting A, with component B and B's component C, into set 7. A's copy gets
            // parent 7, B's copy gets the key of A's copy, and C's copy gets the key of B's copy.
            // A parent of 0 is stored as Null.
            const qint32 parent = lista ? 0 : i == 0 ? cel : kopie.value(w.StaryParent, 0);
            nowe.Fields(QStringLiteral("Indrkv")) = rejestr;
            nowe.Fields(QStringLiteral("Indpra")) = wlasciciel;
            nowe.Fields(QStringLiteral("Parent")) = parent > 0 ? jet::Value(parent) : jet::Value::null();
            nowe.Update();
            kopie.insert(w.Stary, w.Nowy);
            // ostatni ends on the last row in pre-order, not on the top copy.
            if (ostatni)
                *ostatni = w.Nowy;
        }
        nowe.Close();
        wynik = SprzetWynik::Zapisany;
        return true;
    });
    return wynik;
}

double IloscZaokraglij(double ilosc)
{
    // Example: 0.1 + 0.2 gives 0.30000000000000004; with 15 significant digits it prints as 0.3
    // and reads back as 0.3.
    return QString::number(ilosc, 'g', 15).toDouble();
}

SprzetWynik PodzielZapisz(qint32 indkvi, double ilosc, const QString& numkvi, const QString& numser,
                          qint32* nowy)
{
    SprzetWynik wynik = SprzetWynik::BezZmian;
    BazaTransakcja([&] {
        jet::Recordset zrodlo = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM kvkar WHERE indkvi = ?"), {indkvi}, jet::dbOpenDynaset);
        if (zrodlo.Eof())
            return false;
        // The checks run in this order: Odmowa, NieWlasny, MaSkladniki, BlednaIlosc. The first
        // that fails decides the result.
        if (!SprzetEdycjaDozwolona(zrodlo.Fields(QStringLiteral("Indrkv")).Value().toInt())) {
            wynik = SprzetWynik::Odmowa;
            return false;
        }
        if (!UprWlasne(zrodlo.Fields(QStringLiteral("Indoso")).Value().toString())) {
            wynik = SprzetWynik::NieWlasny;
            return false;
        }
        jet::Recordset skladniki = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT indkvi FROM kvkar WHERE parent = ?"), {indkvi}, jet::dbOpenForwardOnly);
        const bool maSkladniki = !skladniki.Eof();
        skladniki.Close();
        if (maSkladniki) {
            wynik = SprzetWynik::MaSkladniki;
            return false;
        }
        const double przed = IloscZaokraglij(zrodlo.Fields(QStringLiteral("Ilosc")).Value().toDouble());
        const double czesc = IloscZaokraglij(ilosc);
        const double reszta = IloscZaokraglij(przed - czesc);
        // Example: splitting 2 off a quantity of 5 leaves 3. Splitting off 5 leaves 0 and is
        // refused, as is a part of 0 or below.
        if (!(czesc > 0 && reszta > 0)) {
            wynik = SprzetWynik::BlednaIlosc;
            return false;
        }
        jet::Recordset nowe = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM kvkar WHERE indkvi = 0"), jet::dbOpenDynaset);
        // The copy takes every field of the source, owner and parent included, and then gets the
        // part and the new numbers.
        const qint32 klucz = kopiaDodaj(zrodlo, nowe);
        nowe.Fields(QStringLiteral("Ilosc")) = czesc;
        nowe.Fields(QStringLiteral("Numkvi")) = EmptyToNull(numkvi);
        nowe.Fields(QStringLiteral("Numser")) = EmptyToNull(numser);
        nowe.Update();
        nowe.Close();
        // The source's quantity is reduced only after the copy is stored, within the same
        // transaction.
        zrodlo.Edit();
        zrodlo.Fields(QStringLiteral("Ilosc")) = reszta;
        zrodlo.Update();
        zrodlo.Close();
        if (nowy)
            *nowy = klucz;
        wynik = SprzetWynik::Zapisany;
        return true;
    });
    return wynik;
}
