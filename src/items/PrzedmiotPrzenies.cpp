/*
 * Moves an item to another owner or parent within the current register. The three entry points
 * differ only in the target owner and in whether an owner change alone counts as a change.
 * przenies checks the edit rights and the structure before the transaction. Inside it, it checks
 * the own-records rule, moves the components with ZmienIndpra, and then updates the item's own
 * row.
 */
#include "PrzedmiotPrzenies.h"

#include "BazaTransakcja.h"
#include "RejestrBiezacy.h"

namespace {

SprzetWynik przenies(qint32 x, qint32 z, qint32 na, qint32 staryParent, qint32 nowyParent,
                     bool porownajWlasciciela)
{
    const qint32 rejestr = RejestrBiezacy.Indrkv;
    // The parent is forced to none before the comparison, so in a register of kind "L" a move with
    // old parent 0 depends only on the owner.
    if (RejestrBiezacy.Rodzaj == u"L")
        nowyParent = 0;
    // Example: DropSprzet with the same parent and z equal to na gives BezZmian. DropMagazyn with
    // the same parent gives BezZmian even when z is another owner.
    if (nowyParent == staryParent && (!porownajWlasciciela || z == na))
        return SprzetWynik::BezZmian;
    if (!SprzetEdycjaDozwolona(rejestr))
        return SprzetWynik::Odmowa;
    if (nowyParent > 0 && !KarParentCheck(x, na, nowyParent))
        return SprzetWynik::BlednaStruktura;
    SprzetWynik wynik = SprzetWynik::BezZmian;
    BazaTransakcja([&] {
        // The own-documents rule covers the item, the components it takes along and a new set.
        QList<qint32> zmieniane = SprzetSkladniki(x, rejestr, z);
        zmieniane << x;
        if (nowyParent > 0 && nowyParent != staryParent)
            zmieniane << nowyParent;
        if (!SprzetWlasne(zmieniane)) {
            wynik = SprzetWynik::NieWlasny;
            return false;
        }
        // The components are moved before the item's row. When the update then touches no row, the
        // result stays BezZmian.
        ZmienIndpra(x, z, na);
        BazaDatabase.Execute(
            QStringLiteral("UPDATE kvkar SET indpra = ?, parent = ? WHERE indrkv = ? And indkvi = ?"),
            {na, nowyParent > 0 ? jet::Value(nowyParent) : jet::Value::null(), rejestr, x},
            jet::dbFailOnError);
        if (BazaDatabase.RecordsAffected() == 0)
            return false; // the item is gone or belongs to another register
        wynik = SprzetWynik::Zapisany;
        return true;
    });
    return wynik;
}

} // namespace

SprzetWynik DropSprzet(qint32 x, qint32 z, qint32 na, qint32 staryParent, qint32 nowyParent)
{
    return przenies(x, z, na, staryParent, nowyParent, true);
}

SprzetWynik DropMagazyn(qint32 x, qint32 z, qint32 staryParent, qint32 nowyParent)
{
    return przenies(x, z, WlascicielMagazyn, staryParent, nowyParent, false);
}

SprzetWynik DropKosz(qint32 x, qint32 z, qint32 staryParent, qint32 nowyParent)
{
    return przenies(x, z, WlascicielKosz, staryParent, nowyParent, false);
}

void ZmienIndpra(qint32 x, qint32 z, qint32 na)
{
    SprzetSkladnikiPrzenies(x, RejestrBiezacy.Indrkv, z, na);
}
