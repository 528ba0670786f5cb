#include "ModSysBazaSprawdz.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IMainWindow.h"
#include "ModSysBaza.h"
#include "ModSysBazaStrony.h"
#include "ModSysFile.h"
#include "ModSysKonserwacja.h"
#include "ModSysLogin.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "dlgBazaHaslo.h"
#include "jet/dao/DBEngine.h"
#include "jet/files/FileLock.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString TytulOtwarcie = QStringLiteral("Błąd otwarcia bazy");

// The status bar is a helper of the user interface: a missing main window is no failure here.
void status(const QString& text)
{
    IgnoreErrors("the status bar may be missing", [&] { StatusText(text); });
}

QWidget* oknoGlowne()
{
    return MainWindow() ? MainWindow()->MainForm() : nullptr;
}

// The private workspace, database and recordset of one test; closed whatever happens.
struct Proba
{
    QString sciezka;
    QString plik; // the file name shown in the messages
    jet::Workspace ws;
    jet::Database db;
    jet::Recordset rs;
    bool naprawiona = false; // the repair was offered during this test: it is offered once
    bool ponow = false;      // repaired just now: the test starts again

    ~Proba() { Zamknij(); }

    // Read without a change to the file or beside it until it is known to be the suite's: a refused
    // file stays as it was.
    void Otworz(const QString& haslo, bool zapis = false)
    {
        ws = jet::DBEngine::CreateWorkspace();
        db = zapis ? ws.OpenDatabase(sciezka, false, false, haslo) : ws.InspectDatabase(sciezka, haslo);
    }

    void Zamknij()
    {
        IgnoreErrors("closing a private test", [this] {
            if (rs && rs.IsOpen())
                rs.Close();
        });
        IgnoreErrors("closing a private test", [this] {
            if (db && db.IsOpen())
                db.Close();
        });
        IgnoreErrors("closing a private test", [this] {
            if (ws)
                ws.Close();
        });
        rs = jet::Recordset();
        db = jet::Database();
        ws = jet::Workspace();
    }
};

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

// Only a path to a ".mdb" file is tested (the extension as written).
bool sciezkaPrzyjeta(const QString& sciezka)
{
    return sciezka.contains(QLatin1String(".mdb"), Qt::CaseInsensitive) &&
           sciezka.compare(QLatin1String("*.mdb"), Qt::CaseInsensitive) != 0;
}

QString g_uszkodzona;
std::function<void()> g_uszkodzonaHook;

// The working connection has the file open.
bool otwarta(const QString& sciezka)
{
    return BazaPolaczona && !BazaDatabase.isNothing() && KonserwacjaTenSamPlik(BazaDatabase.Name(), sciezka);
}

// An error met while testing the file. When it shows a damaged file of this program, the file is
// remembered for Baza > Napraw and the user is asked whether to repair it now; on a repair the test starts
// again (p.ponow). True when the user was told here; false: the caller reports the error.
bool uszkodzenie(Proba& p, const ErrInfo& blad)
{
    if (p.naprawiona || !StruktonBladUszkodzenia(blad.Number))
        return false;
    if (StruktonBazaRodzaj(p.sciezka, blad.Number) != BazaRodzaj::NaszaUszkodzona) {
        // Napraw cannot act on a file whose pages do not show this program's tables: the user is told so,
        // not sent to it.
        if (otwarta(p.sciezka))
            return false;
        p.Zamknij();
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Plik: ") + QDir::toNativeSeparators(p.sciezka) +
                             QStringLiteral(" nie jest bazą danych programu ") + SchemaProgramNazwa() +
                             QStringLiteral(" albo jest uszkodzony tak, że nie można rozpoznać w nim bazy "
                                            "programu, i nie może zostać otwarty ani naprawiony. Plik nie "
                                            "został zmieniony. Bazę można odtworzyć z kopii (menu Baza, "
                                            "polecenie Otwórz kopię)."),
                         Msg::OK | Msg::Exclamation, TytulOtwarcie);
        return true;
    }
    p.Zamknij();
    // The working connection holds the file: Napraw repairs it as the open database.
    if (otwarta(p.sciezka)) {
        BazaUszkodzonaUstaw(p.sciezka);
        return false;
    }
    // The repair offered keeps the file as found first: the mark goes into it only when none ran.
    BazaUszkodzonaUstaw(p.sciezka, false);
    p.naprawiona = true;
    p.ponow = BaseReapirZaproponuj(p.sciezka, QStringLiteral("nie może zostać otwarta"), TytulOtwarcie);
    if (!p.ponow)
        BazaStronyPowodUstaw(p.sciezka, BazaStronyPowody::Uszkodzenie);
    return true;
}

