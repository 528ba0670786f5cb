#pragma once

#include "jet/sql/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

// A rights level of a user in this program (dbupr.Poziom) with the caption the users dialog shows.
struct UprPoziomInfo
{
    QString Kod;
    QString Opis;
};

// The rights levels in the order the users dialog lists them: "E+W", "EDW", "P+W", "P".
const QList<UprPoziomInfo>& UprPoziomy();

// The caption of a level code; empty text for a code that is not a level.
QString UprPoziomOpis(const QString& kod);

// True when the current user may only view: in general (empty table name) or in one register of the
// table. A register in the user's exclusion list may not be edited unless his access list names it.
// Any failure answers True.
bool UprCheck(const QString& tabela, qint32 rejestr);

// True when the current user may print.
bool UprDrukuj();

// The register keys of a stored exclusion list ("7,9,"). Entries that are not whole numbers are left out
// and, when bledne is given, added to it.
QList<qint32> WykluczeniaKlucze(const QString& lista, QStringList* bledne = nullptr);

// A selector's SQL text with the WHERE clause cut out and, when keys are given, the condition
// "WHERE <pole> NOT IN (<keys>)" put before its ORDER BY clause. The field name must be a plain name.
QString WykluczeniaSql(const QString& sql, const QString& pole, const QList<qint32>& klucze);

// The key of the exclusion list of the current user for a register table ("WYK" + user id + table).
QString WykluczeniaKlucz(const QString& tabela);

// The registers of the table the current user may not see: his exclusion list without the registers his
// access list names for edit or view. Reads without adding missing keys; failures pass to the caller.
QList<qint32> UprWykluczone(const QString& tabela);

// The own-documents rule: true when the current user may change or delete a record saved by the user
// `zapisal` (the record's Indoso). A user whose flag "USERED" + id is "1" may touch only his own records;
// anybody else any record. A failure is reported under "UprWlasne" and answers false.
bool UprWlasne(const QString& zapisal);

// The refusal of the own-documents rule.
inline const QString UprWlasneTekst = QStringLiteral("Możesz zmieniać i usuwać tylko własne dokumenty.");

// UprWlasne with the refusal told to the user.
bool UprWlasneSprawdz(const QString& zapisal);

// The own-documents rule over many records: true when UprWlasne lets the user change every row the query
// selects (its first column is the row's Indoso, its values bound). Errors of the query pass to the caller.
bool UprWlasneWiersze(const QString& sql, const QList<jet::Value>& parametry);
