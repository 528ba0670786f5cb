// Archive copies of a database and restoring the open database from a copy.
#include "ModSysKonserwacja.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IBazaSelektor.h"
#include "IDesktop.h"
#include "KonserwacjaKroki.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazyLista.h"
#include "ModSysFile.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/files/FileLock.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace konserwacja;

namespace {

const QString TytulKopii = QStringLiteral("Błąd kopiowania bazy");

enum class Kopia { Dobra, Starsza, Zla };

// What the chosen copy is: a database of this program opening with the database's password in this
// structure version, an older one, or anything else.
Kopia kopiaSprawdz(const QString& plik, const QString& haslo)
{
    try {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.InspectDatabase(plik, haslo);
        for (const char* tabela : {"dbprg", "dboso"})
            db.OpenRecordset(QStringLiteral("SELECT * FROM ") + QLatin1String(tabela), jet::dbOpenSnapshot)
                .Close();
        const std::optional<SchemaWersja> wersja = StruktonWersja(db);
        db.Close();
        ws.Close();
        if (!wersja || SchemaWersjaProgramu < *wersja)
            return Kopia::Zla;
        return *wersja < SchemaWersjaProgramu ? Kopia::Starsza : Kopia::Dobra;
    } catch (...) {
        ErrIgnore("a copy that does not open as a database of this program is refused with a message");
        return Kopia::Zla;
    }
}

// A new empty file beside the database, on its file system, for the copy being restored; it takes the
// owner, group and permissions of the database it replaces (as far as the user may give them).
QString plikObok(const QString& sciezka)
{
    return jet::DBEngine::TemporaryBeside(sciezka, QStringLiteral("odtwarzana"));
}

} // namespace

QString KopiaFolder(const QString& sciezka)
{
    const QString folder =
        RegRead(RegBaseKeyPath(KonserwacjaKlucz(sciezka)), QStringLiteral("Kopia folder"), QString());
    return folder.isEmpty() ? FolderArchiwum : folder;
}

bool KopiaFolderSprawdz(const QString& sciezka)
{
    if (!KopiaFolder(sciezka).isEmpty())
        return true;
    Desktop().MsgBox(QStringLiteral("Ustaw folder kopiowania. Menu Baza, polecenie Właściwości, zakładka "
                                    "Kopia bazy."),
                     Msg::OK | Msg::Exclamation, TytulKopii);
    return false;
}

