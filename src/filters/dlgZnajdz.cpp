/*
 * Implements the modeless search dialog. The constructor fixes the target window and fills the
 * column choice with the grid captions behind an "all" entry. It also restores the quick-search
 * box from the program settings. Znajdz walks the target's recordset forward from the current row
 * and compares each chosen field's displayed text with the search text, ignoring case. It stops at
 * a match, at the end of the rows, on Anuluj, or when the data is reset. m_szuka marks a running
 * search: Szukaj is then ignored and Anuluj or the close box only set m_stop. ZnajdzPokaz keeps a
 * single dialog loaded.
 */
#include "dlgZnajdz.h"
#include "ui_dlgZnajdz.h"

#include "DataControl.h"
#include "DataGrid.h"
#include "DataGridColumn.h"
#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IListWindow.h"
#include "ListaCel.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "RecordsetModel.h"
#include "VorCombo.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

const QString Parametr = QStringLiteral("Szybkie wyszukiwanie");
const QString Zamkniete =
    QStringLiteral("Okno, w którym miało być prowadzone wyszukiwanie, zostało zamknięte.");

// Reports that the window searched was closed.
void celZamkniety()
{
    // Throws and catches at once so that the closed-window message is reported by ErrorShow like
    // the other errors here.
    try {
        throw DzError(91, Zamkniete, QStringLiteral("Znajdź"));
    } catch (...) {
        ErrorShow(QStringLiteral("Znajdź"));
    }
}
// In quick search the screen is not updated, but events still run every so many rows so that Anuluj works.
constexpr int SzybkiKrok = 1024;

// A field's value in the text form the grid shows it in its column (format); nothing for Null. An empty
// text never matches.
std::optional<QString> tekstPola(const QVariant& v, const QString& format)
{
    // An invalid variant is treated like Null, so a missing field never matches.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return RecordsetModel::FormatValue(v, format);
}

} // namespace

dlgZnajdz::dlgZnajdz(QWidget* parent, QWidget* cel) : QDialog(parent), ui(std::make_unique<Ui::dlgZnajdz>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgZnajdz"));
    // The dialog deletes itself when closed; ZnajdzPokaz keeps no pointer to it, and closeEvent is
    // the last place the settings are saved.
    setAttribute(Qt::WA_DeleteOnClose);
    DialogLookSet(this);
    connect(ui->cmdSzukaj, &QPushButton::clicked, this, &dlgZnajdz::cmdSzukajClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dlgZnajdz::cmdAnulujClick);

    // Loading: a failing step is skipped.
    IgnoreErrors("without a target the search reports it", [this, cel] { m_cel = cel ? cel : ListaCel(); });
    IgnoreErrors("a window without a grid offers no columns", [this] {
        // Key -1 means every column, and grid column i gets key i. Znajdz uses that key directly
        // as a field index.
        ui->cmbKolumna->AddEntry(-1, QStringLiteral("... (wszystkie)"));
        auto* okno = FormAs<IListWindow>(m_cel);
        DataGrid* g = okno ? okno->grid() : nullptr;
        for (int i = 0; g && i < g->ColumnsCount(); ++i)
            ui->cmbKolumna->AddEntry(i, g->Columns(i)->Caption());
    });
    IgnoreErrors("the column selector starts with every column", [this] { ui->cmbKolumna->SetValue(-1); });
    // Only a stored value of 1 checks the box. A missing or non-numeric value reads as 0 and
    // leaves it unchecked.
    ui->cbUkryj->setChecked(RegParProgRead(Parametr, QStringLiteral("0")).trimmed().toInt() == 1);
    MousePointerDefault();
}

dlgZnajdz::~dlgZnajdz() = default;

QLineEdit* dlgZnajdz::txtSzukaj() const
{
    return ui->txtSzukaj;
}
VorCombo* dlgZnajdz::cmbKolumna() const
{
    return ui->cmbKolumna;
}
QCheckBox* dlgZnajdz::cbUkryj() const
{
    return ui->cbUkryj;
}
QPushButton* dlgZnajdz::cmdSzukaj() const
{
    return ui->cmdSzukaj;
}
QPushButton* dlgZnajdz::cmdAnuluj() const
{
    return ui->cmdAnuluj;
}

void dlgZnajdz::cmdSzukajClick()
{
    // The processEvents calls inside Znajdz can deliver a second click, so it is ignored while a
    // search runs.
    if (m_szuka)
        return;
    if (ui->cbUkryj->isChecked())
        MousePointerBusy();
    Znajdz();
    MousePointerDefault();
}

