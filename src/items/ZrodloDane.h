#pragma once

#include <QList>
#include <QString>

// Attached files of a record (table dblnk): the rows of one owner and the rule for stored paths. A file
// in the documents folder is stored as "<Dokumenty>\" + its name, so that it is found again when the
// documents folder moves.

struct ZrodloWiersz
{
    qint32 Serial = 0; // 0 for an attachment not yet stored
    QString Nazwa;
    QString Plik;
};

// The owner of a set of attachments.
struct ZrodloWlasciciel
{
    QString Tablica;
    qint32 Rejestr = 0;
    QString Numer;
    qint32 Pozycja = 0;
};

inline const QString ZrodloZnacznik = QStringLiteral("<Dokumenty>");

// The owner's rows ordered by name. Errors pass to the caller.
QList<ZrodloWiersz> ZrodloWczytaj(const ZrodloWlasciciel& w);

// Replaces the owner's rows by the list, in the caller's transaction. Errors pass to the caller.
void ZrodloZapiszWiersze(const ZrodloWlasciciel& w, const QString& kartoteka,
                         const QList<ZrodloWiersz>& lista);

// Where a chosen file stands against the documents folder.
enum class ZrodloMiejsce {
    BezFolderu, // no documents folder is set: the full path is stored
    WFolderze,  // directly in the documents folder: stored with the marker
    PozaFolderem,
};

// Compares canonical paths, a trailing separator of the folder ignored; a sub-folder is outside.
ZrodloMiejsce ZrodloGdzie(const QString& plik, const QString& folderDokumenty);

// The stored form of a file in the documents folder: "<Dokumenty>\" + its name.
QString ZrodloZapisDokumentu(const QString& nazwaPliku);

// The display name: the stored path's file name cut before its first ".".
QString ZrodloNazwaWyswietlana(const QString& zapisany);

// The file of a stored path: "<Dokumenty>" is replaced by the documents folder and the result must stay
// inside it ("<Dokumenty>\..\x" gives an empty text); a path without the marker is taken as it is.
QString ZrodloPlikRozwiaz(const QString& zapisany, const QString& folderDokumenty);

// A name in the folder that no file has yet: the name itself, else "name (2).ext", "name (3).ext", ...
QString ZrodloWolnaNazwa(const QString& folder, const QString& nazwa);

// True for a file that runs as a program when opened (executable, scripts, launchers).
bool ZrodloJestProgramem(const QString& plik);
