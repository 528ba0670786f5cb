#include "AppInfo.h"
#include "BazaKomendy.h"
#include "DesktopGui.h"
#include "DialogiKomendy.h"
#include "DzApplication.h"
#include "FiltryKomendy.h"
#include "KoniecTestowy.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysBazaStrony.h"
#include "ModSysKoniec.h"
#include "PanelKomendy.h"
#include "PracownicyKomendy.h"
#include "PrzedmiotyKomendy.h"
#include "RapPoczta.h"
#include "RaportyKomendy.h"
#include "RejestryKomendy.h"
#include "RejestrySerwisy.h"
#include "SlownikiOkna.h"
#include "UzytkownicyKomendy.h"
#include "dlgError.h"

int main(int argc, char* argv[])
{
    // SIGTERM, SIGHUP and SIGINT end the program as the session's end does, from its first moment.
    KoniecSygnalyInstaluj();
    KoniecTestowyKrok("aplikacja");
    DzApplication app(argc, argv);
    QApplication::setApplicationName(AppProductName());
    DesktopGuiInstall();
    ErrorReporterInstall();
    RejestrySerwisy rejestry;
    RegisterServicesSet(&rejestry);
    RejestryKomendyInstaluj();
    SlownikiKomendyInstaluj();
    PracownicyKomendyInstaluj();
    PrzedmiotyKomendyInstaluj();
    PanelKomendyInstaluj();
    DialogiKomendyInstaluj();
    UzytkownicyKomendyInstaluj();
    FiltryKomendyInstaluj();
    RaportyKomendyInstaluj();
    BazaKomendyInstaluj();
    // Every route that meets a log of unknown origin beside a register asks the user.
    BazaStronyDziennikiUstaw();
    // Report files mailed in earlier runs are not kept.
    RapPocztaSprzatnij();

    KoniecTestowyOdpowiedzi();
    // The start-up creates and opens the settings keys first; everything after reads its options from them.
    // On every way out the connection ends here, while the process's statics still stand: its log is
    // checkpointed and its lock file removed, so the next start finds the register closed cleanly.
    if (!Main()) {
        BaseDisconnect();
        return 0;
    }
    // A test ends the program as a user or the system does: Baza › Zakończ, the main window closed, the
    // session's end, a signal.
    KoniecTestowyPoStarcie(KoniecTestowyZakoncz);
    const int wynik = app.exec();
    BaseDisconnect();
    RapPocztaKoniec();
    return wynik;
}
