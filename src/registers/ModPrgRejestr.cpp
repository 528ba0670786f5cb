#include "ModPrgRejestr.h"

#include "AppInfo.h"
#include "ErrorShow.h"
#include "IMainWindow.h"
#include "INumRejestr.h"
#include "IRejestrChange.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysWykluczenia.h"
#include "MousePointer.h"
#include "RejestrBiezacy.h"
#include "VbVal.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "desktop/IDesktop.h"

#include <QAction>
#include <QWidget>

namespace {

// Chooses the value in the selector without raising its change event.
void selektorWybierz(VorCombo& combo, const QVariant& klucz)
{
    const bool bylo = combo.NoEvents();
    combo.SetNoEvents(true);
    combo.SetValue(klucz);
    combo.SetNoEvents(bylo);
}

// Shows the current register in the selector.
void selektorZgodny(VorCombo& combo)
{
    selektorWybierz(combo, RejestrBiezacy.Indrkv > 0 ? QVariant(RejestrBiezacy.Indrkv) : QVariant());
}

VorCombo& selektorWymagany()
{
    VorCombo* c = RejestrSelektor();
    if (!c)
        throw DzError(91, QStringLiteral("Brak selektora rejestrów w oknie głównym."), AppProductName());
    return *c;
}

// The selector reads the connection open now. The maintenance commands and the properties dialog reopen
// the file as a new database object and close the one the selector was given at the last open.
void selektorPolacz(VorCombo& combo)
{
    combo.SetDatabase(BazaDatabase);
}

} // namespace

VorCombo* RejestrSelektor()
{
    IMainWindow* m = MainWindow();
    QWidget* form = m ? m->MainForm() : nullptr;
    return form ? form->findChild<VorCombo*>(QStringLiteral("cmbKviRejestr")) : nullptr;
}

void BazaOdczyt()
{
    MousePointerBusy();
    const auto krok = [](const char* nazwa, auto&& f) {
        try {
            f();
        } catch (...) {
            ErrorShow(QStringLiteral("BazaOdczyt:") + QLatin1String(nazwa));
        }
    };
    krok("Database", [] {
        // Nothing of the database closed before stays in the selector, also when the list fails below.
        VorCombo& combo = selektorWymagany();
        selektorPolacz(combo);
        const bool bylo = combo.NoEvents();
        combo.SetNoEvents(true);
        combo.Clear();
        combo.SetNoEvents(bylo);
    });
    // A register of the database closed before is none of this one's.
    krok("Rejestr", [] { RejestrUstaw(QVariant()); });
    krok("RejestrLista", [] { RejestrLista(); });
    krok("OdczytKviRejestr", [] { OdczytKviRejestr(); });
    OkresReset();
    krok("FAOZNACZ", [] { BaseParRead(BazaDatabase, QStringLiteral("FAOZNACZ"), QString()); });
    MousePointerDefault();
}

void RejestrLista()
{
    VorCombo& combo = selektorWymagany();
    selektorPolacz(combo);
    combo.SetNoEvents(true);
    try {
        ComboWykluczenia(combo, QStringLiteral("swrkv"), QStringLiteral("Indrkv"));
        // The register current now stays (a login, the users dialog); without one, the one used last.
        const qint32 rejestr = RejestrBiezacy.Indrkv > 0
                                   ? RejestrBiezacy.Indrkv
                                   : ValLong(RegParProgRead(QStringLiteral("Rejestr"), QString()));
        combo.SetNoEvents(false);
        RejestrUstaw(rejestr > 0 ? QVariant(rejestr) : QVariant());
    } catch (...) {
        combo.SetNoEvents(false);
        throw;
    }
}

