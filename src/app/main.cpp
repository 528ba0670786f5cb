#include "AppInfo.h"
#include "DesktopGui.h"
#include "ModPrgMain.h"
#include "dlgError.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppProductName());
    DesktopGuiInstall();
    ErrorReporterInstall();

    // The start-up creates and opens the settings keys first; everything after reads its options from them.
    if (!Main())
        return 0;
    return app.exec();
}