void BaseArchiw(const QString& sciezka, const QString& haslo, bool wymus)
{
    Q_UNUSED(haslo); // the copy keeps whatever password the file has
    const QString klucz = KonserwacjaKlucz(sciezka);
    const QString regKlucz = RegBaseKeyPath(klucz);
    QString wlacz = RegRead(regKlucz, QStringLiteral("Kopia"), QString());
    QString potwierdz = RegRead(regKlucz, QStringLiteral("Kopia potwierdz"), QString());
    if (wymus) {
        wlacz = QStringLiteral("1");
        potwierdz = QStringLiteral("1");
    }
    if (wlacz != QLatin1String("1"))
        return;

    const QString dataTekst = RegRead(regKlucz, QStringLiteral("Kopia data"), QString());
    const QString coDni = RegRead(regKlucz, QStringLiteral("Kopia co dni"), QString());
    const QDateTime teraz = Desktop().Now();
    if (!wymus && !KonserwacjaTermin(dataTekst, coDni, teraz)) {
        status(QString());
        return;
    }
    // Without a copy folder nothing is asked.
    const QString folder = KopiaFolder(sciezka);
    if (!KopiaFolderSprawdz(sciezka)) {
        status(QString());
        return;
    }
    if (potwierdz == QLatin1String("1") &&
        Desktop().MsgBox(QStringLiteral("Wykonana zostanie kopia bazy: ") + klucz +
                             QStringLiteral(". Ostatni raz kopia została wykonana: ") +
                             (dataTekst.isEmpty() ? QStringLiteral("?") : dataTekst) +
                             QStringLiteral(". Wykonać kopię teraz?"),
                         Msg::YesNo | Msg::Question | Msg::Default2,
                         QStringLiteral("Archiwizacja bazy")) != MsgAnswer::Yes)
        return;

    status(QStringLiteral("Kopiowanie bazy ") + klucz + QStringLiteral("..."));
    jet::FileHold hold;
    if (!trzymaj(hold, sciezka, TytulKopii, QStringLiteral("BaseArchiw"))) {
        status(QString());
        return;
    }

    // Each copy is written beside its name and renamed over it: until a new copy is whole, the previous
    // one stays under its own name.
    const QString nazwa = KonserwacjaNazwa(sciezka);
    const QString kopia = wFolderze(folder, QStringLiteral("Kopia ") + nazwa + QStringLiteral(".mdb"));
    QStringList kopie{kopia};
    try {
        krok("kopia");
        // The copy takes the register's owner, group and mode, whatever an earlier copy had.
        jet::DBEngine::CopyDatabase(sciezka, kopia, jet::CopyRights::OfSource);
    } catch (...) {
        if (bladPrzyczyna(QStringLiteral("BaseArchiw"))) {
            status(QString());
            return;
        }
        ErrIgnore("the warning below tells the user");
        Desktop().MsgBox(QStringLiteral("Kopiowanie bazy: ") + klucz +
                             QStringLiteral(" nie powiodło się. Błąd kopiowania pliku. Sprawdź, czy baza nie "
                                            "jest otwarta przez innego użytkownika lub program. Sprawdź "
                                            "ilość wolnego miejsca na dysku."),
                         Msg::OK | Msg::Exclamation, TytulKopii);
        status(QString());
        return;
    }
    if (RegRead(regKlucz, QStringLiteral("Kopia dzienna"), QString()) == QLatin1String("1")) {
        const QString dzienna =
            wFolderze(folder, QStringLiteral("Kopia ") + nazwa + QStringLiteral(" z dnia ") +
                                  teraz.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb"));
        try {
            krok("kopia dzienna");
            jet::DBEngine::CopyDatabase(sciezka, dzienna, jet::CopyRights::OfSource);
            kopie << dzienna;
        } catch (...) {
            if (bladPrzyczyna(QStringLiteral("BaseArchiw"))) {
                status(QString());
                return;
            }
            ErrIgnore("the warning below tells the user");
            Desktop().MsgBox(QStringLiteral("Kopiowanie pliku dziennego bazy: ") + klucz +
                                 QStringLiteral(" nie powiodło się. Błąd kopiowania pliku. Sprawdź ilość "
                                                "wolnego miejsca na dysku."),
                             Msg::OK | Msg::Exclamation, TytulKopii);
            status(QString());
            return;
        }
    }
    hold.release();
    RegSave(regKlucz, QStringLiteral("Kopia data"), KonserwacjaDataTekst(teraz));
    // Journals set aside are named whatever the setting: the file beside the database is the user's, and so
    // are those kept aside from beside the copies replaced. So is a group a copy could not take.
    const std::optional<gid_t> grupaBazy = grupaPliku(sciezka);
    QString obce = DziennikiTekst(QFileInfo(sciezka).fileName());
    for (const QString& k : std::as_const(kopie))
        obce += grupaTekst(k, grupaBazy);
    if (potwierdz == QLatin1String("1")) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Kopia bazy: ") + klucz +
                             QStringLiteral(" została wykonana poprawnie. Kopia znajduje się w katalogu: ") +
                             folder + (obce.isEmpty() ? QString() : QLatin1Char('.') + obce),
                         Msg::OK | Msg::Information, QStringLiteral("Sukces"));
    } else if (!obce.isEmpty()) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Kopia bazy: ") + klucz + QLatin1Char('.') + obce,
                         Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
    }
    status(QString());
}

