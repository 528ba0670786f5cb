/*
 * Shared steps of database-file maintenance: helpers in namespace konserwacja that the maintenance
 * routines combine, plus the exported rules for names, dates, intervals and paths. A routine
 * usually takes the file with trzymaj, which checks that it is a regular file, holds it and clears
 * leftovers through sprzatnij. It then marks each file step with krok so a test hook can fail it,
 * and turns engine errors into messages through bladPrzyczyna or its own box. It ends with
 * ponownieOtworz. The test hook lives in a function-local static that KonserwacjaHookSet swaps,
 * and KonserwacjaInstaluj registers a static adapter forwarding to BaseDefrag and BaseArchiw.
 */
#include "ModSysKonserwacja.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IBazaKonserwacja.h"
#include "IBazaSelektor.h"
#include "IDesktop.h"
#include "KonserwacjaKroki.h"
#include "ModSysBaza.h"
#include "ModSysBazyLista.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "WindowRegistry.h"
#include "jet/dao/DBEngine.h"
#include "jet/files/FileLock.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A function-local static is built on first use, so the hook is ready whatever the order of static
// initialisation. It stays empty until KonserwacjaHookSet fills it.
KonserwacjaHook& hook()
{
    static KonserwacjaHook h;
    return h;
}

class KonserwacjaSystem : public IBazaKonserwacja
{
public:
    // The :: qualification calls the global function of the same name. Without it, the call would
    // resolve to this override and recurse.
    void BaseDefrag(const QString& sciezka, const QString& haslo, bool wymus) override
    {
        ::BaseDefrag(sciezka, haslo, wymus);
    }
    void BaseArchiw(const QString& sciezka, const QString& haslo, bool wymus) override
    {
        ::BaseArchiw(sciezka, haslo, wymus);
    }
};

// A group's name, or "o numerze <gid>" where the system knows none.
QString grupaNazwa(gid_t gid)
{
    struct group g;
    struct group* znaleziona = nullptr;
    // A 16 KiB buffer holds the group's strings. When the lookup fails for any reason, including
    // an entry too large for the buffer, the numeric text is used instead.
    std::vector<char> bufor(16384);
    // An unknown gid returns 0 with a null result pointer, and an empty name is treated the same
    // way.
    if (::getgrgid_r(gid, &g, bufor.data(), bufor.size(), &znaleziona) == 0 && znaleziona &&
        znaleziona->gr_name && *znaleziona->gr_name)
        return QString::fromLocal8Bit(znaleziona->gr_name);
    return QStringLiteral("o numerze %1").arg(gid);
}

QString rozwiazana(const QString& sciezka)
{
    // canonicalFilePath is empty for a path that does not exist. Falling back to the cleaned
    // absolute path lets paths to files not yet made still be compared.
    const QFileInfo fi(sciezka);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

} // namespace

