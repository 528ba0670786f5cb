#include "StruktonStart.h"

#include "AppInfo.h"
#include "DesktopGui.h"
#include "DzLocale.h"
#include "KoniecTestowy.h"
#include "Strukton.h"
#include "frmStrukton.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input; at a terminal it is asked for and typed without echo.
std::optional<QString> HasloWejscie()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios stary{};
    if (terminal) {
        std::fputs("Hasło bazy: ", stderr);
        std::fflush(stderr);
        if (tcgetattr(STDIN_FILENO, &stary) == 0) {
            termios nowy = stary;
            nowy.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &nowy);
        }
    }
    std::string linia;
    const bool jest = bool(std::getline(std::cin, linia));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &stary);
        std::fputs("\n", stderr);
    }
    if (!jest)
        return std::nullopt;
    if (!linia.empty() && linia.back() == '\r')
        linia.pop_back();
    return QString::fromStdString(linia);
}

// True when a window can be shown: a display, or a platform named by the environment.
bool EkranJest()
{
    for (const char* zmienna : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(zmienna))
            return true;
    return false;
}

// Without arguments the tool is a window of its own.
int Okno(int argc, char* argv[])
{
    QApplication app(argc, argv);
    DzLocaleSet();
    QApplication::setApplicationName(AppProductName());
    DesktopGuiInstall();
    KoniecTestowyOdpowiedzi();
    frmStrukton okno;
    okno.show();
    KoniecTestowyPoStarcie([&okno] { okno.close(); });
    return app.exec();
}

} // namespace

int StruktonStart(int argc, char* argv[])
{
    if (argc == 1 && EkranJest())
        return Okno(argc, argv);
    QCoreApplication app(argc, argv);
    DzLocaleSet();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList argumenty = QCoreApplication::arguments();
    argumenty.removeFirst();
    return StruktonUruchom(argumenty, out, err, HasloWejscie);
}
