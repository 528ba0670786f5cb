/*
 * Deletes items. KoszUsun removes one item from the bin of the current register, and
 * PrzedmiotyUsun removes a selection that may span registers. Neither leaves components behind: an
 * item with children is refused, unless every child is in the same selection. PrzedmiotyUsun reads
 * the selection in chunks of SprzetPorcja keys and checks register rights, authors and components
 * for all of it before deleting anything. It then removes the attachments and the rows register by
 * register.
 */
#include "PrzedmiotUsun.h"

#include "BazaTransakcja.h"
#include "ModSysUprawnienia.h"
#include "RejestrBiezacy.h"

#include <QMap>
#include <QSet>

SprzetWynik KoszUsun(qint32 indkvi)
{
    const qint32 rejestr = RejestrBiezacy.Indrkv;
    if (!SprzetEdycjaDozwolona(rejestr))
        return SprzetWynik::Odmowa;
    SprzetWynik wynik = SprzetWynik::BezZmian;
    BazaTransakcja([&] {
        jet::Recordset ws = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT Indoso FROM kvkar WHERE indkvi = ?"), {indkvi}, jet::dbOpenForwardOnly);
        // A row that is not found counts as own; the DELETE then touches nothing and the result
        // stays BezZmian.
        const bool wlasny = ws.Eof() || UprWlasne(ws.Fields(0).Value().toString());
        ws.Close();
        if (!wlasny) {
            wynik = SprzetWynik::NieWlasny;
            return false;
        }
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT indkvi FROM kvkar WHERE indrkv = ? And parent = ?"), {rejestr, indkvi},
            jet::dbOpenForwardOnly);
        const bool maSkladniki = !rs.Eof();
        rs.Close();
        if (maSkladniki) {
            wynik = SprzetWynik::MaSkladniki;
            return false;
        }
        // The owner condition limits the delete to the bin: an item with any other owner matches
        // no row and gives BezZmian.
        BazaDatabase.Execute(
            QStringLiteral("DELETE FROM kvkar WHERE indrkv = ? And indkvi = ? And indpra = ?"),
            {rejestr, indkvi, WlascicielKosz}, jet::dbFailOnError);
        // The item's attached-file rows stay.
        if (BazaDatabase.RecordsAffected() == 0)
            return false;
        wynik = SprzetWynik::Zapisany;
        return true;
    });
    return wynik;
}

SprzetWynik PrzedmiotyUsun(const QList<qint32>& indkvi)
{
    // Duplicate keys collapse, so each item is read and deleted once; {5, 5, 8} becomes two keys.
    const QSet<qint32> wybrane(indkvi.begin(), indkvi.end());
    const QList<qint32> klucze(wybrane.begin(), wybrane.end());
    SprzetWynik wynik = SprzetWynik::BezZmian;
    BazaTransakcja([&] {
        QMap<qint32, QList<qint32>> wRejestrach; // register -> its selected items that exist
        QSet<QString> autorzy;                   // who saved the selected items
        bool maSkladniki = false;
        for (qsizetype od = 0; od < klucze.size(); od += SprzetPorcja) {
            const QList<qint32> czesc = klucze.mid(od, SprzetPorcja);
            const QList<jet::Value> p(czesc.begin(), czesc.end());
            const QString lista = SprzetZnakiZapytania(czesc.size());
            jet::Recordset rs = BazaDatabase.OpenRecordset(
                QStringLiteral("SELECT indkvi, indrkv, Indoso FROM kvkar WHERE indkvi IN (%1)").arg(lista), p,
                jet::dbOpenForwardOnly);
            for (; !rs.Eof(); rs.MoveNext()) {
                wRejestrach[qint32(rs.GetInt64(1))] << qint32(rs.GetInt64(0));
                autorzy << rs.Fields(2).Value().toString();
            }
            rs.Close();
            jet::Recordset sk = BazaDatabase.OpenRecordset(
                QStringLiteral("SELECT indkvi FROM kvkar WHERE parent IN (%1)").arg(lista), p,
                jet::dbOpenForwardOnly);
            // Stops at the first child outside the selection. Example: set 5 with components 6 and
            // 7 is deleted only with 6 and 7 selected; selecting just 5 and 6 gives MaSkladniki.
            for (; !sk.Eof() && !maSkladniki; sk.MoveNext())
                maSkladniki = !wybrane.contains(qint32(sk.GetInt64(0)));
            sk.Close();
        }
        // Only the registers of rows that exist are checked; a key that is not found adds no
        // register and no author.
        for (auto it = wRejestrach.cbegin(); it != wRejestrach.cend(); ++it) {
            if (!SprzetEdycjaDozwolona(it.key())) {
                wynik = SprzetWynik::Odmowa;
                return false;
            }
        }
        for (const QString& a : std::as_const(autorzy)) {
            if (!UprWlasne(a)) {
                wynik = SprzetWynik::NieWlasny;
                return false;
            }
        }
        if (maSkladniki) {
            wynik = SprzetWynik::MaSkladniki;
            return false;
        }
        // None of the selected keys exists, so the result stays BezZmian.
        if (wRejestrach.isEmpty())
            return false;
        for (auto it = wRejestrach.cbegin(); it != wRejestrach.cend(); ++it) {
            // Each register's attachments are removed before its rows, which are deleted in chunks
            // of SprzetPorcja keys.
            SprzetZalacznikiUsun(it.key(), it.value());
            for (qsizetype od = 0; od < it.value().size(); od += SprzetPorcja) {
                const QList<qint32> czesc = it.value().mid(od, SprzetPorcja);
                BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi IN (%1)")
                                         .arg(SprzetZnakiZapytania(czesc.size())),
                                     QList<jet::Value>(czesc.begin(), czesc.end()), jet::dbFailOnError);
            }
        }
        wynik = SprzetWynik::Zapisany;
        return true;
    });
    return wynik;
}
