/*
 * Turns the lines of a contractor import file into rows of cut cells and writes them into the
 * table swkon. ImportSymuluj passes each line through wiersz, which splits it and, on request,
 * skips lines whose external number the table already holds. It also lists external numbers
 * repeated within the file, and the caller's callback may stop the run after any line.
 * ImportKontrahenci then writes the rows in one transaction and counts the rows the table's check
 * refuses, and ImportKomunikat builds the closing message from those counts.
 */
#include "ImportKontrahenci.h"

#include "DzError.h"
#include "ImportPlik.h"
#include "ModSysBaza.h"
#include "ModSysRst.h"
#include "ModSysUzytkownik.h"

#include <QDateTime>
#include <QHash>

namespace {

// swkon fields of the import columns, in their order.
const char* const pola[ImportKolumn] = {"Nazwa",  "Skrot",  "Symbol",  "Kod",   "Miejscowosc", "Ulica",
                                        "Nrdomu", "NumIde", "Telefon", "Faks",  "Bank",        "Rachunek",
                                        "TerDni", "Email",  "Www",     "Uwagi", "NumZew"};
// 1-based position of "TerDni" in pola (index 12); the write loop compares it with c + 1.
constexpr int kolumnaTerDni = 13;

// Takes one line into the simulation unless it is skipped.
void wiersz(const QString& linia, const QString& separator, bool roznice, QHash<QString, int>& numery,
            ImportSymulacja& wynik)
{
    const QStringList pola = ImportPola(linia, separator);
    // Such a line takes no row number, so later rows close up behind it.
    if (pola.size() < 2)
        return;
    // The key as the cell stores it, uncut: a control character never reaches the table.
    const QString numZew =
        pola.size() >= ImportKolumn ? ImportBezSterujacych(pola.at(ImportKolumn - 1)) : QString();
    // With roznice, each line that has a number costs one query.
    if (roznice && !ImportNumZewNowy(numZew))
        return;
    ImportRekord rekord(ImportKolumn);
    for (int c = 0; c < ImportKolumn && c < pola.size(); ++c)
        rekord[c] = ImportKomorka(pola.at(c), ImportDlugosc(c + 1));
    wynik.rekordy.append(rekord);
    const int numer = int(wynik.rekordy.size());
    if (numZew.isEmpty())
        return;
    // Case folding makes "ab1" and "AB1" one key. The first row keeps the key, and each later row
    // is reported with its own row number.
    const QString klucz = numZew.toCaseFolded();
    if (numery.contains(klucz))
        wynik.duplikaty << QStringLiteral("Wiersz %1: %2").arg(numer).arg(numZew);
    else
        numery.insert(klucz, numer);
}

} // namespace

bool ImportNumZewNowy(const QString& numZew)
{
    // An empty number counts as new without a query; otherwise the number is new when the
    // read-only snapshot has no row.
    if (numZew.isEmpty())
        return true;
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Indkon FROM swkon WHERE NumZew = ?"), {numZew},
                                   jet::dbOpenSnapshot, jet::dbReadOnly);
    const bool nowy = rs.Eof();
    rs.Close();
    return nowy;
}

ImportSymulacja ImportSymuluj(const QStringList& wiersze, const QString& separator, bool roznice,
                              const ImportDalej& dalej)
{
    ImportSymulacja wynik;
    QHash<QString, int> numery; // external number without letter case -> its row
    for (qsizetype i = 0; i < wiersze.size(); ++i) {
        wiersz(wiersze.at(i), separator, roznice, numery, wynik);
        // Checked after each line, taken or skipped. A stop on the last line still sets koniec:
        // with 10 lines, stopping at i = 9 gives true.
        if (dalej && !dalej(wynik, i)) {
            wynik.koniec = i + 1 == wiersze.size();
            return wynik;
        }
    }
    wynik.koniec = true;
    return wynik;
}

