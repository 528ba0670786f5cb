/*
 * Edits one user's access register by register and stores it as his access and exclusion lists.
 * The constructor decides once whether the current user may open the dialog, and exec refuses
 * otherwise. Odczyt fills the grid with one combo row per register, carrying the stored choice. OK
 * goes through DostepZapisz, which groups the rows into lists by table, checks their lengths and
 * writes them all in one transaction. Only when that succeeds does the dialog close.
 */
#include "dlgBazaDostep.h"
#include "ui_dlgBazaDostep.h"

#include "BazaTransakcja.h"
#include "DialogLook.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysDostep.h"
#include "ModSysUzytkownicy.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "Schema.h"
#include "VorParam.h"

namespace {

// Each combo entry is a code and its caption: p view, e edit, x none. An empty value shows
// kWgUprawnien, meaning the user's level decides.
const QString kWybory = QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak");
const QString kWgUprawnien = QStringLiteral("(wg uprawnień)");

} // namespace

dlgBazaDostep::dlgBazaDostep(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgBazaDostep>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    ui->parDostep->SetColTitle(0, QStringLiteral("Rodzaj: Nazwa rejestru"));
    ui->parDostep->SetColTitle(1, QStringLiteral("Dostęp"));
    ui->parDostep->SetColWidthTwips(0, 3600);
    connect(ui->cmbOk, &QPushButton::clicked, this, &dlgBazaDostep::OkClick);
    connect(ui->cbAnuluj, &QPushButton::clicked, this, &dlgBazaDostep::reject);
    try {
        // If this check throws, the error is shown and m_dozwolony stays false, so exec refuses.
        m_dozwolony = !BazaDatabase.isNothing() && UzytAdministrator(UzytIndoso);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":Load"));
    }
}

dlgBazaDostep::~dlgBazaDostep() = default;

VorParam* dlgBazaDostep::parDostep() const
{
    return ui->parDostep;
}

QLineEdit* dlgBazaDostep::txtUser() const
{
    return ui->txtUser;
}

int dlgBazaDostep::exec()
{
    if (!m_dozwolony) {
        Desktop().MsgBox(
            QStringLiteral("Dostęp użytkowników do rejestrów może zmieniać tylko administrator."),
            Msg::OK | Msg::Information);
        // A refused user is told why and the dialog is never shown.
        return QDialog::Rejected;
    }
    MousePointerDefault();
    return QDialog::exec();
}

void dlgBazaDostep::Odczyt(const QString& indprg, const QString& indoso, const QString& nazoso)
{
    m_indoso = indoso;
    // The name alone: the id, its "(A)" and the tab go.
    ui->txtUser->setText(nazoso.contains(QLatin1Char('\t')) ? nazoso.section(QLatin1Char('\t'), 1) : nazoso);
    // Without permission only the name is filled in and the grid stays empty.
    if (!m_dozwolony)
        return;
    // Only this schema's program code loads registers; any other code leaves the grid empty.
    if (indprg == SchemaProgramKod())
        DostepRejestry(QStringLiteral("Rejestry kvolancji"), QStringLiteral("swrkv"),
                       QStringLiteral("indrkv"));
}

void dlgBazaDostep::DostepRejestry(const QString& opis, const QString& tabela, const QString& pole)
{
    try {
        // Read only: opening and cancelling leaves the parameters as they were.
        const DostepListy listy = DostepOdczytaj(m_indoso, tabela);
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(pole, tabela), jet::dbOpenSnapshot);
        while (!rs.Eof()) {
            const qint32 numer = rs.Fields(0).Value().toInt();
            // An empty choice is stored as a null value, which the grid shows as kWgUprawnien.
            const QString wybor = DostepWybor(listy.dostep, listy.wykluczenia, numer);
            // tabela is passed as the row's group. DostepZapisz reads it back with RowGroup to
            // split the rows by table.
            ui->parDostep->AddRow(opis + QStringLiteral(" / ") + rs.Fields(1).Value().toString(), numer,
                                  QStringLiteral("COMBO"), wybor.isEmpty() ? QVariant() : QVariant(wybor),
                                  QStringLiteral("TEXT"), 0, tabela, kWybory, kWgUprawnien);
            rs.MoveNext();
        }
        rs.Close();
    } catch (...) {
        // On a failure the rows added so far stay in the grid.
        ErrorShow(windowTitle() + QStringLiteral(":DostepRejestry"));
    }
}

bool dlgBazaDostep::DostepZapisz()
{
    QList<DostepWiersz> wiersze;
    for (int r = 1; r < ui->parDostep->RowCount(); ++r) {
        const QVariant wartosc = ui->parDostep->RowValue(r);
        // A null or invalid value becomes "", the by-level choice.
        wiersze.append({ui->parDostep->RowKey(r).toInt(),
                        wartosc.isNull() || !wartosc.isValid() ? QString() : wartosc.toString(),
                        ui->parDostep->RowGroup(r)});
    }
    const QList<DostepListy> listy = DostepZloz(wiersze);
    // A list cut to fit would widen the access: it is refused whole.
    for (const DostepListy& l : listy) {
        // Either list of any table being too long refuses the whole save before anything is
        // written.
        if (l.dostep.size() > BaseParWartoscDlugosc || l.wykluczenia.size() > BaseParWartoscDlugosc) {
            Desktop().MsgBox(
                QStringLiteral("Lista rejestrów z dostępem wybranym dla użytkownika jest dłuższa niż "
                               "%1 znaków i nie może zostać zapisana. Pozostaw więcej rejestrów z "
                               "dostępem „(wg uprawnień)”.")
                    .arg(BaseParWartoscDlugosc),
                Msg::OK | Msg::Exclamation, windowTitle());
            return false;
        }
    }
    // Both lists or neither: an access list stored without its exclusions would show a hidden register.
    // A failed write is reported by BaseParSave and the dialog stays open.
    return BazaTransakcja([&] {
        for (const DostepListy& l : listy) {
            // Because of the short circuit, the first failed write ends the loop with false.
            if (!BaseParSave(BazaDatabase, UzytDostepKlucz(m_indoso, l.tabela), l.dostep) ||
                !BaseParSave(BazaDatabase, UzytWykluczeniaKlucz(m_indoso, l.tabela), l.wykluczenia))
                return false;
        }
        return true;
    });
}

void dlgBazaDostep::OkClick()
{
    // On false the dialog stays open with its choices, so the user can change them and try again.
    if (DostepZapisz())
        accept();
}
