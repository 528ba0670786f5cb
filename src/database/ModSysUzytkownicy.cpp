/*
 * Reads and changes the users of the working database and their admission to this program. dboso
 * holds the user row, dbupr one rights row per user and program (Indprg is SchemaProgramKod()),
 * and dbpar the per-user parameters whose keys the Uzyt...Klucz functions build. Deletions that
 * touch several tables run inside wTransakcji, so a failing step rolls back the earlier ones and
 * the exception still reaches the caller. UzytUsun and UzytProgramUsun share programUsun and
 * parametryUsun, and parametryUsun takes its table names from tabeleRejestrow.
 */
#include "ModSysUzytkownicy.h"

#include "DzError.h"
#include "ModSysBaza.h"
#include "Schema.h"

namespace {

// The register tables whose lists a user has in this program.
const QStringList& tabeleRejestrow()
{
    // Each name here gives parametryUsun one access key and one exclusion key per user; a register
    // table left out keeps its lists after the user is deleted.
    static const QStringList tabele{QStringLiteral("swrkv")};
    return tabele;
}

// Runs the work in one transaction of the connection's workspace.
template <class F> void wTransakcji(F&& f)
{
    BazaWorkspace.BeginTrans();
    try {
        f();
        BazaWorkspace.CommitTrans();
    } catch (...) {
        // A failing Rollback is swallowed so that the rethrow below carries the failure of the
        // work itself.
        IgnoreErrors("the failure that ended the change is the one to report",
                     [] { BazaWorkspace.Rollback(); });
        throw;
    }
}

bool jestWiersz(const QString& sql, const QList<jet::Value>& parametry)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(sql, parametry, jet::dbOpenSnapshot);
    // Only existence is asked, so a query that matches many rows answers the same as one that
    // matches a single row.
    const bool jest = !rs.Eof();
    rs.Close();
    return jest;
}

void parametryUsun(const QString& indoso)
{
    // For user "AD" and table swrkv the keys are "USEREDAD", "UPRADswrkv" and "WYKADswrkv"; each
    // gets its own DELETE, and a key with no row deletes nothing.
    QList<jet::Value> klucze{UzytWlasneKlucz(indoso)};
    for (const QString& tabela : tabeleRejestrow())
        klucze << UzytDostepKlucz(indoso, tabela) << UzytWykluczeniaKlucz(indoso, tabela);
    for (const jet::Value& klucz : klucze)
        BazaDatabase.Execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar = ?"), {klucz},
                             jet::dbFailOnError);
}

void programUsun(const QString& indoso)
{
    BazaDatabase.Execute(QStringLiteral("DELETE FROM dbupr WHERE Indoso = ? AND Indprg = ?"),
                         {indoso, SchemaProgramKod()}, jet::dbFailOnError);
}

} // namespace

bool UzytIndosoPoprawny(const QString& indoso)
{
    if (indoso.isEmpty() || indoso.size() > UzytIndosoDlugosc)
        return false;
    for (const QChar c : indoso) {
        // Digits are ASCII only, but QChar::isLetter accepts letters of any script, so "Ł1"
        // passes.
        if (!c.isLetter() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

bool UzytIndosoIstnieje(const QString& indoso)
{
    // UCase on both sides makes the match ignore letter case, unlike UzytAdministrator below,
    // which compares Indoso exactly.
    return jestWiersz(QStringLiteral("SELECT Indoso FROM dboso WHERE UCase(Indoso) = UCase(?)"), {indoso});
}

bool UzytAdminInny(const QString& poza)
{
    // With poza "ad" the user "AD" is not counted, so the answer says whether anyone else would
    // still administer.
    return jestWiersz(QStringLiteral("SELECT Indoso FROM dboso WHERE Admin = True AND Aktywny = True AND "
                                     "UCase(Indoso) <> UCase(?)"),
                      {poza});
}

bool UzytAdministrator(const QString& indoso)
{
    if (indoso.isEmpty())
        return false;
    return jestWiersz(
        QStringLiteral("SELECT Indoso FROM dboso WHERE Admin = True AND Aktywny = True AND Indoso = ?"),
        {indoso});
}

QString UzytWlasneKlucz(const QString& indoso)
{
    return QStringLiteral("USERED") + indoso;
}

QString UzytDostepKlucz(const QString& indoso, const QString& tabela)
{
    return QStringLiteral("UPR") + indoso + tabela;
}

QString UzytWykluczeniaKlucz(const QString& indoso, const QString& tabela)
{
    return QStringLiteral("WYK") + indoso + tabela;
}

void UzytUsun(const QString& indoso)
{
    wTransakcji([&] {
        BazaDatabase.Execute(QStringLiteral("DELETE FROM dboso WHERE Indoso = ?"), {indoso},
                             jet::dbFailOnError);
        programUsun(indoso);
        parametryUsun(indoso);
    });
}

bool UzytProgramWpisz(const QString& indoso)
{
    bool jest = false;
    UzytPoziomOdczyt(indoso, &jest);
    if (jest)
        return false;
    // The check above keeps a second call from inserting another row, but the check and the insert
    // do not share a transaction.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES (?, ?, 'E+W')"),
                         {indoso, SchemaProgramKod()}, jet::dbFailOnError);
    return true;
}

void UzytProgramUsun(const QString& indoso, bool parametry)
{
    wTransakcji([&] {
        programUsun(indoso);
        if (parametry)
            parametryUsun(indoso);
    });
}

QString UzytPoziomOdczyt(const QString& indoso, bool* jest)
{
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Poziom FROM dbupr WHERE Indoso = ? AND Indprg = ?"),
                                   {indoso, SchemaProgramKod()}, jet::dbOpenSnapshot);
    if (jest)
        *jest = !rs.Eof();
    // A Null Poziom becomes empty text, while *jest still reports that the row exists.
    const QString poziom = rs.Eof() ? QString() : rs.Fields(QStringLiteral("Poziom")).Value().toString();
    rs.Close();
    return poziom;
}

bool UzytPoziomZapisz(const QString& indoso, const QString& poziom)
{
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dbupr WHERE Indoso = ? AND Indprg = ?"),
                                   {indoso, SchemaProgramKod()}, jet::dbOpenDynaset);
    const bool jest = !rs.Eof();
    if (jest) {
        rs.Edit();
        // An empty level is written as Null, which UzytPoziomOdczyt reads back as empty and
        // BaseSetUser treats as view only.
        rs.Fields(QStringLiteral("Poziom")) = poziom.isEmpty() ? jet::Value::null() : jet::Value(poziom);
        rs.Update();
    }
    rs.Close();
    return jest;
}
