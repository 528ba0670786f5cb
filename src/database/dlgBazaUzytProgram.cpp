// The users dialog's page of program users: admitting and revoking, the rights level, the own-documents
// flag and the register access.
#include "dlgBazaUzyt.h"
#include "ui_dlgBazaUzyt.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "ModSysUzytkownicy.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "Schema.h"
#include "dlgBazaDostep.h"

namespace {

// Candidates to admit: active users who are not administrators, keyed by id and shown as id, tab,
// surname and first name.
const QString kKandydaci = QStringLiteral("SELECT indoso, indoso & Chr(9) & nazwisko & ' ' & imie FROM dboso "
                                          "WHERE Aktywny = True And Admin = False ORDER BY nazwisko, imie");

// Active users who are administrators or admitted to this program, each once.
QString uzytProgSql()
{
    // The shown text puts "(A)" right after an administrator's id, which adminProg reads.
    return BaseUzytkownicyProgramuSql(QStringLiteral("dboso.Indoso, dboso.Indoso & iif(dboso.Admin,'(A)','') "
                                                     "& Chr(9) & dboso.Nazwisko & ' ' & dboso.Imie"));
}

// The rights level shown when a user has none stored, and the one always shown for an
// administrator.
const QString kPoziomDomyslny = QStringLiteral("E+W");

} // namespace

void dlgBazaUzyt::LadowanieProgram()
{
    // Each step shows its own error, as in Ladowanie. The rights combo is filled from UprPoziomy
    // before the users list selects its first row, and OdczytUpraw then shows that row.
    const auto krok = [this](auto&& f) {
        try {
            f();
        } catch (...) {
            ErrorShow(blad("Load"));
        }
    };
    krok([this] {
        ui->lstUzytBazy2->SetDatabase(BazaDatabase);
        ui->lstUzytBazy2->SetSql(kKandydaci);
        ui->lstUzytBazy2->Refresh();
    });
    krok([this] {
        ui->lstUzytProg->SetDatabase(BazaDatabase);
        ui->cmbUpraw->Clear();
        for (const UprPoziomInfo& p : UprPoziomy())
            ui->cmbUpraw->AddEntry(p.Kod, p.Opis);
        ui->lstUzytProg->SetSql(uzytProgSql());
        ui->lstUzytProg->Refresh();
        if (ui->lstUzytProg->ListCount() > 0)
            ui->lstUzytProg->SetListIndex(0);
    });
    OdczytUpraw();
}

QString dlgBazaUzyt::uzytProg() const
{
    // Empty when nothing is selected, which every caller takes as no user.
    return ui->lstUzytProg->HasSelection() ? ui->lstUzytProg->SelectedKey().toString() : QString();
}

bool dlgBazaUzyt::adminProg() const
{
    // The mark stands between the id and the tab; a name cannot fake it.
    return ui->lstUzytProg->HasSelection() &&
           ui->lstUzytProg->SelectedText().section(QLatin1Char('\t'), 0, 0).endsWith(QStringLiteral("(A)"));
}

void dlgBazaUzyt::WpiszUzytProg()
{
    if (!ui->lstUzytBazy2->HasSelection())
        return;
    const QString indoso = ui->lstUzytBazy2->SelectedKey().toString();
    MousePointerBusy();
    // While the list refreshes and reselects the admitted user by id, m_ladowanie keeps
    // ZapiszUpraw and WlasneZapisz from storing anything.
    m_ladowanie = true;
    try {
        UzytProgramWpisz(indoso);
        ui->lstUzytProg->Refresh();
        ui->lstUzytProg->SetSelectedKey(indoso);
    } catch (...) {
        ErrorShow(blad("WpiszUzytProg"));
    }
    m_ladowanie = false;
    OdczytUpraw();
    MousePointerDefault();
}

