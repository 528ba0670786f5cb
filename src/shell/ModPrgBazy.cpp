#include "ModPrgBazy.h"

#include "ErrorShow.h"
#include "ModPrgZastepcze.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazy.h"
#include "ModSysLogin.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"
#include "jet/DBEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    VorComboBazaSelektor selektor(cmbBaza);
    BazaKlucze.clear();
    if (!RegEnumKeys(BazyDanychKlucz(), BazaKlucze))
        return BazaPierwszaUtworz(selektor);
    return BaseListRead(selektor);
}

bool BazaPierwszaUtworz(IBazaSelektor& cmbBaza)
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
            if (ProgramUruchomICzekaj(strukton, {sciezka}) != 0 || !QFileInfo(sciezka).isFile())
                return false;
        }

        // The program made the file itself: it is opened without the full test. Its administrator has no
        // password, so he logs in without a dialog (one who was given a password since is asked for it).
        BazaInfo info;
        info.Nazwa = QFileInfo(sciezka).fileName();
        info.Sciezka = sciezka;
        info.Uzytkownik = QStringLiteral("AD");
        {
            jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
            const bool zalogowany = BaseLogin(db, info.Uzytkownik, true);
            db.Close();
            if (!zalogowany)
                return false;
        }
        RegBaseKeySave(nazwa, sciezka);
        BazaKlucze = QStringList{nazwa, QString()};

        const bool blokada = cmbBaza.BlockClick();
        cmbBaza.SetBlockClick(true);
        cmbBaza.AddItem(nazwa, sciezka);
        BazaLista.append(info);
        cmbBaza.SetValue(sciezka);
        cmbBaza.SetBlockClick(blokada);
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
