#include "Strukton.h"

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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList argumenty = QCoreApplication::arguments();
    argumenty.removeFirst();
    return StruktonUruchom(argumenty, out, err, HasloWejscie);
}
