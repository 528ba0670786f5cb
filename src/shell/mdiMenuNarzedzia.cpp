// The Baza and Narzędzia commands of the main window: opening a database, the maintenance sequence around
// compacting and the archive copy, the change of user, and the suite's tools.
#include "mdiMenuKomendy.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IBazaKonserwacja.h"
#include "IDesktop.h"
#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazy.h"
#include "ModSysForm.h"
#include "ModSysKonserwacja.h"
#include "ModSysLogin.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>

namespace {

enum class Konserwacja { Defragmentacja, Archiwizacja };

// Windows other than the main window that are loaded.
bool inneOkna()
{
    // True as soon as one registered form has a kind other than "mdi".
    for (QWidget* w : WindowRegistry::Forms())
        if (WindowRegistry::FormKind(w) != QLatin1String("mdi"))
            return true;
    return false;
}

void konserwacja(mdiMenu& m, Konserwacja rodzaj)
{
    const bool defrag = rodzaj == Konserwacja::Defragmentacja;
    // A copy needs its folder: that is told before any window closes.
    if (!defrag && !KopiaFolderSprawdz(m.cmbBaza()->Value().toString()))
        return;
    if (inneOkna()) {
        const QString co = defrag ? QStringLiteral("defragmentacji") : QStringLiteral("archiwizacji");
        const MsgAnswer odp = Desktop().MsgBox(
            QStringLiteral("Przed wykonaniem %1 bazy wymagane jest zamknięcie wszystkich okien programu. "
                           "Zamknąć okna i kontynuować?")
                .arg(co),
            Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Komunikat"));
        if (odp != MsgAnswer::Yes)
            return;
        // Every window is asked to close. One that refuses leaves the database busy.
        FormCloseAll();
        // A window that refused to close keeps the database: nothing more happens.
        if (inneOkna())
            return;
    }
    // The chosen entry's path, password and read-only flag are read before BaseDisconnect. They
    // are needed to reopen the same file afterwards.
    const BazaInfo* wybrana = BazaWybrana(m.cmbBaza());
    const QString sciezka = m.cmbBaza()->Value().toString();
    const QString haslo = wybrana ? wybrana->Haslo : QString();
    const bool tylkoOdczyt = wybrana && wybrana->TylkoOdczyt;

    BaseDisconnect();
    try {
        // When no maintenance service is present, the database is only disconnected and opened
        // again.
        if (IBazaKonserwacja* k = BazaKonserwacja()) {
            if (defrag)
                k->BaseDefrag(sciezka, haslo, true);
            else
                k->BaseArchiw(sciezka, haslo, true);
        }
    } catch (...) {
        // The operation reports its own errors; the database is opened again whatever happened.
        ErrIgnore("the maintenance operation reports its own errors");
    }
    // The file is reopened with the same parameters whether the operation succeeded or not.
    if (BaseConnect(sciezka, haslo, tylkoOdczyt)) {
        // A window that stayed open reads the file as it is now.
        m.OknaBazaZmiana();
        return;
    }
    Desktop().MsgBox(defrag ? QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło się. Zamknij "
                                             "i uruchom program ponownie.")
                            : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program "
                                             "ponownie."),
                     Msg::OK | Msg::Critical, QStringLiteral("Błąd otwarcia bazy"));
    // A failed reopening puts the menus in their lost state, so a later choice in the selector can
    // connect again through BazaZmien.
    m.BazaBrak();
}

void zmienUzytkownika(mdiMenu& m)
{
    if (!BazaPolaczona)
        return;
    IgnoreErrors("the previous user stays logged in when the change fails", [&m] {
        QString indoso;
        // A cancelled login or an empty user id leaves the current user unchanged.
        if (!BaseLogin(BazaDatabase, indoso, true) || indoso.isEmpty())
            return;
        const int i = m.cmbBaza()->ListIndex();
        // The new user is stored in the selector's current entry. The bounds check covers a
        // selector index with no matching list entry.
        if (i >= 0 && i < BazaLista.size())
            BazaLista[i].Uzytkownik = indoso;
        BaseSetUser(BazaDatabase, indoso);
    });
}

