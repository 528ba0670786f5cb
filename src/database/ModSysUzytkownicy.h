#pragma once

#include "jet/dao/Database.h"

#include <QList>
#include <QString>

// The users of the working database (dboso) and their rights in this program (dbupr, the dbpar parameters
// "USERED", "UPR" and "WYK"), as the users dialog changes them. Everything runs on BazaDatabase; failures
// pass to the caller.

// The longest user id.
inline constexpr int UzytIndosoDlugosc = 2;

// A user id is one or two letters or digits: it becomes part of parameter keys.
bool UzytIndosoPoprawny(const QString& indoso);

// True when a user with this id is stored, letter case not counting ("ad" finds "AD").
bool UzytIndosoIstnieje(const QString& indoso);

// True when a user other than `poza` (letter case not counting) is an active administrator.
bool UzytAdminInny(const QString& poza);

// True when the user is stored, active and an administrator, read afresh from the database.
bool UzytAdministrator(const QString& indoso);

// The parameter keys of a user: the own-documents flag and the access and exclusion lists of a register
// table.
QString UzytWlasneKlucz(const QString& indoso);
QString UzytDostepKlucz(const QString& indoso, const QString& tabela);
QString UzytWykluczeniaKlucz(const QString& indoso, const QString& tabela);

// Deletes a user: his dboso row, this program's dbupr row and his parameters of this program, in one
// transaction. Rows of other programs stay.
void UzytUsun(const QString& indoso);

// Admits a user to this program with "E+W"; a user admitted already keeps his row. True when a row was
// added.
bool UzytProgramWpisz(const QString& indoso);

// Revokes a user from this program: his dbupr row and, when parametry is true, his parameters of this
// program, in one transaction.
void UzytProgramUsun(const QString& indoso, bool parametry);

// The rights level of this program's dbupr row; empty when there is none (or its level is Null).
QString UzytPoziomOdczyt(const QString& indoso, bool* jest = nullptr);

// Stores the level in this program's dbupr row; a user without a row gets none. True when it was stored.
bool UzytPoziomZapisz(const QString& indoso, const QString& poziom);
