#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class IBazaSelektor;

// Maintenance of database files: compacting, archive copies, restoring from a copy, saving under another
// name, repair and renaming. Every routine holds the file exclusively for its whole run (refused while
// any other connection or program has it open) and replaces a file only by a complete new one renamed
// over it, so the database path always holds either the old file or the new one.

// Compacts the closed database: at once when forced, else when its settings switch it on and the interval
// has run out. Reports its own failures; never touches the program's connection.
void BaseDefrag(const QString& sciezka, const QString& haslo, bool wymus);

// Copies the closed database into its copy folder ("Kopia X.mdb" and, when asked, the daily copy
// "Kopia X z dnia dd-mm-yyyy.mdb"), under the same rule.
void BaseArchiw(const QString& sciezka, const QString& haslo, bool wymus);

// The copy folder of a database: its setting "Kopia folder", else FolderArchiwum; "" when neither is set.
QString KopiaFolder(const QString& sciezka);
// True when the database has a copy folder; otherwise tells the user where to set it and gives false.
bool KopiaFolderSprawdz(const QString& sciezka);

// Replaces the open database (the selector's entry) with a copy the user picks, after checking the copy
// and saving the current file into the work folder; reopens the database.
void BaseFromArchiw(IBazaSelektor& cmbBaza);

// Writes a copy of the open database under a name the user picks; the program stays on its database.
void BaseSaveAs(IBazaSelektor& cmbBaza);

// Repairs the open database on a copy (a safety copy of the original stays in the work folder); asks first
// when pytaj (the user who has just accepted the offer of the repair is not asked again).
void BaseReapir(IBazaSelektor& cmbBaza, bool pytaj = true);
// Repairs a database file that is not open (one that failed its test as damaged) in the same way; asks
// first, naming the file, when pytaj. True when the file was repaired.
bool BaseReapirPlik(const QString& sciezka, bool pytaj);

// Tells the user that the database file is damaged and stan (what cannot be done with it: "nie może
// zostać otwarta"), titled tytul, and offers the repair (Yes/No); on Yes repairs it (BaseReapirPlik). True
// when the file was repaired.
bool BaseReapirZaproponuj(const QString& sciezka, const QString& stan, const QString& tytul);
// The offer's question alone, for a file the caller repairs itself (the open database): true on Yes.
bool BaseReapirPytaj(const QString& sciezka, const QString& stan, const QString& tytul);

// Renames the file of the open database within its folder, its settings key and its quick-list entry.
// True when the file now bears the new name (or the names are equal).
bool BaseRename(IBazaSelektor& cmbBaza, const QString& sciezka, const QString& staraNazwa,
                const QString& nowaNazwa);

// Installs BaseDefrag and BaseArchiw as the maintenance at start (IBazaKonserwacja).
// Tells the user (information icon) of the logs found beside the database sciezka that the routes run
// since the last call set aside (where they lie now, and why) or applied once the user accepted them
// (BazaDziennikiTekst), those from beside a file a copy replaced named with that file; nothing when none.
void KonserwacjaDziennikiPokaz(const QString& sciezka);
void KonserwacjaInstaluj();

// --- Shared steps, also used by the tests ---------------------------------------------------------

// The registry key name of a database: its file name less the last four characters.
QString KonserwacjaKlucz(const QString& sciezka);

// The name the work files and copies of a database are named after: the key name, made distinct
// (" [" + eight hex digits of its folder + "]") only when another known database of this run has the
// same key name in another folder.
QString KonserwacjaNazwa(const QString& sciezka);

// Settles the work folder: the setting FolderRoboczy, else a private folder of the user (0700) under the
// user's cache folder, kept in FolderRoboczy until the program ends. "" when none can be made.
QString KonserwacjaFolderRoboczy();

// Whether a run is due: the last date (stored text, time dropped) plus the interval (the leading number
// of its text, a fraction counts, 0 without one) is earlier than now. A text that is no date makes it due.
bool KonserwacjaTermin(const QString& dataTekst, const QString& coDniTekst, const QDateTime& teraz);

// The stored form of a date and time (the Polish general date format) and its reading back.
QString KonserwacjaDataTekst(const QDateTime& chwila);
QDate KonserwacjaData(const QString& tekst);

// A name typed for a database: not empty, no path separators, not "." or "..", no characters that file
// names may not hold.
bool KonserwacjaNazwaPoprawna(const QString& nazwa);

// A chosen file name with the ".mdb" extension: a last suffix ".mdb" in any letter case becomes ".mdb",
// any other name gets ".mdb" appended.
QString KonserwacjaRozszerzenie(const QString& sciezka);

// Two paths naming one file (compared after resolving them).
bool KonserwacjaTenSamPlik(const QString& a, const QString& b);

// Fault injection for tests: called with the name of each file step before it runs ("kopia",
// "kompaktowanie", "test", "zamiana", "test po zamianie", "przywrocenie", "odtworzenie", "zapis",
// "naprawa", "zmiana nazwy"); a hook that throws makes that step fail. Gives the previous hook.
using KonserwacjaHook = std::function<void(const QString& krok)>;
KonserwacjaHook KonserwacjaHookSet(KonserwacjaHook hook);
