// Compacting a database file: the file is copied into the work folder, the copy compacted into a second
// file there, the result test-opened and moved in over the database, then test-opened in its place; the
// copy taken first puts the file back when the last test fails.
#include "ModSysKonserwacja.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "KonserwacjaKroki.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/files/FileLock.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QFile>
#include <QFileInfo>

using namespace konserwacja;

namespace {

const QString Tytul = QStringLiteral("Błąd defragmentacji bazy");

} // namespace

void BaseDefrag(const QString& sciezka, const QString& haslo, bool wymus)
{
    const QString klucz = KonserwacjaKlucz(sciezka);
    const QString regKlucz = RegBaseKeyPath(klucz);
    QString wlacz = RegRead(regKlucz, QStringLiteral("Defragmentacja"), QString());
    QString potwierdz = RegRead(regKlucz, QStringLiteral("Defragmentacja potwierdz"), QString());
    if (wymus) {
        wlacz = QStringLiteral("1");
        potwierdz = QStringLiteral("1");
    }
    if (wlacz != QLatin1String("1"))
        return;

    const QString dataTekst = RegRead(regKlucz, QStringLiteral("Defragmentacja data"), QString());
    const QString coDni = RegRead(regKlucz, QStringLiteral("Defragmentacja co dni"), QString());
    if (!wymus && !KonserwacjaTermin(dataTekst, coDni, Desktop().Now())) {
        status(QString());
        return;
    }
    // The last run as stored (an unreadable text as it stands), or that there was none.
    const QString ostatnio =
        dataTekst.isEmpty() ? QStringLiteral(". Defragmentacja tej bazy nie była dotąd wykonywana.")
                            : QStringLiteral(". Ostatni raz defragmentacja została wykonana: ") + dataTekst +
                                  QStringLiteral(".");
    if (potwierdz == QLatin1String("1") &&
        Desktop().MsgBox(QStringLiteral("Wykonana zostanie defragmentacja bazy: ") + klucz + ostatnio +
                             QStringLiteral(" Wykonać defragmentację teraz?"),
                         Msg::YesNo | Msg::Question | Msg::Default2,
                         QStringLiteral("Defragmentacja bazy")) != MsgAnswer::Yes)
        return;

    status(QStringLiteral("Defragmentacja bazy ") + klucz + QStringLiteral("..."));
    jet::FileHold hold;
    // The compacted file would be this user's: another's is refused before anything is written.
    if (!trzymaj(hold, sciezka, Tytul, QStringLiteral("BaseDefrag")) ||
        !wlasny(sciezka, QStringLiteral("zdefragmentować"), QStringLiteral("BaseDefrag"))) {
        status(QString());
        return;
    }
    // The compacted file keeps the register's owner, group and mode; what it could not keep is told.
    const std::optional<gid_t> grupaBazy = grupaPliku(sciezka);
    const QString folder = KonserwacjaFolderRoboczy();
    const QString nazwa = KonserwacjaNazwa(sciezka);
    const QString przed = wFolderze(folder, nazwa + QStringLiteral(" przed defrag.mdb"));
    const QString po = wFolderze(folder, nazwa + QStringLiteral(" po defrag.mdb"));
    // A failed step leaves no work file either, unless the message names it as the one to put back.
    const auto usun = [&] {
        for (const QString& f : {przed, po})
            usunPlik(f);
    };
    usun();

    // 1. The copy that puts the file back when anything later fails.
    try {
        if (folder.isEmpty())
            throw DzError(jet::ErrInvalidPath, QStringLiteral("Brak folderu roboczego."));
        // The compacted file takes the database's place in its own folder.
        jet::DBEngine::RequireWritableFolder(QFileInfo(sciezka).absolutePath());
        krok("kopia");
        jet::DBEngine::CopyDatabase(sciezka, przed);
    } catch (...) {
        usun();
        if (bladPrzyczyna(QStringLiteral("BaseDefrag"))) {
            status(QString());
            return;
        }
        ErrIgnore("the warning below tells the user");
        Desktop().MsgBox(QStringLiteral("Defragmentacja bazy: ") + klucz +
                             QStringLiteral(" nie powiodła się. Błąd kopiowania pliku. Sprawdź, czy baza nie "
                                            "jest otwarta przez innego użytkownika lub program. Sprawdź "
                                            "ilość wolnego miejsca na dysku."),
                         Msg::OK | Msg::Exclamation, Tytul);
        status(QString());
        return;
    }

    // 2. Compacting and the test of its result, both in the work folder: the database is untouched.
    bool zbita = false;
    try {
        krok("kompaktowanie");
        jet::DBEngine::CompactDatabase(przed, po, haslo);
        zbita = true;
        krok("test");
        probaOtwarcia(po, haslo);
    } catch (...) {
        usun();
        // A damaged file (its copy could not be compacted whole): the repair is what can help.
        if (!zbita && StruktonBladUszkodzenia(ErrCurrent().Number)) {
            ErrIgnore("the damage is told with the offer of the repair");
            BaseReapirZaproponuj(sciezka, QStringLiteral("nie może zostać zdefragmentowana"), Tytul);
        } else {
            ErrorShow(QStringLiteral("BaseDefrag"));
        }
        status(QString());
        return;
    }

    // 3. The result moves in over the database in one step and is tested there.
    bool zamieniona = false;
    try {
        krok("zamiana");
        jet::DBEngine::CopyDatabase(po, sciezka);
        zamieniona = true;
        krok("test po zamianie");
        probaOtwarcia(sciezka, haslo);
    } catch (...) {
        ErrIgnore("the warning below tells the user and the copy taken first is put back");
        Desktop().MsgBox(QStringLiteral("Defragmentacja bazy: ") + klucz +
                             QStringLiteral(" nie powiodła się. Sprawdź, czy baza nie jest otwarta przez "
                                            "innego użytkownika lub program. Sprawdź ilość wolnego miejsca "
                                            "na dysku. Zostanie przywrócona ostatnia wersja bazy."),
                         Msg::OK | Msg::Exclamation, Tytul);
        try {
            // A swap that failed left the database as it was: nothing to put back.
            krok("przywrocenie");
            if (zamieniona)
                jet::DBEngine::CopyDatabase(przed, sciezka);
            usun();
        } catch (...) {
            ErrorShow(QStringLiteral("BaseDefrag"));
            Desktop().MsgBox(
                QStringLiteral("Nie można przywrócić ostatniej wersji bazy. Plik bazy znajduje się w "
                               "folderze: ") +
                    przed +
                    QStringLiteral(". Sprawdź ilość wolnego miejsca na dysku (opróżnij kosz), usuń przyczynę "
                                   "błędu, a następnie przekopiuj plik do katalogu: ") +
                    sciezka,
                Msg::OK | Msg::Exclamation, Tytul);
        }
        status(QString());
        return;
    }

    // The work files of a run that succeeded are not needed any more.
    usun();
    hold.release();
    RegSave(regKlucz, QStringLiteral("Defragmentacja data"), KonserwacjaDataTekst(Desktop().Now()));
    // Journals set aside, and a group the file could not keep, are told whatever the setting: the file
    // beside the database is the user's, and so is the register.
    const QString obce = DziennikiTekst(QFileInfo(sciezka).fileName()) + grupaTekst(sciezka, grupaBazy);
    // Only a value that reads as false keeps the success message back.
    if (potwierdz != QLatin1String("0") &&
        potwierdz.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Defragmentacja bazy: ") + klucz +
                             QStringLiteral(" została wykonana pomyślnie.") + obce,
                         Msg::OK | Msg::Information, QStringLiteral("Sukces"));
    } else if (!obce.isEmpty()) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Defragmentacja bazy: ") + klucz + QLatin1Char('.') + obce,
                         Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
    }
    status(QString());
}
