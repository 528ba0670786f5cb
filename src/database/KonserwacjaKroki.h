#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

class IBazaSelektor;
namespace jet {
class FileHold;
}

// Steps the maintenance routines share (inside the maintenance module only).
namespace konserwacja {

// Panel 1 of the status bar; a missing main window is no failure here.
void status(const QString& tekst);

// Runs the test hook for a file step (a hook may throw to make the step fail).
void krok(const char* nazwa);

// A path that names no file (a folder, a FIFO, a device, a socket) is refused at once, without opening
// it: reported through ErrorShow under procedura, false.
bool plikZwykly(const QString& sciezka, const QString& procedura);
// Takes the exclusive hold of the file and removes the temporary files a killed run of this database
// left; when another connection or program has it open, tells the user under the title given and gives
// false. A path that names no file is refused first (plikZwykly).
bool trzymaj(jet::FileHold& hold, const QString& sciezka, const QString& tytul, const QString& procedura);
// In a handler of a failed file step: when the error's own message names its cause and what to do (a
// folder that cannot be written 3991, a file of another user 3993, a foreign log that could not be moved
// aside 3994, the file's own unfinished transaction in a file it may only read 3995, a file it may only
// read 3996, a read-only disk 3997), reports it through ErrorShow under procedura and gives true; otherwise
// false and the caller tells the user its own way.
bool bladPrzyczyna(const QString& procedura);

// A file of another user is refused before anything is written (3993, reported under procedura): the
// step (czynnosc, "zdefragmentować") would make it this user's. True when the file is the user's own.
bool wlasny(const QString& sciezka, const QString& czynnosc, const QString& procedura);

// The group of a file as a step found it (none when there was no file).
std::optional<gid_t> grupaPliku(const QString& plik);
// What the new file at plik could not take of the register's group grupaBazy (the user is no member of it,
// or the disk keeps no groups; its owner and mode are kept, or the step failed): " " and the sentences
// that say so, naming the group it has instead; "" when it has that group (or either is unknown).
QString grupaTekst(const QString& plik, std::optional<gid_t> grupaBazy);

// Removes a work file with the journals SQLite may have made beside it and its unused lock file.
void usunPlik(const QString& plik);

// Opens and closes a database in a private workspace (a file the user may only read is read without a
// change to it or beside it); throws what the engine throws.
void probaOtwarcia(const QString& sciezka, const QString& haslo);

// True when windows other than the main window are loaded.
bool inneOkna();

// When other windows are loaded, asks the question ("Komunikat", Yes/No, No preselected) and on Yes
// closes them. False when the user answered No or a window stayed open.
bool oknaZamknij(const QString& pytanie);

// Reopens the database of the selector's entry with its password and read-only flag (read-only too when
// the user may not write the file); on failure reports the error and shows the message given, titled
// "Błąd otwarcia bazy", with the cause after it when zPrzyczyna. True when the database is open again.
bool ponownieOtworz(IBazaSelektor& cmbBaza, const QString& komunikat, int styl, bool zPrzyczyna = false);

// The full path of a file in a folder.
QString wFolderze(const QString& folder, const QString& plik);

} // namespace konserwacja
