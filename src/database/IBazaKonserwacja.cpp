/*
 * Holds the installed maintenance in one file-level pointer; BazaKonserwacjaSet swaps it and
 * returns the old one so a caller can restore it.
 */
#include "IBazaKonserwacja.h"

namespace {
IBazaKonserwacja* g_konserwacja = nullptr;
}

IBazaKonserwacja* BazaKonserwacja()
{
    return g_konserwacja;
}

IBazaKonserwacja* BazaKonserwacjaSet(IBazaKonserwacja* konserwacja)
{
    IBazaKonserwacja* poprzednia = g_konserwacja;
    g_konserwacja = konserwacja;
    return poprzednia;
}
