/*
 * Implements IRegisterServices by forwarding each call, with its arguments and result unchanged,
 * to the global function of the same name. The three getters read the current register's key from
 * RejestrBiezacy and the period's month and year from the globals OkresMiesiac and OkresRok.
 */
#include "RejestrySerwisy.h"

#include "ModPrgFun.h"
#include "ModPrgRejestr.h"
#include "RejestrBiezacy.h"

qint32 RejestrySerwisy::RejestrBiezacyIndrkv() const
{
    return RejestrBiezacy.Indrkv;
}

qint16 RejestrySerwisy::OkresMiesiac() const
{
    return ::OkresMiesiac;
}

qint16 RejestrySerwisy::OkresRok() const
{
    return ::OkresRok;
}

void RejestrySerwisy::BazaOdczyt()
{
    ::BazaOdczyt();
}

void RejestrySerwisy::RejestrLista()
{
    ::RejestrLista();
}

void RejestrySerwisy::RejestrWczytaj()
{
    ::RejestrWczytaj();
}

void RejestrySerwisy::RejestrZmiana()
{
    ::RejestrZmiana();
}

bool RejestrySerwisy::RejestrWymagany()
{
    return ::RejestrWymagany();
}

void RejestrySerwisy::MenuUprawnienia()
{
    ::MenuUprawnienia();
}

void RejestrySerwisy::PrgSlownikRefresh(const QString& tag)
{
    ::PrgSlownikRefresh(tag);
}

// flag is passed by reference, so whatever the global function writes into it reaches the caller.
bool RejestrySerwisy::PrgReplikaZapisz(const QString& action, bool& flag, const QString& dbPath,
                                       const QString& replicaPath, const QString& password)
{
    return ::PrgReplikaZapisz(action, flag, dbPath, replicaPath, password);
}
