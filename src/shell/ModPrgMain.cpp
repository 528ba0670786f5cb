#include "ModPrgMain.h"

#include "DzError.h"
#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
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

QString AppHelpFile;

namespace {

// Every step of the start-up runs on its own: an error inside one is ignored and the next one runs.
template <typename F> void krok(F&& f)
{
    IgnoreErrors("a step of the start-up that fails is skipped (the routines report their own errors)", f);
}

// A step on the main window, which the user may have closed during an earlier wait (a message, a login,
// the upgrade tool): then it does not run.
template <typename F> void krok(const QPointer<mdiMenu>& okno, F&& f)
{
    if (okno)
        krok([&] { f(*okno); });
}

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
    MousePointerBusy();

    QPointer<frmSplash> splash;
    krok([&] {
        splash = new frmSplash;
        splash->show();
        QApplication::processEvents();
    });

    krok([] { RegPakietKeyCreate(); });
    krok([] { RegPakietKeyOpen(); });
    krok([] { KolorTlaOdczyt(); });

    bool koniec = false;
    krok([&] { koniec = SingleInstance(); });
    if (koniec) {
        if (splash)
            splash->close();
        MousePointerDefault();
        return false;
    }

    krok([] { HelpFileUstaw(); });

    QPointer<mdiMenu> okno = new mdiMenu;
    okno->setAttribute(Qt::WA_DeleteOnClose);

    MousePointerBusy();

    bool znaleziona = false;
    krok(okno, [&](mdiMenu& m) { znaleziona = BazaListaStart(m.cmbBaza()); });

    krok(okno, [](mdiMenu&) { PrintEnable(false); });

    if (znaleziona) {
        krok(okno, [](mdiMenu& m) { BazaPolaczZWyboru(m.cmbBaza()); });
        if (BazaPolaczona) {
            krok(okno, [](mdiMenu&) { RegisterServices().BazaOdczyt(); });
            krok(okno, [](mdiMenu& m) { UzytkownikZWyboru(m.cmbBaza()); });
        }
        krok(okno, [](mdiMenu&) { PrintEnable(false); });
        krok(okno, [](mdiMenu& m) { m.StartOkno(); });
        krok(okno, [](mdiMenu&) { TimerSet(OptAutoRefresh.toInt()); });
    }
    // Without a database only opening one is offered.
    if (!BazaPolaczona)
        krok(okno, [](mdiMenu& m) { m.BazaBrak(); });

    MousePointerDefault();
    // The user closed the main window before the start-up ended: the program ends with it.
    return !okno.isNull();
}
