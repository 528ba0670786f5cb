/*
 * Holds the process's single connection and the dbpar parameter access. polacz closes any previous
 * connection, opens the file in a fresh workspace and records the password and read-only flag;
 * BaseConnect wraps it and shows the log message afterwards. BaseDisconnect closes the scratch
 * recordset, then the database, then the workspace. Both notify the connection hook. The parameter
 * functions cut keys and values with BaseTekstObetnij before binding them, so lookups and stores
 * always use the same key.
 */
#include "ModSysBaza.h"
#include "ModSysBazaPolaczenie.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IBaseChange.h"
#include "IDesktop.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"

#include <QDir>
#include <QFileInfo>

jet::Workspace BazaWorkspace;
jet::Database BazaDatabase;
jet::Recordset BazaRecordset;
QString BazaHaslo;
bool BazaTylkoOdczyt = false;
bool BazaPolaczona = false;

namespace {

// Called after each change of the connection state; empty until BazaPolaczenieSetHook installs
// one.
std::function<void()> g_polaczenieHook;

void polaczenieZmienione()
{
    // A failing hook is ignored, so the display of the state never changes a connect or disconnect
    // result.
    if (g_polaczenieHook)
        IgnoreErrors("the main window only shows the connection's state", g_polaczenieHook);
}

} // namespace

std::function<void()> BazaPolaczenieSetHook(std::function<void()> hook)
{
    // The replaced hook is handed back so the caller can put it back later.
    std::function<void()> poprzedni = std::move(g_polaczenieHook);
    g_polaczenieHook = std::move(hook);
    return poprzedni;
}

namespace {

bool polacz(const QString& sciezka, const QString& haslo, bool tylkoOdczyt, bool wylacznie, ErrInfo* blad)
{
    try {
        // The old connection is closed first, so after a failure nothing is connected and
        // BazaPolaczona is false.
        BaseDisconnect();
        BazaWorkspace = jet::DBEngine::CreateWorkspace();
        BazaDatabase = BazaWorkspace.OpenDatabase(sciezka, wylacznie, tylkoOdczyt, haslo);
        BazaPolaczona = true;
        BazaPolaczenieNastepne();
        // BazaHaslo and BazaTylkoOdczyt change only on success; after a failure they keep the
        // previous connection's values.
        BazaHaslo = haslo;
        BazaTylkoOdczyt = tylkoOdczyt;
        polaczenieZmienione();
        return true;
    } catch (...) {
        BazaPolaczona = false;
        // With blad the error goes to the caller unshown; without it, it is reported here.
        if (blad)
            *blad = ErrCurrent();
        else
            ErrorShow(QStringLiteral("BaseConnect"));
        // The hook runs on failure too, because the earlier connection was already closed.
        polaczenieZmienione();
        return false;
    }
}

} // namespace

bool BaseConnect(const QString& sciezka, const QString& haslo, bool tylkoOdczyt, bool wylacznie,
                 ErrInfo* blad)
{
    const bool wynik = polacz(sciezka, haslo, tylkoOdczyt, wylacznie, blad);
    // The logs the opening set aside or, accepted, applied are named, whether it succeeded or not.
    if (const QString dzienniki = BazaDziennikiTekst(sciezka); !dzienniki.isEmpty())
        Desktop().MsgBox(dzienniki, Msg::OK | Msg::Information, QStringLiteral("Komunikat"));
    return wynik;
}

QString BazaDziennikiTekst(const QString& sciezka)
{
    const QString dzienniki = DziennikiTekst(QFileInfo(sciezka).fileName());
    if (dzienniki.isEmpty())
        return QString();
    return QStringLiteral("Baza: ") + QDir::toNativeSeparators(sciezka) + QLatin1Char('.') + dzienniki;
}

