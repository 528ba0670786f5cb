/*
 * Holds the current user in globals and sets them at login from dboso and this program's dbupr
 * row, then makes the main window follow them. BaseSetUser first lowers everything to view only
 * without administration, reads the user row, then the rights row, and raises the level only for
 * an active user with one of the four levels. oknoUstaw then enables commands through UprCheck,
 * UprDrukuj and UzytAdministrator, which read those globals, so it has to run after they are set.
 * The login list and the single-user read share one FROM clause: a user appears when he is active
 * and either an administrator or admitted to this program.
 */
#include "ModSysUzytkownik.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IMainWindowUser.h"
#include "IRegisterServices.h"
#include "ModSysBaza.h"
#include "ModSysHaslo.h"
#include "ModSysLogin.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "Schema.h"
#include "jet/dao/Database.h"

// The current user's id; UprCheck, UprWlasne and the parameter keys read it.
QString UzytIndoso;
QString UzytNazwa;
bool UzytAdmin = false;
// The user's Indkom; 0 when the column is missing or Nothing.
qint32 UzytIndkom = 0;
QString UzytPoziom;
// True while the level came from no valid rights row; UprCheck then grants no edit from the user's
// lists.
bool UzytBezUprawnien = false;

namespace {

// The entered password, kept only for HasloUzytkownikaZgodne; empty makes that answer false.
QString g_hasloUzytkownika;

const QString kAdmin = QStringLiteral("AD");

// The login list's rows: dboso with this program's rights row, so that a user appears once.
const QString kZrodlo = QStringLiteral("FROM dboso LEFT JOIN dbupr ON (dboso.Indoso = dbupr.Indoso AND "
                                       "dbupr.Indprg = '%1') "
                                       "WHERE dboso.Aktywny = True AND (dboso.Admin = True OR "
                                       "dbupr.Indprg = '%1')");

QString zrodlo()
{
    // The program code is put into the text twice by arg, in both %1 places, not bound as a
    // parameter.
    return kZrodlo.arg(SchemaProgramKod());
}

void zamknij(jet::Recordset& rs) noexcept
{
    // noexcept because it runs inside a catch block, where a second exception from Close must not
    // escape.
    try {
        if (rs)
            rs.Close();
    } catch (...) {
        ErrIgnore("closing a recordset after the user was read");
    }
}

QString tekst(const jet::Recordset& rs, const QString& pole)
{
    // A Null field gives empty text.
    return rs.Fields(pole).Value().toString();
}

} // namespace

const QStringList& KomendyAdministratora()
{
    static const QStringList nazwy{
        QStringLiteral("mnuBazaZab"),    QStringLiteral("mnuNarzArchiw"),  QStringLiteral("mnuNarzDefrag"),
        QStringLiteral("mnuNarzNapraw"), QStringLiteral("mnuNarzOdtworz"), QStringLiteral("mnuNarzZapisz"),
        QStringLiteral("mnuBazaUzyt"),   QStringLiteral("mnuBazaLista"),   QStringLiteral("mnuNarzImport"),
    };
    return nazwy;
}

bool UzytAdministrator()
{
    IMainWindowUser* okno = MainWindowUser();
    // A database caption containing "Replika" withdraws the administrator commands even from an
    // administrator.
    return UzytAdmin && !(okno && okno->BazaTekst().contains(QStringLiteral("Replika")));
}

void HasloUzytkownikaUstaw(const QString& haslo)
{
    g_hasloUzytkownika = haslo;
}

bool HasloUzytkownikaZgodne(const QString& zapisane)
{
    // Either side empty is refused before HasloSprawdz, so an empty entry never matches a user who
    // has no stored password.
    if (g_hasloUzytkownika.isEmpty() || zapisane.isEmpty())
        return false;
    return HasloSprawdz(g_hasloUzytkownika, zapisane);
}

QString BaseUzytkownicyProgramuSql(const QString& kolumny)
{
    return QStringLiteral("SELECT ") + kolumny + u' ' + zrodlo() +
           QStringLiteral(" ORDER BY dboso.Nazwisko, dboso.Imie");
}

