#include "ModPrgMain.h"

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
    try {
        f();
    } catch (...) {
    }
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
    AppHelpFile = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Deruroraz.chm")));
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

    auto* okno = new mdiMenu;
    okno->setAttribute(Qt::WA_DeleteOnClose);

    MousePointerBusy();

    bool znaleziona = false;
    krok([&] { znaleziona = BazaListaStart(okno->cmbBaza()); });

    krok([] { PrintEnable(false); });

    if (znaleziona) {
        krok([&] { BazaPolaczZWyboru(okno->cmbBaza()); });
        if (BazaPolaczona) {
            krok([] { RegisterServices().BazaOdczyt(); });
            krok([&] { UzytkownikZWyboru(okno->cmbBaza()); });
        }
        krok([] { PrintEnable(false); });
        krok([&] { okno->StartOkno(); });
        krok([] { TimerSet(OptAutoRefresh.toInt()); });
    }
    // Without a database only opening one is offered.
    if (!BazaPolaczona)
        krok([&] { okno->BazaBrak(); });

    MousePointerDefault();
    return true;
}
