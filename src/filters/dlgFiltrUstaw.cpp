/*
 * Implements the filter chooser. The constructor wires the buttons, fixes the target window and
 * fills the list from the filters stored under the section that window reports. Applying reads the
 * selected filter's conditions and checks each against the window's filter fields. It then builds
 * the query, HAVING and description texts and passes them to the window's refresh. Nowy and Popraw
 * open the filter editor modally, then reload the list and reselect the edited name. Usuń deletes
 * from the store and reloads. FiltrPokaz shows the chooser modally and schedules its deletion.
 */
#include "dlgFiltrUstaw.h"
#include "ui_dlgFiltrUstaw.h"

#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FiltrZapisany.h"
#include "IDesktop.h"
#include "IKarRefresh.h"
#include "IListWindow.h"
#include "ListaCel.h"
#include "ModSysForm.h"
#include "MousePointer.h"
#include "VorList.h"
#include "WindowRegistry.h"
#include "dlgFiltrEdycja.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QLineEdit>
#include <QPointer>

namespace {

const QString Tytul = QStringLiteral("Wybierz filtr");

} // namespace

dlgFiltrUstaw::dlgFiltrUstaw(QWidget* parent, QWidget* cel)
    : QDialog(parent), ui(std::make_unique<Ui::dlgFiltrUstaw>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgFiltrUstaw"));
    DialogLookSet(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &dlgFiltrUstaw::cmdOKClick);
    connect(ui->lstFiltr, &VorList::DoubleClick, this, &dlgFiltrUstaw::cmdOKClick);
    connect(ui->cmdZastosuj, &QPushButton::clicked, this, [this] { Zastosuj(); });
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdUsun, &QPushButton::clicked, this, &dlgFiltrUstaw::cmdUsunClick);
    connect(ui->cmdNowy, &QPushButton::clicked, this, [this] { edytuj(true); });
    connect(ui->cmdPopraw, &QPushButton::clicked, this, [this] { edytuj(false); });

    // The target is resolved before RefreshFiltr because the list reads its section through m_cel.
    // If ListaCel fails, m_cel stays null and the list stays empty.
    IgnoreErrors("without a target the list is empty", [this, cel] { m_cel = cel ? cel : ListaCel(); });
    RefreshFiltr();
    MousePointerDefault();
}

dlgFiltrUstaw::~dlgFiltrUstaw() = default;

VorList* dlgFiltrUstaw::lstFiltr() const
{
    return ui->lstFiltr;
}
QPushButton* dlgFiltrUstaw::cmdOK() const
{
    return ui->cmdOK;
}
QPushButton* dlgFiltrUstaw::cmdZastosuj() const
{
    return ui->cmdZastosuj;
}
QPushButton* dlgFiltrUstaw::cmdAnuluj() const
{
    return ui->cmdAnuluj;
}
QPushButton* dlgFiltrUstaw::cmdNowy() const
{
    return ui->cmdNowy;
}
QPushButton* dlgFiltrUstaw::cmdPopraw() const
{
    return ui->cmdPopraw;
}
QPushButton* dlgFiltrUstaw::cmdUsun() const
{
    return ui->cmdUsun;
}

QString dlgFiltrUstaw::sekcja() const
{
    // Throws instead of returning an empty section, so callers either swallow it (RefreshFiltr) or
    // report it through their own catch. A target that is not a list window ends here.
    auto* okno = FormAs<IListWindow>(m_cel);
    if (!okno)
        throw DzError(91, QStringLiteral("Okno nie ma zapisanych filtrów."), Tytul);
    return okno->RegSection();
}

void dlgFiltrUstaw::RefreshFiltr()
{
    ui->lstFiltr->Clear();
    QStringList nazwy;
    IgnoreErrors("a missing section lists no filters", [&] { nazwy = FiltryNazwy(sekcja()); });
    for (const QString& n : nazwy)
        ui->lstFiltr->AddEntry(n, n);
    // The first name is selected so that OK, Popraw and Usuń act on something as soon as there are
    // entries. With no entries these three buttons are disabled below.
    if (!nazwy.isEmpty())
        ui->lstFiltr->SetSelectedKey(nazwy.first());
    const bool sa = !nazwy.isEmpty();
    for (QPushButton* b : {ui->cmdOK, ui->cmdUsun, ui->cmdPopraw})
        b->setEnabled(sa);
}

