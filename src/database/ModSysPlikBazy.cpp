// Saving the open database under another name, repairing it and renaming its file.
#include "ModSysKonserwacja.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IBazaSelektor.h"
#include "IDesktop.h"
#include "KonserwacjaKroki.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazaStrony.h"
#include "ModSysBazy.h"
#include "ModSysFile.h"
#include "ModSysRegKeys.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/files/FileLock.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace konserwacja;

void BaseSaveAs(IBazaSelektor& cmbBaza)
{
    // The starting folder is remembered before the dialog, and folderWroc restores it afterwards.
    const QString programFolder = QDir::currentPath();
    const auto folderWroc = [&] { QDir::setCurrent(programFolder); };
    const QString sciezka = cmbBaza.Value();
    QString cel;
    try {
        QString folder;
        QString plik;
        PathSplit(sciezka, folder, plik);
        FileDialogOptions o;
        // The title shows the file name without its last four characters.
        o.title = QStringLiteral("Zapisz bazę: ") + plik.left(plik.size() - 4) + QStringLiteral(" jako...");
        o.initDir = folder;
        o.fileName = plik;
        o.filter = QStringLiteral("Baza danych MS Access (*.mdb)|*.mdb");
        o.confirmOverwrite = false; // asked below, with "Nie" preselected
        const QString wybrana = Desktop().FileSave(o);
        // An empty choice means the dialog was cancelled.
        if (wybrana.isEmpty()) {
            folderWroc();
            MousePointerDefault();
            return;
        }
        cel = KonserwacjaRozszerzenie(wybrana);
        // Saving onto the open database itself is refused, since the copy would overwrite its own
        // source.
        if (KonserwacjaTenSamPlik(cel, sciezka)) {
            Desktop().MsgBox(QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + sciezka,
                             Msg::OK | Msg::Information);
            return;
        }
        // Default2 preselects No, so only an explicit Yes replaces an existing file.
        if (QFileInfo::exists(cel) &&
            Desktop().MsgBox(QStringLiteral("Plik o nazwie ") + cel +
                                 QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                             Msg::YesNo | Msg::Question | Msg::Default2) != MsgAnswer::Yes)
            return;
        // Windows are closed before the disconnect, and a refusal stops the save without touching
        // the connection.
        if (!oknaZamknij(QStringLiteral("Przed zapisaniem bazy wymagane jest zamknięcie wszystkich okien "
                                        "programu. Zamknąć okna i kontynuować?")))
            return;
    } catch (...) {
        folderWroc();
        ErrorShow(QStringLiteral("BaseSaveAs"));
        return;
    }

    // The program's own connection is dropped first so that trzymaj can take the exclusive hold.
    BaseDisconnect();
    MousePointerBusy();
    bool zapisana = false;
    QString grupaUwagi; // the register's group where the copy could not take it
    {
        // The hold lives only in this block, so the file is released before the logs are shown and
        // the database is reopened.
        jet::FileHold hold;
        if (trzymaj(hold, sciezka, QStringLiteral("Błąd kopiowania pliku: ") + cel,
                    QStringLiteral("BaseSaveAs"))) {
            try {
                // Leftovers of an interrupted run beside the target are cleared before the copy is
                // written there.
                IgnoreErrors("a leftover that cannot be removed now is removed by a later run", [&] {
                    const QFileInfo fi(cel);
                    jet::DBEngine::RemoveStaleTemporaries(fi.absolutePath(), fi.fileName());
                });
                // The hook may throw here, which fails the save before any file is written.
                krok("zapis");
                // A copy of the register, with its owner, group and mode whatever file it replaces.
                const std::optional<gid_t> grupaBazy = grupaPliku(sciezka);
                jet::DBEngine::CopyDatabase(sciezka, cel, jet::CopyRights::OfSource);
                zapisana = true;
                grupaUwagi = grupaTekst(cel, grupaBazy);
            } catch (...) {
                // Causes that bladPrzyczyna knows are already shown. Any other error gets the
                // generic box, with the error's description in its title.
                if (!bladPrzyczyna(QStringLiteral("BaseSaveAs"))) {
                    const ErrInfo blad = ErrCurrent();
                    MousePointerDefault();
                    Desktop().MsgBox(QStringLiteral("Aby wykonać kopię bazy wymagane jest zamknięcie innych "
                                                    "aplikacji korzystających z bazy."),
                                     Msg::OK | Msg::Exclamation,
                                     QStringLiteral("Błąd kopiowania pliku: ") + cel + QStringLiteral(" - ") +
                                         blad.Description);
                }
            }
        }
    }
    KonserwacjaDziennikiPokaz(sciezka);
    // The copy written is named: it is whole whatever the reopening meets.
    if (!ponownieOtworz(
            cmbBaza,
            (zapisana ? QStringLiteral("Kopia bazy została zapisana w pliku: ") +
                            QDir::toNativeSeparators(cel) + QStringLiteral(". ")
                      : QString()) +
                QStringLiteral("Ponowne otwarcie bazy: ") + QDir::toNativeSeparators(sciezka) +
                QStringLiteral(" po zapisaniu nie powiodło się. Zamknij i uruchom program ponownie."),
            Msg::OK | Msg::Critical, true))
        MousePointerDefault();
    // The group note is shown only after the reopen, and only when the copy's group differed.
    if (!grupaUwagi.isEmpty()) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Kopia bazy została zapisana w pliku: ") +
                             QDir::toNativeSeparators(cel) + QLatin1Char('.') + grupaUwagi,
                         Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
    }
    folderWroc();
    MousePointerDefault();
}