QString plikNarzedzia(const char* nazwa)
{
#ifdef Q_OS_WIN
    // On Windows, for example, "odnowik" becomes "odnowik.exe".
    return QLatin1String(nazwa) + QStringLiteral(".exe");
#else
    return QLatin1String(nazwa);
#endif
}

// The tool's path, or "" after the message that it is missing.
QString narzedzie(const QString& plik)
{
    const QString sciezka = NarzedzieZnajdz(plik);
    // The message is shown here, so callers only test for the empty path.
    if (sciezka.isEmpty())
        Desktop().MsgBox(NarzedzieBrakTekst(QStringLiteral("Nie można zlokalizować pliku: ") + plik,
                                            QStringLiteral(", plik ten powinien znajdować się w katalogu "
                                                           "programów pakietu Dembrix: ")),
                         Msg::OK | Msg::Information);
    return sciezka;
}

void uruchom(const QString& sciezka, const QStringList& argumenty)
{
    // The tool starts in its own folder.
    if (!Desktop().StartProgram(sciezka, argumenty, QFileInfo(sciezka).absolutePath()))
        Desktop().MsgBox(QStringLiteral("Nie można uruchomić programu: ") + sciezka, Msg::OK | Msg::Exclamation);
}

} // namespace

QStringList AktualizacjaArgumenty(const QDateTime& dataPliku, const QString& tytul)
{
    // Update tools older than the caption argument get the path alone.
    if (dataPliku > QDateTime(QDate(2005, 9, 25), QTime(0, 0)))
        return {tytul};
    return {};
}

void KomendyNarzedzia(mdiMenu& m, const KomendaWlasna& own)
{
    if (QMenu* menu = m.Menu(QStringLiteral("mnuParametry")))
        QObject::connect(menu, &QMenu::aboutToShow, &m, [&m] {
            IgnoreErrors("without a register the entry only stays as it was", [&m] {
                // Parametry > Rejestr is enabled only while the current register number is
                // positive. A failed lookup leaves the entry's state unchanged.
                m.CommandEnable(QStringLiteral("mnuParRejestr"), RegisterServices().RejestrBiezacyIndrkv() > 0);
            });
        });

    own("mnuBazaOtworz", [](mdiMenu& okno) {
        VorComboBazaSelektor selektor(okno.cmbBaza());
        // force is set, so the same path chosen again still reconnects. A cancelled dialog changes
        // nothing.
        if (BaseOpen(selektor))
            okno.BazaZmien(true);
    });
    own("mnuNarzDefrag", [](mdiMenu& okno) { konserwacja(okno, Konserwacja::Defragmentacja); });
    own("mnuNarzArchiw", [](mdiMenu& okno) { konserwacja(okno, Konserwacja::Archiwizacja); });
    own("mnuNarzZmienUzyt", zmienUzytkownika);
    own("mnuNarzKreator", [](mdiMenu&) {
        const QString sciezka = narzedzie(StruktonPlikNazwa());
        if (!sciezka.isEmpty())
            uruchom(sciezka, {});
    });
    own("mnuNarzWersja", [](mdiMenu& okno) {
        try {
            const QString sciezka = narzedzie(plikNarzedzia("odnowik"));
            if (sciezka.isEmpty())
                return;
            // The tool file's modification time decides whether the main window's caption is
            // passed.
            uruchom(sciezka, AktualizacjaArgumenty(QFileInfo(sciezka).lastModified(), okno.windowTitle()));
        } catch (...) {
            // Unlike the other tools, an exception here is shown with this handler's name as its
            // place.
            ErrorShow(QStringLiteral("mnuNarzWersja_Click"));
        }
    });
}
