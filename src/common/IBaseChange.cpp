/*
 * Holds the process-wide connection counter that the two functions read and advance.
 */
#include "IBaseChange.h"

namespace {

quint64 numer = 0;

} // namespace

quint64 BazaPolaczenieNumer()
{
    return numer;
}

void BazaPolaczenieNastepne()
{
    ++numer;
}