namespace {

// Repairs a closed database file under its exclusive hold: the original as it was, byte for byte, stays
// beside the file, where the user's data lives, under a name no other repair gives; the result is told,
// naming that copy. True when the file was repaired (it is then no longer remembered as the damaged file
// that failed to open).
bool naprawPlik(const QString& sciezka)
{
    const QString plik = QFileInfo(sciezka).fileName();
    jet::FileHold hold;
    // Without the hold nothing is touched and the result is false.
    if (!trzymaj(hold, sciezka, QStringLiteral("Komunikat"), QStringLiteral("BaseReapir")))
        return false;
    // The repaired file and the original kept beside it keep the register's owner, group and mode; what
    // they could not keep is told.
    const std::optional<gid_t> grupaBazy = grupaPliku(sciezka);
    try {
        krok("naprawa");
        // The group read before the repair is used to check both the repaired file and the kept
        // original. An empty original path means only the repaired file is checked.
        const jet::RepairResult wynik = jet::DBEngine::RepairDatabase(sciezka, SchemaTabeleDef(), true);
        const QString uwagi = grupaTekst(sciezka, grupaBazy) +
                              (wynik.original.isEmpty() ? QString() : grupaTekst(wynik.original, grupaBazy));
        MousePointerDefault();
        // The repaired file was read and written whole: no reason to read it all again.
        BazaStronyPowodUstaw(sciezka, QString());
        // If this file was the one remembered as damaged, that mark is cleared.
        if (!BazaUszkodzona().isEmpty() && KonserwacjaTenSamPlik(BazaUszkodzona(), sciezka))
            BazaUszkodzonaUstaw(QString());
        // Both outcomes count as repaired: a whole repair gets an information box, one with losses
        // gets a warning.
        if (wynik.whole())
            Desktop().MsgBox(NaprawaSukcesTekst(plik, wynik) + uwagi, Msg::OK | Msg::Information,
                             QStringLiteral("Komunikat"));
        else
            Desktop().MsgBox(NaprawaStratyTekst(plik, wynik) + uwagi, Msg::OK | Msg::Exclamation,
                             QStringLiteral("Komunikat"));
        return true;
    } catch (...) {
        MousePointerDefault();
        ErrorShow(QStringLiteral("BaseReapir"));
        return false;
    }
}

} // namespace

void BaseReapir(IBazaSelektor& cmbBaza, bool pytaj)
{
    const QString sciezka = cmbBaza.Value();
    const QString plik = QFileInfo(sciezka).fileName();
    // For an empty, missing or non-regular path the status is cleared and nothing else happens.
    // The non-regular case has already shown its error.
    if (sciezka.isEmpty() || !QFileInfo::exists(sciezka) ||
        !plikZwykly(sciezka, QStringLiteral("BaseReapir"))) {
        MousePointerDefault();
        status(QString());
        return;
    }
    // The user is asked only when pytaj is set.
    if (pytaj && Desktop().MsgBox(QStringLiteral("Wykonana zostanie próba naprawy bazy danych ") + plik +
                                      QStringLiteral(". Naprawić bazę danych?"),
                                  Msg::YesNo | Msg::Question) != MsgAnswer::Yes)
        return;
    if (!oknaZamknij(QStringLiteral("Przed wykonaniem naprawy bazy wymagane jest zamknięcie wszystkich okien "
                                    "programu. Zamknąć okna i kontynuować?")))
        return;

    // The disconnect comes after the windows are closed and before naprawPlik takes its hold.
    BaseDisconnect();
    status(QStringLiteral("Naprawa bazy ") + plik + QStringLiteral("..."));
    MousePointerBusy();
    // A repair refused or failed left the file as it was: its reopening is no reopening after a repair.
    const bool naprawiona = naprawPlik(sciezka);
    // The database is reopened whatever the repair's outcome, and the message tells whether a
    // repair had run.
    if (!ponownieOtworz(cmbBaza,
                        naprawiona
                            ? QStringLiteral("Ponowne otwarcie bazy po naprawie nie powiodło się. Zamknij i "
                                             "uruchom program ponownie.")
                            : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                             "program ponownie."),
                        Msg::OK | Msg::Critical))
        status(QString());
    MousePointerDefault();
    status(QString());
}

