/*
 * Turns the items of one register and one owner into a tree for the panel. PanelDrzewoCzytaj reads
 * the rows from kvkar and keeps only the text columns the register is set to show. PanelDrzewoUloz
 * sorts the rows in Polish name order, links each one under its parent, and walks depth first to
 * build flat nodes that hold their parent, level, position among siblings and child list. Rows
 * never reached from a root are appended as top-level nodes marked petla and shown by bare name:
 * those whose parent is not among the rows, that name themselves as parent, or that lie in a
 * cycle.
 */
#include "PanelDrzewa.h"

#include "ModSysBaza.h"
#include "ModSysRst.h"
#include "RejestrBiezacy.h"

#include "jet/dao/Recordset.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

// The key is 'W' followed by the item key: indkvi 42 gives "W42". An index out of range gives an
// empty string.
QString PanelDrzewoDane::Klucz(int wezel) const
{
    if (wezel < 0 || wezel >= wezly.size())
        return QString();
    return QLatin1Char('W') + QString::number(wezly[wezel].indkvi);
}

// Example: numkvi "K1", numser "S9", ilosc "2", indjed "szt" give "nazwa [K1, S9 - 2szt]". Empty
// or disabled parts are skipped, and the leading separator is removed.
QString WezelOpis(const QString& nazwa, const PanelWiersz& w, const RejestrBiezacyRekord& r)
{
    QString ogon;
    const auto dopisz = [&ogon](bool wlaczony, const QString& tekst) {
        if (wlaczony && !tekst.isEmpty())
            ogon += QStringLiteral(", ") + tekst;
    };
    dopisz(r.WysNumkvi, w.numkvi);
    dopisz(r.WysNumkat, w.numkat);
    dopisz(r.WysNumser, w.numser);
    if (r.WysIlosc) {
        const QString ilosc = w.ilosc + w.indjed;
        if (!ilosc.isEmpty())
            ogon += QStringLiteral(" - ") + ilosc;
    }
    if (r.WysCena && !w.cenazak.isEmpty())
        ogon += QStringLiteral(", ") + w.cenazak + QStringLiteral(" zł");
    if (ogon.startsWith(QLatin1String(", ")))
        ogon.remove(0, 2);
    else if (ogon.startsWith(QLatin1String(" - ")))
        ogon.remove(0, 3);
    return ogon.isEmpty() ? nazwa : nazwa + QStringLiteral(" [") + ogon + QLatin1Char(']');
}

