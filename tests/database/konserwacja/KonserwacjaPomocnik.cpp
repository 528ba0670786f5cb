// Runs one maintenance operation on a database and stops at a named step: prints "krok" and waits
// there until it is killed. The tests kill it to check that the file stays whole.
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysBazyLista.h"
#include "ModSysKonserwacja.h"
#include "ModSysSettings.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6)
        return 2;
    const QString operacja = a.at(1);
    const QString baza = a.at(2);
    const QString krok = a.at(3);
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    FolderRoboczy = a.at(4);
    FolderArchiwum = a.at(5);
    FakeMainWindow okno;
    FakeDesktop desktop;
    desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::Yes};
    BazaInfo wpis;
    wpis.Nazwa = baza.section(QLatin1Char('/'), -1);
    wpis.Sciezka = baza;
    BazaLista.append(wpis);
    KonserwacjaHookSet([krok](const QString& k) {
        if (k != krok)
            return;
        std::fputs("krok\n", stdout);
        std::fflush(stdout);
        QThread::sleep(600);
    });
    if (operacja == QLatin1String("defrag"))
        BaseDefrag(baza, QString(), true);
    else if (operacja == QLatin1String("archiw"))
        BaseArchiw(baza, QString(), true);
    return 1; // never reached the step
}
