#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The program's settings: the suite key, the program key, folders and options read at start, and the
// cache of named parameters written back at exit.

// "SOFTWARE\Vorko Software\Dembrix": shared by the suite's programs.
extern const QString SuiteKey;

// SuiteKey + "\" + the program's title; ProgramKey + "\User Info".
extern QString ProgramKey;
extern QString UserInfoKey;

// Folders ("Folder baza", ...), read from the program key at start.
extern QString FolderBaza;
extern QString FolderArchiwum;
extern QString FolderRoboczy;
extern QString FolderPomoc;
extern QString FolderPakiet;
extern QString FolderRaport;
extern QString FolderDokumenty;

// Options read at start.
extern QString OptPopraw2Click; // "Popraw2Click"
extern QString OptNieZamykaj;   // "Nie zamykaj"
extern QString OptBezMapi;      // "Bez MAPI"
extern QString OptAutoRefresh;  // "Auto Refresh"
extern QString FontKartoteka;   // "Rozmiar czcionki kartoteki"
extern QString FontSlownik;     // "Rozmiar czcionki slownika"
extern QString RozmiarMdi;      // "Rozmiar MDI"

// "User Info" values "Uzytkownik" and "Firma"; never written by this program.
extern QString UserInfoUzytkownik;
extern QString UserInfoFirma;

// The parameter cache: entries 0 .. size()-2, the last element an empty spare. Entry 0 is
// "Zapisz przy wyjsciu". Empty until RegPakietKeyCreate.
extern QStringList ParNames;
extern QStringList ParValues;

// Creates the suite, "Bazy danych", "Filtry", program and "Raporty" keys and the cache.
void RegPakietKeyCreate();

// Builds ProgramKey and UserInfoKey, reads the folders, options and user information, writes "Wersja".
void RegPakietKeyOpen();

// Writes the seven folders to the program key and then to the suite key, in one transaction: the
// in-memory ones, each replaced by its value in nowe when it has one there (keyed by the in-memory
// variable, so a save can write new folders before the running program takes them). Throws when one
// cannot be written; then none is.
void RegPakietKeyWrite(const QHash<const QString*, QString>& nowe = {});

// RegPakietKeyWrite of the in-memory folders. False after a failure, reported under "RegPakietKeySave".
bool RegPakietKeySave();

// A parameter: from the cache, else from the program key (the default stored when missing) and cached.
// Names compare exactly. "" after a failure.
QString RegParProgRead(const QString& name, const QString& defaultText);

// Sets a parameter in the cache only (added when new).
void RegParProgSave(const QString& name, const QString& value);
inline void RegParProgSet(const QString& name, const QString& value)
{
    RegParProgSave(name, value);
}

// Sets a parameter in the cache and writes it to the program key at once: a value the next start needs
// whatever "Zapisz przy wyjsciu" says. A failure is reported under "RegParProgWrite".
void RegParProgWrite(const QString& name, const QString& value);

// At exit: writes every cache entry but the first to the program key when the program key's
// "Zapisz przy wyjsciu" is "1".
void RegParProgSaveAll();
