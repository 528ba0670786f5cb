#pragma once

#include "jet/dao/Database.h"

#include <QList>
#include <QString>

// The report style of a database: 25 named parameters of dbpar. Colours are stored colour numbers (red in the
// low byte); 1 keeps the layout's colour. A font setting is "bold,italic,underline,colour"; empty keeps the
// font.
struct RapStylRec
{
    QString RapStandard; // "0": the user's style below; anything else: the standard style; "" not read yet
    qint16 RapRamStyl = 1;
    qint16 RapRamGrub = 0;
    qint32 RapRamKolLini = 0;
    qint32 RapRamKolTla = 16777215;
    qint16 RapRamCien = 0;
    QString RapLogoMiejsce = QStringLiteral("Lewy");
    qint16 RapLogoRamka = 0;
    qint16 RapLogoCien = 0;
    qint32 RapLogoKolRamki = 0;
    qint16 RapLinieStyl = 1;
    qint32 RapLinieKolor = 0;
    QString RapEleNaglowek;
    QString RapEleIdentRap;
    QString RapEleTytulRap;
    QString RapElePodtytul;
    QString RapEleFiltrRap;
    QString RapEleNagKolum;
    QString RapElePoleText;
    QString RapElePoleNume;
    QString RapElePoleData;
    QString RapElePoleSuma;
    QString RapElePoleUwag;
    QString RapElePoleOpis;
    QString RapElePoleInne;

    jet::Database zrodlo; // the database the record was read from

    bool uzytkownika() const { return RapStandard == QLatin1String("0"); }
    bool operator==(const RapStylRec& o) const;
};

// The style in force for the whole program.
extern RapStylRec RapStyl;

// One font-setting element of the style as the editor lists it.
struct RapStylElement
{
    QString opis;  // caption in the editor
    QString klucz; // dbpar key
    QString RapStylRec::*pole;
};
const QList<RapStylElement>& RapStylElementy();

// Fills the record from dbpar of the database. A missing key is stored with its default when the database
// can be written, and taken as its default otherwise; a value that does not convert leaves its field as it
// was. The record remembers the database. Without zapisBrakujacych nothing is stored (a print reads only).
void RepStyleRead(RapStylRec& styl, jet::Database& db, bool zapisBrakujacych = true);

// Writes RapStandard and, under the user's style, the other 24 keys; on the connection's database
// (BazaDatabase) in one transaction. A read-only database is not written (false); a failed key is
// reported by BaseParSave, the keys after it are not written (on the connection none are) and the
// answer is false.
bool RepStyleSave(const RapStylRec& styl, jet::Database& db);

// Reads the record when it was not read yet or was read from another database than db.
void RepStyleZapewnij(RapStylRec& styl, jet::Database& db, bool zapisBrakujacych = true);

// The built-in standard style: the header box framed in a thin black line on white, the logo at the left
// without a frame, solid black lines, every font as the layout has it.
void RapStylStandardowy(RapStylRec& styl);
