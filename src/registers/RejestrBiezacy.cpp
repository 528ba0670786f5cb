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

bool KarParentCheck(qint32 item, qint32 wlasciciel, qint32 nowyParent, qint32 rejestr)
{
    if (nowyParent == 0)
        return true;
    try {
        // One read of the owner's other items, then the walk up the chain in memory.
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral(
                "SELECT indkvi, parent FROM kvkar WHERE indrkv = ? And indpra = ? And indkvi <> ?"),
            {rejestr > 0 ? rejestr : RejestrBiezacy.Indrkv, wlasciciel, item}, jet::dbOpenForwardOnly);
        QHash<qint32, qint32> rodzic;
        while (!rs.Eof()) {
            rodzic.insert(rs.Fields(0).Value().toInt(), rs.Fields(1).Value().toInt()); // Null parent: 0
            rs.MoveNext();
        }
        rs.Close();
        QSet<qint32> minione;
        qint32 p = nowyParent;
        while (p > 0) {
            const auto it = rodzic.constFind(p);
            if (it == rodzic.constEnd() || minione.contains(p))
                return false;
            minione.insert(p);
            p = it.value();
        }
        return p == 0;
    } catch (...) {
        ErrIgnore("a structure that cannot be checked is refused; the caller tells the user");
        return false;
    }
}