QString BaseLoginSql()
{
    // The second column is id, tab, surname, space and first name, e.g. "AD", tab, "Administrator
    // Programu".
    return BaseUzytkownicyProgramuSql(
        QStringLiteral("dboso.Indoso, dboso.Indoso & Chr(9) & dboso.Nazwisko & ' ' & dboso.Imie"));
}

bool BaseUzytkownikOdczyt(jet::Database& db, const QString& indoso, UzytkownikLogowania& uzytkownik)
{
    // The shared clause applies here too, so an inactive user, or one neither admitted nor an
    // administrator, is not found; an administrator without a rights row reads Poziom as empty.
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT dboso.Indoso, dboso.Imie, dboso.Nazwisko, dboso.Admin, dbupr.Poziom, "
                       "dboso.Haslo ") +
            zrodlo() + QStringLiteral(" AND dboso.Indoso = ?"),
        {indoso}, jet::dbOpenSnapshot);
    const bool jest = !rs.Eof();
    if (jest) {
        uzytkownik.Indoso = tekst(rs, QStringLiteral("Indoso"));
        uzytkownik.Imie = tekst(rs, QStringLiteral("Imie"));
        uzytkownik.Nazwisko = tekst(rs, QStringLiteral("Nazwisko"));
        uzytkownik.Admin = rs.Fields(QStringLiteral("Admin")).Value().toBool();
        uzytkownik.Poziom = tekst(rs, QStringLiteral("Poziom"));
        uzytkownik.Haslo = tekst(rs, QStringLiteral("Haslo"));
    }
    rs.Close();
    return jest;
}

bool BaseAdministratorJest(jet::Database& db)
{
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Indoso FROM dboso WHERE Admin = True"), jet::dbOpenSnapshot);
    const bool jest = !rs.Eof();
    rs.Close();
    return jest;
}

QString BaseAdministratorId()
{
    return kAdmin;
}

bool BaseAdministratorBezHasla()
{
    // Asks the registry, not the database.
    return RegRead(ProgramKey, QStringLiteral("Haslo administratora"), QString()).isEmpty();
}

void BaseAdministrator(jet::Database& db)
{
    // Any administrator row, active or not, leaves the database as it is.
    if (BaseAdministratorJest(db))
        return;

    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM dboso WHERE Indoso = ?"), {kAdmin},
                                         jet::dbOpenDynaset);
    // An existing "AD" row that is not an administrator is made an active one, with its name and
    // password kept.
    if (rs.Eof()) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Indoso")) = jet::Value(kAdmin);
        rs.Fields(QStringLiteral("Nazwisko")) = jet::Value(QStringLiteral("Administrator"));
        rs.Fields(QStringLiteral("Imie")) = jet::Value(QStringLiteral("Programu"));
        const QString haslo = RegRead(ProgramKey, QStringLiteral("Haslo administratora"), QString());
        // The registry password is stored only through HasloKoduj; with none, Haslo is left unset.
        if (!haslo.isEmpty())
            rs.Fields(QStringLiteral("Haslo")) = jet::Value(HasloKoduj(haslo));
    } else {
        rs.Edit();
    }
    rs.Fields(QStringLiteral("Aktywny")) = jet::Value(true);
    rs.Fields(QStringLiteral("Admin")) = jet::Value(true);
    rs.Update();
    rs.Close();
}

