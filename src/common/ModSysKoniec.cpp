#include "ModSysKoniec.h"

#include "DzError.h"
#include "IMainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_sygnal = 0; // a signal came and the event loop has not taken it yet
int g_sygnalGniazda[2] = {-1, -1};       // the handler wakes the event loop through [1]

bool g_zadany = false;
// Each end recorded or carried out gets a new number: a carrying-out queued for an earlier one does nothing.
quint64 g_numer = 0;
int g_wstrzymania = 0;
std::function<bool()> g_zamknij;

const int Sygnaly[] = {SIGTERM, SIGHUP, SIGINT};

// Refuses a modal window as Esc refuses it, from its own event loop.
void odmow(QWidget* okno)
{
    QMetaObject::invokeMethod(
        okno,
        [okno] {
            if (g_zadany && okno->isVisible())
                okno->close();
        },
        Qt::QueuedConnection);
}

bool modalne(const QWidget* w)
{
    return w->isWindow() && w->isModal();
}

// The application's filter: the session's end during held work is recorded, and once an end is recorded
// every modal window that shows is refused.
class Straznik : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == qApp && KoniecWstrzymany()) {
            // Not Qt's own quit: it would close the windows of the held work and end its waits half-way.
            KoniecZadaj();
            return true;
        }
        if (event->type() == QEvent::Show && g_zadany && watched->isWidgetType() &&
            modalne(static_cast<QWidget*>(watched)))
            odmow(static_cast<QWidget*>(watched));
        return false;
    }
};

void sygnalPrzyjmij();

// The application's filter, and the event loop's ear for the signals caught before the application
// object existed.
void straznikInstaluj()
{
    if (!qApp)
        return;
    static QPointer<Straznik> straznik;
    if (!straznik) {
        straznik = new Straznik(qApp);
        qApp->installEventFilter(straznik);
    }
    static QPointer<QSocketNotifier> wejscie;
    if (!wejscie && g_sygnalGniazda[0] >= 0) {
        wejscie = new QSocketNotifier(g_sygnalGniazda[0], QSocketNotifier::Read, straznik);
        QObject::connect(wejscie, &QSocketNotifier::activated, straznik, sygnalPrzyjmij);
    }
}

QWidget* oknoGlowne()
{
    IMainWindow* glowne = MainWindow();
    return glowne ? glowne->MainForm() : nullptr;
}

void bladSystemu(const char* dlaczego)
{
    IgnoreErrors(dlaczego, [] { throw std::system_error(errno, std::generic_category()); });
}

void sygnal(int)
{
    const int bladPrzerwanego = errno; // the interrupted code's
    g_sygnal = 1;
    const char znak = 'k';
    // Nothing that reports an error may run in a signal handler: a write that fails (a full socket already
    // holds a wake-up) leaves the flag, which alone stops the start-up at its next step.
    [[maybe_unused]] const ssize_t zapisane = ::write(g_sygnalGniazda[1], &znak, 1);
    errno = bladPrzerwanego;
}

// Each signal once: the handler gives way to the default action until the event loop took it.
void sygnalyUzbroj()
{
    struct sigaction akcja = {};
    akcja.sa_handler = sygnal;
    sigemptyset(&akcja.sa_mask);
    akcja.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int s : Sygnaly) {
        if (::sigaction(s, &akcja, nullptr) != 0)
            bladSystemu("without its handler the signal ends the program as by default");
    }
}

// Takes the signals that came: their wake-ups are read and the handler waits for the next one.
void sygnalOdbierz()
{
    g_sygnal = 0;
    if (g_sygnalGniazda[0] < 0)
        return;
    char bufor[16];
    for (;;) {
        const ssize_t n = ::read(g_sygnalGniazda[0], bufor, sizeof bufor);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            bladSystemu("a wake-up left unread wakes the event loop again, for nothing");
        break;
    }
    sygnalyUzbroj();
}

void sygnalPrzyjmij()
{
    sygnalOdbierz();
    // As the session manager ends the session.
    QEvent koniec(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &koniec);
}

} // namespace

bool KoniecZadany()
{
    return g_zadany || g_sygnal != 0;
}

void KoniecZadaj()
{
    if (g_zadany)
        return;
    g_zadany = true;
    ++g_numer;
    straznikInstaluj();
    if (QWidget* okno = oknoGlowne())
        okno->hide();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && modalne(w))
            odmow(w);
    }
}

KoniecWstrzymanie::KoniecWstrzymanie()
{
    straznikInstaluj();
    ++g_wstrzymania;
}

KoniecWstrzymanie::~KoniecWstrzymanie()
{
    if (--g_wstrzymania > 0 || !KoniecZadany() || !qApp)
        return;
    const quint64 numer = g_numer;
    QMetaObject::invokeMethod(
        qApp,
        [numer] {
            if (numer != g_numer || !KoniecZadany() || KoniecWstrzymany() || !KoniecWykonaj())
                return;
            if (!QGuiApplication::quitOnLastWindowClosed())
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible())
                    return;
            }
            // The main window was hidden when it closed: Qt counts no last window closed.
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

bool KoniecWstrzymany()
{
    return g_wstrzymania > 0;
}

std::function<bool()> KoniecZamknieciePrzez(std::function<bool()> zamknij)
{
    std::function<bool()> poprzednie = std::move(g_zamknij);
    g_zamknij = std::move(zamknij);
    return poprzednie;
}

bool KoniecWykonaj()
{
    ++g_numer;
    g_zadany = false;
    // A signal that asked for this end is taken with it.
    sygnalOdbierz();
    if (!g_zamknij || g_zamknij())
        return true;
    // A window kept open (its unsaved changes kept by the user): the program goes on.
    if (QWidget* okno = oknoGlowne())
        okno->show();
    return false;
}

void KoniecSygnalyInstaluj()
{
    if (g_sygnalGniazda[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_sygnalGniazda) != 0) {
        bladSystemu("without a wake-up the signals end the program as by default");
        g_sygnalGniazda[0] = g_sygnalGniazda[1] = -1;
        return;
    }
    sygnalyUzbroj();
    straznikInstaluj();
}