namespace konserwacja {

void status(const QString& tekst)
{
    IgnoreErrors("the status bar may be missing", [&] { StatusText(tekst); });
}

void krok(const char* nazwa)
{
    // An empty std::function converts to false, so with no hook set each step runs without a call.
    if (hook())
        hook()(QString::fromUtf8(nazwa));
}

// Temporary files of this database that a killed run left in its folder, the work folder and its copy
// folder; the engine removes only those whose target no one holds.
void sprzatnij(const QString& sciezka)
{
    // The copy folder comes from the database's own setting, else FolderArchiwum. Leftovers are
    // matched by the file name in the database's folder, by nazwa in the work folder, and by
    // "Kopia " + nazwa in the copy folder.
    const QString nazwa = KonserwacjaNazwa(sciezka);
    QString kopie =
        RegRead(RegBaseKeyPath(KonserwacjaKlucz(sciezka)), QStringLiteral("Kopia folder"), QString());
    if (kopie.isEmpty())
        kopie = FolderArchiwum;
    const QFileInfo fi(sciezka);
    jet::DBEngine::RemoveStaleTemporaries(fi.absolutePath(), fi.fileName());
    jet::DBEngine::RemoveStaleTemporaries(KonserwacjaFolderRoboczy(), nazwa);
    jet::DBEngine::RemoveStaleTemporaries(kopie, QStringLiteral("Kopia ") + nazwa);
}

bool plikZwykly(const QString& sciezka, const QString& procedura)
{
    try {
        // RequireRegularFile throws for anything but a regular file. The pointer is reset before
        // the error box so the box is not shown under a busy cursor.
        jet::DBEngine::RequireRegularFile(sciezka);
        return true;
    } catch (...) {
        MousePointerDefault();
        ErrorShow(procedura);
        return false;
    }
}

bool bladPrzyczyna(const QString& procedura)
{
    // Called inside a catch block. The listed causes (folder or file not writable, read-only disk,
    // foreign owner, kept foreign log, read-only journal) are shown through ErrorShow and give
    // true. Any other error gives false, so the caller shows its own message.
    switch (ErrCurrent().Number) {
    case jet::ErrFolderNotWritable:
    case jet::ErrNotOwner:
    case jet::ErrForeignLogKept:
    case jet::ErrOwnJournalReadOnly:
    case jet::ErrFileReadOnly:
    case jet::ErrDiskReadOnly:
        MousePointerDefault();
        ErrorShow(procedura);
        return true;
    default:
        return false;
    }
}

bool wlasny(const QString& sciezka, const QString& czynnosc, const QString& procedura)
{
    try {
        jet::DBEngine::RequireOwnFile(sciezka, czynnosc);
        return true;
    } catch (...) {
        MousePointerDefault();
        ErrorShow(procedura);
        return false;
    }
}

std::optional<gid_t> grupaPliku(const QString& plik)
{
    struct stat st;
    // stat follows symbolic links, so this reports the group of the file a link points to. Any
    // failure gives nullopt.
    if (::stat(QFile::encodeName(plik).constData(), &st) != 0)
        return std::nullopt;
    return st.st_gid;
}

QString grupaTekst(const QString& plik, std::optional<gid_t> grupaBazy)
{
    const std::optional<gid_t> jest = grupaPliku(plik);
    // A note is made only when both groups are known and differ; an unknown group on either side
    // means no note.
    if (!grupaBazy || !jest || *jest == *grupaBazy)
        return QString();
    const QString grupa = grupaNazwa(*grupaBazy);
    // The last argument depends on GroupGivable: when the user could have given the group, the
    // disk refused it; otherwise the user is not a member of it.
    return QStringLiteral(" Plik %1 należy do grupy %2 zamiast do grupy bazy %3: %4 Członkowie grupy %3 mają "
                          "do niego tylko takie prawa jak pozostali użytkownicy; grupę pliku może zmienić "
                          "administrator.")
        .arg(QDir::toNativeSeparators(plik), grupaNazwa(*jest), grupa,
             jet::DBEngine::GroupGivable(*grupaBazy)
                 ? QStringLiteral("dysk nie pozwolił nadać mu tej grupy.")
                 : QStringLiteral("nie należysz do grupy %1, więc nie możesz nadać jej plikowi.").arg(grupa));
}

void usunPlik(const QString& plik)
{
    // The file is removed together with its -wal and -shm side files. Removal failures are
    // ignored, and the lock file is cleared afterwards.
    for (const QString& f : {plik, plik + QStringLiteral("-wal"), plik + QStringLiteral("-shm")})
        QFile::remove(f);
    jet::FileLock::removeUnused(plik);
}

bool trzymaj(jet::FileHold& hold, const QString& sciezka, const QString& tytul, const QString& procedura)
{
    if (!plikZwykly(sciezka, procedura))
        return false;
    // acquire fails while another holder has the file, which gives the message box and false. Only
    // once the hold is taken are leftovers cleared, and an error there does not stop the routine.
    if (hold.acquire(sciezka)) {
        IgnoreErrors("a leftover that cannot be removed now is removed by a later run",
                     [&] { sprzatnij(sciezka); });
        return true;
    }
    Desktop().MsgBox(QStringLiteral("Baza danych: ") + sciezka +
                         QStringLiteral(" jest otwarta przez innego użytkownika, inny program lub okno "
                                        "programu. Zamknij ją wszędzie i spróbuj ponownie."),
                     Msg::OK | Msg::Exclamation, tytul);
    return false;
}

void probaOtwarcia(const QString& sciezka, const QString& haslo)
{
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    // A writable file is opened through OpenDatabase, any other through InspectDatabase, so a
    // read-only file can still be probed. Failures propagate to the caller as exceptions.
    jet::Database db = jet::DBEngine::FileWritable(sciezka) ? ws.OpenDatabase(sciezka, false, false, haslo)
                                                            : ws.InspectDatabase(sciezka, haslo);
    db.Close();
    ws.Close();
}

bool inneOkna()
{
    // Windows of kind "mdi" do not count as other windows.
    const QList<QWidget*> okna = WindowRegistry::Forms();
    for (QWidget* w : okna)
        if (WindowRegistry::FormKind(w) != QLatin1String("mdi"))
            return true;
    return false;
}

bool oknaZamknij(const QString& pytanie)
{
    if (!inneOkna())
        return true;
    // With no other windows the user is not asked. Default2 preselects the second button, No, and
    // any answer but Yes stops the operation.
    if (Desktop().MsgBox(pytanie, Msg::YesNo | Msg::Question | Msg::Default2, QStringLiteral("Komunikat")) !=
        MsgAnswer::Yes)
        return false;
    // A window that refused to close (its own question answered Anuluj) stops the operation.
    return FormCloseAll() && !inneOkna();
}

bool ponownieOtworz(IBazaSelektor& cmbBaza, const QString& komunikat, int styl, bool zPrzyczyna)
{
    // An index outside BazaLista gives no remembered password and no read-only flag from the list.
    const int i = cmbBaza.ListIndex();
    const bool mamy = i >= 0 && i < BazaLista.size();
    const QString haslo = mamy ? BazaLista.at(i).Haslo : QString();
    // A file the user may only read (its permissions, its folder, its disk) is opened again as he can: to
    // be read.
    const bool tylkoOdczyt =
        (mamy && BazaLista.at(i).TylkoOdczyt) ||
        (QFileInfo::exists(cmbBaza.Value()) && !jet::DBEngine::DatabaseWritable(cmbBaza.Value()));
    ErrInfo blad;
    // The first attempt uses the chosen mode. Its failure is always shown before any retry.
    if (BaseConnect(cmbBaza.Value(), haslo, tylkoOdczyt, false, &blad))
        return true;
    ErrorShow(QStringLiteral("BaseConnect"), blad);
    // A foreign log beside it that could not be moved aside (the message named it): read-only, as it
    // stands.
    if (blad.Number == jet::ErrForeignLogKept) {
        if (BaseConnect(cmbBaza.Value(), haslo, true, false, &blad))
            return true;
        ErrorShow(QStringLiteral("BaseConnect"), blad);
    }
    // When zPrzyczyna is set, the description of the last failed attempt (the read-only retry, if
    // one ran) is appended after " Przyczyna: ".
    const QString tekst =
        zPrzyczyna ? komunikat + QStringLiteral(" Przyczyna: ") + blad.Description : komunikat;
    Desktop().MsgBox(tekst, styl, QStringLiteral("Błąd otwarcia bazy"));
    return false;
}

QString wFolderze(const QString& folder, const QString& plik)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(plik));
}

} // namespace konserwacja