void BaseFromArchiw(IBazaSelektor& cmbBaza)
{
    const QString programFolder = QDir::currentPath();
    const auto folderWroc = [&] { QDir::setCurrent(programFolder); };
    const QString sciezka = cmbBaza.Value();
    QString folder;
    QString plik;
    QString wybrana;
    try {
        PathSplit(sciezka, folder, plik);
        FileDialogOptions o;
        o.title = QStringLiteral("Odtwórz z kopii: ") + plik.left(plik.size() - 4);
        o.initDir = FolderArchiwum;
        o.fileName = QStringLiteral("Kopia ") + plik;
        o.filter = QStringLiteral("Baza danych MS Access (*.mdb)|*.mdb");
        wybrana = Desktop().FileOpen(o);
        if (wybrana.isEmpty()) {
            folderWroc();
            MousePointerDefault();
            return;
        }
        wybrana = KonserwacjaRozszerzenie(wybrana);
        if (KonserwacjaTenSamPlik(wybrana, sciezka)) {
            Desktop().MsgBox(QStringLiteral("Baza archiwalna nie może być aktualną wersją bazy: ") + sciezka,
                             Msg::OK | Msg::Information);
            return;
        }
        if (!oknaZamknij(QStringLiteral("Przed odtworzeniem bazy wymagane jest zamknięcie wszystkich okien "
                                        "programu. Zamknąć okna i kontynuować?")))
            return;
        const QString data = QFileInfo(wybrana).lastModified().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
        if (Desktop().MsgBox(
                QStringLiteral("Aktualna wersja bazy: ") + sciezka +
                    QStringLiteral(" zostanie zastąpiona kopią: ") + wybrana + QStringLiteral(" z dnia ") +
                    data +
                    QStringLiteral(
                        ". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu "
                        "roboczego: ") +
                    FolderRoboczy + QStringLiteral(". Zastąpić aktualną wersję bazy kopią?"),
                Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Komunikat")) != MsgAnswer::Yes)
            return;
    } catch (...) {
        folderWroc();
        ErrorShow(QStringLiteral("BaseFromArchiw"));
        return;
    }

    BaseDisconnect();
    MousePointerBusy();
    QString odtwarzana;
    QString grupaUwagi; // the replaced register's group where the restored one could not take it
    [&] {
        if (FolderRoboczy.isEmpty() || !QFileInfo(FolderRoboczy).isDir()) {
            Desktop().MsgBox(QStringLiteral("Błędny folder roboczy: ") + FolderRoboczy +
                                 QStringLiteral(". Ustaw folder roboczy: Menu Narzędzia polecenie Parametry "
                                                "programu, zakładka FOldery."),
                             Msg::OK | Msg::Exclamation, QStringLiteral("Komunikat"));
            return;
        }
        jet::FileHold hold;
        // The restored file would be this user's: another's is refused before anything is written.
        if (!trzymaj(hold, sciezka, QStringLiteral("Komunikat"), QStringLiteral("BaseFromArchiw")) ||
            !wlasny(sciezka, QStringLiteral("odtworzyć z kopii"), QStringLiteral("BaseFromArchiw")))
            return;
        const int i = cmbBaza.ListIndex();
        const QString haslo = i >= 0 && i < BazaLista.size() ? BazaLista.at(i).Haslo : QString();
        // A database reached through a symbolic link is restored where the link leads; the link stays.
        const QString plikBazy = jet::FileLock::realPath(sciezka);

        // The chosen copy is taken beside the database and checked there; the copy itself and the
        // database stay untouched until the check passed. It takes the owner, group and mode of the
        // register it replaces (those of the copy where there is none).
        const std::optional<gid_t> grupaBazy = grupaPliku(plikBazy);
        Kopia stan = Kopia::Zla;
        try {
            odtwarzana = plikObok(plikBazy);
            krok("odtworzenie");
            jet::DBEngine::CopyDatabase(wybrana, odtwarzana,
                                        grupaBazy ? jet::CopyRights::OfReplaced : jet::CopyRights::OfSource);
            KonserwacjaDziennikiPokaz(wybrana);
            stan = kopiaSprawdz(odtwarzana, haslo);
        } catch (...) {
            if (bladPrzyczyna(QStringLiteral("BaseFromArchiw")))
                return;
            ErrIgnore("a copy that cannot be read is refused with the message below");
        }
        if (stan == Kopia::Starsza && !BaseStructUpdate(odtwarzana, QFileInfo(wybrana).fileName(), haslo))
            return; // the upgrade told the user why
        if (stan == Kopia::Zla) {
            Desktop().MsgBox(QStringLiteral("Plik: ") + wybrana +
                                 QStringLiteral(" nie jest kopią bazy programu: ") + AppTitle() +
                                 QStringLiteral(" albo nie otwiera się hasłem tej bazy. Aktualna wersja bazy "
                                                "nie została zmieniona."),
                             Msg::OK | Msg::Exclamation, QStringLiteral("Komunikat"));
            return;
        }

        const QString zapisana = wFolderze(FolderRoboczy, plik);
        try {
            krok("zapis");
            jet::DBEngine::CopyDatabase(sciezka, zapisana, jet::CopyRights::OfSource);
        } catch (...) {
            if (bladPrzyczyna(QStringLiteral("BaseFromArchiw")))
                return;
            const ErrInfo blad = ErrCurrent();
            Desktop().MsgBox(QStringLiteral("Błąd kopiowania pliku bazy: ") + sciezka,
                             Msg::OK | Msg::Exclamation, blad.Description);
            return;
        }
        try {
            krok("zamiana");
            jet::DBEngine::RenameDatabase(odtwarzana, plikBazy, true);
            grupaUwagi = grupaTekst(plikBazy, grupaBazy);
        } catch (...) {
            // The database is as it was: its copy in the work folder is no longer needed.
            usunPlik(zapisana);
            if (bladPrzyczyna(QStringLiteral("BaseFromArchiw")))
                return;
            // The rename either happened whole or not at all: the database is as it was.
            const ErrInfo blad = ErrCurrent();
            Desktop().MsgBox(QStringLiteral("Błąd kopiowania pliku z archiwum: ") + wybrana +
                                 QStringLiteral(". Przywrócona zostanie pierwotna wersja bazy."),
                             Msg::OK | Msg::Exclamation, blad.Description);
        }
    }();
    if (!odtwarzana.isEmpty())
        usunPlik(odtwarzana);
    KonserwacjaDziennikiPokaz(sciezka);

    ponownieOtworz(
        cmbBaza,
        QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
        Msg::OK | Msg::Critical);
    // Journals found beside the database (or beside the link that leads to it) that did not belong to it
    // were kept aside: the user is told where, and of a group the restored register could not keep.
    const QList<jet::SetAsideLog> obce = jet::DBEngine::TakeSetAsideLogs();
    if (!obce.isEmpty() || !grupaUwagi.isEmpty()) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Baza: ") + sciezka + QLatin1Char('.') +
                             DziennikiObceTekst(plik, obce) + grupaUwagi,
                         Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
    }
    folderWroc();
    MousePointerDefault();
}
