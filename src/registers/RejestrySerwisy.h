/*
 * Declares a final implementation of IRegisterServices. Its overrides return the current
 * register's key and the period's month and year, and forward the remaining calls, with arguments
 * and results unchanged, to the global functions of the same names.
 */
#pragma once

#include "IRegisterServices.h"

// The registers subsystem's services to the connection and the shell; main() installs it.
class RejestrySerwisy final : public IRegisterServices
{
public:
    qint32 RejestrBiezacyIndrkv() const override;
    qint16 OkresMiesiac() const override;
    qint16 OkresRok() const override;
    void BazaOdczyt() override;
    void RejestrLista() override;
    void RejestrWczytaj() override;
    void RejestrZmiana() override;
    bool RejestrWymagany() override;
    void MenuUprawnienia() override;
    void PrgSlownikRefresh(const QString& tag) override;
    bool PrgReplikaZapisz(const QString& action, bool& flag, const QString& dbPath,
                          const QString& replicaPath, const QString& password) override;
};
