// The start-up of the program or of the creator tool in a process of its own, without the tests' locale
// set-up; afterwards it prints the C library's numeric locale as "LC_NUMERIC=<name>".
//   sonda kontrola            a plain Qt application object only
//   sonda program             the program's application object
//   sonda strukton [args...]  the tool's start-up and run (its window closes as soon as it is shown)
//   sonda polaczenie <file>   the program's connection opened on the file and left open when main() returns
#include "DzApplication.h"
#include "ModSysBaza.h"
#include "StruktonStart.h"

#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// The tool's window would wait for the user: its event loop ends as soon as it runs.
void zakonczPetle()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(zakonczPetle)

int main(int argc, char* argv[])
{
    const auto tryb = [&](const char* nazwa) { return argc > 1 && std::strcmp(argv[1], nazwa) == 0; };
    int kod = 0;
    if (tryb("kontrola")) {
        QApplication app(argc, argv);
    } else if (tryb("program")) {
        DzApplication app(argc, argv);
    } else if (tryb("strukton")) {
        kod = StruktonStart(argc - 1, argv + 1);
    } else if (tryb("polaczenie") && argc == 3) {
        QCoreApplication app(argc, argv);
        ErrInfo blad;
        kod = BaseConnect(QString::fromLocal8Bit(argv[2]), QString(), false, false, &blad) ? 0 : 1;
    } else {
        std::fputs("sonda kontrola|program|strukton [argumenty]|polaczenie plik\n", stderr);
        return 2;
    }
    std::printf("LC_NUMERIC=%s\n", std::setlocale(LC_NUMERIC, nullptr));
    return kod;
}
