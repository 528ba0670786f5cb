#pragma once

#include "IRegisterServices.h"

#include <QStringList>

// The register services for tests: installed while it lives; records the hooks it is asked to run.
class FakeRegisterServices : public IRegisterServices
{
public:
    FakeRegisterServices() { RegisterServicesSet(this); }
    ~FakeRegisterServices() override { RegisterServicesSet(nullptr); }
    // Copying is barred because a copy would not install itself, yet its destructor would clear
    // the installed services while the original still lives.
    FakeRegisterServices(const FakeRegisterServices&) = delete;
    FakeRegisterServices& operator=(const FakeRegisterServices&) = delete;

    qint32 indrkv = 0;
    qint16 miesiac = 0;
    qint16 rok = 0;
    bool rejestrWymagany = false;
    QStringList calls;       // "BazaOdczyt", "RejestrLista", ... in order
    QStringList slownikTags; // tags handed to PrgSlownikRefresh

    qint32 RejestrBiezacyIndrkv() const override { return indrkv; }
    qint16 OkresMiesiac() const override { return miesiac; }
    qint16 OkresRok() const override { return rok; }
    void BazaOdczyt() override { calls << QStringLiteral("BazaOdczyt"); }
    void RejestrLista() override { calls << QStringLiteral("RejestrLista"); }
    void RejestrWczytaj() override { calls << QStringLiteral("RejestrWczytaj"); }
    void RejestrZmiana() override { calls << QStringLiteral("RejestrZmiana"); }
    bool RejestrWymagany() override
    {
        calls << QStringLiteral("RejestrWymagany");
        return rejestrWymagany;
    }
    void MenuUprawnienia() override { calls << QStringLiteral("MenuUprawnienia"); }
    void PrgSlownikRefresh(const QString& tag) override
    {
        calls << QStringLiteral("PrgSlownikRefresh");
        slownikTags << tag;
    }
    // Records the call and always returns false. The bool reference and the strings are not
    // touched.
    bool PrgReplikaZapisz(const QString&, bool&, const QString&, const QString&, const QString&) override
    {
        calls << QStringLiteral("PrgReplikaZapisz");
        return false;
    }
};
