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

int TimerLicznik = 0;

namespace {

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
        const QString instancje = RegRead(ProgramKey, QStringLiteral("Instancje"), QStringLiteral("1"));
        if (Desktop().InstanceLock(AppProductName(), raiseMainWindow))
            return false;
        if (instancje == QLatin1String("1"))
            return false;
        if (!Desktop().InstanceAnswers(AppProductName()))
            return false; // the lock holder does not answer: nothing to bring to the front
        const QString title = AppTitle();
        const MsgAnswer answer =
            Desktop().MsgBox(QStringLiteral("Aplikacja o nazwie ") + title +
                                 QStringLiteral(" została już uruchomiona. Uruchomić drugą kopię aplikacji?"),
                             Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Program ") + title);
        if (answer != MsgAnswer::No)
            return false;
        Desktop().InstanceRaise(AppProductName());
        return true;
    } catch (...) {
        ErrIgnore("a failing check lets the start go on");
        return false;
    }
}

bool PlikOtworz(const QString& file, const QString& folder, const QString& hint)
{
    const QString path = QDir(folder).filePath(file);
    const QString shown = QDir::toNativeSeparators(path);
    const QString check = QStringLiteral("Sprawdź czy plik: ") + shown +
                          QStringLiteral(" jest dostępny. Sprawdź foldery programu - menu Narzędzia, "
                                         "polecenie Parametry programu.");
    if (!QFileInfo(path).isFile()) {
        Desktop().MsgBox(check, Msg::OK | Msg::Information, QStringLiteral("Błąd otwarcia pliku"));
        return false;
    }
    if (!Desktop().HasDefaultProgram(path)) {
        // No program is associated with the file.
        Desktop().MsgBox(check + QLatin1Char(' ') + hint, Msg::OK | Msg::Information,
                         QStringLiteral("Brak programu do otwarcia pliku"));
        return false;
    }
    return true;
}

void PytanieEmail()
{
    MousePointerBusy();
    const QString version = AppVersion();
    const QString subject =
        QStringLiteral("Pytanie Dembrix ") + AppTitle() + QStringLiteral(" wersja ") + version;
    // The same report for a route that fails at once and for a mail program that fails later.
    const DesktopFailed blad = [] {
        MousePointerDefault();
        MailBladPokaz(QStringLiteral("PytanieEmail"));
    };
    try {
        if (OptBezMapi == QLatin1String("1")) {
            MailMessage link;
            link.to << AdresBledow();
            link.subject = QStringLiteral("Pytanie ") + AppTitle() + QStringLiteral(" wersja ") + version;
            MailSend(OptBezMapi, link, blad);
        } else if (OptBezMapi == QLatin1String("2")) {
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
        blad();
    }
    MousePointerDefault();
}

void MailBladPokaz(const QString& procName)
{
    try {
        throw;
    } catch (const DzError& e) {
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
    // Told when nothing starts to open the page, or when the browser's helper fails later.
    const DesktopFailed brak = [adres] {
        Desktop().MsgBox(QStringLiteral("Nie można otworzyć strony internetowej %1: na tym komputerze nie ma "
                                        "przeglądarki internetowej ustawionej jako domyślna. Zainstaluj "
                                        "przeglądarkę lub ustaw ją jako domyślną i spróbuj ponownie.")
                             .arg(adres.toDisplayString()),
                         Msg::OK | Msg::Exclamation, QStringLiteral("Brak przeglądarki internetowej"));
    };
    MousePointerBusy();
    const bool otwarta = Desktop().OpenUrl(adres, brak);
    MousePointerDefault();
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
    timer->start(60000);
    TimerLicznik = 0;
}

void GridRefreshAll()
{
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
    QCoreApplication::processEvents();
}

void WindowSize(const QString& size)
{
    QWidget* main = MainWindowRequired().MainForm();
    static const QStringList presets = {QStringLiteral("640x480"), QStringLiteral("800x600"),
                                        QStringLiteral("1024x768")};
    if (!presets.contains(size)) {
        // The available area first, for desktops whose window manager does not maximise.
        if (const QScreen* screen = main->screen())
            main->setGeometry(screen->availableGeometry());
        main->setWindowState(Qt::WindowMaximized);
        return;
    }
    const QStringList wh = size.split(QLatin1Char('x'));
    const int width = wh.at(0).toInt();
    const int height = wh.at(1).toInt();
    main->setWindowState(Qt::WindowNoState);
    // The size asked for is the outer size; the frame is known once the window was shown.
    const QSize frame = main->frameGeometry().size() - main->geometry().size();
    main->resize(width - frame.width(), height - frame.height());
}