// The file is not the open database, so no windows are closed and no connection is dropped.
bool BaseReapirPlik(const QString& sciezka, bool pytaj)
{
    if (sciezka.isEmpty() || !QFileInfo::exists(sciezka) ||
        !plikZwykly(sciezka, QStringLiteral("BaseReapir"))) {
        MousePointerDefault();
        status(QString());
        return false;
    }
    // The file is not the open database: its full path tells which one is meant.
    if (pytaj &&
        Desktop().MsgBox(QStringLiteral("Wykonana zostanie próba naprawy bazy danych ") +
                             QDir::toNativeSeparators(sciezka) + QStringLiteral(". Naprawić bazę danych?"),
                         Msg::YesNo | Msg::Question) != MsgAnswer::Yes)
        return false;
    status(QStringLiteral("Naprawa bazy ") + QFileInfo(sciezka).fileName() + QStringLiteral("..."));
    MousePointerBusy();
    const bool wynik = naprawPlik(sciezka);
    MousePointerDefault();
    status(QString());
    return wynik;
}

bool BaseReapirPytaj(const QString& sciezka, const QString& stan, const QString& tytul)
{
    // The pointer is reset so the question is not shown under a busy cursor.
    MousePointerDefault();
    return Desktop().MsgBox(
               QStringLiteral("Baza: ") + QDir::toNativeSeparators(sciezka) +
                   QStringLiteral(" jest uszkodzona i ") + stan +
                   QStringLiteral(". Naprawa odczyta z pliku wszystkie dane, które się zachowały; "
                                  "oryginał pliku zostanie zachowany w kopii. Naprawić bazę teraz? "
                                  "Bazę można też naprawić później (menu Baza, polecenie Napraw)."),
               Msg::YesNo | Msg::Exclamation, tytul) == MsgAnswer::Yes;
}

bool BaseReapirZaproponuj(const QString& sciezka, const QString& stan, const QString& tytul)
{
    // The && runs the repair only after a Yes, and passes false so the user is not asked a second
    // time.
    return BaseReapirPytaj(sciezka, stan, tytul) && BaseReapirPlik(sciezka, false);
}

