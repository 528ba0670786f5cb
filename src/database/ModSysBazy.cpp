/*
 * Fills the database selector and BazaLista in step from the quick list at start, and adds a
 * database file the user opens later. BaseListRead walks BazaKlucze through bazaZListy, which
 * tests each active entry's file (or its replica) with BaseCheck while a Sprawdzana shows it, then
 * hands a passing one to dodaj, which keeps entry i of BazaLista matched to selector entry i.
 * BaseOpen asks for a file and passes it to BaseOpenPlik, which tests it the same way, may offer
 * it to the quick list, selects it with clicks blocked and connects it when nothing is connected
 * yet. A failing step is caught and ignored, so one bad database does not stop the others.
 */
#include "ModSysBazy.h"

#include "AppInfo.h"
#include "DzError.h"
#include "IBazaKonserwacja.h"
#include "IBazaSelektor.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysFile.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Set by BaseOpenSetMenuBazaEnable and called with true by BaseOpenPlik after a file is selected;
// while it is empty that call is skipped.
std::function<void(bool)> g_menuBazaEnable;

void status(const QString& text)
{
    // A failure to show the text is swallowed, so the status bar cannot stop a check or an
    // opening.
    IgnoreErrors("the status bar may be missing", [&] { StatusText(text); });
}

// A value of a known database's key; "" when it cannot be read.
QString wartosc(const QString& klucz, const QString& nazwa)
{
    try {
        return RegRead(klucz, nazwa, QString());
    } catch (...) {
        // Callers compare the result with "1" or with a path, so a value that cannot be read fails
        // those tests like a missing one.
        ErrIgnore("a value that cannot be read is taken as empty");
        return QString();
    }
}

// The file name less its last four characters (the extension ".mdb").
QString bezRozszerzenia(const QString& plik)
{
    // "baza.mdb" (8 characters) gives "baza"; a name shorter than four characters gives "" through
    // qMax. The extension itself is not checked: any last four characters are cut.
    return plik.left(qMax(0, plik.size() - 4));
}

// Searches by item value, the full path, compared exactly; -1 when no entry holds it.
int indeksSciezki(const IBazaSelektor& cmbBaza, const QString& sciezka)
{
    for (int i = 0; i < cmbBaza.ListCount(); ++i)
        if (cmbBaza.ItemValue(i) == sciezka)
            return i;
    return -1;
}

// A database that passed its test: a new selector entry with its BazaInfo, or, when the selector holds
// its path already, that entry takes the login just made. True when it was added (never once the
// selector's window is gone).
bool dodaj(IBazaSelektor& cmbBaza, const QString& tekst, const BazaInfo& info)
{
    if (!cmbBaza.Present())
        return false; // BazaLista follows the selector entry for entry
    const int i = indeksSciezki(cmbBaza, info.Sciezka);
    if (i >= 0) {
        // The index check keeps a selector entry that has no BazaLista counterpart from being
        // written past the list's end.
        if (i < BazaLista.size()) {
            BazaLista[i].Haslo = info.Haslo;
            BazaLista[i].TylkoOdczyt = info.TylkoOdczyt;
            BazaLista[i].Uzytkownik = info.Uzytkownik;
        }
        return false;
    }
    // The selector entry and the BazaLista entry are added together, which is what keeps their
    // indices matched.
    cmbBaza.AddItem(tekst, info.Sciezka);
    BazaLista.append(info);
    return true;
}

// The quick list of this run has an entry for the file (one that failed its test at start, say).
bool naLiscie(const QString& sciezka)
{
    // Each name's "Folder" value is read from the registry again; the empty spare name is skipped,
    // and the path must match exactly.
    for (const QString& nazwa : BazaKlucze) {
        if (!nazwa.isEmpty() && wartosc(RegBaseKeyPath(nazwa), QStringLiteral("Folder")) == sciezka)
            return true;
    }
    return false;
}

// While it lives the selector shows the database being checked: a password prompt names the database the
// selector shows.
class Sprawdzana
{
public:
    Sprawdzana(IBazaSelektor& selektor, const QString& tekst) : m_selektor(selektor)
    {
        selektor.Sprawdzana(tekst);
    }
    // The destructor clears the display even when BaseCheck throws, because the guard leaves its
    // scope either way.
    ~Sprawdzana() { m_selektor.Sprawdzana(QString()); }
    Sprawdzana(const Sprawdzana&) = delete;
    Sprawdzana& operator=(const Sprawdzana&) = delete;

private:
    IBazaSelektor& m_selektor;
};

void konserwacja(const QString& sciezka, const QString& haslo)
{
    IBazaKonserwacja* k = BazaKonserwacja();
    if (!k)
        return;
    // Defragmentation runs before archiving, each with wymus false so each follows its own setting
    // and schedule; a failure of the first does not stop the second.
    IgnoreErrors("maintenance that fails is skipped at start", [&] { k->BaseDefrag(sciezka, haslo, false); });
    IgnoreErrors("maintenance that fails is skipped at start", [&] { k->BaseArchiw(sciezka, haslo, false); });
}