ImportWynik ImportKontrahenci(const QList<ImportRekord>& rekordy, const ImportUstawienia& ustawienia,
                              const std::function<void(int)>& postep)
{
    ImportWynik wynik;
    // One timestamp shared by every row of the run.
    const QDateTime teraz = QDateTime::currentDateTime();
    BazaWorkspace.BeginTrans();
    try {
        if (ustawienia.usun && ustawienia.caloscPliku) {
            // A file without rows never empties the dictionary.
            if (rekordy.isEmpty())
                wynik.nieUsuniete = true;
            else
                BazaDatabase.Execute(QStringLiteral("DELETE FROM swkon "), jet::dbFailOnError);
        }
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT * FROM swkon WHERE indkon = 0 "), jet::dbOpenDynaset);
        for (int r = 0; r < rekordy.size(); ++r) {
            if (postep)
                postep(r + 1);
            const ImportRekord& rekord = rekordy.at(r);
            rs.AddNew();
            for (int c = 0; c < ImportKolumn; ++c) {
                const QString tekst = c < rekord.size() ? rekord.at(c) : QString();
                // The days column gets a number: "30 dni" is stored as 30, and text without a
                // number is stored as 0.
                if (c + 1 == kolumnaTerDni)
                    rs.Fields(QLatin1String(pola[c])) = ImportLiczba(tekst);
                else // the table allows no empty text: an empty cell is stored as Null
                    rs.Fields(QLatin1String(pola[c])) = EmptyToNull(tekst);
            }
            rs.Fields(QStringLiteral("Aktywny")) = true;
            rs.Fields(QStringLiteral("Indgko")) = EmptyToNull(ustawienia.grupa);
            rs.Fields(QStringLiteral("Indfpl")) = EmptyToNull(ustawienia.forma);
            rs.Fields(QStringLiteral("SymIde")) = EmptyToNull(ustawienia.identyfikator);
            rs.Fields(QStringLiteral("TerPlat")) = QStringLiteral("[data]");
            rs.Fields(QStringLiteral("Indoso")) = UzytIndoso;
            rs.Fields(QStringLiteral("Datazap")) = teraz;
            // An empty message means the row passes; otherwise the pending new row is cancelled
            // and counted as refused.
            const QString odmowa = RstCheckMessage(BazaDatabase, rs, QStringLiteral("SWKON"));
            if (odmowa.isEmpty()) {
                rs.Update();
                ++wynik.zapisane;
                continue;
            }
            rs.CancelUpdate();
            // The post-increment compares the count before this row, so reasons are kept for the
            // first five refused rows only. The row number is the 1-based position in rekordy.
            if (wynik.odrzucone++ < ImportPowodowMax)
                wynik.powody << QStringLiteral("Wiersz %1: %2").arg(r + 1).arg(odmowa);
        }
        rs.Close();
        BazaWorkspace.CommitTrans();
    } catch (...) {
        // A failing rollback is swallowed so that the rethrown exception is the one that ended the
        // import.
        IgnoreErrors("the failure that ended the import is the one to report",
                     [] { BazaWorkspace.Rollback(); });
        throw;
    }
    return wynik;
}

QString ImportKomunikat(const ImportWynik& wynik)
{
    QString tekst =
        QStringLiteral("Dane zostały poprawnie zaimportowane.\nZaimportowano wierszy: %1, odrzucono: %2.")
            .arg(wynik.zapisane)
            .arg(wynik.odrzucone);
    if (!wynik.powody.isEmpty())
        tekst += u'\n' + wynik.powody.join(u'\n');
    // More refusals than kept reasons adds an ellipsis: 7 refused rows with 5 reasons shown ends
    // in "...".
    if (wynik.odrzucone > wynik.powody.size())
        tekst += QStringLiteral("\n...");
    if (wynik.nieUsuniete)
        tekst += QStringLiteral("\nDane ze słownika nie zostały usunięte, ponieważ plik nie zawiera wierszy "
                                "do importu.");
    return tekst;
}