// Opens the file, asking for its password while it refuses the one given. False, with the reason told,
// when it cannot be opened or the user gives up.
bool otworz(Proba& p, QString& haslo)
{
    for (;;) {
        try {
            p.Otworz(haslo);
            return true;
        } catch (...) {
            const ErrInfo blad = ErrCurrent();
            p.Zamknij();
            if (blad.Number == jet::ErrWrongPassword) {
                haslo = hasloPytaj(p.plik.left(p.plik.size() - 4));
                if (!haslo.isEmpty())
                    continue;
            } else if (blad.Number == jet::ErrFileInUse) {
                Desktop().MsgBox(
                    QStringLiteral("Baza: ") + p.plik +
                        QStringLiteral(" została otwarta w trybie wyłączności przez innego "
                                       "użytkownika. W tej sesji baza nie zostanie dołączona do "
                                       "listy podręcznej. Możesz otworzyć bazę później wybierając "
                                       "z menu Baza polecenie Otwórz."),
                    Msg::OK | Msg::Exclamation);
            } else if (blad.Number == jet::ErrInvalidArgument) {
                Desktop().MsgBox(
                    QStringLiteral("Błąd otwarcia bazy danych: ") + p.plik +
                        QStringLiteral(" - sprawdź, czy hasło zostało wprowadzone poprawnie. W tej "
                                       "sesji baza nie zostanie dołączona do listy podręcznej. "
                                       "Możesz otworzyć bazę później wybierając z menu Baza "
                                       "polecenie Otwórz lub uruchamiając program ponownie."),
                    Msg::OK | Msg::Exclamation);
            } else if (blad.Number == jet::ErrOwnJournalReadOnly && !p.naprawiona) {
                // The file's own unfinished transaction that cannot be rolled back in it: the repair
                // reads the file as after the rollback.
                p.naprawiona = true;
                MousePointerDefault();
                if (Desktop().MsgBox(blad.Description + QStringLiteral(" Naprawić bazę teraz?"),
                                     Msg::YesNo | Msg::Exclamation, TytulOtwarcie) == MsgAnswer::Yes)
                    p.ponow = BaseReapirPlik(p.sciezka, false);
            } else if (!uszkodzenie(p, blad)) {
                ErrorShow(QStringLiteral("BaseCheck"), blad);
            }
            return false;
        }
    }
}

