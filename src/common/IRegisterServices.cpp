/*
 * Keeps the one installed registers implementation behind RegisterServices and falls back to a
 * do-nothing object, so callers never need a null check.
 */
#include "IRegisterServices.h"

namespace {

class NeutralRegisterServices final : public IRegisterServices
{
public:
    qint32 RejestrBiezacyIndrkv() const override { return 0; }
    qint16 OkresMiesiac() const override { return 0; }
    qint16 OkresRok() const override { return 0; }
    void BazaOdczyt() override {}
    void RejestrLista() override {}
    void RejestrWczytaj() override {}
    void RejestrZmiana() override {}
    bool RejestrWymagany() override { return false; }
    void MenuUprawnienia() override {}
    void PrgSlownikRefresh(const QString&) override {}
    bool PrgReplikaZapisz(const QString&, bool&, const QString&, const QString&, const QString&) override
    {
        return false;
    }
};

NeutralRegisterServices g_neutral;
// Not owned here: whoever passes an object to RegisterServicesSet must keep it alive while it is
// installed.
IRegisterServices* g_services = nullptr;

} // namespace

IRegisterServices& RegisterServices()
{
    return g_services ? *g_services : g_neutral;
}

void RegisterServicesSet(IRegisterServices* services)
{
    g_services = services;
}
