#pragma once

#include <QString>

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
// In a handler of a failed file step: when the error is a folder that cannot be written (3991), reports
// it through ErrorShow under procedura and gives true (that message, naming the folder, tells the user
// what to do); otherwise false and the caller tells the user its own way.
bool folderBlad(const QString& procedura);

// Opens and closes a database in a private workspace; throws what the engine throws.
void probaOtwarcia(const QString& sciezka, const QString& haslo);

// True when windows other than the main window are loaded.
bool inneOkna();

// When other windows are loaded, asks the question ("Komunikat", Yes/No, No preselected) and on Yes
// closes them. False when the user answered No or a window stayed open.
bool oknaZamknij(const QString& pytanie);

// Reopens the database of the selector's entry with its password and read-only flag; on failure shows
// the message given, titled "Błąd otwarcia bazy". True when the database is open again.
bool ponownieOtworz(IBazaSelektor& cmbBaza, const QString& komunikat, int styl);

// The full path of a file in a folder.
QString wFolderze(const QString& folder, const QString& plik);

} // namespace konserwacja
