#pragma once

#include <QByteArray>
#include <QString>

// Fixture databases of the maintenance tests: a database of this program with a table of numbered rows
// beside the program's own tables, read back through SQLite directly.

// Makes the database (with a password when given) and fills the table "kvtest" with n rows.
QString KonserwacjaBaza(const QString& sciezka, int n = 2000, const QString& haslo = QString());

// Rows of "kvtest" in a whole file (its pages check out), or -1 when the file is not a whole database.
qint64 KonserwacjaWiersze(const QString& sciezka);

// Overwrites with 0xff the whole page holding the first occurrence of the text marker.
void KonserwacjaUszkodz(const QString& sciezka, const QByteArray& znacznik);

// Rows of "kvtest" that can be read one by one by key (1 to n) in a damaged file.
qint64 KonserwacjaCzytelne(const QString& sciezka, int n);

// Adds n more rows.
void KonserwacjaDodaj(const QString& sciezka, int n);

// A hash of the file's bytes ("" when it cannot be read).
QByteArray KonserwacjaSkrot(const QString& sciezka);

// Another program's log beside the database: a file of notes in WAL mode is made at inna and its log, never
// written into it, is copied beside the database as the database's own. False when it cannot be made.
bool KonserwacjaDziennikObcy(const QString& baza, const QString& inna);

struct BazaInfo;
// A quick-list entry of a database file (name = the file name).
BazaInfo KonserwacjaWpis(const QString& sciezka, const QString& haslo = QString());