void BaseDisconnect()
{
    // If a Close below throws, BazaPolaczona stays true and the hook is not called; the error is
    // only reported.
    if (!BazaPolaczona)
        return;
    try {
        if (BazaDatabase) {
            if (BazaRecordset && BazaRecordset.IsOpen())
                BazaRecordset.Close();
            BazaDatabase.Close();
        }
        if (BazaWorkspace)
            BazaWorkspace.Close();
        BazaPolaczona = false;
        polaczenieZmienione();
    } catch (...) {
        ErrorShow(QStringLiteral("BaseDisconnect"));
    }
}

QString BaseTekstObetnij(const QString& tekst, int n)
{
    if (tekst.size() <= n)
        return tekst;
    // Example: a text of 5 UTF-16 units with n = 3 where unit 2 is a high surrogate gives n = 2,
    // so the pair in units 2–3 is dropped whole.
    if (n > 0 && tekst.at(n - 1).isHighSurrogate())
        --n;
    return tekst.left(n);
}

namespace {

jet::Recordset BaseParOtworz(jet::Database& db, const QString& klucz)
{
    return db.OpenRecordset(QStringLiteral("SELECT * FROM dbpar WHERE Indpar = ?"), {klucz},
                            jet::dbOpenDynaset);
}

void ZamknijCicho(jet::Recordset& rs)
{
    try {
        if (rs && rs.IsOpen())
            rs.Close();
    } catch (...) {
        ErrIgnore("closing a recordset quietly");
    }
}

} // namespace

QString BaseParRead(jet::Database& db, const QString& klucz, const QString& domyslna)
{
    jet::Recordset rs;
    try {
        const QString k = BaseTekstObetnij(klucz, BaseParKluczDlugosc);
        rs = BaseParOtworz(db, k);
        QString wynik;
        // Eof means no row has the key.
        if (rs.Eof()) {
            wynik = BaseTekstObetnij(domyslna, BaseParWartoscDlugosc);
            // A register opened read-only keeps its rows as they are: the default is taken without being
            // stored, and stored by the first opening that may write.
            if (!db.ReadOnly()) {
                rs.AddNew();
                rs.Fields(QStringLiteral("Indpar")) = k;
                rs.Fields(QStringLiteral("Wartosc")) = wynik;
                rs.Update();
            }
        } else {
            const jet::Value v = rs.Fields(QStringLiteral("Wartosc")).Value();
            // A Null value is raised as error 94, which the handler below reports and turns into
            // "".
            if (v.isNull())
                throw DzError(94, QStringLiteral("Nieprawidłowe użycie wartości Null"), AppProductName());
            wynik = v.toString();
        }
        rs.Close();
        return wynik;
    } catch (...) {
        // The recordset is closed before the report, so a failure never leaves it open on the
        // database.
        ZamknijCicho(rs);
        ErrorShow(QStringLiteral("BaseParRead"));
        return QString();
    }
}

std::optional<QString> BaseParFind(jet::Database& db, const QString& klucz)
{
    // No handler here: an open or read failure passes to the caller.
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = ?"),
                                         {BaseTekstObetnij(klucz, BaseParKluczDlugosc)}, jet::dbOpenSnapshot);
    std::optional<QString> wynik;
    if (!rs.Eof())
        wynik = rs.Fields(QStringLiteral("Wartosc")).Value().toString();
    rs.Close();
    return wynik;
}

bool BaseParSave(jet::Database& db, const QString& klucz, const QString& wartosc)
{
    jet::Recordset rs;
    try {
        const QString k = BaseTekstObetnij(klucz, BaseParKluczDlugosc);
        rs = BaseParOtworz(db, k);
        // A missing key gets a new row with the cut key; an existing one is edited. Either way the
        // value is cut to 255 characters.
        if (rs.Eof()) {
            rs.AddNew();
            rs.Fields(QStringLiteral("Indpar")) = k;
        } else {
            rs.Edit();
        }
        rs.Fields(QStringLiteral("Wartosc")) = BaseTekstObetnij(wartosc, BaseParWartoscDlugosc);
        rs.Update();
        rs.Close();
        return true;
    } catch (...) {
        ZamknijCicho(rs);
        ErrorShow(QStringLiteral("BaseParSave"));
        return false;
    }
}