// One name of the quick list. Sets znaleziona when its database (or its replica) passed its test.
void bazaZListy(IBazaSelektor& cmbBaza, const QString& nazwa, bool& znaleziona)
{
    const QString klucz = RegBaseKeyPath(nazwa);
    const QString sciezka = wartosc(klucz, QStringLiteral("Folder"));
    // An entry that is not active, or whose "Aktywna" cannot be read, is skipped before its file
    // is touched.
    if (wartosc(klucz, QStringLiteral("Aktywna")) != QLatin1String("1"))
        return;

    QString folder;
    QString plik;
    PathSplit(sciezka, folder, plik);
    BazaInfo info;

    if (!sciezka.isEmpty() && QFileInfo(sciezka).isFile()) {
        status(QStringLiteral("Sprawdzanie bazy ") + plik + QStringLiteral("..."));
        bool dobra = false;
        {
            const Sprawdzana pokaz(cmbBaza, nazwa);
            // info's Haslo, TylkoOdczyt and Uzytkownik are passed to BaseCheck to be filled by the
            // test; the inner scope ends the Sprawdzana display before the entry is added.
            dobra = BaseCheck(sciezka, info.Haslo, info.TylkoOdczyt, info.Uzytkownik, true, false, true);
        }
        if (!dobra)
            return;
        info.Nazwa = plik;
        info.Sciezka = sciezka;
        // Only a newly added entry is selected; one already in the selector just takes the new
        // login, yet the database still counts as found and its maintenance still runs.
        if (dodaj(cmbBaza, nazwa, info))
            cmbBaza.SetValue(sciezka);
        znaleziona = true;
        // Maintenance runs for the database file only, never for a replica.
        konserwacja(sciezka, info.Haslo);
        return;
    }

    if (wartosc(klucz, QStringLiteral("Replika")) == QLatin1String("1")) {
        const QString otworz = wartosc(klucz, QStringLiteral("Replika otworz"));
        const QString replikaFolder = wartosc(klucz, QStringLiteral("Replika folder"));
        // With replica folder "D:/R" and file "baza.mdb" the replica path is "D:/R/Replika
        // baza.mdb", cleaned and given native separators.
        const QString replika = QDir::toNativeSeparators(
            QDir::cleanPath(replikaFolder + QLatin1Char('/') + QStringLiteral("Replika ") + plik));
        // An entry that allows a replica ends here when the replica cannot be opened: it never
        // reaches the offer to remove the entry below.
        if (otworz != QLatin1String("1") || plik.isEmpty() || !QFileInfo(replika).isFile())
            return;
        status(QStringLiteral("Sprawdzanie repliki bazy ") + plik + QStringLiteral("..."));
        bool dobra = false;
        {
            const Sprawdzana pokaz(cmbBaza, QStringLiteral("Replika ") + nazwa);
            dobra = BaseCheck(replika, info.Haslo, info.TylkoOdczyt, info.Uzytkownik, true, false, true);
        }
        if (!dobra)
            return;
        info.Nazwa = QStringLiteral("Replika ") + plik;
        info.Sciezka = replika;
        info.Replika = true;
        if (dodaj(cmbBaza, QStringLiteral("Replika ") + nazwa, info))
            cmbBaza.SetValue(replika);
        znaleziona = true;
        return;
    }

    // Reached only when the file is missing and the entry allows no replica; No is the default
    // button.
    const MsgAnswer odp = Desktop().MsgBox(QStringLiteral("Brak dostępu do pliku bazy: ") + sciezka +
                                               QStringLiteral(". Sprawdź plik, dysk lub połączenie sieciowe. "
                                                              "Usunąć wskazanie do bazy?"),
                                           Msg::YesNo | Msg::Question | Msg::Default2);
    // Only the registry key is removed; BazaKlucze of this run keeps the name.
    if (odp == MsgAnswer::Yes && !RegKeyDeleteTree(BazyDanychKlucz(), nazwa))
        Desktop().MsgBox(QStringLiteral("Błąd usuwania klucza bazy z rejestru."), Msg::OK | Msg::Exclamation);
}

} // namespace

bool BazyListaZnana()
{
    // A missing value reads as "0", so a program that never saved a list answers false.
    return RegRead(ProgramKey, QStringLiteral("Lista baz"), QStringLiteral("0")) == QLatin1String("1");
}

void BazyListaZnanaZapisz()
{
    RegSave(ProgramKey, QStringLiteral("Lista baz"), QStringLiteral("1"));
}

std::function<void(bool)> BaseOpenSetMenuBazaEnable(std::function<void(bool)> menuBazaEnable)
{
    // The previous callback is returned so the caller can put it back later.
    std::function<void(bool)> poprzednia = std::move(g_menuBazaEnable);
    g_menuBazaEnable = std::move(menuBazaEnable);
    return poprzednia;
}