void RejestrUstaw(const QVariant& klucz)
{
    VorCombo* combo = RejestrSelektor();
    try {
        // Only a register the selector lists (one the user may see) becomes current.
        QVariant wartosc;
        if (combo) {
            selektorWybierz(*combo, klucz);
            wartosc = combo->Value();
        }
        RejestrBiezacyRekord r;
        if (!wartosc.isNull()) {
            bool ok = false;
            const qint32 k = wartosc.toInt(&ok);
            if (!ok)
                throw DzError(13, QStringLiteral("Niezgodność typów"), AppProductName());
            jet::Recordset rs = BazaDatabase.OpenRecordset(
                QStringLiteral("SELECT * FROM swrkv WHERE Indrkv = ?"), {k}, jet::dbOpenSnapshot);
            // A register without a number template never becomes current.
            if (!rs.Eof() && !rs.Fields(QStringLiteral("NumSzablon")).Value().toString().isEmpty()) {
                const auto pole = [&rs](const char* n) { return rs.Fields(QLatin1String(n)).Value(); };
                r.Indrkv = pole("Indrkv").toInt();
                r.Nazwa = pole("nazwa").toString();
                r.Rodzaj = pole("Rodzaj").toString();
                r.WysNumkvi = pole("WysNumkvi").toBool();
                r.WysNumkat = pole("WysNumkat").toBool();
                r.WysNumser = pole("WysNumser").toBool();
                r.WysIlosc = pole("WysIlosc").toBool();
                r.WysCena = pole("WysCena").toBool();
                r.NumAuto = pole("NumAuto").toBool();
                r.NumEdycja = pole("NumEdycja").toBool();
            }
            rs.Close();
        }
        RejestrBiezacy = r;
    } catch (...) {
        ErrorShow(QStringLiteral("OdczytKviRejestr"));
    }
    if (combo)
        selektorZgodny(*combo);
    // Remembered at once, so the next start selects it whatever the exit option says; a file without this
    // register does not make the program forget it for the files that have it.
    if (RejestrBiezacy.Indrkv > 0)
        RegParProgWrite(QStringLiteral("Rejestr"), QString::number(RejestrBiezacy.Indrkv));
}

void OdczytKviRejestr()
{
    VorCombo* combo = RejestrSelektor();
    RejestrUstaw(combo ? combo->Value() : QVariant());
}

void RejestryListyOdswiez()
{
    VorCombo* selektor = RejestrSelektor();
    const bool bylo = selektor && selektor->NoEvents();
    if (selektor) {
        selektorPolacz(*selektor);
        selektor->SetNoEvents(true);
    }
    try {
        ComboRefreshBySlownik(QStringLiteral("SWRKV"));
    } catch (...) {
        if (selektor)
            selektor->SetNoEvents(bylo);
        throw;
    }
    if (selektor)
        selektor->SetNoEvents(bylo);
}

void RejestrWczytaj()
{
    OdczytKviRejestr();
}

void RejestrZmiana()
{
    for (QWidget* w : WindowRegistry::Forms()) {
        auto* o = WindowRegistry::IsLoaded(w) ? FormAs<IRejestrChange>(w) : nullptr;
        if (o && !o->RejestrZmianaPrzed()) {
            if (VorCombo* selektor = RejestrSelektor())
                selektorZgodny(*selektor);
            return;
        }
    }
    OdczytKviRejestr();
    for (QWidget* w : WindowRegistry::Forms()) {
        if (!WindowRegistry::IsLoaded(w))
            continue;
        const QString nazwa = WindowRegistry::FormName(w);
        if (nazwa == u"karKVKAR" || nazwa == u"karKVPAN") {
            if (auto* o = FormAs<IRejestrChange>(w))
                o->RejestrChange();
        } else if (nazwa == u"dlgParRejKvi") {
            if (auto* d = FormAs<INumRejestr>(w))
                d->SetNumRejestr(RejestrBiezacy.Indrkv);
            if (auto* o = FormAs<IRejestrChange>(w))
                o->RejestrChange();
        }
    }
}

void RejestrWybierz(qint32 klucz)
{
    if (VorCombo* selektor = RejestrSelektor())
        selektorWybierz(*selektor, klucz);
    RejestrZmiana();
}

bool RejestrWymagany()
{
    if (RejestrBiezacy.Indrkv > 0)
        return true;
    const MsgAnswer odp = Desktop().MsgBox(
        QStringLiteral("Dla wykonania operacji niezbędne jest zdefiniowanie przynajmniej jednego rejestru. "
                       "Chcesz zdefiniować rejestr teraz?"),
        Msg::Information | Msg::YesNo | Msg::Default1);
    if (odp == MsgAnswer::Yes) {
        IMainWindow* m = MainWindow();
        if (QAction* a = m && m->MainForm()
                             ? m->MainForm()->findChild<QAction*>(QStringLiteral("mnuNarzKreRejestr"))
                             : nullptr)
            a->trigger();
    }
    return false;
}
