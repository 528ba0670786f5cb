/*
 * Drives the contractor import dialog. Choosing the dictionary fills the parameters table and the
 * grid columns. A simulation then parses the chosen file into records shown in the grid, and the
 * import passes those same records to ImportKontrahenci. Start and Koniec bracket both runs,
 * setting m_dziala and the buttons. Both progress callbacks poll m_stop, which Przerwij or closing
 * the dialog sets; the processEvents call inside them is what lets those clicks arrive during a
 * run. The import button is enabled only by a simulation that reached wynik.koniec, or again after
 * a failed or stopped import.
 */
#include "dlgImport.h"
#include "ui_dlgImport.h"

#include "AppInfo.h"
#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ImportPlik.h"
#include "ModSysBaza.h"
#include "ModSysProgress.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "Twips.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The value key of the only dictionary the combo offers; SlownikUstaw and Importuj compare the
// combo's value with it.
const QString Kontrahenci = QStringLiteral("swkon");

// Widths of the data columns in twips, in the order of the import columns.
constexpr int Szerokosci[ImportKolumn] = {2100, 1400, 1200, 1500, 1500, 1500, 1000, 2000, 1200,
                                          800,  1500, 1500, 3000, 1500, 2000, 2000, 2800};

// How often a running simulation or import shows its progress and lets the window work (ms).
constexpr int Odstep = 40;

void informacja(const QString& tekst)
{
    Desktop().MsgBox(tekst, Msg::OK | Msg::Information);
}

bool pytanie(const QString& tekst)
{
    // Default2 makes No the default answer, so pressing Enter declines.
    return Desktop().MsgBox(tekst, Msg::YesNo | Msg::Question | Msg::Default2) == MsgAnswer::Yes;
}

bool pusta(const QVariant& v)
{
    // An invalid value, a null value and a value whose text is empty all count as empty, so an
    // empty string is treated like null.
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

jet::Value wartosc(const QVariant& v)
{
    // Every empty value becomes a database null, so a parameter left at "(brak)" is written as
    // NULL rather than as empty text.
    return pusta(v) ? jet::Value::null() : jet::Value::fromVariant(v);
}

} // namespace

// Checked both before the dialog is built (ImportPokaz) and again before each import, in this
// order: database first, then administrator rights.
bool dlgImport::Dozwolony()
{
    if (!BazaDatabase || !BazaDatabase.IsOpen()) {
        informacja(QStringLiteral("Brak otwartej bazy danych. Otwórz bazę i spróbuj ponownie."));
        return false;
    }
    if (!UzytAdmin) {
        informacja(QStringLiteral("Import danych słownikowych wymaga uprawnień administratora."));
        return false;
    }
    return true;
}

dlgImport::dlgImport(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgImport>())
{
    ui->setupUi(this);
    ui->gridSym->setMinimumSize(TwipsToSize(8565, 3840));
    ui->tabParam->setMinimumSize(TwipsToSize(6990, 2850));
    ui->tabParam->SetColWidthTwips(0, 3000);
    ui->cmdPrzegladaj->setMinimumWidth(ui->cmdPrzegladaj->sizeHint().width() + 8);
    DialogLookSet(this);

    connect(ui->cmbSlownik, &VorCombo::ValueChanged, this, &dlgImport::SlownikUstaw);
    connect(ui->cmdPrzegladaj, &QPushButton::clicked, this, &dlgImport::Przegladaj);
    connect(ui->cmdSymulacja, &QPushButton::clicked, this, &dlgImport::SymulacjaImportu);
    // This only sets the flag; the running loop notices it the next time its callback runs.
    connect(ui->cmdStop, &QPushButton::clicked, this, [this] { m_stop = true; });
    connect(ui->cbRoznice, &QCheckBox::toggled, this, &dlgImport::RoznicePrzelacz);
    connect(ui->cmdImport, &QPushButton::clicked, this, &dlgImport::Importuj);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dlgImport::reject);

    ui->cmbSlownik->SetNullString(QStringLiteral("(brak)"));
    ui->cmbSlownik->AddEntry(Kontrahenci, QStringLiteral("Kontrahenci"));
    ui->cmbSlownik->SetListIndex(0);
    ui->rbPrzecinek->setChecked(true);
    // Without an open database the parameters table gets no database to fill its combos from.
    if (BazaDatabase && BazaDatabase.IsOpen())
        ui->tabParam->SetDatabase(BazaDatabase);
    MousePointerDefault();
}

dlgImport::~dlgImport() = default;