PanelDrzewoDane PanelDrzewoUloz(const std::vector<PanelWiersz>& wiersze, const RejestrBiezacyRekord& rejestr)
{
    const int n = static_cast<int>(wiersze.size());

    // Polish name order through sort keys, equal names by key.
    QCollator kolator{QLocale(QLocale::Polish, QLocale::Poland)};
    kolator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> klucze;
    klucze.reserve(static_cast<size_t>(n));
    for (const PanelWiersz& w : wiersze)
        klucze.push_back(kolator.sortKey(w.nazwa));
    std::vector<int> porzadek(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        porzadek[static_cast<size_t>(i)] = i;
    // Equal names are ordered by key, so the order is the same on every read.
    std::sort(porzadek.begin(), porzadek.end(), [&](int a, int b) {
        const int c = klucze[static_cast<size_t>(a)].compare(klucze[static_cast<size_t>(b)]);
        return c != 0 ? c < 0 : wiersze[size_t(a)].indkvi < wiersze[size_t(b)].indkvi;
    });

    // If a key appears twice, insert keeps the later row.
    QHash<qint32, int> wierszKlucza;
    wierszKlucza.reserve(n);
    for (int i = 0; i < n; ++i)
        wierszKlucza.insert(wiersze[size_t(i)].indkvi, i);

    // Children of each row and the roots, both in name order.
    std::vector<std::vector<int>> dzieci(static_cast<size_t>(n));
    std::vector<int> korzenie;
    for (int i : porzadek) {
        const PanelWiersz& w = wiersze[size_t(i)];
        if (!w.maParent) {
            korzenie.push_back(i);
            continue;
        }
        const int p = wierszKlucza.value(w.parent, -1);
        // A parent missing from the rows or equal to the row itself adds no child link, so that
        // row is left for the loop after the walk.
        if (p >= 0 && p != i)
            dzieci[static_cast<size_t>(p)].push_back(i);
    }

    PanelDrzewoDane d;
    d.wezly.reserve(n);
    d.wezelKlucza.reserve(n);
    std::vector<bool> odwiedzony(static_cast<size_t>(n), false);
    // The row is marked as visited when it is added, so a row reachable twice becomes a node only
    // once.
    const auto dodaj = [&](int i, int rodzic, bool petla) {
        const PanelWiersz& w = wiersze[size_t(i)];
        PanelWezel wz;
        wz.indkvi = w.indkvi;
        wz.ikona = w.ikona;
        wz.rodzic = rodzic;
        wz.petla = petla;
        wz.opis = petla ? w.nazwa : WezelOpis(w.nazwa, w, rejestr);
        const int nowy = static_cast<int>(d.wezly.size());
        if (rodzic >= 0) {
            PanelWezel& r = d.wezly[rodzic];
            wz.poziom = r.poziom + 1;
            wz.wiersz = static_cast<int>(r.dzieci.size());
            r.dzieci.append(nowy);
        } else {
            wz.wiersz = static_cast<int>(d.korzenie.size());
            d.korzenie.append(nowy);
        }
        d.wezly.append(std::move(wz));
        d.wezelKlucza.insert(w.indkvi, nowy);
        odwiedzony[static_cast<size_t>(i)] = true;
        return nowy;
    };

    // Depth first without recursion: each stack entry is a row and the node of its set.
    std::vector<std::pair<int, int>> stos;
    for (int k : korzenie) {
        stos.push_back({k, -1});
        while (!stos.empty()) {
            const auto [i, rodzic] = stos.back();
            stos.pop_back();
            if (odwiedzony[static_cast<size_t>(i)])
                continue;
            const int wezel = dodaj(i, rodzic, false);
            const std::vector<int>& dz = dzieci[static_cast<size_t>(i)];
            // Children are pushed in reverse, so the first by name is popped and added first.
            for (auto it = dz.rbegin(); it != dz.rend(); ++it)
                if (!odwiedzony[static_cast<size_t>(*it)])
                    stos.push_back({*it, wezel});
        }
    }
    // Rows still unvisited are added in name order, as roots flagged petla.
    for (int i : porzadek)
        if (!odwiedzony[static_cast<size_t>(i)])
            dodaj(i, -1, true);
    return d;
}

PanelDrzewoDane PanelDrzewoCzytaj(const RejestrBiezacyRekord& rejestr, qint32 wlasciciel)
{
    // The forward-only read goes once through the rows of the register and owner.
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT parent, indkvi, nazwa, ilosc, indjed, ikona, numkvi, numkat, numser, cenazak "
                       "FROM kvkar WHERE indrkv = ? And indpra = ?"),
        {rejestr.Indrkv, wlasciciel}, jet::dbOpenForwardOnly);
    // Gives empty text for a column the register does not show or a null value, and WezelOpis
    // skips empty parts.
    const auto tekst = [&rs](int pole, bool potrzebny) {
        if (!potrzebny || rs.IsNull(pole))
            return QString();
        return RstToText(rs.Fields(pole)).toString();
    };
    std::vector<PanelWiersz> wiersze;
    for (; !rs.Eof(); rs.MoveNext()) {
        PanelWiersz w;
        w.maParent = !rs.IsNull(0);
        // The parent is read even when null; it is used only when maParent is set.
        w.parent = static_cast<qint32>(rs.GetInt64(0));
        w.indkvi = static_cast<qint32>(rs.GetInt64(1));
        w.nazwa = rs.GetText(2);
        w.ilosc = tekst(3, rejestr.WysIlosc);
        w.indjed = tekst(4, rejestr.WysIlosc);
        w.ikona = static_cast<qint32>(rs.GetInt64(5));
        w.numkvi = tekst(6, rejestr.WysNumkvi);
        w.numkat = tekst(7, rejestr.WysNumkat);
        w.numser = tekst(8, rejestr.WysNumser);
        w.cenazak = tekst(9, rejestr.WysCena);
        wiersze.push_back(std::move(w));
    }
    rs.Close();
    return PanelDrzewoUloz(wiersze, rejestr);
}