bool BaseRename(IBazaSelektor& cmbBaza, const QString& sciezka, const QString& staraNazwa,
                const QString& nowaNazwa)
{
    // The names are compared case-sensitively, so a change of letter case alone still goes on to
    // the rename.
    if (staraNazwa == nowaNazwa)
        return true;
    if (!KonserwacjaNazwaPoprawna(nowaNazwa)) {
        Desktop().MsgBox(QStringLiteral("Nazwa bazy danych: ") + nowaNazwa +
                             QStringLiteral(" jest nieprawidłowa. Nazwa nie może być pusta, zawierać znaków "
                                            "\\ / : * ? \" < > | ani dwóch kropek obok siebie."),
                         Msg::OK | Msg::Exclamation, QStringLiteral("Błąd zmiany nazwy bazy danych"));
        return false;
    }
    // The new file stays in the same folder and always gets the ".mdb" extension.
    const QString nowaSciezka =
        wFolderze(QFileInfo(sciezka).absolutePath(), nowaNazwa + QStringLiteral(".mdb"));
    const QString folder = KonserwacjaFolderRoboczy();
    // The safety copy is named after KonserwacjaNazwa. With no work folder the path stays empty,
    // and the step below fails with ErrInvalidPath.
    const QString kopia =
        folder.isEmpty()
            ? QString()
            : wFolderze(folder, KonserwacjaNazwa(sciezka) + QStringLiteral(" przed zmianą nazwy.mdb"));
    // Only letter case changes on a file system that ignores it: the same file, nothing to replace.
    const bool zastap = QFileInfo::exists(nowaSciezka) && !KonserwacjaTenSamPlik(nowaSciezka, sciezka);
    // Default2 preselects No before an existing file is replaced.
    if (zastap &&
        Desktop().MsgBox(QStringLiteral("Baza danych o nazwie: ") + nowaNazwa +
                             QStringLiteral(" istnieje na dysku. Baza może zawierać dane. Zamiana nazwy bazy "
                                            "spowoduje usunięcie istniejącego pliku bazy. Operacja jest "
                                            "nieodwracalna. Kontynuować?"),
                         Msg::YesNo | Msg::Question | Msg::Default2) != MsgAnswer::Yes)
        return false;

    BaseDisconnect();
    MousePointerBusy();
    bool wynik = false;
    // The lambda lets each early return release both holds at its end, before the logs are shown
    // and the database is reopened.
    [&] {
        jet::FileHold hold;
        jet::FileHold holdNowej;
        const QString tytul = QStringLiteral("Błąd zmiany nazwy bazy danych");
        const QString procedura = QStringLiteral("BaseRename");
        // When another file is to be replaced, that file must also be held exclusively.
        if (!trzymaj(hold, sciezka, tytul, procedura) ||
            (zastap && !trzymaj(holdNowej, nowaSciezka, tytul, procedura)))
            return;
        try {
            if (kopia.isEmpty())
                throw DzError(jet::ErrInvalidPath, QStringLiteral("Brak folderu roboczego."));
            // The file is renamed in its own folder; a file the user may only read keeps its name.
            jet::DBEngine::RequireWritableFolder(QFileInfo(sciezka).absolutePath());
            jet::DBEngine::RequireWritableFile(sciezka);
            // Replacing another file also requires owning that file.
            if (zastap)
                jet::DBEngine::RequireOwnFile(nowaSciezka, QStringLiteral("zastąpić"));
            krok("kopia");
            // The safety copy is written before the rename, so the original survives a failed
            // rename.
            jet::DBEngine::CopyDatabase(sciezka, kopia);
        } catch (...) {
            // A known cause has already been shown; any other error gets the copy warning.
            if (bladPrzyczyna(QStringLiteral("BaseRename")))
                return;
            ErrIgnore("the warning below tells the user");
            MousePointerDefault();
            Desktop().MsgBox(
                QStringLiteral("Błąd kopiowania pliku: ") + sciezka +
                    QStringLiteral(". Sprawdź, czy baza nie jest otwarta przez inny program i/lub "
                                   "użytkownika oraz ilość wolnego miejsca na dysku."),
                Msg::OK | Msg::Exclamation, QStringLiteral("Błąd zmiany bazy danych"));
            return;
        }
        try {
            krok("zmiana nazwy");
            jet::DBEngine::RenameDatabase(sciezka, nowaSciezka, true);
        } catch (...) {
            // The file keeps its name: its copy in the work folder is no longer needed.
            usunPlik(kopia);
            if (bladPrzyczyna(QStringLiteral("BaseRename")))
                return;
            // A rename happens whole or not at all: the file keeps its old name.
            ErrIgnore("the warning below tells the user");
            MousePointerDefault();
            Desktop().MsgBox(
                QStringLiteral("Błąd zmiany nazwy bazy: ") + staraNazwa +
                    QStringLiteral(". Sprawdź, czy baza nie jest otwarta przez inny program i/lub "
                                   "użytkownika."),
                Msg::OK | Msg::Exclamation, QStringLiteral("Błąd zmiany nazwy bazy danych"));
            return;
        }
        // The lock file of the old path is cleared once the file bears the new name.
        jet::FileLock::removeUnused(sciezka);
        wynik = true;
    }();
    // The logs kept aside from beside a file the rename replaced are named with it.
    KonserwacjaDziennikiPokaz(sciezka);
    if (wynik) {
        // The registry key and the list entry follow the new name only when the rename succeeded.
        RegBaseKeyRename(staraNazwa, nowaNazwa, nowaSciezka);
        const int i = cmbBaza.ListIndex();
        if (i >= 0 && i < BazaLista.size()) {
            BazaLista[i].Sciezka = nowaSciezka;
            BazaLista[i].Nazwa = nowaNazwa + QStringLiteral(".mdb");
        }
        // Clicks are blocked while the list is refilled and the new path selected, so these
        // changes trigger no click handling. The previous block state is then restored.
        const bool blokada = cmbBaza.BlockClick();
        cmbBaza.SetBlockClick(true);
        BaseListFill(cmbBaza);
        cmbBaza.SetValue(nowaSciezka);
        cmbBaza.SetBlockClick(blokada);
    }
    // The reopen uses the selector's value, which is the new path after a success and the old one
    // otherwise. Its result does not change wynik.
    ponownieOtworz(
        cmbBaza,
        QStringLiteral("Ponowne otwarcie bazy po zmianie nazwy nie powiodło się. Zamknij i uruchom "
                       "program ponownie."),
        Msg::OK | Msg::Critical);
    MousePointerDefault();
    return wynik;
}
