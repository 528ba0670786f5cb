/*
 * Keeps one process-wide set of report arrays, filled from a panel tree through ISprzetDrzewo and
 * read back by SprzetTab. Every access goes through tablice(), which empties the arrays whenever
 * the database name or the current register differs from the one last recorded. This keeps data of
 * one register out of another's report.
 */
#include "SprzetWybor.h"

#include "ModSysBaza.h"
#include "RejestrBiezacy.h"

namespace {

struct Stan
{
    SprzetTablice tablice;
    QString baza;
    qint32 rejestr = 0;
};

Stan& stan()
{
    static Stan s;
    return s;
}

QString bazaTeraz()
{
    // With no open database the name counts as empty.
    return BazaDatabase.isNothing() ? QString() : BazaDatabase.Name();
}

// The arrays belong to the database and register of their filling; a switch of either empties them.
SprzetTablice& tablice()
{
    Stan& s = stan();
    const QString baza = bazaTeraz();
    if (s.baza != baza || s.rejestr != RejestrBiezacy.Indrkv) {
        s.tablice = {};
        s.baza = baza;
        s.rejestr = RejestrBiezacy.Indrkv;
    }
    return s.tablice;
}

} // namespace

qint32 SprzetKluczWezla(const QString& klucz)
{
    if (!klucz.startsWith(u'W'))
        return 0;
    bool ok = false;
    const qint32 k = klucz.mid(1).toInt(&ok);
    return ok ? k : 0;
}

const SprzetTablice& SprzetTab()
{
    return tablice();
}

void SprzetSelToTab(const ISprzetDrzewo& drzewo)
{
    QList<qint32>& sel = tablice().TabSprzetSel;
    // Example: selected node "W12" with "W15" highlighted gives {0, 12, 15}; with no selection
    // only the placeholder 0 stays.
    sel = {0};
    const int wybrany = drzewo.Wybrany();
    if (wybrany < 0)
        return;
    sel << SprzetKluczWezla(drzewo.Klucz(wybrany));
    const int n = drzewo.LiczbaWezlow();
    for (int i = 0; i < n; ++i) {
        if (i != wybrany && drzewo.Podswietlony(i))
            sel << SprzetKluczWezla(drzewo.Klucz(i));
    }
}

void SprzetStrToTab(const ISprzetDrzewo& drzewo)
{
    SprzetTablice& t = tablice();
    const int n = drzewo.LiczbaWezlow();
    t.TabSprzetInd = {0};
    t.TabSprzetPoz = {0};
    for (int i = 0; i < n; ++i) {
        t.TabSprzetInd << SprzetKluczWezla(drzewo.Klucz(i));
        t.TabSprzetPoz << drzewo.Poziom(i);
    }
    t.drzewo_wydruku = drzewo.Nazwa();
}

void SprzetTabWyczysc()
{
    tablice() = {};
}
