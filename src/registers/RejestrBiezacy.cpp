#include "RejestrBiezacy.h"

#include "DzError.h"
#include "ModSysBaza.h"

#include <QHash>
#include <QSet>

RejestrBiezacyRekord RejestrBiezacy;
qint16 OkresMiesiac = 0;
qint16 OkresRok = 0;

void OkresReset()
{
    OkresMiesiac = 0;
    OkresRok = 0;
}

namespace {

// Whether the chain of parents from p up ends at an item without parent (0), every link being in rodzic
// (item -> its parent), without a circle. stan keeps each item's verdict for later walks: 1 good, 2 bad,
// 3 on the walk under way (met again: a circle).
bool lancuchDobry(const QHash<qint32, qint32>& rodzic, QHash<qint32, char>& stan, qint32 p)
{
    QList<qint32> droga;
    bool dobry = false;
    for (;;) {
        if (p <= 0) {
            dobry = p == 0;
            break;
        }
        const auto s = stan.constFind(p);
        if (s != stan.constEnd()) {
            dobry = s.value() == 1;
            break;
        }
        const auto it = rodzic.constFind(p);
        if (it == rodzic.constEnd())
            break;
        stan.insert(p, 3);
        droga.append(p);
        p = it.value();
    }
    for (qint32 k : droga)
        stan.insert(k, dobry ? 1 : 2);
    return dobry;
}

// The owner's other items of the register: key, parent (Null as 0) and, when asked, the name; in name
// order when the names are read. One query.
jet::Recordset przedmiotyWlasciciela(qint32 item, qint32 wlasciciel, qint32 rejestr, bool nazwy)
{
    return BazaDatabase.OpenRecordset(
        nazwy ? QStringLiteral("SELECT indkvi, parent, nazwa FROM kvkar WHERE indrkv = ? And indpra = ? "
                               "And indkvi <> ? ORDER BY nazwa")
              : QStringLiteral(
                    "SELECT indkvi, parent FROM kvkar WHERE indrkv = ? And indpra = ? And indkvi <> ?"),
        {rejestr > 0 ? rejestr : RejestrBiezacy.Indrkv, wlasciciel, item}, jet::dbOpenForwardOnly);
}

} // namespace

bool KarParentCheck(qint32 item, qint32 wlasciciel, qint32 nowyParent, qint32 rejestr)
{
    if (nowyParent == 0)
        return true;
    try {
        // One read of the owner's other items, then the walk up the chain in memory.
        jet::Recordset rs = przedmiotyWlasciciela(item, wlasciciel, rejestr, false);
        QHash<qint32, qint32> rodzic;
        for (; !rs.Eof(); rs.MoveNext())
            rodzic.insert(qint32(rs.GetInt64(0)), qint32(rs.GetInt64(1)));
        rs.Close();
        QHash<qint32, char> stan;
        return lancuchDobry(rodzic, stan, nowyParent);
    } catch (...) {
        ErrIgnore("a structure that cannot be checked is refused; the caller tells the user");
        return false;
    }
}

QList<ZestawKandydat> KarParentKandydaci(qint32 item, qint32 wlasciciel, qint32 rejestr)
{
    // The item itself is not read, so its components' chains break off at it and leave them out.
    QList<ZestawKandydat> wszystkie;
    QHash<qint32, qint32> rodzic;
    jet::Recordset rs = przedmiotyWlasciciela(item, wlasciciel, rejestr, true);
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint32 k = qint32(rs.GetInt64(0));
        rodzic.insert(k, qint32(rs.GetInt64(1)));
        wszystkie.append({k, rs.GetText(2)});
    }
    rs.Close();
    QHash<qint32, char> stan;
    stan.reserve(rodzic.size());
    QList<ZestawKandydat> wynik;
    for (ZestawKandydat& z : wszystkie)
        if (lancuchDobry(rodzic, stan, z.Indkvi))
            wynik.append(std::move(z));
    return wynik;
}
