/*
 * Menu rights, the start-window choices and list refreshes for this program, plus hooks that do
 * nothing. Each refresh looks up a form by name and calls it only when it is open and implements
 * IKarRefresh.
 */
#include "ModPrgFun.h"

#include "IKarRefresh.h"
#include "IMainWindowUser.h"
#include "ModSysForm.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "WindowRegistry.h"

#include <QWidget>

namespace {

// The commands that MenuUprawnieniaDozwolone refuses and that MenuUprawnienia switches on or off.
const QStringList KomendyD = {QStringLiteral("mnuSloGrupyPra"),    QStringLiteral("mnuSloGrupyPrzed"),
                              QStringLiteral("mnuSloJednostki"),   QStringLiteral("mnuSloDzialy"),
                              QStringLiteral("mnuNarzKreRejestr"), QStringLiteral("mnuParRejestr")};

void odswiez(const QString& okno, bool useFilter)
{
    QWidget* w = nullptr;
    // A window that is not open, or cannot refresh itself, is left alone.
    if (!FormFind(okno, w))
        return;
    if (auto* k = FormAs<IKarRefresh>(w))
        k->KarRefresh(useFilter);
}

} // namespace

bool MenuUprawnieniaDozwolone(const QString& command)
{
    // A 'D' anywhere in the rights level refuses these commands; every other command stays
    // allowed.
    return !(KomendyD.contains(command) && UzytPoziom.contains(u'D'));
}

void MenuUprawnienia()
{
    IMainWindowUser* m = MainWindowUser();
    if (!m)
        return;
    for (const QString& k : KomendyD)
        m->CommandEnable(k, MenuUprawnieniaDozwolone(k));
}

void StartOknoLista(VorCombo& combo)
{
    combo.Clear();
    // The empty key stands for no start window.
    combo.AddEntry(QString(), QStringLiteral("(brak)"));
    combo.AddEntry(QStringLiteral("Panel"), QStringLiteral("Panel operacyjny"));
    combo.AddEntry(QStringLiteral("Przedmioty"), QStringLiteral("Kartoteka przedmiotów"));
    combo.AddEntry(QStringLiteral("Pracownicy"), QStringLiteral("Pracownicy"));
}

void PanelRefresh(const QString&)
{
    odswiez(QStringLiteral("karKVPAN"), true);
}

void KarPrzedmiotyRefresh()
{
    odswiez(QStringLiteral("karKVKAR"), false);
}

void KarPracownicyRefresh()
{
    odswiez(QStringLiteral("karSWPRA"), false);
}

void PrgSlownikRefresh(const QString&) {}

// Returns false and leaves flaga untouched.
bool PrgReplikaZapisz(const QString&, bool&, const QString&, const QString&, const QString&)
{
    return false;
}
