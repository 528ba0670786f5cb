/*
 * Gives each shell test a clean setup and teardown. The fixture points the settings store at a
 * file in its temporary folder and routes every reported error into errors. It clears the main
 * window, the connection and the known databases both when built and when destroyed. A
 * RejestryTestowe installs recording register services for as long as it lives. Windows made by
 * oknoTestowe are registered at once, so the fixture destructor deletes them with the other
 * remaining forms.
 */
#include "ShellFixture.h"

#include "IBaseChange.h"
#include "INumRejestr.h"
#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "SettingsStore.h"
#include "Strukton.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

#include <QApplication>

class OknoTestowe : public QWidget, public IBaseChange, public INumRejestr
{
public:
    OknoTestowe(const QString& name, QStringList* log) : m_log(log) { setObjectName(name); }
    void BaseChange() override
    {
        // The entry is the form name, plus the register key once one was set. A window "frmX"
        // given key 5 logs "frmX:5", while one never given a key (m_num stays -1) logs just
        // "frmX".
        m_log->append(objectName() + (m_num >= 0 ? QStringLiteral(":%1").arg(m_num) : QString()));
    }
    qint32 NumRejestr() const override { return m_num; }
    void SetNumRejestr(qint32 indrkv) override { m_num = indrkv; }

private:
    QStringList* m_log;
    qint32 m_num = -1;
};

class RejestryTestowe::Impl : public IRegisterServices
{
public:
    QStringList* log;
    qint32 rejestr;
    qint16 miesiac;
    qint16 rok;

    qint32 RejestrBiezacyIndrkv() const override { return rejestr; }
    qint16 OkresMiesiac() const override { return miesiac; }
    qint16 OkresRok() const override { return rok; }
    void BazaOdczyt() override { log->append(QStringLiteral("BazaOdczyt")); }
    void RejestrLista() override {}
    void RejestrWczytaj() override {}
    void RejestrZmiana() override { log->append(QStringLiteral("RejestrZmiana")); }
    // Only a positive key counts as a required register, so the default key 0 reports none.
    bool RejestrWymagany() override { return rejestr > 0; }
    void MenuUprawnienia() override { log->append(QStringLiteral("MenuUprawnienia")); }
    void PrgSlownikRefresh(const QString&) override {}
    bool PrgReplikaZapisz(const QString&, bool&, const QString&, const QString&, const QString&) override
    {
        return false;
    }
};

RejestryTestowe::RejestryTestowe(QStringList* log, qint32 rejestr, qint16 miesiac, qint16 rok)
    : d(std::make_unique<Impl>())
{
    d->log = log;
    d->rejestr = rejestr;
    d->miesiac = miesiac;
    d->rok = rok;
    // Installs this instance as the global services; the destructor resets them to null rather
    // than restoring any earlier ones.
    RegisterServicesSet(d.get());
}

RejestryTestowe::~RejestryTestowe()
{
    RegisterServicesSet(nullptr);
}

OknoTestowe* oknoTestowe(const QString& formName, QStringList* log)
{
    auto* w = new OknoTestowe(formName, log);
    WindowRegistry::Load(w);
    return w;
}

ShellFixture::ShellFixture()
{
    SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db")));
    // The previous handler is kept so the destructor can put it back; each error is recorded as
    // "proc: description".
    m_oldHandler = ErrorShowSetHandler([this](const QString& proc, const ErrInfo& err) {
        errors.append(proc + QStringLiteral(": ") + err.Description);
    });
    zamknijOkno();
    BaseDisconnect();
    BazaLista.clear();
    BazaKlucze.clear();
}

ShellFixture::~ShellFixture()
{
    zamknijOkno();
    // Each form is forgotten before it is deleted, so the registry never keeps a pointer to a
    // freed widget.
    for (QWidget* w : WindowRegistry::Forms()) {
        WindowRegistry::Forget(w);
        delete w;
    }
    BaseDisconnect();
    BazaLista.clear();
    ErrorShowSetHandler(m_oldHandler);
}

QString ShellFixture::nowaBaza(const QString& name)
{
    const QString p = path(name);
    StruktonUtworz(p);
    return p;
}

void ShellFixture::znanaBaza(const QString& name, const QString& path)
{
    RegBaseKeySave(name, path);
}

void ShellFixture::zamknijOkno()
{
    if (mdiMenu* m = mdiMenu::Instance())
        delete m;
    // Lets events posted while the window was destroyed be handled before the caller goes on.
    QApplication::processEvents();
}
