#include "KoniecTestowy.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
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
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(okno, &esc);
    });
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
        if (n > 0 || (n < 0 && errno == EINTR))
            return; // only the end of the input ends the program
        wejscie->setEnabled(false);
        koniec();
    });
}