QString KonserwacjaKlucz(const QString& sciezka)
{
    // The last four characters are dropped, e.g. "Firma.mdb" gives "Firma".
    const QString plik = QFileInfo(sciezka).fileName();
    return plik.left(plik.size() - 4);
}

QString KonserwacjaNazwa(const QString& sciezka)
{
    const QString klucz = KonserwacjaKlucz(sciezka);
    // Entries with another key, or that resolve to this same file, are skipped. The first entry
    // with the same key in another file makes the name distinct.
    for (const BazaInfo& b : std::as_const(BazaLista)) {
        if (KonserwacjaKlucz(b.Sciezka).compare(klucz, Qt::CaseInsensitive) != 0 ||
            KonserwacjaTenSamPlik(b.Sciezka, sciezka))
            continue;
        const QByteArray folder = QFileInfo(rozwiazana(sciezka)).absolutePath().toUtf8();
        // The suffix is the first 8 hex digits of the SHA-1 of this file's resolved folder in
        // UTF-8. Two "Firma.mdb" files in different folders therefore get different names.
        const QByteArray skrot = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(8);
        return klucz + QStringLiteral(" [") + QString::fromLatin1(skrot) + QLatin1Char(']');
    }
    return klucz;
}

QString KonserwacjaFolderRoboczy()
{
    // The setting is used only when it names an existing folder.
    if (!FolderRoboczy.isEmpty() && QFileInfo(FolderRoboczy).isDir())
        return FolderRoboczy;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("robocze"));
    // When the folder cannot be made, the result is "" and callers must handle having no work
    // folder.
    if (!QDir().mkpath(folder))
        return QString();
    // Owner-only rights (0700) keep safety copies private to the user.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString wynik = QDir::toNativeSeparators(folder);
    // The made folder is cached only when no folder was set, so a configured but missing folder
    // setting is never overwritten.
    if (FolderRoboczy.isEmpty())
        FolderRoboczy = wynik;
    return wynik;
}

