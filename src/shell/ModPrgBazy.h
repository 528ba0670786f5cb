#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class VorCombo;

// The databases of this run and the start-up's part of them: the list of known databases read from the
// settings, the empty database made at the first start, and the connection to the database selected in
// the main window's selector.
//
// The known-databases list (BazaInfo, BazaLista, BazaKlucze) and its reading at start stand here until
// the database subsystem has its own; BazaListaCzytaj is a plain stand-in for the full reading (no
// password prompt, structure check, replica or maintenance).

// One known database of this run.
struct BazaInfo
{
    QString Nazwa;   // file name with extension
    QString Sciezka; // full path
    QString Haslo;   // database password found when it was tested (memory only)
    bool TylkoOdczyt = false;
    QString Uzytkownik; // id of the user logged in to it
    bool Replika = false;
};

// Entry i belongs to the entry at list index i of the database selector.
extern QList<BazaInfo> BazaLista;

// Names of the subkeys of "Bazy danych", read at start.
extern QStringList BazaKlucze;

// The start-up's database list: reads the known databases into the selector and BazaLista; when none is
// known, makes the first database. True when at least one database can be opened; the selector then
// stands on the remembered one.
bool BazaListaStart(VorCombo* cmbBaza);

// Stand-in for reading the known databases: every active one whose file exists and whose user logs in
// is added to the selector and BazaLista; then the remembered database ("Baza") is selected.
bool BazaListaCzytaj(VorCombo* cmbBaza);

// First start: makes an empty database with the creator tool in the user's data folder, adds it to the
// known databases and to the selector, logged in as the administrator. True when it can be opened.
bool BazaPierwszaUtworz(VorCombo* cmbBaza);

// The file name of the creator tool and where the program finds it: FolderPakiet, else the program's
// own folder; "" when it is in neither.
QString StruktonPlik();
QString StruktonSciezka();

// The entry of BazaLista at the selector's list index, or nullptr.
const BazaInfo* BazaWybrana(VorCombo* cmbBaza);
BazaInfo* BazaWybranaEdycja(VorCombo* cmbBaza);

// Adds a database to the selector and BazaLista (unless the selector holds its path) and selects it
// without raising the selector's change event.
void BazaDodaj(VorCombo* cmbBaza, const QString& tekst, const BazaInfo& info);

// BaseConnect with the selector's value and the password and read-only flag of the selected entry.
bool BazaPolaczZWyboru(VorCombo* cmbBaza);

// BaseSetUser on the working database with the user of the selected entry.
void UzytkownikZWyboru(VorCombo* cmbBaza);

// The path of the working database ("" before the first connection).
QString BazaOtwartaSciezka();