void dlgBazaUzyt::UsunUzytProg()
{
    const QString indoso = uzytProg();
    if (indoso.isEmpty())
        return;
    MousePointerBusy();
    m_ladowanie = true;
    try {
        // An administrator stays a program user, so his access lists and flag stay too.
        UzytProgramUsun(indoso, !adminProg());
        // Read after the removal but before the refresh. The selection is then clamped to the
        // shortened list.
        const int pozycja = ui->lstUzytProg->ListIndex();
        ui->lstUzytProg->Refresh();
        if (!ui->lstUzytProg->HasSelection() && ui->lstUzytProg->ListCount() > 0)
            ui->lstUzytProg->SetListIndex(qBound(0, pozycja, ui->lstUzytProg->ListCount() - 1));
    } catch (...) {
        ErrorShow(blad("UsunUzytProg"));
    }
    m_ladowanie = false;
    OdczytUpraw();
    MousePointerDefault();
}

void dlgBazaUzyt::OdczytUpraw()
{
    MousePointerBusy();
    // Stops the combo and checkbox handlers from storing the values set here.
    m_pokazUpraw = true;
    const QString indoso = uzytProg();
    const bool admin = adminProg();
    const auto krok = [](auto&& f) { IgnoreErrors("a step of showing the rights that fails is skipped", f); };
    krok([&] {
        bool jest = false;
        const QString poziom = indoso.isEmpty() ? QString() : UzytPoziomOdczyt(indoso, &jest);
        // With no stored level, or no user, the combo shows E+W.
        ui->cmbUpraw->SetValue(jest ? QVariant(poziom) : QVariant(kPoziomDomyslny));
    });
    krok([&] {
        ui->cmdUsunUrz->setEnabled(!admin && !indoso.isEmpty());
        // An administrator always shows E+W, with the combo and Usun disabled. His level is never
        // stored; ZapiszUpraw returns for him.
        if (admin)
            ui->cmbUpraw->SetValue(kPoziomDomyslny);
        ControlEnable(ui->cmbUpraw, !admin && !indoso.isEmpty());
        ui->cmdRejestry->setEnabled(!indoso.isEmpty());
    });
    krok([&] {
        const QString flaga =
            indoso.isEmpty() ? QString() : BaseParRead(BazaDatabase, UzytWlasneKlucz(indoso), QString());
        // The flag counts as set only when the stored value is exactly "1".
        ui->cbWlasne->setChecked(flaga == QStringLiteral("1"));
    });
    // Runs last, so a level without E unchecks and disables the box after the flag was read.
    krok([&] { WlasneUstaw(); });
    m_pokazUpraw = false;
    MousePointerDefault();
}

void dlgBazaUzyt::WlasneUstaw()
{
    // The box is usable only for a selected user whose level code contains E, as E+W does. Outside
    // OdczytUpraw, the uncheck fires WlasneZapisz, so a level without E also stores the flag as
    // "0".
    const bool edycja = ui->cmbUpraw->Value().toString().contains(QLatin1Char('E')) && !uzytProg().isEmpty();
    if (!edycja)
        ui->cbWlasne->setChecked(false);
    ui->cbWlasne->setEnabled(edycja);
}

void dlgBazaUzyt::ZapiszUpraw()
{
    const QString indoso = uzytProg();
    // Skips while lists or rights are being shown, when no user is selected, and for an
    // administrator.
    if (m_ladowanie || m_pokazUpraw || indoso.isEmpty() || adminProg())
        return;
    MousePointerBusy();
    try {
        UzytPoziomZapisz(indoso, ui->cmbUpraw->Value().toString());
    } catch (...) {
        ErrorShow(blad("ZapiszUpraw"));
    }
    MousePointerDefault();
}

void dlgBazaUzyt::WlasneZapisz()
{
    const QString indoso = uzytProg();
    if (m_ladowanie || m_pokazUpraw || indoso.isEmpty())
        return;
    // Stored at once on each toggle, as "1" or "0", under the user's own key in the database
    // parameters.
    BaseParSave(BazaDatabase, UzytWlasneKlucz(indoso),
                ui->cbWlasne->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void dlgBazaUzyt::RejestryClick()
{
    const QString indoso = uzytProg();
    if (indoso.isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wybierz użytkownika programu."), Msg::OK | Msg::Information);
        return;
    }
    MousePointerBusy();
    dlgBazaDostep dlg(this);
    // The access dialog receives the program code, the user's id and the row's shown text.
    dlg.Odczyt(SchemaProgramKod(), indoso, ui->lstUzytProg->SelectedText());
    dlg.exec();
}