bool dlgFiltrUstaw::UtworzFiltr(QString& Query, QString& QueryHaving, QString& opisFiltr)
{
    // The outputs are cleared first so that every early false return leaves all three empty.
    Query.clear();
    QueryHaving.clear();
    opisFiltr.clear();
    if (!ui->lstFiltr->HasSelection())
        return false;
    const QString nazwa = ui->lstFiltr->SelectedKey().toString();
    try {
        auto* okno = FormAs<IListWindow>(m_cel);
        const QStringList pola = okno ? okno->PolaFiltra() : QStringList();
        QList<WarunekFiltra> warunki = FiltrWarunki(sekcja(), nazwa);
        // A filter with no stored conditions returns false silently, unlike a bad condition, which
        // is reported.
        if (warunki.isEmpty())
            return false;
        for (int i = 0; i < warunki.size(); ++i) {
            // Conditions are numbered from 1 in the message, so a failure at index 2 reports
            // "warunek nr 3". One bad condition stops the whole filter.
            if (!WarunekPoprawny(warunki.at(i), pola)) {
                Desktop().MsgBox(QStringLiteral("Filtr: ") + nazwa +
                                     QStringLiteral(" ma niepoprawny warunek nr ") + QString::number(i + 1) +
                                     QStringLiteral(" i nie zostanie zastosowany. Popraw lub usuń filtr."),
                                 Msg::OK | Msg::Exclamation, Tytul);
                return false;
            }
            // The display form follows the operator checked, whatever was stored beside it.
            warunki[i].OperatorOpisowy = OperatorOpis(warunki.at(i).OperatorPorownania);
        }
        const FiltrTeksty t = FiltrTekstyBuduj(warunki);
        Query = t.Query;
        QueryHaving = t.QueryHaving;
        opisFiltr = t.opisFiltr;
        // True only when some SQL text was built; a description on its own does not count.
        return !Query.isEmpty() || !QueryHaving.isEmpty();
    } catch (...) {
        ErrorShow(Tytul + QStringLiteral(":UtwórzFiltr"));
        Query.clear();
        QueryHaving.clear();
        opisFiltr.clear();
        return false;
    }
}

bool dlgFiltrUstaw::Zastosuj()
{
    QString query, having, opis;
    if (!UtworzFiltr(query, having, opis))
        return false;
    // A target that takes no refresh is raised as an error inside the try, so it goes through the
    // same fallback as a failing refresh.
    auto* okno = FormAs<IKarRefresh>(m_cel);
    try {
        if (!okno)
            throw DzError(91, QStringLiteral("Okno nie przyjmuje filtrów."), Tytul);
        okno->KarRefresh(true, query, having, opis, ui->lstFiltr->SelectedKey().toString());
        return true;
    } catch (...) {
        ErrIgnore("the window drops its stored filter when one cannot be applied");
        // After a failure the window is refreshed once more with no filter. m_cel is tested again
        // so this call is skipped when the window is gone.
        if (okno && m_cel)
            IgnoreErrors("the window reports its own refresh", [okno] { okno->KarRefresh(false); });
        return false;
    }
}

void dlgFiltrUstaw::cmdOKClick()
{
    // OK closes only when applying succeeded; Zastosuj applies and keeps the dialog open.
    if (Zastosuj())
        accept();
}

void dlgFiltrUstaw::cmdUsunClick()
{
    // Messages use the shown text while the deletion uses the key. The selection is tested after
    // the question, so answering Yes with nothing selected does nothing.
    const QString nazwa = ui->lstFiltr->SelectedText();
    if (Desktop().MsgBox(QStringLiteral("Filtr: ") + nazwa +
                             QStringLiteral(" zostanie usunięty z listy. Usunąć filtr?"),
                         Msg::Question | Msg::YesNo) != MsgAnswer::Yes ||
        !ui->lstFiltr->HasSelection())
        return;
    try {
        if (!FiltrUsun(sekcja(), ui->lstFiltr->SelectedKey().toString()))
            throw DzError(jet::ErrInvalidOperation,
                          QStringLiteral("Filtr: ") + nazwa + QStringLiteral(" nie został usunięty."), Tytul);
    } catch (...) {
        ErrorShow(Tytul + QStringLiteral(":UsunClick"));
    }
    // The list is reloaded whether the deletion succeeded or not, so it shows what the store
    // holds.
    RefreshFiltr();
}

void dlgFiltrUstaw::edytuj(bool nowy)
{
    MousePointerBusy();
    const QString wybrana = ui->lstFiltr->HasSelection() ? ui->lstFiltr->SelectedKey().toString() : QString();
    // Popraw with nothing selected returns early and restores the pointer, because there is no
    // filter to load.
    if (!nowy && wybrana.isEmpty()) {
        MousePointerDefault();
        return;
    }
    auto* edytor = new dlgFiltrEdycja(this);
    // The guard lets the code read the name box and delete the editor only if it was not destroyed
    // during the modal run.
    QPointer<dlgFiltrEdycja> straz(edytor);
    edytor->Odczyt(nowy ? QStringLiteral("Nowy") : QStringLiteral("Popraw"), m_cel,
                   nowy ? QString() : wybrana);
    MousePointerDefault();
    FormShowModal(edytor, this);
    // A new filter is reselected by the name typed in the editor; Popraw uses the name chosen
    // before. An empty name matches nothing, which keeps RefreshFiltr's first-entry selection.
    const QString nazwa = nowy ? (straz ? straz->txtNazwa()->text() : QString()) : wybrana;
    RefreshFiltr();
    for (int i = 0; i < ui->lstFiltr->ListCount(); ++i) {
        if (!nazwa.isEmpty() && ui->lstFiltr->ItemKey(i).toString() == nazwa)
            ui->lstFiltr->SetListIndex(i);
    }
    // Deleting through the guard is a no-op when the editor is already gone.
    delete straz.data();
}

void FiltrPokaz(QWidget* wlasciciel)
{
    MousePointerBusy();
    // Made without a target so that the chooser resolves one itself. Afterwards it is unregistered
    // and deleted later, and both steps are skipped if it was already destroyed.
    auto* dlg = new dlgFiltrUstaw(wlasciciel);
    QPointer<dlgFiltrUstaw> straz(dlg);
    FormLoad(dlg);
    FormShowModal(dlg, wlasciciel);
    if (straz) {
        WindowRegistry::Forget(straz);
        straz->deleteLater();
    }
    MousePointerDefault();
}
