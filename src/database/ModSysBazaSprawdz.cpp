#include "ModSysBazaSprawdz.h"

#include "AppInfo.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IMainWindow.h"
#include "ModSysBaza.h"
#include "ModSysFile.h"
#include "ModSysLogin.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "dlgBazaHaslo.h"
#include "jet/DBEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

namespace {

const QString TytulOtwarcie = QStringLiteral("Błąd otwarcia bazy");

// The status bar is a helper of the user interface: a missing main window is no failure here.
void status(const QString& text)
{
    try {
        StatusText(text);
    } catch (...) {
    }
}

QWidget* oknoGlowne()
{
    return MainWindow() ? MainWindow()->MainForm() : nullptr;
}

// Closes what is open of a private test; errors of closing are of no interest.
void zamknij(jet::Recordset& rs, jet::Database& db, jet::Workspace& ws)
{
    try {
        if (rs && rs.IsOpen())
            rs.Close();
    } catch (...) {
    }
    try {
        if (db && db.IsOpen())
            db.Close();
    } catch (...) {
    }
    try {
        if (ws)
            ws.Close();
    } catch (...) {
    }
    rs = jet::Recordset();
    db = jet::Database();
    ws = jet::Workspace();
}

// Asks for the password of a database that refused the one given; "" when the user cancels.
QString hasloPytaj(const QString& nazwa)
{
    dlgBazaHaslo dlg(oknoGlowne());
    dlg.NoweHaslo(false);
    dlg.txtOpis()->setText(nazwa);
    MousePointerDefault();
    dlg.exec();
    MousePointerBusy();
    const QString haslo = dlg.Zapisz() ? dlg.txtHaslo()->text() : QString();
    dlg.txtHaslo()->clear();
    QCoreApplication::processEvents();
    MousePointerDefault();
    return haslo;
}

} // namespace

QString StruktonPlikNazwa()
{
#ifdef Q_OS_WIN
    return QStringLiteral("strukton.exe");
#else
    return QStringLiteral("strukton");
#endif
}

QString StruktonZnajdz()
{
    for (const QString& folder : {FolderPakiet, QCoreApplication::applicationDirPath()}) {
        if (folder.isEmpty())
            continue;
        const QString plik = QDir::toNativeSeparators(QDir(folder).filePath(StruktonPlikNazwa()));
        if (QFileInfo(plik).isFile())
            return plik;
    }
    return QString();
}