bool dlgZnajdz::Znajdz()
{
    DataGrid* grid = nullptr;
    QPointer<DataControl> data;
    try {
        // Once the target is closed, the QPointer reads null, so the closed window is reported
        // before it is touched.
        if (!m_cel)
            throw DzError(91, Zamkniete, QStringLiteral("Znajdź"));
        auto* okno = FormAs<IListWindow>(m_cel);
        grid = okno ? okno->grid() : nullptr;
        data = okno ? okno->DataSource() : nullptr;
        if (!grid || !data || !data->Recordset())
            throw DzError(91, QStringLiteral("Okno nie ma tablicy do przeszukania."),
                          QStringLiteral("Znajdź"));
    } catch (...) {
        ErrorShow(QStringLiteral("Znajdź"));
        return false;
    }

    // A new result in the window (a refresh) ends the search: the rows walked are gone.
    bool nowyWynik = false;
    // The handler only sets a flag, which the loop tests through dostepny before each row. It
    // captures a local by reference, so it is disconnected before Znajdz returns.
    const QMetaObject::Connection reset =
        connect(data.data(), &DataControl::aboutToReset, this, [&nowyWynik] { nowyWynik = true; });
    const auto dostepny = [&] { return m_cel && data && !nowyWynik && data->Recordset(); };
    m_stop = false;
    m_szuka = true;
    bool znaleziony = false;
    const bool szybko = ui->cbUkryj->isChecked();
    // siatka tracks whether the grid outlives the processEvents calls; the raw grid pointer is
    // used only before the loop.
    QPointer<DataGrid> siatka(grid);
    if (szybko)
        grid->setUpdatesEnabled(false);

    IgnoreErrors("a search step that fails is skipped", [&] {
        const GridSelBookmarks& sel = grid->SelBookmarks();
        DataRecordset* rs = data->Recordset();
        // When the last selected bookmark is the current row, which is what a previous hit leaves,
        // the search starts one row further on. This lets repeated Szukaj step to the next match.
        if (sel.Count() > 0 && !rs->Eof() && sel.Item(sel.Count() - 1) == rs->Bookmark())
            rs->MoveNext();
    });
    IgnoreErrors("a search step that fails is skipped", [&] {
        // At the end the user may wrap to the first row. Answering No leaves the recordset at Eof,
        // so the loop finds nothing and the dialog beeps.
        if (data->Recordset()->Eof() &&
            Desktop().MsgBox(QStringLiteral("Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć "
                                            "przeszukiwanie od początku tabeli?"),
                             Msg::Question | Msg::YesNo) == MsgAnswer::Yes)
            data->Recordset()->MoveFirst();
    });
    QList<int> pola;
    QStringList formaty; // the display format of field i's column
    // formaty is indexed by grid column but looked up by field index below; value() gives an empty
    // format for a field past the last column.
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        formaty << grid->Columns(i)->NumberFormat();
    IgnoreErrors("a search step that fails is skipped", [&] {
        // A null combo value counts as all columns.
        const int kolumna = ui->cmbKolumna->Value().isNull() ? -1 : ui->cmbKolumna->Value().toInt();
        if (kolumna >= 0) {
            pola << kolumna;
        } else {
            for (int i = 0; i < data->Recordset()->FieldCount(); ++i)
                pola << i;
        }
    });

    int krok = 0;
    while (dostepny() && !data->Recordset()->Eof() && !znaleziony) {
        DataRecordset* rs = data->Recordset();
        IgnoreErrors("a row that cannot be read does not match", [&] {
            for (int pole : pola) {
                const std::optional<QString> tekst = tekstPola(rs->Fields(pole), formaty.value(pole));
                // Both sides are upper-cased, so "abc" matches a field shown as "xABCy". With an
                // empty search text, any row with a non-empty field matches.
                if (tekst && !tekst->isEmpty() &&
                    tekst->toUpper().contains(ui->txtSzukaj->text().toUpper())) {
                    znaleziony = true;
                    break;
                }
            }
        });
        if (!znaleziony) {
            try {
                // Only a miss moves on. After a match the recordset stays on the row found, which
                // is the current row the grid shows.
                rs->MoveNext();
            } catch (...) {
                ErrIgnore("a row that cannot be left ends the search as one that found nothing");
                break;
            }
        }
        // Normal mode yields after every row. Quick mode yields at rows 1024, 2048 and so on, so
        // Anuluj takes effect within that many rows.
        if (!szybko || ++krok % SzybkiKrok == 0)
            QCoreApplication::processEvents();
        if (m_stop)
            break;
    }

    // A match counts only while the window, the data and the grid still exist; otherwise it
    // becomes a miss and the dialog beeps.
    if (znaleziony && dostepny() && siatka) {
        IgnoreErrors("the row found is current even when it cannot be marked",
                     [&] { siatka->SelBookmarks().Add(data->Recordset()->Bookmark()); });
    } else {
        znaleziony = false;
        QApplication::beep();
    }
    // Screen updates are turned back on only if they were turned off and the grid still exists.
    if (siatka && szybko)
        siatka->setUpdatesEnabled(true);
    disconnect(reset);
    m_szuka = false;
    // A target closed during the search is reported only after the search state is cleared.
    if (!m_cel)
        celZamkniety();
    return znaleziony;
}

void dlgZnajdz::cmdAnulujClick()
{
    // During a search Anuluj only asks the loop to stop, and the dialog stays open.
    if (m_szuka)
        m_stop = true;
    else
        close();
}

void dlgZnajdz::reject()
{
    cmdAnulujClick();
}

void dlgZnajdz::closeEvent(QCloseEvent* event)
{
    // A close during a search is refused and turned into a stop, so the user has to close again
    // once the search has ended.
    if (m_szuka) {
        m_stop = true;
        event->ignore();
        return;
    }
    IgnoreErrors("the quick-search choice is kept only when the cache takes it", [this] {
        RegParProgSet(Parametr, ui->cbUkryj->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    m_cel = nullptr;
    event->accept(); // not QDialog's own close, which would run reject (Anuluj) again
}

void ZnajdzPokaz(QWidget* wlasciciel)
{
    QWidget* okno = nullptr;
    // At most one dialog exists, found by the object name set in the constructor.
    if (FormFind(QStringLiteral("dlgZnajdz"), okno)) {
        okno->raise();
        okno->activateWindow();
        return;
    }
    MousePointerBusy();
    if (QWidget* aktywne = WindowRegistry::ActiveForm())
        aktywne->setFocus();
    auto* dlg = new dlgZnajdz(wlasciciel);
    FormLoad(dlg);
    dlg->show();
    MousePointerDefault();
}
