/*
 * Orders the items one owner holds in one register into the tree shown by the panel, with a depth
 * for each item, for the tree cards. KartaDrzewo reads the key, parent and name of each item with
 * a forward-only, read-only query and passes the list to KartaDrzewoPorzadek. That function
 * indexes the items by key, splits them into roots, direct loops and children grouped by parent,
 * sorts each group, and emits them in three passes: a depth-first walk from the roots, the loops,
 * then anything left over.
 */
#include "KartaDrzewo.h"

#include "jet/dao/Field.h"
#include "jet/sql/JetSql.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

void sortuj(QList<const ElementDrzewa*>& lista)
{
    // The sort is stable, and equal names are ordered by key, so the same data always gives the
    // same card.
    std::stable_sort(lista.begin(), lista.end(), [](const ElementDrzewa* a, const ElementDrzewa* b) {
        const int c = jet::ComparePolish(a->nazwa, b->nazwa);
        return c != 0 ? c < 0 : a->indkvi < b->indkvi;
    });
}

} // namespace

QList<WezelDrzewa> KartaDrzewoPorzadek(const QList<ElementDrzewa>& elementy)
{
    // The pointers point into elementy, which stays unchanged for the whole call. A repeated key
    // keeps only its last element here.
    QHash<qint32, const ElementDrzewa*> wgKlucza;
    for (const ElementDrzewa& e : elementy)
        wgKlucza.insert(e.indkvi, &e);
    QHash<qint32, QList<const ElementDrzewa*>> dzieci;
    QList<const ElementDrzewa*> korzenie;
    QList<const ElementDrzewa*> petle;
    for (const ElementDrzewa& e : elementy) {
        if (e.parent.isNothing()) {
            korzenie << &e;
            continue;
        }
        const qint32 p = e.parent.toInt();
        const ElementDrzewa* rodzic = wgKlucza.value(p);
        // This catches only a self-parent, or two items that are each other's parent. An item
        // whose parent is missing or caught in a longer loop still goes to dzieci; it is never
        // reached from a root and ends in reszta.
        if (p == e.indkvi || (rodzic && !rodzic->parent.isNothing() && rodzic->parent.toInt() == e.indkvi))
            petle << &e;
        else
            dzieci[p] << &e;
    }
    sortuj(korzenie);
    sortuj(petle);
    for (auto it = dzieci.begin(); it != dzieci.end(); ++it)
        sortuj(*it);

    QList<WezelDrzewa> wynik;
    QSet<qint32> umieszczone;
    // Depth first with an explicit stack: the components of a node follow it before its next sibling.
    QList<WezelDrzewa> stos;
    // Roots are pushed in reverse so that the first sorted root is popped first. For roots A and
    // B, where A has child C, the stack [B, A] gives A(0); then C is pushed, giving [B, C(1)],
    // which yields C(1) and then B(0).
    for (auto it = korzenie.crbegin(); it != korzenie.crend(); ++it)
        stos.append(WezelDrzewa{(*it)->indkvi, 0});
    while (!stos.isEmpty()) {
        const WezelDrzewa w = stos.takeLast();
        // This keeps a key from being emitted twice in the depth-first pass.
        if (umieszczone.contains(w.indkvi))
            continue;
        umieszczone.insert(w.indkvi);
        wynik << w;
        const QList<const ElementDrzewa*> skladniki = dzieci.value(w.indkvi);
        for (auto it = skladniki.crbegin(); it != skladniki.crend(); ++it)
            stos.append(WezelDrzewa{(*it)->indkvi, w.poziom + 1});
    }
    for (const ElementDrzewa* e : std::as_const(petle))
        if (!umieszczone.contains(e->indkvi)) {
            umieszczone.insert(e->indkvi);
            wynik << WezelDrzewa{e->indkvi, 0};
        }
    QList<const ElementDrzewa*> reszta;
    for (const ElementDrzewa& e : elementy)
        if (!umieszczone.contains(e.indkvi))
            reszta << &e;
    sortuj(reszta);
    for (const ElementDrzewa* e : std::as_const(reszta))
        wynik << WezelDrzewa{e->indkvi, 0};
    return wynik;
}

QList<WezelDrzewa> KartaDrzewo(jet::Database& db, qint32 rejestr, qint32 wlasciciel)
{
    QList<ElementDrzewa> elementy;
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT indkvi, parent, nazwa FROM kvkar WHERE indrkv = ? And indpra = ?"),
        {rejestr, wlasciciel}, jet::dbOpenForwardOnly, jet::dbReadOnly);
    for (; !rs.Eof(); rs.MoveNext())
        elementy << ElementDrzewa{rs.Fields(0).Value().toInt(), rs.Fields(1).Value(),
                                  rs.Fields(2).Value().toString()};
    rs.Close();
    return KartaDrzewoPorzadek(elementy);
}
