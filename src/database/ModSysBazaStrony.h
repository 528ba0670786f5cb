#pragma once

#include "jet/files/JetLogQuestion.h"

#include <QString>

namespace jet {
class Database;
}

// The full read of a register's pages, run on its opening only with a reason: the register was not closed
// cleanly, SQLite met damage in it while working, or a check of it did not finish. The reason is kept as a
// mark in the file itself, so that it goes with the file through every copy, name and link and outlives the
// run that found it, until a check of the file passes or the file is repaired; where the file cannot take
// the mark (it cannot be written), in the settings store under the file's path and its identity. A file
// left open is told at every opening by what its holder left beside it (FileLock::leftOpen).

// The reasons kept.
namespace BazaStronyPowody {
inline const QString NieZamknieta = QStringLiteral("NieZamknieta");
inline const QString Uszkodzenie = QStringLiteral("Uszkodzenie");
inline const QString Niedokonczone = QStringLiteral("Niedokonczone");
} // namespace BazaStronyPowody

// The reason kept for the file ("" none). Every name of one file shares it; the mark is read from the
// file's header (through its own log), or through db, the file's open connection.
QString BazaStronyPowod(const QString& sciezka);
QString BazaStronyPowod(const QString& sciezka, const jet::Database& db);
// Keeps the reason (a failure of the store is reported); an empty one forgets it, the file's mark with it.
// With wPliku false the file is not written: the reason is kept in the settings store only (a file about
// to be repaired stays as found, for the repair to keep it byte for byte).
void BazaStronyPowodUstaw(const QString& sciezka, const QString& powod, bool wPliku = true);

// Setting of the program key: the longest time, in milliseconds, the check on opening reads pages.
inline const QString BazaStronyLimitNazwa = QStringLiteral("Sprawdzanie stron limit ms");
constexpr int BazaStronyLimitDomyslny = 60000;

// Reads every page of the open file, with its progress in the main window's progress bar and status text,
// for at most the limit. True when every page was read sound: the reason is then forgotten. Raises the
// engine's error for a damaged page. A check that stopped at the limit leaves the file neither sound nor
// damaged: the user is told so, the reason is kept, and the file opens (False).
bool BazaStronySprawdz(const jet::Database& db, const QString& sciezka);

// Gives the database layer the question about a log of unknown origin found beside a file
// (BazaStronyDziennikPytanie) and the progress of reading the file both ways (BazaStronyDziennikPostep).
void BazaStronyDziennikiUstaw();
// The progress of the reading, in a window with "Przerwij" (false once pressed) shown while it lasts; the
// step that ends the reading, or stops it, closes and deletes the window at once.
bool BazaStronyDziennikPostep(qint64 gotowe, qint64 wszystkie);
// The question: a message box showing both readings checked and what the log changes in each table, the
// whole reading's answer the default; the progress window is gone before it is shown.
jet::LogReading BazaStronyDziennikPytanie(const jet::LogChanges& zmiany);
