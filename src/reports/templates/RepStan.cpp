/*
 * Small helpers on the print window's state: appending a template, clearing parameters and
 * templates (resetting the grid to one row), and testing for parameters.
 */
#include "RepStan.h"

void RepSzablonDodaj(RepStan& stan, const QString& klucz, const QString& papier, const QString& tytul)
{
    stan.szablony.append(RepSzablon{klucz, papier, tytul});
}

void RepParamCzysc(RepStan& stan, IRepParamSiatka* siatka)
{
    stan.params.clear();
    stan.szablony.clear();
    if (siatka)
        siatka->UstawWiersze(1);
}

bool RepParamJest(const RepStan& stan)
{
    return !stan.params.isEmpty();
}