namespace {

// Runs one step of BaseSetUser; a failure is skipped.
template <class F> void krok(F&& f)
{
    IgnoreErrors("a failing step of setting the user is skipped", f);
}

// Steps 4 to 9 of BaseSetUser: the main window follows the current user.
void oknoUstaw(bool pomijajBledy)
{
    // With pomijajBledy each step fails alone; without it the first failure stops the remaining
    // steps and goes to the caller.
    auto wykonaj = [pomijajBledy](auto&& f) {
        if (pomijajBledy)
            krok(f);
        else
            f();
    };
    IMainWindowUser* okno = MainWindowUser();
    if (okno) {
        wykonaj([&] { okno->StatusUzytkownik(UzytNazwa + QLatin1Char(' ')); });
        wykonaj([&] {
            const bool admin = UzytAdministrator();
            for (const QString& nazwa : KomendyAdministratora())
                okno->CommandEnable(nazwa, admin);
        });
        wykonaj([&] {
            // An empty table name asks UprCheck about the level in general; its true means view
            // only, so the edit commands are enabled on false.
            const bool edycja = !UprCheck(QString(), 0);
            for (const char* nazwa : {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun"})
                okno->CommandEnable(QString::fromLatin1(nazwa), edycja);
        });
        wykonaj([&] {
            if (UprDrukuj()) {
                okno->CommandEnable(QStringLiteral("mnuRaport"), true);
            } else {
                // Printing is only ever switched off here, never on.
                okno->PrintEnable(false);
                okno->CommandEnable(QStringLiteral("mnuRaport"), false);
            }
        });
    }
    // The register lists are reloaded only while a database is open.
    wykonaj([] {
        if (!BazaDatabase.isNothing()) {
            RegisterServices().RejestrLista();
            RegisterServices().RejestrWczytaj();
        }
    });
    wykonaj([] { RegisterServices().MenuUprawnienia(); });
    if (okno)
        wykonaj([&] { okno->KomendyOkienPonow(); });
}

} // namespace

void BaseSetUser(jet::Database& db, const QString& indoso)
{
    UzytIndoso = indoso;
    UzytIndkom = 0;
    // Until the rows are read the user may neither edit nor print nor administer.
    UzytAdmin = false;
    // "P" with UzytBezUprawnien true is the fallback every failed or missing read below leaves in
    // place.
    UzytPoziom = QStringLiteral("P");
    UzytBezUprawnien = true;

    bool wiersz = false;
    bool aktywny = false;
    jet::Recordset rs;
    try {
        rs = db.OpenRecordset(QStringLiteral("SELECT * FROM dboso WHERE Indoso = ?"), {indoso},
                              jet::dbOpenSnapshot);
        if (rs.Eof()) {
            UzytNazwa = indoso;
        } else {
            wiersz = true;
            UzytNazwa =
                tekst(rs, QStringLiteral("Imie")) + QLatin1Char(' ') + tekst(rs, QStringLiteral("Nazwisko"));
            UzytAdmin = rs.Fields(QStringLiteral("Admin")).Value().toBool();
            aktywny = rs.Fields(QStringLiteral("Aktywny")).Value().toBool();
            // Indkom is read only when the column exists in this database.
            if (rs.FieldIndex(QStringLiteral("Indkom")) >= 0) {
                const jet::Value dzial = rs.Fields(QStringLiteral("Indkom")).Value();
                if (!dzial.isNothing())
                    UzytIndkom = dzial.toInt();
            }
        }
        rs.Close();
    } catch (...) {
        // After a failed read the id becomes the name and wiersz stays false, so the user keeps
        // view only without administration.
        ErrorShow(QStringLiteral("BaseSetUser"));
        zamknij(rs);
        UzytNazwa = indoso;
        UzytAdmin = false;
    }

    if (wiersz) {
        // An inactive user, an administrator too, keeps no right until he is made active again.
        if (!aktywny)
            UzytAdmin = false;
        // A failing rights read is skipped and leaves "P" with UzytBezUprawnien true.
        krok([&] {
            jet::Recordset upr =
                db.OpenRecordset(QStringLiteral("SELECT Poziom FROM dbupr WHERE Indprg = ? AND Indoso = ?"),
                                 {SchemaProgramKod(), indoso}, jet::dbOpenSnapshot);
            if (!aktywny) {
                // An inactive user may only view, whatever his row says.
            } else if (upr.Eof()) {
                // Only an administrator needs no rights row; a user removed from the program keeps "P".
                if (UzytAdmin) {
                    UzytPoziom = QStringLiteral("E+W");
                    UzytBezUprawnien = false;
                }
            } else {
                // A level left Null or none of the four counts as view only.
                const jet::Value poziom = upr.Fields(QStringLiteral("Poziom")).Value();
                if (!poziom.isNothing() && !UprPoziomOpis(poziom.toString()).isEmpty()) {
                    UzytPoziom = poziom.toString();
                    UzytBezUprawnien = false;
                }
            }
            upr.Close();
        });
        // With a row read, each window step fails alone; without one, the first failure ends the
        // steps below and is shown.
        oknoUstaw(true);
        return;
    }

    try {
        oknoUstaw(false);
    } catch (...) {
        ErrorShow(QStringLiteral("BaseSetUser"));
    }
}
