#pragma once

#include "jet/sql/Value.h"

#include <QString>

// The numbering parameters of a register (its row in swrkv). Callers own their record.
struct NumerParametry
{
    bool NumAuto = false;       // number new items automatically
    bool NumEdycja = false;     // the user may change the automatic number
    bool NumMiesieczna = false; // the counter restarts every month
    bool NumGrupa = false;      // the counter runs per item group (neither flag: per year)
    QString NumSzablon;         // the template
};

// Reads the numbering parameters of the row of table whose key ("ind" + the table's last three letters)
// is klucz. Null key: false, record untouched. No row: NumSzablon becomes "Numer", false. A row: its
// parameters are copied; true when its template is not empty. A failure is reported under
// "NumerSzablonOdczyt:" + table and gives false.
bool NumerSzablonOdczyt(const QString& tabela, const jet::Value& klucz, NumerParametry& parametry);

// True when table holds no row whose key field ("ind" + the keyed table's last three letters) is
// wartosc, or wartosc is Null; otherwise ilosc takes the number of rows. A failure is reported under
// "ModPrgFun:PustaKartoteka:" + table and gives false.
bool PustaKartoteka(const QString& tabela, const QString& tabelaKlucza, const jet::Value& wartosc,
                    qint32& ilosc);

// The sort key of a document number for report ranges: the document's year, two digits of its month
// and five of the number at the start of the document number ("2019" "03" "00012" for 12/2019 of March
// 2019). True only for a key of exactly eleven characters: a document number of six or more digits is
// kept whole in wynik and gives false rather than share the key of another number. No row: wynik
// unchanged, false. A failure gives false.
bool NumDokKlucz(const QString& tabela, const QString& tabelaKlucza, const jet::Value& klucz,
                 const jet::Value& numer, QString& wynik);
