/*
 * Deletes an employee in one transaction after checking the user's rights over every item the
 * deletion moves to employee 0. The items concerned are the employee's own and those of employees
 * already gone, and one condition selects them for both the checks and the update.
 */
#include "PracownicyUsun.h"

#include "BazaTransakcja.h"
#include "ModSysUprawnienia.h"

namespace {

// The items moved to the warehouse: those of the employee and of employees that no longer exist.
const QString kPrzenoszone =
    QStringLiteral("indpra > 0 And (indpra = ? Or indpra NOT IN (SELECT indpra FROM swpra))");

} // namespace

std::optional<QString> PracownicyUsun(qint32 indpra)
{
    std::optional<QString> odmowa;
    BazaTransakcja([&] {
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT DISTINCT kvkar.indrkv, swrkv.nazwa FROM kvkar LEFT JOIN swrkv ON "
                           "kvkar.indrkv = swrkv.Indrkv WHERE kvkar.") +
                kPrzenoszone,
            {indpra}, jet::dbOpenSnapshot);
        // Stops at the first register the user may not change.
        for (; !rs.Eof() && !odmowa; rs.MoveNext()) {
            if (UprCheck(QStringLiteral("swrkv"), qint32(rs.GetInt64(0)))) {
                const QString nazwa = rs.Fields(1).Value().toString();
                // A register without a name, possible through the LEFT JOIN, is named by its
                // number.
                odmowa = PracownicyUsunOdmowaTekst(nazwa.isEmpty() ? QString::number(rs.GetInt64(0)) : nazwa);
            }
        }
        rs.Close();
        // Ownership is checked only when no register refused.
        if (!odmowa &&
            !UprWlasneWiersze(QStringLiteral("SELECT DISTINCT Indoso FROM kvkar WHERE ") + kPrzenoszone,
                              {indpra}))
            odmowa = PracownicyUsunWlasneTekst();
        if (odmowa)
            return false;
        BazaDatabase.Execute(QStringLiteral("DELETE FROM swpra WHERE indpra = ?"), {jet::Value(indpra)},
                             jet::dbFailOnError);
        // Runs after the delete, when the employee's own items also match the NOT IN part, so it
        // moves exactly the set the checks read.
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = 0 WHERE ") + kPrzenoszone,
                             {jet::Value(indpra)}, jet::dbFailOnError);
        return true;
    });
    return odmowa;
}

QString PracownicyUsunOdmowaTekst(const QString& rejestr)
{
    return QStringLiteral("Pracownik ma przedmioty w rejestrze \"%1\", w którym nie możesz zmieniać danych. "
                          "Pracownik nie został usunięty.")
        .arg(rejestr);
}

QString PracownicyUsunWlasneTekst()
{
    return QStringLiteral("Pracownik ma przedmioty zapisane przez innego użytkownika. ") + UprWlasneTekst +
           QStringLiteral(" Pracownik nie został usunięty.");
}