// Opens the file for writing. A file the user may only read (the file's permissions, another login's
// file, its folder, a read-only disk) or a foreign log beside it that could not be moved aside: the user
// is told the cause once, and the file is opened to be read; false then.
bool otworzDoZapisu(Proba& p, const QString& haslo)
{
    try {
        p.Otworz(haslo, true);
        return true;
    } catch (...) {
        const ErrInfo blad = ErrCurrent();
        switch (blad.Number) {
        case jet::ErrForeignLogKept:
            ErrorShow(QStringLiteral("BaseCheck"), blad);
            break;
        case jet::ErrFileReadOnly:
        case jet::ErrFolderNotWritable:
        case jet::ErrDiskReadOnly:
            MousePointerDefault();
            Desktop().MsgBox(
                QStringLiteral("Baza: ") + QDir::toNativeSeparators(p.sciezka) +
                    QStringLiteral(" zostanie otwarta tylko do odczytu: nie można w niej niczego "
                                   "zmienić. Przyczyna: ") +
                    blad.Description,
                Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
            break;
        default:
            throw;
        }
    }
    p.Zamknij();
    p.Otworz(haslo);
    return false;
}

// The suite's tables dbprg and dboso can be read; otherwise the user is told why the file is refused.
bool tabelePakietu(Proba& p)
{
    for (const QString& tabela : {QStringLiteral("dbprg"), QStringLiteral("dboso")}) {
        try {
            p.rs = p.db.OpenRecordset(QStringLiteral("SELECT * FROM ") + tabela, jet::dbOpenSnapshot);
            p.rs.Close();
        } catch (...) {
            const ErrInfo blad = ErrCurrent();
            p.Zamknij();
            if (uszkodzenie(p, blad))
                return false;
            QString tekst = QStringLiteral("Baza: ") + p.sciezka;
            int styl = Msg::OK | Msg::Information;
            if (blad.Number == jet::ErrTableLocked && tabela == QLatin1String("dbprg"))
                tekst +=
                    QStringLiteral(" lub tabela została otwarta w trybie wyłączności przez innego "
                                   "użytkownika. Program nie może zidentyfikować struktury bazy. Baza nie "
                                   "może zostać otwarta.");
            else if (blad.Number == jet::ErrTableLocked)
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
            return false;
        }
    }
    return true;
}

QString wersjaTekst(const SchemaWersja& w)
{
    return QString::number(w.Major) + QLatin1Char('.') + QString::number(w.Minor);
}

// Offers the upgrade of an older structure and runs it; the file is open again afterwards. True when
// the structure is now the program's.
bool strukturaAktualizuj(Proba& p, const SchemaWersja& wersja, const QString& haslo)
{
    const SchemaWersja program = SchemaWersjaProgramu;
    const QString pytanie =
        QStringLiteral("Baza: ") + p.plik + QStringLiteral(" posiada strukturę danych w wersji: ") +
        wersjaTekst(wersja) + QStringLiteral(". Wymagana jest struktura bazy w wersji: ") +
        wersjaTekst(program) +
        QStringLiteral(". Aktualizacja struktury może trwać od kilku sekund do kilkunastu minut. Nie "
                       "należy jej przerywać. Chcesz aktualizować strukturę bazy teraz?");
    if (Desktop().MsgBox(pytanie, Msg::YesNo | Msg::Exclamation,
                         QStringLiteral("Błąd weryfikacji struktury bazy")) != MsgAnswer::Yes)
        return false;
    // The tool opens the file exclusively: nothing of this test may hold it meanwhile.
    p.Zamknij();
    if (!BaseStructUpdate(p.sciezka, p.plik, haslo))
        return false;
    p.Otworz(haslo);
    const std::optional<SchemaWersja> nowa = StruktonWersja(p.db);
    if (nowa && *nowa < program) {
        Desktop().MsgBox(QStringLiteral("Struktura bazy: ") + p.plik +
                             QStringLiteral("  nie została zaktualizowana. Sprawdź wersję pliku: ") +
                             AppProductName() + QStringLiteral(".stb"),
                         Msg::OK | Msg::Critical);
        return false;
    }
    return true;
}

// This program's structure and its version. Throws what the engine throws.
bool strukturaSprawdz(Proba& p, const QString& haslo, bool komunikatStruktura, bool wymusStrukture)
{
    const std::optional<SchemaWersja> wersja = StruktonWersja(p.db);
    if (!wersja) {
        if (komunikatStruktura)
            Desktop().MsgBox(QStringLiteral("Baza: ") + p.sciezka +
                                 QStringLiteral(" nie posiada struktury danych programu: ") + AppTitle() +
                                 QStringLiteral(". Baza nie może zostać otwarta. Jeżeli chcesz dodać bazę do "
                                                "podręcznej listy baz użyj polecenia Podręczna lista baz z "
                                                "menu Baza."),
                             Msg::OK | Msg::Exclamation, TytulOtwarcie);
        return !wymusStrukture;
    }
    if (wymusStrukture && *wersja < SchemaWersjaProgramu)
        return strukturaAktualizuj(p, *wersja, haslo);
    return true;
}

// Logs a user in to the file; his id and the read-only mode come back. Throws what the engine throws.
bool zaloguj(Proba& p, bool zamknijOkna, QString& uzytkownik, bool& tylkoOdczyt)
{
    QString kto = RegRead(ProgramKey, QStringLiteral("Uzytkownik"), QString());
    if (!BaseLogin(p.db, kto, zamknijOkna))
        return false;
    uzytkownik = kto;
    // A file opened to be read gets no missing parameter written.
    tylkoOdczyt = p.db.ReadOnly() ? BaseParFind(p.db, QStringLiteral("BaseReadOnly")) == QStringLiteral("1")
                                  : BaseParRead(p.db, QStringLiteral("BaseReadOnly"), QStringLiteral("0")) ==
                                        QLatin1String("1");
    return true;
}

} // namespace