bool BaseCheck(const QString& sciezka, QString& haslo, bool& tylkoOdczyt, QString& uzytkownik,
               bool zamknijOkna, bool komunikatStruktura, bool wymusStrukture)
{
    bool wynik = false;
    haslo.clear();
    tylkoOdczyt = false;
    if (!sciezka.contains(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
        sciezka.compare(QLatin1String("*.mdb"), Qt::CaseInsensitive) == 0)
        return false;

    QString folder;
    QString plik;
    PathSplit(sciezka, folder, plik);

    jet::Workspace ws;
    jet::Database db;
    jet::Recordset rs;

    // Open, asking for the password while the file refuses it.
    for (;;) {
        try {
            ws = jet::DBEngine::CreateWorkspace();
            db = ws.OpenDatabase(sciezka, false, false, haslo);
            break;
        } catch (...) {
            const ErrInfo blad = ErrCurrent();
            zamknij(rs, db, ws);
            if (blad.Number == 3031) {
                haslo = hasloPytaj(plik.left(plik.size() - 4));
                if (!haslo.isEmpty())
                    continue;
            } else if (blad.Number == 3045) {
                Desktop().MsgBox(
                    QStringLiteral("Baza: ") + plik +
                        QStringLiteral(" została otwarta w trybie wyłączności przez innego "
                                       "użytkownika. W tej sesji baza nie zostanie dołączona do "
                                       "listy podręcznej. Możesz otworzyć bazę później wybierając "
                                       "z menu Baza polecenie Otwórz."),
                    Msg::OK | Msg::Exclamation);
            } else if (blad.Number == 3001) {
                Desktop().MsgBox(
                    QStringLiteral("Błąd otwarcia bazy danych: ") + plik +
                        QStringLiteral(" - sprawdź czy hasło zostało wprowadzone poprawnie. W tej "
                                       "sesji baza nie zostanie dołączona do listy podręcznej. "
                                       "Możesz otworzyć bazę później wybierając z menu Baza "
                                       "polecenie Otwórz lub uruchamiając program ponownie."),
                    Msg::OK | Msg::Exclamation);
            } else {
                ErrorShow(QStringLiteral("BaseCheck"), blad);
            }
            haslo.clear();
            MousePointerDefault();
            return false;
        }
    }

    // The suite's tables.
    for (const QString& tabela : {QStringLiteral("dbprg"), QStringLiteral("dboso")}) {
        try {
            rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ") + tabela, jet::dbOpenSnapshot);
            rs.Close();
        } catch (...) {
            const ErrInfo blad = ErrCurrent();
            zamknij(rs, db, ws);
            QString tekst = QStringLiteral("Baza: ") + sciezka;
            int styl = Msg::OK | Msg::Information;
            if (blad.Number == 3261 && tabela == QLatin1String("dbprg"))
                tekst +=
                    QStringLiteral(" lub tabela została otwarta w trybie wyłączności przez innego "
                                   "użytkownika. Program nie może zidentyfikować struktury bazy. Baza nie "
                                   "może zostac otwarta.");
            else if (blad.Number == 3261)
                tekst +=
                    QStringLiteral(" lub tabela została otwarta w trybie wyłączności przez innego "
                                   "użytkownika. Program nie może zidentyfikować struktury bazy. Baza nie "
                                   "zostanie dołączona do listy podręcznej.");
            else {
                tekst += QStringLiteral(" nie posiada struktury danych dla programu: ") + AppTitle() +
                         QStringLiteral(". Baza nie może zostać otwarta. Program może otworzyć tylko bazy "
                                        "utworzone przez program Strukton bazy.");
                styl = Msg::OK | Msg::Exclamation;
            }
            Desktop().MsgBox(tekst, styl, TytulOtwarcie);
            haslo.clear();
            MousePointerDefault();
            return false;
        }
    }

    try {
        wynik = true;
        const SchemaWersja program = SchemaWersjaProgramu;
        std::optional<SchemaWersja> wersja = StruktonWersja(db);
        if (!wersja) {
            if (komunikatStruktura)
                Desktop().MsgBox(
                    QStringLiteral("Baza: ") + sciezka +
                        QStringLiteral(" nie posiada struktury danych programu: ") + AppTitle() +
                        QStringLiteral(". Baza nie może zostać otwarta. Jeżeli chcesz dodać bazę do "
                                       "podręcznej listy baz użyj polecenia Podręczna lista baz z "
                                       "menu Baza."),
                    Msg::OK | Msg::Exclamation, TytulOtwarcie);
            if (wymusStrukture)
                wynik = false;
        } else if (wymusStrukture && *wersja < program) {
            const QString pytanie =
                QStringLiteral("Baza: ") + plik + QStringLiteral(" posiada strukturę danych w wersji: ") +
                QString::number(wersja->Major) + QLatin1Char('.') + QString::number(wersja->Minor) +
                QStringLiteral(". Wymagana jest struktura bazy w wersji: ") + QString::number(program.Major) +
                QLatin1Char('.') + QString::number(program.Minor) +
                QStringLiteral(". Aktualizacja struktury może trwać od kilku sekund do kilkunastu minut. Nie "
                               "należy jej przerywać. Chcesz aktualizować strukture bazy teraz?");
            if (Desktop().MsgBox(pytanie, Msg::YesNo | Msg::Exclamation,
                                 QStringLiteral("Błąd weryfikacji struktury bazy")) != MsgAnswer::Yes) {
                wynik = false;
            } else {
                // The tool opens the file exclusively: nothing of this test may hold it meanwhile.
                zamknij(rs, db, ws);
                if (!BaseStructUpdate(sciezka, plik, haslo)) {
                    wynik = false;
                } else {
                    ws = jet::DBEngine::CreateWorkspace();
                    db = ws.OpenDatabase(sciezka, false, false, haslo);
                    wersja = StruktonWersja(db);
                    if (wersja && *wersja < program) {
                        Desktop().MsgBox(QStringLiteral("Struktura bazy: ") + plik +
                                             QStringLiteral("  nie została zaktualizowana. Sprawdź wersję "
                                                            "pliku: ") +
                                             AppProductName() + QStringLiteral(".stb"),
                                         Msg::OK | Msg::Critical);
                        wynik = false;
                    }
                }
            }
        }

        if (wynik) {
            QString kto = RegRead(ProgramKey, QStringLiteral("Uzytkownik"), QString());
            if (!BaseLogin(db, kto, zamknijOkna)) {
                wynik = false;
            } else {
                uzytkownik = kto;
                tylkoOdczyt = BaseParRead(db, QStringLiteral("BaseReadOnly"), QStringLiteral("0")) ==
                              QLatin1String("1");
            }
        }
    } catch (...) {
        ErrorShow(QStringLiteral("BaseCheck"));
        wynik = false;
    }

    zamknij(rs, db, ws);
    if (!wynik) {
        haslo.clear();
        tylkoOdczyt = false;
    }
    MousePointerDefault();
    return wynik;
}

bool BaseStructUpdate(const QString& sciezka, const QString& plik, const QString& haslo)
{
    bool wynik = false;
    qint64 pid = 0;
    try {
        const QString narzedzie = StruktonZnajdz();
        if (narzedzie.isEmpty()) {
            Desktop().MsgBox(
                QStringLiteral("Nie można zlokalizować programu Strukton bazy (Strukton.exe). Plik "
                               "ten powinien znajdować się w katalogu programów pakietu Dembrix: ") +
                    FolderPakiet,
                Msg::OK | Msg::Information);
            return false;
        }

        status(QStringLiteral("Aktualizacja struktury bazy: ") + plik +
               QStringLiteral("... (proszę nie przerywać działania programu)"));
        MousePointerBusy();
        // A status left by an earlier run must not count.
        RegSave(StruktonStatusKlucz(), StruktonStatusWartosc(), QStringLiteral("?"));

        QProcess proces;
        proces.setProgram(narzedzie);
        proces.setArguments({QStringLiteral("A|") + sciezka});
        proces.setStandardOutputFile(QProcess::nullDevice());
        proces.setStandardErrorFile(QProcess::nullDevice());
        proces.start();
        if (proces.waitForStarted(-1)) {
            pid = proces.processId();
            // The password goes to the tool's standard input, never onto its command line.
            if (!haslo.isEmpty())
                proces.write(haslo.toUtf8() + '\n');
            proces.closeWriteChannel();

            // Wait for the tool to end, however long the upgrade takes; the window goes on meanwhile.
            QEventLoop petla;
            QObject::connect(&proces, &QProcess::finished, &petla, &QEventLoop::quit);
            QObject::connect(&proces, &QProcess::errorOccurred, &petla, [&petla, &proces] {
                if (proces.state() == QProcess::NotRunning)
                    petla.quit();
            });
            if (proces.state() != QProcess::NotRunning)
                petla.exec();

            const bool zakonczony = proces.exitStatus() == QProcess::NormalExit && proces.exitCode() == 0;
            const QString stan = RegRead(StruktonStatusKlucz(), StruktonStatusWartosc(), QString());
            if (zakonczony && stan == QLatin1String("Ok")) {
                wynik = true;
            } else {
                MousePointerDefault();
                Desktop().MsgBox(
                    QStringLiteral("Aktualizacja bazy: ") + plik +
                        QStringLiteral(" nie powiodła się. Aby sprawdzić przyczynę błędu uruchom "
                                       "program Strukton bazy, wybierz opcję: Aktualizuj, napraw "
                                       "bazę."),
                    Msg::OK | Msg::Critical);
            }
        }
    } catch (...) {
        status(QString());
        MousePointerDefault();
        ErrorShow(QStringLiteral("BaseStructUpdate:") + QString::number(pid));
        return false;
    }
    status(QString());
    MousePointerDefault();
    return wynik;
}
