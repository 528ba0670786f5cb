#include "ModPrgBazy.h"

#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazy.h"
#include "ModSysKoniec.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The selector as the start-up hands it over: once the end of the program is asked for it counts as gone,
// and no further database is checked, logged in to or added.
class SelektorStartu : public VorComboBazaSelektor
{
public:
    using VorComboBazaSelektor::VorComboBazaSelektor;
    bool Present() const override { return !KoniecZadany() && VorComboBazaSelektor::Present(); }
};

} // namespace

BazaInfo* BazaWybrana(VorCombo* cmbBaza)
{
    if (!cmbBaza)
        return nullptr;
    const int i = cmbBaza->ListIndex();
    if (i < 0 || i >= BazaLista.size())
        return nullptr;
    return &BazaLista[i];
}

bool BazaListaStart(VorCombo* cmbBaza)
{
    SelektorStartu selektor(cmbBaza);
    BazaKlucze.clear();
    if (RegEnumKeys(BazyDanychKlucz(), BazaKlucze)) {
        BazyListaZnanaZapisz();
        return BaseListRead(selektor);
    }
    // The first database is made once: never again after the user removed every known database.
    if (BazyListaZnana() || !BazaPierwszaUtworz())
        return false;
    BazaKlucze.clear();
    if (!RegEnumKeys(BazyDanychKlucz(), BazaKlucze))
        return false;
    return BaseListRead(selektor);
}

bool BazaPierwszaUtworz()
{
    try {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
        const QString nazwa = QStringLiteral("Deruroraz");
        const QString sciezka =
            QDir::toNativeSeparators(QDir(folder).filePath(nazwa + QStringLiteral(".mdb")));

        // A database left by an earlier first start is taken again, never overwritten.
        if (!QFileInfo::exists(sciezka)) {
            const QString strukton = StruktonZnajdz();
            if (strukton.isEmpty())
                return false;
            ProgramRun run;
            run.program = strukton;
            run.arguments = {sciezka};
            if (!Desktop().RunProgram(run).Ok() || !QFileInfo(sciezka).isFile())
                return false;
        }

        RegBaseKeySave(nazwa, sciezka);
        BazyListaZnanaZapisz();
        // Its administrator has no password: he is the user to log in, without a dialog.
        if (RegRead(ProgramKey, QStringLiteral("Uzytkownik"), QString()).isEmpty())
            RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        return true;
    } catch (...) {
        ErrorShow(QStringLiteral("BazaPierwszaUtworz"));
        return false;
    }
}

bool BazaPolaczZWyboru(VorCombo* cmbBaza)
{
    const BazaInfo* info = BazaWybrana(cmbBaza);
    return BaseConnect(cmbBaza->Value().toString(), info ? info->Haslo : QString(),
                       info && info->TylkoOdczyt);
}

void UzytkownikZWyboru(VorCombo* cmbBaza)
{
    const BazaInfo* info = BazaWybrana(cmbBaza);
    BaseSetUser(BazaDatabase, info ? info->Uzytkownik : QString());
}

QString BazaOtwartaSciezka()
{
    return BazaDatabase.isNothing() ? QString() : BazaDatabase.Name();
}
