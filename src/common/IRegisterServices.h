#pragma once

#include <QString>

// What the database connection and the application shell need of the registers subsystem: the current
// register and period, the register selector, the hooks run after a login and after a dictionary
// changed. The registers subsystem installs its implementation with RegisterServicesSet; until then
// (and in tests that install nothing) a neutral one stands in: no register, no period, hooks without
// effect.
class IRegisterServices
{
public:
    virtual ~IRegisterServices() = default;

    // `RejestrBiezacy`.`Indrkv`: the key of the current register, 0 when there is none.
    virtual qint32 RejestrBiezacyIndrkv() const = 0;
    // `OkresMiesiac`, `OkresRok`: the current period (0 after every opening of a database).
    virtual qint16 OkresMiesiac() const = 0;
    virtual qint16 OkresRok() const = 0;

    // After every opening of a database: register selector, current register, period.
    virtual void BazaOdczyt() = 0;
    // Fills the register selector with the registers the user may see.
    virtual void RejestrLista() = 0;
    // Reads the selected register into `RejestrBiezacy`.
    virtual void RejestrWczytaj() = 0;
    // Makes the selected register current and tells the open item windows.
    virtual void RejestrZmiana() = 0;
    // True when a register is current; otherwise offers the register wizard and gives False.
    virtual bool RejestrWymagany() = 0;
    // Enables or disables the dictionary and register commands by the user's rights level.
    virtual void MenuUprawnienia() = 0;
    // The program's hook after the dictionary with that tag was edited.
    virtual void PrgSlownikRefresh(const QString& tag) = 0;
    // The program's replica hook; makes no replica and gives False.
    virtual bool PrgReplikaZapisz(const QString& action, bool& flag, const QString& dbPath,
                                  const QString& replicaPath, const QString& password) = 0;
};

// The installed implementation (never null: the neutral one when none is installed).
IRegisterServices& RegisterServices();
// Installs an implementation (not owned); nullptr puts the neutral one back.
void RegisterServicesSet(IRegisterServices* services);