bool BaseListRead(IBazaSelektor& cmbBaza)
{
    status(QStringLiteral("Odczyt danych z podręcznej listy baz..."));
    MousePointerBusy();
    bool znaleziona = false;
    // The selector goes away with its window (closed during a dialog or a wait): nothing more is read.
    for (int i = 0; i + 1 < BazaKlucze.size() && cmbBaza.Present(); ++i) {
        if (BazaKlucze.at(i).isEmpty())
            continue;
        IgnoreErrors("a known database that fails is left out",
                     [&] { bazaZListy(cmbBaza, BazaKlucze.at(i), znaleziona); });
        // The busy pointer is set again after each entry, whatever that entry's check did to it.
        MousePointerBusy();
    }

    try {
        const QString baza = RegParProgRead(QStringLiteral("Baza"), QString());
        if (!baza.isEmpty()) {
            for (int i = 0; i < cmbBaza.ListCount(); ++i) {
                // The last used database is matched by its item text (the name less extension),
                // not its path; with no match the selection stays on the last database the loop
                // selected.
                if (cmbBaza.ItemText(i) == baza) {
                    cmbBaza.SetText(baza);
                    break;
                }
            }
        }
    } catch (...) {
        ErrIgnore("the database used last is only a preference");
    }

    status(QString());
    MousePointerDefault();
    return znaleziona;
}

bool BaseOpen(IBazaSelektor& cmbBaza)
{
    // The current folder is saved before the file dialog and restored after it, even when a step
    // throws, since the catch below swallows the error.
    const QString folderProgramu = QDir::currentPath();
    bool wynik = false;
    try {
        FileDialogOptions opcje;
        opcje.title = QStringLiteral("Wskaż bazę danych programu ") + AppTitle();
        opcje.initDir = FolderBaza;
        opcje.fileName = QStringLiteral("*.mdb");
        opcje.filter = QStringLiteral("Baza danych MS Access (*.mdb)|*.mdb");
        const QString sciezka = Desktop().FileOpen(opcje);
        if (!sciezka.isEmpty())
            wynik = BaseOpenPlik(cmbBaza, sciezka);
    } catch (...) {
        ErrIgnore("a failing step of opening a database ends it with no");
    }
    QDir::setCurrent(folderProgramu);
    MousePointerDefault();
    return wynik;
}

bool BaseOpenPlik(IBazaSelektor& cmbBaza, const QString& sciezka)
{
    bool wynik = false;
    try {
        BazaInfo info;
        bool dobra = false;
        {
            const Sprawdzana pokaz(cmbBaza, bezRozszerzenia(QFileInfo(sciezka).fileName()));
            dobra = BaseCheck(sciezka, info.Haslo, info.TylkoOdczyt, info.Uzytkownik, true, true, true);
        }
        if (dobra) {
            QString folder;
            PathSplit(sciezka, folder, info.Nazwa);
            info.Sciezka = sciezka;
            const QString tekst = bezRozszerzenia(info.Nazwa);
            // The quick-list offer is made only for a newly added entry whose name does not start
            // with "Replika" and whose path the quick list lacks; naLiscie's registry reads run
            // only when the first two hold.
            if (dodaj(cmbBaza, tekst, info) && !tekst.startsWith(QLatin1String("Replika")) &&
                !naLiscie(sciezka)) {
                if (Desktop().MsgBox(QStringLiteral("Dodać bazę: ") + tekst +
                                         QStringLiteral(" do podręcznej listy baz?"),
                                     Msg::YesNo | Msg::Question) == MsgAnswer::Yes) {
                    RegBaseKeySave(tekst, sciezka);
                    BazyListaZnanaZapisz();
                }
            }

            // Blocking clicks around SetValue keeps the selector's change handler from running;
            // the caller switches to the database itself.
            cmbBaza.SetBlockClick(true);
            cmbBaza.SetValue(sciezka);
            cmbBaza.SetBlockClick(false);
            wynik = true;

            // ListIndex after SetValue points at this file's entry, and through the matched
            // indices at its BazaInfo, whose password and read-only flag are used to connect.
            if (!BazaPolaczona) {
                const int i = cmbBaza.ListIndex();
                if (i >= 0 && i < BazaLista.size())
                    BaseConnect(sciezka, BazaLista.at(i).Haslo, BazaLista.at(i).TylkoOdczyt);
            }
            if (g_menuBazaEnable)
                g_menuBazaEnable(true);
        }
    } catch (...) {
        ErrIgnore("a failing step of opening a database ends it with no");
    }
    MousePointerDefault();
    return wynik;
}

void BaseListFill(IBazaSelektor& cmbBaza)
{
    // The selector is cleared first; a failure part way leaves it holding only the entries added
    // so far, while BazaLista is not changed.
    IgnoreErrors("the selector is refilled as far as it goes", [&] {
        cmbBaza.Clear();
        for (const BazaInfo& info : BazaLista)
            cmbBaza.AddItem(bezRozszerzenia(info.Nazwa), info.Sciezka);
    });
}
