#pragma once

#include "RepStan.h"
#include "Report.h"

// The program's texts in a report just before output: title, register line, owner line, document symbol,
// issuer and acknowledgement, and the parts of the tree card that belong to an employee's card hidden for
// the warehouse and the bin. An object the layout lacks is skipped.
void RepTeksty(const RepStan& stan, report::Report& raport, const QString& klucz);

// The number of print passes of one print ("drukuj" or "podglad"): 1.
int RepWydrukIlosc(const RepStan& stan, const QString& rodzaj);

// Prepares pass n and tells whether to print it: every pass prints, nothing needs preparing.
bool RepWydrukPrzebieg(const RepStan& stan, int przebieg);
