#pragma once

#include "Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "jet/sql/TableDef.h"

namespace jet {
class Database;
struct RepairResult;
struct SetAsideLog;
struct LogChanges;
} // namespace jet

// What the program and the creator tool agree on at run time.

// A table, field and index of the structure as the database layer describes them: the table as the given
// structure version has it.
jet::FieldDef SchemaPoleDef(const SchemaPole& p);
jet::IndexDef SchemaIndeksDef(const SchemaIndeks& s);
jet::TableDef SchemaTabelaDef(const SchemaTabela& t, SchemaWersja wersja);
// Every table of that structure version, in the order the creator makes them.
QList<jet::TableDef> SchemaTabeleDef(SchemaWersja wersja = SchemaWersjaProgramu);

// The name under which the user knows a table ("Przedmioty" for kvkar); other names as they are.
QString SchemaTabelaTytul(const QString& nazwa);

// This program's structure version from the dbprg row "KV"; nullopt when there is no such row.
std::optional<SchemaWersja> StruktonWersja(jet::Database& db);

// The settings key and value through which the upgrade reports "Ok" or "Error".
QString StruktonStatusKlucz();   // SuiteKey + "\Strukton bazy"
QString StruktonStatusWartosc(); // "Aktualizacja status"

// What a database file is, read by InspectDatabase (its logs settled first: one that belongs applied,
// a foreign one moved aside) or, where SQLite cannot read it, from its pages. NieBaza: no file, or no
// file of the database format. Obca: another program's database (its catalogue names none of this
// program's tables: the suite's dbprg, or the layer's dzsys_props beside a table of the program's
// structure). Nasza: this program's database. NaszaUszkodzona: this program's database that SQLite
// cannot read (its catalogue is then read from its pages), or one whose reading gave the damage error
// blad.
enum class BazaRodzaj { NieBaza, Obca, Nasza, NaszaUszkodzona };
BazaRodzaj StruktonBazaRodzaj(const QString& sciezka, long blad = 0);
// Errors of the database layer that say a file is damaged (3049, 3343).
bool StruktonBladUszkodzenia(long numer);

// The sentences naming the journals set aside (each starts with a space; empty when there are none): the
// file each lay beside (as plik, the name the caller gives the file it worked on, when it is that one),
// why it was not applied (of unknown origin and not accepted, or written for the file's earlier content)
// and the file it was kept in, unchanged. The list of names takes the layer's records of them.
QString DziennikiObceTekst(const QString& plik, const QList<jet::SetAsideLog>& zachowane);
QString DziennikiObceTekst(const QString& plik, const QStringList& zachowane);
// The sentences naming the journals of unknown origin (their paths) that were applied (each starts with a
// space): why (the user answered Tak; no one was asked, or the reading was stopped, and only the reading
// with it is whole), what it did (a -wal's changes taken, a -journal's interrupted change undone), and
// whether the file read through it is whole; empty when there are none.
QString DziennikiPrzyjeteTekst(const QString& plik, const QStringList& przyjete);
// The question about a log of unknown origin: the file, the log, when it was written and what its reading
// does (a -wal's changes taken, a -journal's interrupted change undone), whether each reading is whole,
// the rows each table gains, loses and changes with it, what each answer gives and which is the default.
QString DziennikPytanieTekst(const jet::LogChanges& zmiany);
// Both, for the journals the database layer set aside or applied since the last call (any route).
QString DziennikiTekst(const QString& plik);

// The message after a repair that saved every row: the file repaired (plik, as the user named it), the
// untouched copy of it and the journals found beside it that were set aside.
QString NaprawaSukcesTekst(const QString& plik, const jet::RepairResult& wynik);

// The message after a repair that could not save every row or rebuild every object: each table by the
// name the user knows it with the rows it lost ("co najmniej n" where only the least number is known,
// "liczba nieznana" where not even that; why, where the repair can tell it), each index, view and trigger
// left out, each word of the file read otherwise than it said (its text encoding, a type, a name, a
// column), the untouched copy of the file and the journals set aside.
QString NaprawaStratyTekst(const QString& plik, const jet::RepairResult& wynik);
