#include "ModPrgMain.h"

#include "DzError.h"
#include "IRegisterServices.h"
#include "KoniecTestowy.h"
#include "ModPrgBazy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysKoniec.h"
#include "ModSysProgram.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "frmSplash.h"
#include "mdiMenu.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <functional>
#include <optional>

QString AppHelpFile;

namespace {

// Every step of the start-up runs on its own: an error inside one is ignored and the next one runs.
template <typename F> void krok(F&& f)
{
    IgnoreErrors("a step of the start-up that fails is skipped (the routines report their own errors)", f);
}

// A step of the start-up, named for the test hand (KoniecTestowyKrok).
struct Krok
{
    const char* nazwa;
    std::function<void()> wykonaj;
};

} // namespace

void KolorTlaOdczyt()
{
    KolorTla = RegRead(ProgramKey, QStringLiteral("Kolor tla"), KolorTlaDomyslny);
}

void HelpFileUstaw()
{
    const QString folder = FolderPomoc.isEmpty()
                               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Help"))
                               : FolderPomoc;
    AppHelpFile = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Deruroraz.html")));
}

bool Main()
{
    // Steps let events run (messages, the login, a progress window, the start window's making): an end
    // asked for meanwhile is recorded and carried out before the next step, so that no step outlives the
    // main window or the database.
    std::optional<KoniecWstrzymanie> wstrzymanie(std::in_place);
    MousePointerBusy();

    QPointer<frmSplash> splash;
    QPointer<mdiMenu> okno;
    bool porzucony = false; // another copy runs and the user declined a second one
    bool znaleziona = false;

    // Steps on the main window do not run without it; the database's steps only with a known database.
    const Krok kroki[] = {
        {"splash",
         [&] {
             splash = new frmSplash;
             splash->show();
             QApplication::processEvents();
         }},
        {"klucze", [] { RegPakietKeyCreate(); }},
        {"opcje", [] { RegPakietKeyOpen(); }},
        {"kolor", [] { KolorTlaOdczyt(); }},
        {"instancja", [&] { porzucony = SingleInstance(); }},
        {"pomoc", [] { HelpFileUstaw(); }},
        {"okno",
         [&] {
             okno = new mdiMenu;
             okno->setAttribute(Qt::WA_DeleteOnClose);
             okno->StanWczytany = false;
             MousePointerBusy();
         }},
        {"bazy",
         [&] {
             if (okno)
                 znaleziona = BazaListaStart(okno->cmbBaza());
         }},
        {"druk",
         [&] {
             if (okno)
                 PrintEnable(false);
         }},
        {"polaczenie",
         [&] {
             if (okno && znaleziona)
                 BazaPolaczZWyboru(okno->cmbBaza());
         }},
        {"rejestr",
         [&] {
             if (okno && znaleziona && BazaPolaczona)
                 RegisterServices().BazaOdczyt();
             if (okno)
                 okno->StanWczytany = true;
         }},
        {"uzytkownik",
         [&] {
             if (okno && znaleziona && BazaPolaczona)
                 UzytkownikZWyboru(okno->cmbBaza());
         }},
        {"druk",
         [&] {
             if (okno && znaleziona)
                 PrintEnable(false);
         }},
        {"okno start",
         [&] {
             if (okno && znaleziona)
                 okno->StartOkno();
         }},
        {"zegar",
         [&] {
             if (okno && znaleziona)
                 TimerSet(OptAutoRefresh.toInt());
         }},
        // Without a database only opening one is offered.
        {"bez bazy",
         [&] {
             if (okno && !BazaPolaczona)
                 okno->BazaBrak();
         }},
    };

    // An end recorded during a step is carried out: the main window closes, the connection with it. True
    // when the program ends; a main window kept open goes on with the next step.
    const auto koniec = [&] {
        if (!KoniecZadany())
            return false;
        wstrzymanie.reset();
        if (!KoniecWykonaj()) {
            wstrzymanie.emplace();
            return false;
        }
        delete okno.data();
        if (splash)
            splash->close();
        MousePointerDefault();
        return true;
    };

    for (const Krok& k : kroki) {
        KoniecTestowyKrok(k.nazwa);
        if (koniec())
            return false;
        krok(k.wykonaj);
        if (porzucony) {
            if (splash)
                splash->close();
            MousePointerDefault();
            return false;
        }
    }
    if (koniec())
        return false;

    MousePointerDefault();
    return !okno.isNull();
}