QString BazaUszkodzona()
{
    return g_uszkodzona;
}

void BazaUszkodzonaUstaw(const QString& sciezka, bool wPliku)
{
    // Damage met is remembered beyond this run: the next opening of the file reads all its pages.
    if (!sciezka.isEmpty())
        BazaStronyPowodUstaw(sciezka, BazaStronyPowody::Uszkodzenie, wPliku);
    if (sciezka == g_uszkodzona)
        return;
    g_uszkodzona = sciezka;
    if (g_uszkodzonaHook)
        IgnoreErrors("the command's state only follows the file", g_uszkodzonaHook);
}

std::function<void()> BazaUszkodzonaSetHook(std::function<void()> hook)
{
    std::function<void()> poprzedni = std::move(g_uszkodzonaHook);
    g_uszkodzonaHook = std::move(hook);
    return poprzedni;
}

QString StruktonPlikNazwa()
{
#ifdef Q_OS_WIN
    return QStringLiteral("strukton.exe");
#else
    return QStringLiteral("strukton");
#endif
}

QString NarzedzieZnajdz(const QString& nazwa)
{
    for (const QString& folder : {FolderPakiet, QCoreApplication::applicationDirPath()}) {
        if (folder.isEmpty())
            continue;
        const QString plik = QDir::toNativeSeparators(QDir(folder).filePath(nazwa));
        if (QFileInfo(plik).isFile())
            return plik;
    }
    return QString();
}

QString NarzedzieBrakTekst(const QString& brak, const QString& gdzie)
{
    if (FolderPakiet.isEmpty())
        return brak +
               QStringLiteral(". Folder programów pakietu Dembrix nie jest ustawiony: wskaż go w oknie "
                              "Narzędzia > Parametry programu..., na karcie Foldery (Folder programu).");
    return brak + gdzie + FolderPakiet;
}

QString StruktonZnajdz()
{
    return NarzedzieZnajdz(StruktonPlikNazwa());
}

