/*
 * Creates and upgrades this program's database structure, and runs the command-line tool over it.
 * StruktonUtworz builds every table whose version is at or below the requested one in a single
 * workspace transaction, records the version in dbprg, and deletes the file if that fails.
 * StruktonAktualizuj first refuses files without dbprg, then adds missing tables, fields and
 * indexes in one transaction and records the program version. StruktonUruchom parses its one
 * argument. It repairs a damaged file of the program, retries the upgrade once with a password
 * from the callback, prints the outcome, and in upgrade mode stores "Ok" or "Error" in the
 * registry.
 */
#include "Strukton.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/sql/JetErrorNumbers.h"
#include "jet/dao/Workspace.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Names are compared without regard to case, so an index whose name differs only in letter case
// counts as present and is not created again.
bool MaIndeks(const jet::TableDef& def, const QString& nazwa)
{
    for (const jet::IndexDef& i : def.Indexes) {
        if (i.Name.compare(nazwa, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Looks up the dbprg row with this program's code and adds one if none is found, otherwise edits
// the row found. It then writes the name and version; the callers run it inside their
// transactions.
void WersjaZapisz(jet::Database& db, SchemaWersja wersja)
{
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM dbprg WHERE Indprg = ?"),
                                         {SchemaProgramKod()}, jet::dbOpenDynaset);
    if (rs.Eof()) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Indprg")) = SchemaProgramKod();
    } else {
        rs.Edit();
    }
    rs.Fields(QStringLiteral("Nazwa")) = SchemaProgramNazwa();
    rs.Fields(QStringLiteral("VerMajor")) = wersja.Major;
    rs.Fields(QStringLiteral("VerMinor")) = wersja.Minor;
    rs.Update();
    rs.Close();
}

// Runs work in a transaction of the workspace: all of it or, when it throws, nothing.
template <typename F> void WTransakcji(jet::Workspace& ws, F work)
{
    ws.BeginTrans();
    try {
        work();
        ws.CommitTrans();
    } catch (...) {
        // Rollback runs only while the transaction level is above zero. Any error it raises is
        // ignored, so the exception rethrown below is the one from the work.
        IgnoreErrors("the error that stopped the work goes to the caller; closing the database undoes what "
                     "a failed rollback leaves",
                     [&] {
                         if (ws.TransactionLevel() > 0)
                             ws.Rollback();
                     });
        throw;
    }
}

// Closes the database and the workspace after a run that went well: an error while closing fails the run.
void Zamknij(jet::Database& db, jet::Workspace& ws)
{
    // Both handles are checked first, because a run may reach this with the database never
    // assigned or already closed.
    if (db && db.IsOpen())
        db.Close();
    if (ws)
        ws.Close();
}

// Closes them after a failure, which goes on to the caller: an error while closing only goes to the log.
void ZamknijPoBledzie(jet::Database& db, jet::Workspace& ws)
{
    IgnoreErrors("closing the database after a failure that goes to the caller", [&] {
        if (db && db.IsOpen())
            db.Close();
    });
    IgnoreErrors("closing the workspace after a failure that goes to the caller", [&] {
        if (ws)
            ws.Close();
    });
}

} // namespace

void StruktonUtworz(const QString& sciezka, SchemaWersja wersja, const QString& haslo)
{
    // A version outside the initial-to-program range is refused before any file is created.
    if (wersja < SchemaWersjaPoczatkowa || wersja > SchemaWersjaProgramu)
        throw DzError(5, QStringLiteral("Nieznana wersja struktury: %1.").arg(wersja.tekst()),
                      AppProductName());

    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db;
    try {
        db = ws.CreateDatabase(sciezka, haslo);
    } catch (...) {
        ZamknijPoBledzie(db, ws);
        throw;
    }
    try {
        WTransakcji(ws, [&] {
            for (const SchemaTabela& t : SchemaTabele()) {
                // Tables introduced after the requested version are skipped, and each created
                // table takes the shape it had at that version.
                if (t.Wersja <= wersja)
                    db.CreateTable(SchemaTabelaDef(t, wersja));
            }
            WersjaZapisz(db, wersja);
        });
    } catch (...) {
        // The handles are closed before the half-built file is removed, so the removal does not
        // meet an open file.
        ZamknijPoBledzie(db, ws);
        QFile::remove(sciezka);
        throw;
    }
    Zamknij(db, ws);
}

std::optional<SchemaWersja> StruktonAktualizuj(const QString& sciezka, const QString& haslo)
{
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db;
    std::optional<SchemaWersja> byla;
    const auto nieBazaPakietu = [&] {
        return DzError(StruktonBladNieBazaPakietu,
                       QStringLiteral("Plik %1 nie jest bazą danych pakietu (brak tabeli dbprg).")
                           .arg(QFileInfo(sciezka).fileName()),
                       AppProductName());
    };
    try {
        // Another program's file is recognised by a read that writes nothing, before the open for writing.
        db = ws.InspectDatabase(sciezka, haslo);
        const bool naszaBaza = db.TableDefs().Contains(QStringLiteral("dbprg"));
        db.Close();
        if (!naszaBaza)
            throw nieBazaPakietu();
        // The table list read here is a snapshot taken before any change, and the loop below
        // compares against it.
        db = ws.OpenDatabase(sciezka, true, false, haslo);
        const jet::TableDefs tabele = db.TableDefs();
        if (!tabele.Contains(QStringLiteral("dbprg")))
            throw nieBazaPakietu();
        byla = StruktonWersja(db);
        // A file already at or past the program version is closed and returned without any write.
        // A missing version row (nullopt) goes on to the upgrade.
        if (byla && *byla >= SchemaWersjaProgramu) {
            Zamknij(db, ws);
            return byla;
        }
        WTransakcji(ws, [&] {
            for (const SchemaTabela& t : SchemaTabele()) {
                if (!tabele.Contains(t.Nazwa)) {
                    // A missing table is created whole at the program version, so its fields and
                    // indexes need no separate check.
                    db.CreateTable(SchemaTabelaDef(t, SchemaWersjaProgramu));
                    continue;
                }
                const jet::TableDef& jest = tabele.Item(t.Nazwa);
                // Only missing fields and indexes are added; existing ones are neither altered nor
                // dropped.
                for (const SchemaPole& p : t.Pola) {
                    if (!jest.findField(p.Nazwa))
                        db.AddField(t.Nazwa, SchemaPoleDef(p));
                }
                for (const SchemaIndeks& i : t.Indeksy) {
                    if (!MaIndeks(jest, i.Nazwa))
                        db.CreateIndex(t.Nazwa, SchemaIndeksDef(i));
                }
            }
            WersjaZapisz(db, SchemaWersjaProgramu);
        });
    } catch (...) {
        ZamknijPoBledzie(db, ws);
        throw;
    }
    Zamknij(db, ws);
    // Returns the version found before the upgrade, or nullopt if none was recorded;
    // StruktonUruchom chooses its message from it.
    return byla;
}

namespace {

void Uzycie(QTextStream& err)
{
    err << QStringLiteral("Użycie:\n"
                          "  strukton <plik bazy>      tworzy nową bazę danych\n"
                          "  strukton \"A|<plik bazy>\"  aktualizuje strukturę bazy danych\n"
                          "  strukton --help           pokazuje ten opis\n"
                          "Hasło bazy chronionej hasłem jest czytane ze standardowego wejścia.\n"
                          "Uruchomiony bez argumentów w środowisku graficznym otwiera okno programu.\n");
    err.flush();
}

void BladPokaz(QTextStream& err, const QString& co, const DzError& e)
{
    err << co << QStringLiteral(": błąd %1: %2\n").arg(e.number()).arg(e.description());
    err.flush();
}

// Runs work; a wrong database password asks haslo() once for another and runs work again with it.
template <typename F> void ZHaslem(F work, const std::function<std::optional<QString>()>& haslo)
{
    // The first run uses an empty password. Only ErrWrongPassword with a callback present leads to
    // asking once; a declined or empty answer rethrows the original error, and an error from the
    // second run propagates unchanged.
    try {
        work(QString());
    } catch (const DzError& e) {
        if (e.number() != jet::ErrWrongPassword || !haslo)
            throw;
        const std::optional<QString> podane = haslo();
        if (!podane || podane->isEmpty())
            throw;
        work(*podane);
    }
}

} // namespace

int StruktonUruchom(const QStringList& argumenty, QTextStream& out, QTextStream& err,
                    const std::function<std::optional<QString>()>& haslo)
{
    // Exactly one non-empty argument is accepted; anything else prints the usage to err.
    if (argumenty.size() != 1 || argumenty.first().isEmpty()) {
        Uzycie(err);
        return StruktonKodUzycie;
    }
    const QString arg = argumenty.first();
    if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
        Uzycie(out);
        return StruktonKodOk;
    }
    // Any other argument starting with '-' is refused, so a mistyped option never becomes the name
    // of a new database.
    if (arg.startsWith(u'-')) {
        err << QStringLiteral("Nieznana opcja lub niedozwolona nazwa pliku bazy: %1 (nazwa pliku nie może "
                              "zaczynać się od znaku \"-\").\n")
                   .arg(arg);
        Uzycie(err);
        return StruktonKodUzycie;
    }

    // Without the "A|" prefix the argument is a path, and a database is created there at the
    // program version without a password.
    if (!arg.startsWith(QLatin1String("A|"))) {
        try {
            StruktonUtworz(arg);
        } catch (const DzError& e) {
            BladPokaz(err, QStringLiteral("Tworzenie bazy %1").arg(arg), e);
            return StruktonKodBlad;
        }
        out << QStringLiteral("Utworzono bazę %1 w wersji struktury %2.\n")
                   .arg(arg, SchemaWersjaProgramu.tekst());
        out.flush();
        return StruktonKodOk;
    }

    // "A|firma.mdb" gives "firma.mdb"; a bare "A|" leaves an empty path and counts as a usage
    // error.
    const QString sciezka = arg.mid(2);
    int kod = StruktonKodOk;
    if (sciezka.isEmpty()) {
        Uzycie(err);
        kod = StruktonKodUzycie;
    } else {
        try {
            // Another program's file is refused untouched; a damaged file of this program is repaired first.
            const BazaRodzaj rodzaj = StruktonBazaRodzaj(sciezka);
            if (rodzaj == BazaRodzaj::Obca)
                throw DzError(
                    StruktonBladNieBazaPakietu,
                    QStringLiteral("Plik %1 nie jest bazą danych programu %2. Nie został zmieniony.")
                        .arg(sciezka, SchemaProgramNazwa()),
                    AppProductName());
            if (rodzaj == BazaRodzaj::NaszaUszkodzona) {
                // The repair runs before the password loop and takes no password; whole() chooses
                // between the success text and the losses text, which is printed before the
                // upgrade's own line.
                const jet::RepairResult naprawa = jet::DBEngine::RepairDatabase(sciezka, SchemaTabeleDef());
                out << (naprawa.whole() ? NaprawaSukcesTekst(sciezka, naprawa)
                                        : NaprawaStratyTekst(sciezka, naprawa))
                    << QLatin1Char('\n');
                out.flush();
            }
            std::optional<SchemaWersja> byla;
            // byla keeps the version returned by whichever run succeeded, the first or the one
            // with the asked password.
            ZHaslem([&](const QString& h) { byla = StruktonAktualizuj(sciezka, h); }, haslo);
            if (byla && *byla >= SchemaWersjaProgramu)
                out << QStringLiteral("Baza %1 ma strukturę w wersji %2; nie wymaga aktualizacji.\n")
                           .arg(sciezka, byla->tekst());
            else
                out << QStringLiteral("Zaktualizowano strukturę bazy %1 do wersji %2.\n")
                           .arg(sciezka, SchemaWersjaProgramu.tekst());
            // The logs found beside it that were set aside or, checked, applied.
            if (const QString dzienniki = DziennikiTekst(sciezka).trimmed(); !dzienniki.isEmpty())
                out << dzienniki << QLatin1Char('\n');
            out.flush();
        } catch (const DzError& e) {
            BladPokaz(err, QStringLiteral("Aktualizacja bazy %1").arg(sciezka), e);
            kod = StruktonKodBlad;
        } catch (const std::exception& e) {
            err << QStringLiteral("Aktualizacja bazy %1: %2\n")
                       .arg(sciezka, QString::fromLocal8Bit(e.what()));
            err.flush();
            kod = StruktonKodBlad;
        }
    }

    // Only upgrade mode reaches this, including the empty-path usage error, which is stored as
    // "Error". A failed save turns even a successful upgrade into StruktonKodBlad.
    try {
        RegSave(StruktonStatusKlucz(), StruktonStatusWartosc(),
                kod == StruktonKodOk ? QStringLiteral("Ok") : QStringLiteral("Error"));
    } catch (const DzError& e) {
        BladPokaz(err, QStringLiteral("Zapis stanu aktualizacji"), e);
        kod = StruktonKodBlad;
    }
    return kod;
}