QDate KonserwacjaData(const QString& tekst)
{
    // Only the first space-separated word is parsed, which drops the time. Formats are tried in
    // order, so a single-digit day that fails "dd.MM.yyyy" is caught by "d.M.yyyy".
    const QString data = tekst.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char* format :
         {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd-MM-yyyy", "d-M-yyyy", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(data, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

QString KonserwacjaDataTekst(const QDateTime& chwila)
{
    return chwila.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

bool KonserwacjaTermin(const QString& dataTekst, const QString& coDniTekst, const QDateTime& teraz)
{
    // The regex takes the leading number and accepts a comma as the decimal sign: "7 dni" gives 7,
    // "1,5" gives 1.5, and text without a number gives 0.
    static const QRegularExpression liczba(QStringLiteral(R"(^\s*([+-]?(\d+([.,]\d*)?|[.,]\d+)))"));
    double dni = 0;
    const QRegularExpressionMatch m = liczba.match(coDniTekst);
    if (m.hasMatch())
        dni = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const QDate ostatnia = KonserwacjaData(dataTekst);
    // A date that cannot be read makes the run due at once.
    if (!ostatnia.isValid())
        return true;
    // The interval is counted from midnight of the last date. With "1,5" the deadline is noon of
    // the following day, and with 0 it is that midnight itself.
    const QDateTime termin = QDateTime(ostatnia, QTime(0, 0)).addMSecs(qint64(dni * 86400000.0));
    return termin < teraz;
}

bool KonserwacjaNazwaPoprawna(const QString& nazwa)
{
    // A blank name, "." or any name containing ".." is rejected.
    if (nazwa.trimmed().isEmpty() || nazwa == QLatin1String(".") || nazwa.contains(QLatin1String("..")))
        return false;
    for (const QChar c : nazwa) {
        // Control characters below 0x20 and the characters file names may not hold are rejected.
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString KonserwacjaRozszerzenie(const QString& sciezka)
{
    // "baza.MDB" becomes "baza.mdb", while both "baza" and "baza.txt" get ".mdb" appended.
    if (QFileInfo(sciezka).fileName().endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        return sciezka.left(sciezka.size() - 4) + QStringLiteral(".mdb");
    return sciezka + QStringLiteral(".mdb");
}

bool KonserwacjaTenSamPlik(const QString& a, const QString& b)
{
    // Existing files are compared after symbolic links are resolved, and missing ones by their
    // cleaned absolute paths.
    return rozwiazana(a) == rozwiazana(b);
}

KonserwacjaHook KonserwacjaHookSet(KonserwacjaHook h)
{
    // The previous hook is handed back so a test can put it back when it ends.
    KonserwacjaHook poprzedni = std::move(hook());
    hook() = std::move(h);
    return poprzedni;
}

void KonserwacjaDziennikiPokaz(const QString& sciezka)
{
    const QString dzienniki = BazaDziennikiTekst(sciezka);
    // With no logs to report, nothing is shown.
    if (dzienniki.isEmpty())
        return;
    MousePointerDefault();
    Desktop().MsgBox(dzienniki, Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
}

void KonserwacjaInstaluj()
{
    // The static adapter lives for the whole program, so the registered pointer stays valid.
    static KonserwacjaSystem system;
    BazaKonserwacjaSet(&system);
}