bool BaseCheck(const QString& sciezka, QString& haslo, bool& tylkoOdczyt, QString& uzytkownik,
               bool zamknijOkna, bool komunikatStruktura, bool wymusStrukture)
{
    haslo.clear();
    tylkoOdczyt = false;
    if (!sciezkaPrzyjeta(sciezka))
        return false;

    Proba p;
    p.sciezka = sciezka;
    QString folder;
    PathSplit(sciezka, folder, p.plik);
    // A log of unknown origin beside it is applied only when the user accepts it, shown what it changes.
    BazaStronyDziennikiUstaw();
    // A file left open by a program that ended without closing it: seen before its logs are judged (they
    // may be rolled back or set aside on the opening), and kept until a check of its pages passes.
    if (jet::FileLock::leftOpen(sciezka))
        BazaStronyPowodUstaw(sciezka, BazaStronyPowody::NieZamknieta);

    bool wynik = false;
    do {
        p.ponow = false;
        wynik = otworz(p, haslo) && tabelePakietu(p);
        if (wynik) {
            try {
                // With a reason to doubt the file, a damaged page of any table is found before it is
                // taken as sound; a clean file is read only as far as its opening needs.
                if (!BazaStronyPowod(sciezka, p.db).isEmpty())
                    BazaStronySprawdz(p.db, sciezka);
                wynik = strukturaSprawdz(p, haslo, komunikatStruktura, wymusStrukture);
                if (wynik) {
                    // The login may store missing parameters: the file is opened for writing only now.
                    p.Zamknij();
                    const bool doOdczytu = !otworzDoZapisu(p, haslo);
                    wynik = zaloguj(p, zamknijOkna, uzytkownik, tylkoOdczyt);
                    tylkoOdczyt = tylkoOdczyt || doOdczytu;
                }
            } catch (...) {
                const ErrInfo blad = ErrCurrent();
                if (!uszkodzenie(p, blad))
                    ErrorShow(QStringLiteral("BaseCheck"), blad);
                wynik = false;
            }
        }
        p.Zamknij();
    } while (p.ponow);
    // A file whose check passed is no longer the damaged one Napraw acts on.
    if (wynik && !g_uszkodzona.isEmpty() && KonserwacjaTenSamPlik(g_uszkodzona, sciezka) &&
        BazaStronyPowod(sciezka).isEmpty())
        BazaUszkodzonaUstaw(QString());

    // Logs found beside the file that the program could not show to be its own: the user is told where
    // they were kept aside, or that they were applied once the whole file read through them was sound.
    if (const QString dzienniki = DziennikiTekst(p.plik); !dzienniki.isEmpty()) {
        MousePointerDefault();
        Desktop().MsgBox(QStringLiteral("Baza: ") + QDir::toNativeSeparators(sciezka) + QLatin1Char('.') +
                             dzienniki,
                         Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
    }
    if (!wynik) {
        jet::FileLock::removeUnused(QFileInfo(sciezka).absoluteFilePath());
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
                NarzedzieBrakTekst(
                    QStringLiteral("Nie można zlokalizować programu Strukton bazy (Strukton.exe)"),
                    QStringLiteral(". Plik ten powinien znajdować się w katalogu programów pakietu "
                                   "Dembrix: ")),
                Msg::OK | Msg::Information);
            return false;
        }

        const QString tekst = QStringLiteral("Aktualizacja struktury bazy: ") + plik +
                              QStringLiteral("... (proszę nie przerywać działania programu)");
        status(tekst);
        MousePointerBusy();
        // A status left by an earlier run must not count.
        RegSave(StruktonStatusKlucz(), StruktonStatusWartosc(), QStringLiteral("?"));

        // The password goes to the tool's standard input, never onto its command line. The upgrade is one
        // transaction: a tool that is stopped leaves the file as it was.
        ProgramRun run;
        run.program = narzedzie;
        run.arguments = {QStringLiteral("A|") + sciezka};
        if (!haslo.isEmpty())
            run.input = haslo.toUtf8() + '\n';
        run.waitText = tekst;
        run.stopQuestion = QStringLiteral("Przerwać aktualizację struktury bazy: ") + plik +
                           QStringLiteral("? Baza pozostanie bez zmian i nie zostanie otwarta.");
        const ProgramResult koniec = Desktop().RunProgram(run);
        pid = koniec.processId;

        if (koniec.end == ProgramEnd::Stopped) {
            MousePointerDefault();
            Desktop().MsgBox(QStringLiteral("Aktualizacja struktury bazy: ") + plik +
                                 QStringLiteral(" została przerwana. Baza pozostała bez zmian."),
                             Msg::OK | Msg::Information);
        } else if (koniec.end != ProgramEnd::NotStarted) {
            const QString stan = RegRead(StruktonStatusKlucz(), StruktonStatusWartosc(), QString());
            if (koniec.Ok() && stan == QLatin1String("Ok")) {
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
