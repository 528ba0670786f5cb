/*
 * Shared helpers of the item writes: a register's edit permission, the own-rows rule over item
 * owners, placeholder text for bound keys, a level-by-level search of an item's components, and
 * attachment deletes and owner changes. Every query over a list of keys runs in portions of
 * SprzetPorcja, each a non-empty slice, so no statement ever gets an empty IN list.
 * SprzetSkladnikiPrzenies uses SprzetSkladniki to find the rows it updates. Writes go through
 * BazaDatabase with dbFailOnError.
 */
#include "PrzedmiotyWspolne.h"

#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "desktop/IDesktop.h"

#include <QSet>
#include <QStringList>

bool SprzetEdycjaDozwolona(qint32 indrkv)
{
    // A true UprCheck for the register is a restriction, so editing is allowed only when it gives
    // false.
    return !UprCheck(QStringLiteral("swrkv"), indrkv);
}

bool SprzetEdycjaSprawdz(qint32 indrkv)
{
    if (SprzetEdycjaDozwolona(indrkv))
        return true;
    Desktop().MsgBox(SprzetOdmowaTekst, Msg::OK | Msg::Exclamation);
    return false;
}

QString SprzetZnakiZapytania(qsizetype n)
{
    // For n = 3 this gives "?, ?, ?"; for n = 0 it gives an empty text.
    QStringList z;
    z.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        z << QStringLiteral("?");
    return z.join(QStringLiteral(", "));
}

bool SprzetWlasne(const QList<qint32>& indkvi)
{
    // The first portion refused by UprWlasneWiersze ends the check with false; an empty list gives
    // true.
    for (qsizetype od = 0; od < indkvi.size(); od += SprzetPorcja) {
        const QList<qint32> czesc = indkvi.mid(od, SprzetPorcja);
        if (!UprWlasneWiersze(QStringLiteral("SELECT DISTINCT Indoso FROM kvkar WHERE indkvi IN (%1)")
                                  .arg(SprzetZnakiZapytania(czesc.size())),
                              QList<jet::Value>(czesc.begin(), czesc.end())))
            return false;
    }
    return true;
}

QList<qint32> SprzetSkladniki(qint32 indkvi, qint32 rejestr, qint32 wlasciciel)
{
    QList<qint32> wynik;
    // The item itself starts as known, so a row naming it as parent again is not returned.
    QSet<qint32> znane{indkvi};
    // Example: item 5 with children 6 and 7, and 6 with child 8, gives the levels {6, 7} and then
    // {8}, so the result is 6, 7, 8.
    QList<qint32> poziom{indkvi};
    while (!poziom.isEmpty()) {
        QList<qint32> nastepny;
        for (qsizetype od = 0; od < poziom.size(); od += SprzetPorcja) {
            const QList<qint32> czesc = poziom.mid(od, SprzetPorcja);
            // Register and owner fill the first two placeholders; only children of that register
            // and owner are followed, so the search does not go below a row of another owner.
            QList<jet::Value> p{rejestr, wlasciciel};
            for (qint32 k : czesc)
                p << k;
            jet::Recordset rs = BazaDatabase.OpenRecordset(
                QStringLiteral("SELECT indkvi FROM kvkar WHERE indrkv = ? And indpra = ? And parent IN (%1)")
                    .arg(SprzetZnakiZapytania(czesc.size())),
                p, jet::dbOpenForwardOnly);
            for (; !rs.Eof(); rs.MoveNext()) {
                const qint32 k = qint32(rs.GetInt64(0));
                if (znane.contains(k))
                    continue;
                znane.insert(k);
                nastepny << k;
            }
            rs.Close();
        }
        wynik << nastepny;
        poziom = nastepny;
    }
    return wynik;
}

// Only rows with Tablica 'KVKAR' in the given register are deleted.
void SprzetZalacznikiUsun(qint32 rejestr, const QList<qint32>& przedmioty)
{
    for (qsizetype od = 0; od < przedmioty.size(); od += SprzetPorcja) {
        const QList<qint32> czesc = przedmioty.mid(od, SprzetPorcja);
        QList<jet::Value> p{rejestr};
        for (qint32 k : czesc)
            p << QString::number(k);
        BazaDatabase.Execute(
            QStringLiteral("DELETE FROM dblnk WHERE Tablica = 'KVKAR' And Rejestr = ? And Numer IN (%1)")
                .arg(SprzetZnakiZapytania(czesc.size())),
            p, jet::dbFailOnError);
    }
}

void SprzetSkladnikiPrzenies(qint32 x, qint32 rejestr, qint32 z, qint32 na)
{
    if (z == na)
        return;
    // All components are found under the old owner first, then updated portion by portion.
    const QList<qint32> skladniki = SprzetSkladniki(x, rejestr, z);
    for (qsizetype od = 0; od < skladniki.size(); od += SprzetPorcja) {
        const QList<qint32> czesc = skladniki.mid(od, SprzetPorcja);
        QList<jet::Value> p{na, rejestr};
        for (qint32 k : czesc)
            p << k;
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = ? WHERE indrkv = ? And indkvi IN (%1)")
                                 .arg(SprzetZnakiZapytania(czesc.size())),
                             p, jet::dbFailOnError);
    }
}