void dlgImport::SlownikUstaw()
{
    // Every change of dictionary drops the grid, the parameters and the simulated records; for any
    // value other than Kontrahenci the tables stay empty.
    ui->tabParam->Clear();
    ui->tabParam->SetRowCount(2);
    FlexClearRow(ui->gridSym);
    ui->gridSym->Clear();
    ui->gridSym->setCols(2);
    m_rekordy.clear();
    if (ui->cmbSlownik->Value().toString() != Kontrahenci)
        return;
    // The rows go in as 1 group, 2 payment form, 3 identifier, and Importuj reads them back by
    // these row numbers, so their order matters. Only the group row has no "(brak)" entry, and
    // Importuj requires it.
    ui->tabParam->AddRow(QStringLiteral("Grupa kontrahentów"), QStringLiteral("indgrk"),
                         QStringLiteral("COMBO"), QString(), QStringLiteral("NUMBER"), 0,
                         QStringLiteral("indgrk"),
                         QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"));
    ui->tabParam->AddRow(
        QStringLiteral("Preferowana forma płatności"), QStringLiteral("indfpl"), QStringLiteral("COMBO"),
        QVariant(), QStringLiteral("NUMBER"), 0, QStringLiteral("indfpl"),
        QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"), QStringLiteral("(brak)"));
    ui->tabParam->AddRow(QStringLiteral("Identyfikator"), QStringLiteral("symide"), QStringLiteral("COMBO"),
                         QVariant(), QStringLiteral("TEXT"), 0, QStringLiteral("SymIde"),
                         QStringLiteral("LIST NIP;NIP|Regon;Regon|PESEL;PESEL"), QStringLiteral("(brak)"));
    // Column 0 holds the row number; columns 1..ImportKolumn take ImportNaglowek(c) and
    // Szerokosci[c - 1], so Szerokosci must list the widths in import column order.
    FlexAddColumn(ui->gridSym, QStringLiteral("  "), 450, FlexGrid::AlignLeftCenter);
    for (int c = 1; c <= ImportKolumn; ++c)
        FlexAddColumn(ui->gridSym, ImportNaglowek(c), Szerokosci[c - 1], FlexGrid::AlignLeftCenter);
}

void dlgImport::Przegladaj()
{
    // A cancelled dialog returns an empty name, which leaves the text box unchanged.
    IgnoreErrors("a failing file dialog leaves the file name as it was", [this] {
        FileDialogOptions o;
        o.title = QStringLiteral("Wskaż plik importowanych danych");
        o.fileName = QStringLiteral("*.csv");
        o.filter =
            QStringLiteral("Pliki csv (*.csv)|*.csv|Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki(*.*)|*.*");
        const QString plik = Desktop().FileOpen(o);
        if (!plik.isEmpty())
            ui->txtPlik->setText(QDir::toNativeSeparators(plik));
    });
}

void dlgImport::RoznicePrzelacz(bool roznice)
{
    // Deleting before the import can be chosen only while every line of the file is taken.
    ui->cbUsun->setChecked(false);
    ui->cbUsun->setEnabled(!roznice);
}

QString dlgImport::Separator() const
{
    if (ui->rbPrzecinek->isChecked())
        return QStringLiteral(",");
    if (ui->rbTabulator->isChecked())
        return QStringLiteral("\t");
    if (ui->rbSrednik->isChecked())
        return QStringLiteral(";");
    // A custom separator is taken as typed and may be empty; SymulacjaImportu refuses an empty
    // one.
    return ui->txtSeparator->text();
}

void dlgImport::Start()
{
    m_stop = false;
    m_dziala = true;
    ui->cmdImport->setEnabled(false);
    ui->cmdSymulacja->setEnabled(false);
    ui->cmdStop->setEnabled(true);
    // An invalidated timer makes the first Odswiez(false) of the run answer true at once.
    m_zegar.invalidate();
}

// cmdImport is left disabled here; each caller decides whether to enable it.
void dlgImport::Koniec()
{
    m_dziala = false;
    ui->cmdStop->setEnabled(false);
    ui->cmdSymulacja->setEnabled(true);
}

// True when it is time to show the progress and let the window work (at once the first time).
bool dlgImport::Odswiez(bool zawsze)
{
    // With Odstep 40, a call 25 ms after the last refresh answers false, and one at 40 ms or later
    // restarts the timer and answers true.
    if (!zawsze && m_zegar.isValid() && m_zegar.elapsed() < Odstep)
        return false;
    m_zegar.start();
    return true;
}

void dlgImport::SiatkaDodaj(const QList<ImportRekord>& rekordy)
{
    // Row 0 is the header, so Rows() - 1 is the number of records already shown. Only the newer
    // records are written, so records may only be appended between calls. Example: with 4 rows (3
    // shown) and 5 records, od = 3, the grid gets 6 rows, and records 3 and 4 go to rows 4 and 5,
    // numbered 4 and 5.
    FlexGrid* grid = ui->gridSym;
    const int od = grid->Rows() - 1;
    const int ile = int(rekordy.size());
    if (ile <= od)
        return;
    grid->setRows(ile + 1);
    for (int r = od; r < ile; ++r) {
        grid->setTextMatrix(r + 1, 0, QString::number(r + 1));
        const ImportRekord& rekord = rekordy.at(r);
        // Cells beyond ImportKolumn are dropped, and a short record leaves its trailing columns
        // empty.
        for (int c = 0; c < rekord.size() && c < ImportKolumn; ++c)
            grid->setTextMatrix(r + 1, c + 1, rekord.at(c));
    }
    // Scrolls so that the newest record is visible.
    grid->setTopRow(grid->Rows() - 1);
}

void dlgImport::SymulacjaImportu()
{
    // Refuses to start while a run is already going, because the processEvents calls in the
    // callbacks can deliver further clicks.
    if (m_dziala)
        return;
    const QString separator = Separator();
    if (separator.isEmpty()) {
        informacja(QStringLiteral(
            "Nieokreślany separator danych pliku importu. Wskaż separator i spróbuj ponownie"));
        ui->txtPlik->setFocus();
        return;
    }
    const QString plik = ui->txtPlik->text();
    if (plik.isEmpty() || !QFileInfo(plik).isFile()) {
        informacja(QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie"));
        ui->txtPlik->setFocus();
        return;
    }
    QStringList wiersze;
    // A file that cannot be opened becomes a DzError, so ErrorShow reports it like any other
    // failure and the grid stays as it was.
    try {
        QFile f(plik);
        if (!f.open(QIODevice::ReadOnly))
            throw DzError(75,
                          QStringLiteral("Path/File access error: %1").arg(QDir::toNativeSeparators(plik)),
                          AppProductName());
        wiersze = ImportWiersze(f.readAll());
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":SymulacjaImportu"));
        return;
    }

    ui->gridSym->setRows(1);
    m_rekordy.clear();
    // Whether the whole file was taken is fixed at simulation time, so toggling cbRoznice
    // afterwards does not change what Importuj assumes.
    m_calyPlik = !ui->cbRoznice->isChecked();
    // The maximum is at least 1, so an empty file still gives a usable 0..1 range.
    ui->prgSymulacja->setRange(0, int(std::max<qsizetype>(wiersze.size(), 1)));
    ui->prgSymulacja->setValue(0);
    Start();
    // kolumna is the index of the last non-empty cell of the last record, or 0 when there is none;
    // for {"A", "", "B", ""} it is 2. The counter shows the number of records, not the file line.
    const auto pokaz = [this](const ImportSymulacja& s, qsizetype linia) {
        SiatkaDodaj(s.rekordy);
        const ImportRekord* ostatni = s.rekordy.isEmpty() ? nullptr : &s.rekordy.last();
        int kolumna = 0;
        for (int c = 0; ostatni && c < ostatni->size(); ++c)
            if (!ostatni->at(c).isEmpty())
                kolumna = c;
        ui->labLicznik->setText(
            QStringLiteral("Symulacja importu, wiersz: %1, kolumna: %2").arg(s.rekordy.size()).arg(kolumna));
        ui->prgSymulacja->setValue(int(linia + 1));
    };
    ImportSymulacja wynik;
    bool blad = false;
    try {
        // The third argument asks for differences only. The callback's answer, !m_stop, is how
        // Przerwij reaches the simulation.
        wynik =
            ImportSymuluj(wiersze, separator, !m_calyPlik, [&](const ImportSymulacja& s, qsizetype linia) {
                if (Odswiez(false)) {
                    pokaz(s, linia);
                    QCoreApplication::processEvents();
                }
                return !m_stop;
            });
    } catch (...) {
        blad = true;
        ErrorShow(windowTitle() + QStringLiteral(":SymulacjaImportu"));
    }
    // Koniec runs on both the error path and the normal path, so the buttons are always restored.
    Koniec();
    if (blad) {
        ui->gridSym->setRows(1);
        return;
    }
    // The records of a stopped simulation are kept and shown, but the import stays disabled unless
    // wynik.koniec is set.
    m_rekordy = wynik.rekordy;
    pokaz(wynik, wiersze.size() - 1);
    ui->prgSymulacja->setValue(wynik.koniec ? ui->prgSymulacja->maximum() : ui->prgSymulacja->value());
    ui->cmdImport->setEnabled(wynik.koniec);
    // m_zamkniety suppresses the message after the dialog was closed during the run. Only the
    // first ImportPowodowMax duplicates are listed, followed by "..." when there are more.
    if (!wynik.duplikaty.isEmpty() && !m_zamkniety) {
        QString tekst = QStringLiteral("Oznaczenie zewnętrzne kontrahenta powtarza się w pliku:\n") +
                        wynik.duplikaty.mid(0, ImportPowodowMax).join(u'\n');
        if (wynik.duplikaty.size() > ImportPowodowMax)
            tekst += QStringLiteral("\n...");
        informacja(tekst);
    }
}

void dlgImport::Importuj()
{
    if (m_dziala || !Dozwolony())
        return;
    const QString slownik = ui->cmbSlownik->Text();
    if (!pytanie(QStringLiteral("Dane z tablicy symulacji zostaną wczytane do słownika: ") + slownik +
                 QStringLiteral(". Wczytać dane?")))
        return;
    // The confirmation comes before this check, so for any other dictionary the user is asked and
    // then nothing happens.
    if (ui->cmbSlownik->Value().toString() != Kontrahenci)
        return;
    ImportUstawienia u;
    // Only the group (row 1) is required; the payment form and the identifier may stay empty and
    // are written as nulls.
    if (pusta(ui->tabParam->RowValue(1))) {
        informacja(
            QStringLiteral("Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj "
                           "parametry w odpowiednim słowniku."));
        return;
    }
    u.grupa = wartosc(ui->tabParam->RowValue(1));
    u.forma = wartosc(ui->tabParam->RowValue(2));
    u.identyfikator = wartosc(ui->tabParam->RowValue(3));
    // Copied from the simulation, not from the current state of cbRoznice.
    u.caloscPliku = m_calyPlik;
    u.usun = ui->cbUsun->isChecked();
    if (u.usun) {
        if (!m_calyPlik) {
            // The grid holds only the lines whose external numbers are new: deleting the rest would lose
            // them.
            informacja(
                QStringLiteral("Usunięcie danych ze słownika przed importem wymaga symulacji wszystkich "
                               "wierszy pliku (bez opcji importu tylko różnic). Przeprowadź symulację "
                               "ponownie."));
            return;
        }
        if (!pytanie(QStringLiteral("Usunąć przed importem dane ze słownika: ") + slownik + u'?'))
            return;
    }

    Start();
    ui->prgSymulacja->setRange(0, int(std::max<qsizetype>(m_rekordy.size(), 1)));
    ui->prgSymulacja->setValue(0);
    int wiersz = 0;
    ImportWynik wynik;
    try {
        // wiersz keeps the last row the callback reported, for the error message. A stop is raised
        // as a DzError with jet::ErrCancelled, so the catch below can tell it apart from real
        // failures.
        wynik = ImportKontrahenci(m_rekordy, u, [&](int r) {
            wiersz = r;
            if (Odswiez(false)) {
                ui->labLicznik->setText(QStringLiteral("Import danych, wiersz: %1").arg(r));
                ui->prgSymulacja->setValue(r);
                QCoreApplication::processEvents();
            }
            if (m_stop)
                throw DzError(jet::ErrCancelled, QStringLiteral("Import przerwany."), AppProductName());
        });
    } catch (...) {
        // An error counts as a stop only when Przerwij was pressed and the error number is
        // jet::ErrCancelled; any other failure is shown through ErrorShow.
        const bool przerwany = m_stop && ErrCurrent().Number == jet::ErrCancelled;
        Koniec();
        // After a failure or a stop, the same simulated rows can be imported again.
        ui->cmdImport->setEnabled(true);
        if (przerwany)
            informacja(QStringLiteral("Import został przerwany. Słownik nie został zmieniony."));
        else
            ErrorShow(QStringLiteral("Błąd importu danych, rekord: ") + QString::number(wiersz));
        return;
    }
    // After success cmdImport stays disabled from Start, so the same rows cannot be written twice
    // without a new simulation.
    Koniec();
    ui->prgSymulacja->setValue(ui->prgSymulacja->maximum());
    ui->labLicznik->setText(QStringLiteral("Import danych, wiersz: %1").arg(m_rekordy.size()));
    informacja(ImportKomunikat(wynik));
}

void dlgImport::reject()
{
    // A running loop stops at its next callback, and m_zamkniety keeps the simulation from showing
    // its duplicates message once the dialog has closed.
    m_stop = true;
    m_zamkniety = true;
    QDialog::reject();
}

void ImportPokaz(QWidget* parent)
{
    // The check comes before the dialog is built, so a refused user never sees it.
    if (!dlgImport::Dozwolony())
        return;
    MousePointerBusy();
    // The dialog lives on the stack and is destroyed when exec returns.
    dlgImport dialog(parent);
    MousePointerDefault();
    dialog.exec();
}
