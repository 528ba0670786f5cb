/*
 * Each function first checks that DZ_TEST_KONIEC is set and otherwise returns without doing
 * anything; KoniecTestowyKrok also needs DZ_TEST_KONIEC_KROK. A 50 ms timer on the application
 * looks at the active modal window, writes its name once and sends it Esc on every tick. A socket
 * notifier on standard input waits for the input to end and then runs the caller's koniec.
 * KoniecTestowyZakoncz picks the way to end from the variable's value, and KoniecTestowyKrok calls
 * it at once or from the event loop when the step name matches.
 */
#include "KoniecTestowy.h"

#include "IMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

QString KoniecTestowy()
{
    return qEnvironmentVariable("DZ_TEST_KONIEC");
}

void KoniecTestowyOdpowiedzi()
{
    if (KoniecTestowy().isEmpty())
        return;
    auto* zegar = new QTimer(qApp);
    // The mutable QPointer remembers the window named last; it turns null when that window is
    // destroyed, so a new window at the same address is still named.
    QObject::connect(zegar, &QTimer::timeout, [ostatnie = QPointer<QWidget>()]() mutable {
        QWidget* okno = QApplication::activeModalWidget();
        if (!okno || !okno->isVisible())
            return;
        // A window that stays (a wait for another program ignores Esc) is named once.
        if (okno != ostatnie) {
            ostatnie = okno;
            QString tekst = okno->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(okno))
                tekst += QStringLiteral(": ") + box->text();
            std::fprintf(stderr, "okno: %s\n", tekst.toUtf8().constData());
            std::fflush(stderr);
        }
        // sendEvent delivers the Esc at once, and it is sent again on every 50 ms tick for as long
        // as the window stays open.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(okno, &esc);
    });
    // The timer's parent is the application, and nothing stops it, so it runs until the
    // application ends.
    zegar->start(50);
}

void KoniecTestowyPoStarcie(std::function<void()> koniec)
{
    if (KoniecTestowy().isEmpty())
        return;
    std::fputs("uruchomiony\n", stdout);
    std::fflush(stdout);
    auto* wejscie = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(wejscie, &QSocketNotifier::activated, [wejscie, koniec = std::move(koniec)] {
        char znak;
        const ssize_t n = ::read(STDIN_FILENO, &znak, 1);
        // A byte read, or a read cut short by a signal, leaves the notifier armed; end of input
        // (0) or any other error switches it off before koniec runs, because a closed input keeps
        // firing and koniec would otherwise run again.
        if (n > 0 || (n < 0 && errno == EINTR))
            return; // only the end of the input ends the program
        wejscie->setEnabled(false);
        koniec();
    });
}

void KoniecTestowyZakoncz()
{
    const QString jak = KoniecTestowy();
    if (jak == QLatin1String("sygnal")) {
        ::raise(SIGTERM);
        return;
    }
    if (jak == QLatin1String("sesja")) {
        QEvent koniec(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &koniec);
        return;
    }
    // Any other value ("menu" included) triggers the main form's "mnuZakoncz" action if one is
    // found; without a main form nothing happens.
    IMainWindow* glowne = MainWindow();
    QWidget* okno = glowne ? glowne->MainForm() : nullptr;
    if (!okno)
        return;
    if (jak == QLatin1String("okno")) {
        okno->close();
    } else if (auto* zakoncz = okno->findChild<QAction*>(QStringLiteral("mnuZakoncz"))) {
        zakoncz->trigger();
    }
}

void KoniecTestowyKrok(const char* krok)
{
    const QString gdzie = qEnvironmentVariable("DZ_TEST_KONIEC_KROK");
    if (gdzie.isEmpty() || KoniecTestowy().isEmpty())
        return;
    // With "przed:aplikacja" and krok "aplikacja" the program ends right here; with "w:aplikacja"
    // the end is queued with a zero timer, which needs an application object to post to.
    if (gdzie == QStringLiteral("przed:") + QLatin1String(krok))
        KoniecTestowyZakoncz();
    else if (qApp && gdzie == QStringLiteral("w:") + QLatin1String(krok))
        QTimer::singleShot(0, qApp, KoniecTestowyZakoncz);
}
