#include "ModPrgBazy.h"

#include "ErrorShow.h"
#include "ModPrgZastepcze.h"
#include "ModSysBaza.h"
#include "ModSysLogin.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "jet/DBEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QList<BazaInfo> BazaLista;
QStringList BazaKlucze;

namespace {

QString BazyDanychKlucz()
{
    return SuiteKey + QStringLiteral("\\Bazy danych");
}

// A database the program may list: the file opens and a user logs in to it.
bool BazaSprawdz(const QString& sciezka, QString& uzytkownik)
{
    try {
        jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
        const bool ok = BaseLogin(db, uzytkownik, true);
        db.Close();
        return ok;
    } catch (...) {
        ErrorShow(QStringLiteral("BazaSprawdz"));
        return false;
    }
}

} // namespace

const BazaInfo* BazaWybrana(VorCombo* cmbBaza)
{
    return BazaWybranaEdycja(cmbBaza);
}

BazaInfo* BazaWybranaEdycja(VorCombo* cmbBaza)
{
    if (!cmbBaza)
        return nullptr;
    const int i = cmbBaza->ListIndex();
    if (i < 0 || i >= BazaLista.size())
        return nullptr;
    return &BazaLista[i];
}

void BazaDodaj(VorCombo* cmbBaza, const QString& tekst, const BazaInfo& info)
{
    const bool blokada = cmbBaza->NoEvents();
    cmbBaza->SetNoEvents(true);
    bool jest = false;
    for (int i = 0; i < cmbBaza->ListCount(); ++i)
        if (cmbBaza->ItemValue(i).toString() == info.Sciezka)
            jest = true;
    if (!jest) {
        cmbBaza->AddEntry(info.Sciezka, tekst);
        BazaLista.append(info);
    }
    cmbBaza->SetValue(info.Sciezka);
    cmbBaza->SetNoEvents(blokada);
}

bool BazaListaStart(VorCombo* cmbBaza)
{
    BazaKlucze.clear();
    if (!RegEnumKeys(BazyDanychKlucz(), BazaKlucze))
        return BazaPierwszaUtworz(cmbBaza);
    return BazaListaCzytaj(cmbBaza);
}

bool BazaListaCzytaj(VorCombo* cmbBaza)
{
    bool znaleziona = false;
    for (int i = 0; i + 1 < BazaKlucze.size(); ++i) {
        try {
            const QString klucz = RegBaseKeyPath(BazaKlucze.at(i));
            const QString sciezka = RegRead(klucz, QStringLiteral("Folder"), QString());
            const QString aktywna = RegRead(klucz, QStringLiteral("Aktywna"), QString());
            if (aktywna != QLatin1String("1") || sciezka.isEmpty() || !QFileInfo(sciezka).isFile())
                continue;
            QString uzytkownik = RegRead(ProgramKey, QStringLiteral("Uzytkownik"), QString());
            if (!BazaSprawdz(sciezka, uzytkownik))
                continue;
            BazaInfo info;
            info.Nazwa = QFileInfo(sciezka).fileName();
            info.Sciezka = sciezka;
            info.Uzytkownik = uzytkownik;
            BazaDodaj(cmbBaza, BazaKlucze.at(i), info);
            znaleziona = true;
        } catch (...) {
        }
    }
    try {
        const QString baza = RegParProgRead(QStringLiteral("Baza"), QString());
        if (!baza.isEmpty()) {
            const bool blokada = cmbBaza->NoEvents();
            cmbBaza->SetNoEvents(true);
            for (int i = 0; i < cmbBaza->ListCount(); ++i)
                if (cmbBaza->ItemText(i) == baza)
                    cmbBaza->SetListIndex(i);
            cmbBaza->SetNoEvents(blokada);
        }
    } catch (...) {
    }
    return znaleziona;
}

QString StruktonPlik()
{
#ifdef Q_OS_WIN
    return QStringLiteral("strukton.exe");
#else
    return QStringLiteral("strukton");
#endif
}

QString StruktonSciezka()
{
    for (const QString& folder : {FolderPakiet, QCoreApplication::applicationDirPath()}) {
        if (folder.isEmpty())
            continue;
        const QString plik = QDir(folder).filePath(StruktonPlik());
        if (QFileInfo(plik).isFile())
            return plik;
    }
    return QString();
}

bool BazaPierwszaUtworz(VorCombo* cmbBaza)
{
    try {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
        const QString nazwa = QStringLiteral("Deruroraz");
        const QString sciezka =
            QDir::toNativeSeparators(QDir(folder).filePath(nazwa + QStringLiteral(".mdb")));

        // A database left from an earlier first start is taken again, never overwritten.
        if (!QFileInfo(sciezka).exists()) {
            const QString strukton = StruktonSciezka();
            if (strukton.isEmpty())
                return false;
            if (ProgramUruchomICzekaj(strukton, {sciezka}) != 0 || !QFileInfo(sciezka).isFile())
                return false;
        }

        QString uzytkownik = QStringLiteral("AD");
        if (!BazaSprawdz(sciezka, uzytkownik))
            return false;
        RegBaseKeySave(nazwa, sciezka);
        BazaKlucze = QStringList{nazwa, QString()};

        BazaInfo info;
        info.Nazwa = QFileInfo(sciezka).fileName();
        info.Sciezka = sciezka;
        info.Uzytkownik = uzytkownik;
        BazaDodaj(cmbBaza, nazwa, info);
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
