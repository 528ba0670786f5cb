/*
 * Program-wide services: stopping a second running copy, opening files, web pages and a support
 * mail through the desktop (IDesktop), the main window's refresh timer and size, and refreshing
 * list windows. Each opening works the same way. The pointer shows busy only around
 * Desktop().OpenUrl, and a false result means nothing took the request. A DesktopFailed callback
 * sorts a failure while it is being handled: it rethrows the failure and reads its DzError number.
 * Messages are Polish and shown in message boxes, and failures that are only ignored go through
 * ErrIgnore.
 */
#include "ModSysProgram.h"

#include <QScreen>

#include "AppInfo.h"
#include "DesktopMail.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IGridRefresh.h"
#include "IMainWindow.h"
#include "ModSysMail.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWidget>

// Shared through the header's extern declaration; this file only zeroes it, in TimerSet.
int TimerLicznik = 0;

namespace {

// This is the callback given with the single-instance lock. It does nothing while there is no main
// window or main form yet.
void raiseMainWindow()
{
    IMainWindow* main = MainWindow();
    if (!main || !main->MainForm())
        return;
    QWidget* w = main->MainForm();
    w->showMaximized();
    w->raise();
    w->activateWindow();
}

} // namespace

bool SingleInstance()
{
    try {
        // Read before the lock is tried; a missing value reads as "1".
        const QString instancje = RegRead(ProgramKey, QStringLiteral("Instancje"), QStringLiteral("1"));
        // True means this copy now holds the lock and is the running copy, so the start goes on;
        // raiseMainWindow is what it runs when another copy asks later.
        if (Desktop().InstanceLock(AppProductName(), raiseMainWindow))
            return false;
        // With "1" a second copy starts without any question.
        if (instancje == QLatin1String("1"))
            return false;
        if (!Desktop().InstanceAnswers(AppProductName()))
            return false; // the lock holder does not answer: nothing to bring to the front
        const QString title = AppTitle();
        const MsgAnswer answer =
            Desktop().MsgBox(QStringLiteral("Aplikacja o nazwie ") + title +
                                 QStringLiteral(" została już uruchomiona. Uruchomić drugą kopię aplikacji?"),
                             Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Program ") + title);
        // Yes, and any answer other than No, starts the second copy; only No ends this start.
        if (answer != MsgAnswer::No)
            return false;
        // Only after No is the running copy brought forward, and True tells the caller to end the
        // start-up.
        Desktop().InstanceRaise(AppProductName());
        return true;
    } catch (...) {
        ErrIgnore("a failing check lets the start go on");
        return false;
    }
}

namespace {

const QString BrakProgramuTytul = QStringLiteral("Brak programu do otwarcia pliku");

// The suffix is compared in lower case, so "Index.HTM" counts as a web page and gets the browser
// wording in the messages.
bool stronaInternetowa(const QFileInfo& plik)
{
    static const QStringList rozszerzenia = {QStringLiteral("html"), QStringLiteral("htm"),
                                             QStringLiteral("xhtml")};
    return rozszerzenia.contains(plik.suffix().toLower());
}

// "pliki typu .pdf", or "pliki tego rodzaju" for a name without a suffix.
QString rodzajPlikow(const QFileInfo& plik)
{
    return plik.suffix().isEmpty() ? QStringLiteral("pliki tego rodzaju")
                                   : QStringLiteral("pliki typu .") + plik.suffix().toLower();
}

// This wording is for a program that was found but failed to open the file, unlike
// PlikBezProgramuTekst, which is for no program at all.
QString nieOtwartyTekst(const QString& sciezka)
{
    const QFileInfo plik(sciezka);
    const QString pokaz = QDir::toNativeSeparators(sciezka);
    if (stronaInternetowa(plik))
        return QStringLiteral("Przeglądarka internetowa nie otworzyła pliku: ") + pokaz +
               QStringLiteral(". Spróbuj ponownie lub otwórz plik w przeglądarce.");
    return QStringLiteral("Program, który otwiera ") + rodzajPlikow(plik) +
           QStringLiteral(", nie otworzył pliku: ") + pokaz + QStringLiteral(". Spróbuj ponownie.");
}

// The hint, when given, follows after one space; the caption is always BrakProgramuTytul.
void brakProgramu(const QString& sciezka, const PlikTeksty& teksty)
{
    QString tekst = PlikBezProgramuTekst(sciezka);
    if (!teksty.wskazowka.isEmpty())
        tekst += QLatin1Char(' ') + teksty.wskazowka;
    Desktop().MsgBox(tekst, Msg::OK | Msg::Information, BrakProgramuTytul);
}

void brakPliku(const PlikTeksty& teksty)
{
    Desktop().MsgBox(teksty.brak, Msg::OK | Msg::Information, teksty.brakTytul);
}

} // namespace

QString PlikBezProgramuTekst(const QString& sciezka)
{
    const QFileInfo plik(sciezka);
    const QString poczatek =
        QStringLiteral("Nie można otworzyć pliku: ") + QDir::toNativeSeparators(sciezka) + QStringLiteral(". ");
    if (stronaInternetowa(plik))
        return poczatek + QStringLiteral("Na tym komputerze nie ma przeglądarki internetowej ustawionej jako "
                                         "domyślna.");
    return poczatek + QStringLiteral("Na tym komputerze nie ma programu, który otwiera ") + rodzajPlikow(plik) +
           QLatin1Char('.');
}

// A missing file is reported first, so a path that does not exist never reaches HasDefaultProgram.
bool PlikSprawdz(const QString& sciezka, const PlikTeksty& teksty)
{
    if (!QFileInfo(sciezka).isFile()) {
        brakPliku(teksty);
        return false;
    }
    if (!Desktop().HasDefaultProgram(sciezka)) {
        brakProgramu(sciezka, teksty);
        return false;
    }
    return true;
}

void PlikUruchom(const QString& sciezka, const PlikTeksty& teksty)
{
    // The bare throw rethrows the failure being handled, so this must run inside a handler; with
    // none active the program ends (std::terminate). ErrNoOpener gives the no-program message,
    // ErrOpenMissing the missing-file one, any other DzError the failed-to-open one, and a
    // non-DzError goes to ErrorShow.
    const DesktopFailed blad = [sciezka, teksty] {
        try {
            throw;
        } catch (const DzError& e) {
            if (e.number() == ErrNoOpener)
                brakProgramu(sciezka, teksty);
            else if (e.number() == ErrOpenMissing)
                brakPliku(teksty);
            else
                Desktop().MsgBox(nieOtwartyTekst(sciezka), Msg::OK | Msg::Exclamation,
                                 QStringLiteral("Błąd otwarcia pliku"));
        } catch (...) {
            ErrorShow(QStringLiteral("PlikUruchom"));
        }
    };
    // The busy pointer covers only the call; the opened program is not waited for.
    MousePointerBusy();
    const bool otwierany = Desktop().OpenUrl(QUrl::fromLocalFile(sciezka), blad);
    MousePointerDefault();
    // A false result means nothing took the file, and the user is told that no program opens its
    // kind.
    if (!otwierany)
        brakProgramu(sciezka, teksty);
}

PlikTeksty PlikOtworzTeksty(const QString& file, const QString& folder, const QString& hint)
{
    // Example: file "pomoc.chm" in folder "C:/Dz" is shown as "C:\Dz\pomoc.chm" on Windows.
    const QString shown = QDir::toNativeSeparators(QDir(folder).filePath(file));
    return {QStringLiteral("Sprawdź, czy plik: ") + shown +
                QStringLiteral(" jest dostępny. Sprawdź foldery programu - menu Narzędzia, "
                               "polecenie Parametry programu."),
            QStringLiteral("Błąd otwarcia pliku"), hint};
}

bool PlikOtworz(const QString& file, const QString& folder, const QString& hint)
{
    // Only checks; nothing is opened here.
    return PlikSprawdz(QDir(folder).filePath(file), PlikOtworzTeksty(file, folder, hint));
}

void PytanieEmail()
{
    MousePointerBusy();
    const QString version = AppVersion();
    // This subject serves routes "2", "3" and the default route; route "1" builds its own, shorter
    // one starting with "Pytanie ".
    const QString subject =
        QStringLiteral("Pytanie Dembrix ") + AppTitle() + QStringLiteral(" wersja ") + version;
    // The same report for a route that fails at once and for a mail program that fails later.
    const DesktopFailed blad = [] {
        MousePointerDefault();
        // MailBladPokaz rethrows the failure being handled, so blad may only be called from a
        // handler: the catch below or the mail route.
        MailBladPokaz(QStringLiteral("PytanieEmail"));
    };
    try {
        // OptBezMapi picks the route: "1" a mail link with only recipient and subject, "2" and "3"
        // the desktop composer with a body prompt, anything else MailSend with a named recipient.
        if (OptBezMapi == QLatin1String("1")) {
            MailMessage link;
            link.to << AdresBledow();
            link.subject = QStringLiteral("Pytanie ") + AppTitle() + QStringLiteral(" wersja ") + version;
            MailSend(OptBezMapi, link, blad);
        } else if (OptBezMapi == QLatin1String("2")) {
            // Route "2" gets no blad; SendOutlookMail reports its failures itself.
            SendOutlookMail(subject, AdresBledow(), QStringLiteral("<Tutaj wpisz treść pytania>"),
                            QStringList());
        } else if (OptBezMapi == QLatin1String("3")) {
            SendOutlook2010Mail(subject, AdresBledow(), QStringLiteral("<Tutaj wpisz treść pytania>"),
                                QStringList(), blad);
        } else {
            MailMessage message;
            message.to << QStringLiteral("Dembrix (Vorko Software) <%1>").arg(AdresBledow());
            message.subject = subject;
            MailSend(OptBezMapi, message, blad);
        }
    } catch (...) {
        // A route that fails at once gets the same report as one that fails later; blad resets the
        // pointer too.
        blad();
    }
    MousePointerDefault();
}

void MailBladPokaz(const QString& procName)
{
    try {
        throw;
    } catch (const DzError& e) {
        // Only a missing mail composer gets its own box, with the error's own description; every
        // other DzError and any other exception go to ErrorShow under procName.
        if (e.number() != ErrNoMailComposer) {
            ErrorShow(procName);
            return;
        }
        Desktop().MsgBox(e.description(), Msg::OK | Msg::Exclamation, QStringLiteral("Brak programu pocztowego"));
    } catch (...) {
        ErrorShow(procName);
    }
}

void StronaOtworz(const QUrl& adres)
{
    // Told when nothing starts to open the page, or when the browser's helper finds none later.
    const auto brak = [adres] {
        Desktop().MsgBox(QStringLiteral("Nie można otworzyć strony internetowej %1: na tym komputerze nie ma "
                                        "przeglądarki internetowej ustawionej jako domyślna. Zainstaluj "
                                        "przeglądarkę lub ustaw ją jako domyślną i spróbuj ponownie.")
                             .arg(adres.toDisplayString()),
                         Msg::OK | Msg::Exclamation, QStringLiteral("Brak przeglądarki internetowej"));
    };
    // ErrOpenerFailed means a browser was found but did not open the page. Any other DzError is
    // reported as no browser, and a non-DzError goes to ErrorShow.
    const DesktopFailed blad = [adres, brak] {
        try {
            throw;
        } catch (const DzError& e) {
            if (e.number() != ErrOpenerFailed) {
                brak();
                return;
            }
            Desktop().MsgBox(QStringLiteral("Przeglądarka internetowa ustawiona jako domyślna nie otworzyła "
                                            "strony internetowej %1. Spróbuj ponownie.")
                                 .arg(adres.toDisplayString()),
                             Msg::OK | Msg::Exclamation, QStringLiteral("Błąd otwarcia strony internetowej"));
        } catch (...) {
            ErrorShow(QStringLiteral("StronaOtworz"));
        }
    };
    MousePointerBusy();
    const bool otwarta = Desktop().OpenUrl(adres, blad);
    MousePointerDefault();
    // False from OpenUrl means nothing took the address.
    if (!otwarta)
        brak();
}

void TimerSet(int minutes)
{
    QTimer* timer = MainWindowRequired().mdiTimer();
    if (minutes <= 0) {
        timer->stop();
        return;
    }
    // The interval is one minute whatever minutes is, so TimerSet(5) also ticks every 60,000 ms.
    // start restarts a timer that is already running, and the counter begins again at 0.
    timer->start(60000);
    TimerLicznik = 0;
}

void GridRefreshAll()
{
    // Only forms of kind "kar" or "daj" are refreshed, and of those only ones for which FormAs
    // gives an IGridRefresh.
    for (QWidget* w : WindowRegistry::Forms()) {
        const QString kind = WindowRegistry::FormKind(w);
        if (kind != QLatin1String("kar") && kind != QLatin1String("daj"))
            continue;
        try {
            if (auto* g = FormAs<IGridRefresh>(w))
                g->GridRefresh();
        } catch (...) {
            ErrIgnore("a list window that fails to refresh is skipped");
        }
    }
    // Runs pending events before returning, so the refreshed windows are drawn before the caller
    // goes on.
    QCoreApplication::processEvents();
}

void WindowSize(const QString& size)
{
    QWidget* main = MainWindowRequired().MainForm();
    static const QStringList presets = {QStringLiteral("640x480"), QStringLiteral("800x600"),
                                        QStringLiteral("1024x768")};
    // Anything outside the three presets, empty text included, asks for a maximised window.
    if (!presets.contains(size)) {
        // A maximised window stays as it is: given the available area as its inside, it would stand with
        // its frame beyond the screen's edge and its status bar below it.
        if (main->isMaximized())
            return;
        // The available area first, for desktops whose window manager does not maximise.
        if (const QScreen* screen = main->screen())
            main->setGeometry(screen->availableGeometry());
        main->setWindowState(Qt::WindowMaximized);
        return;
    }
    // Each preset holds exactly one "x", so wh has two parts; for example, "800x600" gives 800 and
    // 600.
    const QStringList wh = size.split(QLatin1Char('x'));
    const int width = wh.at(0).toInt();
    const int height = wh.at(1).toInt();
    // Leaves the maximised or minimised state, so the size below applies to a window in the normal
    // state.
    main->setWindowState(Qt::WindowNoState);
    // The size asked for is the outer size; the frame is known once the window was shown.
    const QSize frame = main->frameGeometry().size() - main->geometry().size();
    // Example: with a frame 16 pixels wide and 39 high, "800x600" resizes the inside to 784 by
    // 561, so the outer size is 800 by 600.
    main->resize(width - frame.width(), height - frame.height());
}
