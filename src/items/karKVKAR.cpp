/*
 * Builds and runs the item list window: filter bars above a grid of items, a sums row below it
 * that starts hidden, and the new, edit and delete commands that open the item card or delete
 * rows. filtr() turns the filter widgets into the list's condition and quick count, and each
 * filter change reloads the list through KarRefresh. Before a save or delete, the window reads the
 * changed rows' share of the sums and of the row count (sumyPrzed, liczbaPrzed, KarZapisPrzed) and
 * hands it to KarRefreshRow. SumyOdswiez and LiczbaOdswiez then adjust the known totals by that
 * share instead of recounting, but only while zmienioneTylko shows nothing else changed since the
 * recorded change mark.
 */
#include "karKVKAR.h"

#include "BandBar.h"
#include "DataGrid.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FlexGrid.h"
#include "IDesktop.h"
#include "IMainWindow.h"
#include "ModPrgFun.h"
#include "ModPrgRejestr.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysSuma.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "PrzedmiotDane.h"
#include "PrzedmiotKarta.h"
#include "PrzedmiotUsun.h"
#include "PrzedmiotyWspolne.h"
#include "RecordsetModel.h"
#include "RejestrBiezacy.h"
#include "Twips.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "dokKVKAR.h"
#include "JetWindowSource.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <utility>

namespace {

// Serves as the window title and as the prefix of the error source in cmdUsun_Click, giving
// "Przedmioty:UsunClick".
const QString Tytul = QStringLiteral("Przedmioty");

// SetCanBeNull lets the combo hold no value, which is the state PolaczBaze puts each selector in
// after a database change.
VorCombo* selektor(const char* name, const QString& sql, const QString& slownik)
{
    auto* c = new VorCombo;
    c->setObjectName(QLatin1String(name));
    c->SetSql(sql);
    c->SetSlownik(slownik);
    c->SetCanBeNull(true);
    return c;
}

QLineEdit* pole(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

// Reads the check state of the main form's mnuRSWszystkie action. If there is no main window, no
// main form or no such action, the answer is false, so the filter keeps to the current register.
bool wszystkieRejestry()
{
    IMainWindow* m = MainWindow();
    const QAction* a =
        m && m->MainForm() ? m->MainForm()->findChild<QAction*>(QStringLiteral("mnuRSWszystkie")) : nullptr;
    return a && a->isChecked();
}

void komunikat(const QString& tekst)
{
    Desktop().MsgBox(tekst, Msg::Exclamation, QStringLiteral("Komunikat"));
}

} // namespace

// Zaladuj runs last, once every bar, column, sums widget and connection exists, so loading can
// fire the handlers set up above.
karKVKAR::karKVKAR(QWidget* parent) : KartotekaOkno(QStringLiteral("karKVKAR"), Tytul, parent)
{
    bar()->setObjectName(QStringLiteral("coolKVKAR"));
    grid()->setObjectName(QStringLiteral("gridKVKAR"));
    data().setObjectName(QStringLiteral("dataKVKAR"));

    m_cmbGrupa = selektor("cmbGrupa", QStringLiteral("SELECT indgkv, nazwa FROM swgkv ORDER BY nazwa"),
                          QStringLiteral("SWGKV"));
    // UNION adds two fixed entries, -1 and 0, to the workers, and ORDER BY 2 sorts all of them by
    // the shown text. In Jet SQL, & joins the surname and first name.
    m_cmbPracownik =
        selektor("cmbPracownik",
                 QStringLiteral("SELECT -1, '[Kosz]' FROM dbfir "
                                "UNION SELECT 0, '[Magazyn]' FROM dbfir "
                                "UNION SELECT indpra, nazwisko & ' ' & imie FROM swpra ORDER BY 2"),
                 QStringLiteral("SWPRA"));
    m_txtNazwa = pole("txtNazwa");
    m_txtNumkvi = pole("txtNumkvi");
    m_txtNumser = pole("txtNumser");
    DodajPasek(QStringLiteral("pboxGrupa"), QStringLiteral("Grupa"), m_cmbGrupa, 1470);
    DodajPasek(QStringLiteral("pboxPracownik"), QStringLiteral("Użytkownik"), m_cmbPracownik, 1470);
    DodajPasek(QStringLiteral("pboxNazwa"), QStringLiteral("Nazwa przedmiotu"), m_txtNazwa, 1500);
    DodajPasek(QStringLiteral("pboxNumkvi"), QStringLiteral("Nr kvolancyjny"), m_txtNumkvi, 840);
    DodajPasek(QStringLiteral("pboxNumser"), QStringLiteral("Nr seryjny"), m_txtNumser, 2505);

    const Przyciski p = DodajPrzyciski(5265);
    m_cmdNowy = p.nowy;
    m_cmdPopraw = p.popraw;
    m_cmdUsun = p.usun;

    // Hidden at first: the key columns of group, owner and state, the catalogue and serial numbers.
    DodajKolumny({
        {"Lp.", "indkvi", 600, ""},
        {"Data nabycia", "Datazak", 1470, "Short Date"},
        {"Data przyjęcia", "Data", 900, "Short Date"},
        {"Nr grupy", "Indgkv", 0, ""},
        {"Grupa", "swgkv.Nazwa", 1395, ""},
        {"Nr użytkownika", "Indpra", 0, ""},
        {"Użytkownik", "Nazpra", 1605, ""},
        {"Nr kvolancyjny", "Numkvi", 1305, ""},
        {"Nr katalogowy", "Numkat", 0, ""},
        {"Nr seryjny", "Numser", 0, ""},
        {"Nr stanu", "Indskv", 0, ""},
        {"Stan", "swskv.Nazwa", 1005, ""},
        {"Nazwa przedmiotu", "kvkar.Nazwa", 3000, ""},
        {"Ilość", "Ilosc", 795, "General Number"},
        {"Jm.", "Indjed", 600, ""},
        {"Cena nabycia", "Cenazak", 1005, "#,##0.00"},
        {"Wartość nabycia", "Wartosc", 1200, "#,##0.00"},
        {"Środek trwały", "Srodek", 795, "Yes/No"},
        {"Uwagi", "Uwagi", 3000, ""},
        {"Wprowadził", "Indoso", 1095, ""},
    });
    // Dates, group, owner, state and unit; the item's name within the window.
    KolumnyDopasowane({1, 2, 4, 6, 11, 14}, 12);

    // The sums row under the grid: a one-row flex grid and a scroll bar standing where the grid has its own.
    m_pboxSuma = new QWidget(this);
    m_pboxSuma->setObjectName(QStringLiteral("pboxSuma"));
    auto* sl = new QHBoxLayout(m_pboxSuma);
    sl->setContentsMargins(0, 2, 0, 0);
    sl->setSpacing(0);
    m_gridSuma = new FlexGrid(m_pboxSuma);
    m_gridSuma->setObjectName(QStringLiteral("gridSuma"));
    // The sums grid has one row and one fixed column. Its columns therefore sit one to the right
    // of the list's, which is why the scroll handlers add or subtract 1 and sumyPokaz writes the
    // count into column 1.
    m_gridSuma->setRows(1);
    m_gridSuma->setFixedCols(1);
    m_scrSuma = new QScrollBar(Qt::Vertical, m_pboxSuma);
    m_scrSuma->setObjectName(QStringLiteral("scrSuma"));
    // With a range of 0 to 0 there is nothing to scroll; the bar only takes up the width of the
    // grid's own scroll bar.
    m_scrSuma->setRange(0, 0);
    sl->addWidget(m_gridSuma, 1);
    sl->addWidget(m_scrSuma);
    // Added after everything the base window placed, so the box sits at the bottom of the layout.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_pboxSuma);
    // Stays hidden until KarSumuj(true); every handler below checks isHidden so the list runs
    // without sums.
    m_pboxSuma->hide();

    // std::max keeps the list at column 0 when the sums grid stands on its fixed column, where
    // LeftCol() - 1 would be -1.
    connect(m_gridSuma, &FlexGrid::Scroll, this, [this] {
        IgnoreErrors("the list follows the sums row only when it can",
                     [this] { grid()->setLeftCol(std::max(0, m_gridSuma->LeftCol() - 1)); });
    });
    connect(grid(), &DataGrid::RowColChange, this, [this] {
        if (!m_pboxSuma->isHidden())
            IgnoreErrors("the sums row follows the list only when it can",
                         [this] { m_gridSuma->setLeftCol(grid()->LeftCol() + 1); });
    });
    connect(grid(), &DataGrid::KeyDown, this, [this](int key, int) {
        if (!m_pboxSuma->isHidden())
            GridSumKey(key, grid(), m_gridSuma);
    });
    connect(grid(), &DataGrid::ColResize, this, [this](int col) {
        if (!m_pboxSuma->isHidden())
            GridSumResize(col, grid(), m_pboxSuma, m_gridSuma);
    });

    // Only a combo value change or Enter in a text field reloads the list; typing alone does not.
    const auto odswiez = [this] { KarRefresh(false); };
    connect(m_cmbGrupa, &VorCombo::ValueChanged, this, odswiez);
    connect(m_cmbPracownik, &VorCombo::ValueChanged, this, odswiez);
    for (QLineEdit* e : {m_txtNazwa, m_txtNumkvi, m_txtNumser})
        connect(e, &QLineEdit::returnPressed, this, odswiez);
    connect(m_cmdNowy, &QPushButton::clicked, this, &karKVKAR::cmdNowy_Click);
    connect(m_cmdPopraw, &QPushButton::clicked, this, &karKVKAR::cmdPopraw_Click);
    connect(m_cmdUsun, &QPushButton::clicked, this, &karKVKAR::cmdUsun_Click);

    Zaladuj();
}

karKVKAR::~karKVKAR() = default;

bool karKVKAR::MozeEdytowac() const
{
    // The edit right is checked for the current register's key.
    return SprzetEdycjaDozwolona(RejestrBiezacy.Indrkv);
}

bool karKVKAR::MozeDodawac() const
{
    // With a current register (Indrkv > 0), adding follows the edit right; at 0 or below the
    // answer is the negated UprCheck with an empty name and 0.
    return RejestrBiezacy.Indrkv > 0 ? MozeEdytowac() : !UprCheck(QString(), 0);
}

QString karKVKAR::OdmowaTekst() const
{
    return SprzetOdmowaTekst;
}

QString karKVKAR::FiltrSzybki(QString& opis) const
{
    return PrzedmiotyWarunek(filtr(), opis);
}

QString karKVKAR::LiczenieSzybkie() const
{
    return PrzedmiotyLiczenie(filtr());
}

// Collects the current widget values; each call reads them afresh, so the quick filter and the
// quick count always see the same state.
PrzedmiotyFiltr karKVKAR::filtr() const
{
    PrzedmiotyFiltr f;
    f.wszystkieRejestry = wszystkieRejestry();
    f.rejestr = RejestrBiezacy.Indrkv;
    // The excluded registers are read only when all registers are listed, because a single
    // register needs no exclusion.
    if (f.wszystkieRejestry)
        f.wykluczone = UprWykluczone(QStringLiteral("swrkv"));
    f.grupa = m_cmbGrupa->Value();
    f.grupaTekst = m_cmbGrupa->Text();
    f.pracownik = m_cmbPracownik->Value();
    f.pracownikTekst = m_cmbPracownik->Text();
    f.nazwa = m_txtNazwa->text();
    f.numkvi = m_txtNumkvi->text();
    f.numser = m_txtNumser->text();
    return f;
}

// NoEvents brackets the refresh and the clearing, so neither combo fires ValueChanged, and with it
// KarRefresh, during the switch. BaseChange reloads once afterwards.
void karKVKAR::PolaczBaze()
{
    data().setDatabase(BazaDatabase);
    for (VorCombo* c : {m_cmbGrupa, m_cmbPracownik}) {
        c->SetNoEvents(true);
        c->SetDatabase(BazaDatabase);
        c->Refresh();
        c->SetValue(QVariant());
        c->SetNoEvents(false);
    }
}

void karKVKAR::cmdNowy_Click()
{
    // A register is required first, then the edit right; either failing leaves the card closed.
    if (!RejestrWymagany() || !EdycjaSprawdz())
        return;
    MousePointerBusy();
    if (dokKVKAR* karta = PrzedmiotKartaPokaz(this, QStringLiteral("Nowy"), 0))
        karta->FokusOtwarcia();
    MousePointerDefault();
}

void karKVKAR::cmdPopraw_Click()
{
    const QVariant key = KluczBiezacy();
    // With no current row the key is null or empty and the command does nothing.
    if (key.isNull() || key.toString().isEmpty())
        return;
    MousePointerBusy();
    if (dokKVKAR* karta = PrzedmiotKartaPokaz(this, QStringLiteral("Popraw"), key.toInt()))
        karta->FokusOtwarcia();
    MousePointerDefault();
}

void karKVKAR::cmdUsun_Click()
{
    try {
        if (!EdycjaSprawdz())
            return;
        DataRecordset* rs = data().Recordset();
        // The thrown error goes to the catch at the end and is shown under "Przedmioty:UsunClick".
        if (!rs || rs->AbsolutePosition() < 0)
            throw DzError(jet::ErrNoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."));
        QList<int> wiersze;
        for (int bm : grid()->SelBookmarks().items())
            wiersze << bm;
        // More than one selected row asks with their count. Otherwise the current row is the one
        // deleted, and it is named in the question.
        if (wiersze.size() > 1) {
            if (Desktop().MsgBox(QStringLiteral("Zostało zaznaczonych ") + QString::number(wiersze.size()) +
                                     QStringLiteral(" przedmiotów do usunięcia. Usunąć z kartoteki "
                                                    "zaznaczone przedmioty?"),
                                 Msg::Question | Msg::YesNo | Msg::Default2,
                                 QStringLiteral("Komunikat")) != MsgAnswer::Yes)
                return;
        } else {
            wiersze = {rs->AbsolutePosition()};
            if (Desktop().MsgBox(QStringLiteral("Przedmiot: ") +
                                     rs->Fields(QStringLiteral("kvkar.Nazwa")).toString() +
                                     QStringLiteral(" zostanie usunięty. Usunąć przedmiot?"),
                                 Msg::Question | Msg::YesNo | Msg::Default2,
                                 QStringLiteral("Komunikat")) != MsgAnswer::Yes)
                return;
        }
        // Column 0 of each row holds indkvi, the first column defined in the constructor, so these
        // are the item keys.
        QList<qint32> klucze;
        for (int w : wiersze)
            klucze << rs->ValueAt(w, 0).toInt();
        // The row to stand on afterwards: the nearest one after the first deleted, else before it.
        const QSet<int> usuwane(wiersze.begin(), wiersze.end());
        const int pierwszy = wiersze.first();
        QVariant cel;
        // Takes the first row after the first deleted one that is not itself deleted; a null key
        // ends the forward scan. For example, if rows 3, 4 and 7 are deleted and 3 comes first,
        // row 4 is skipped and row 5 is chosen. Only when nothing follows does the backward scan
        // pick row 2.
        for (int w = pierwszy + 1; cel.isNull() && !rs->ValueAt(w, 0).isNull(); ++w)
            if (!usuwane.contains(w))
                cel = rs->ValueAt(w, 0);
        for (int w = pierwszy - 1; cel.isNull() && w >= 0; --w)
            if (!usuwane.contains(w))
                cel = rs->ValueAt(w, 0);

        // With the sums row shown its count is the list's.
        const std::optional<SumyZmiana> zmiana = sumyPrzed(QStringLiteral("Usun"), klucze);
        // The row count is read only when the sums row is hidden; when it is shown, the sums carry
        // the count.
        std::optional<LiczbaZmiana> liczba;
        if (m_pboxSuma->isHidden())
            IgnoreErrors("the list counts its rows after the delete", [&] { liczba = liczbaPrzed(klucze); });
        // Each refusal returns before the refresh, so the shares read above are dropped and no
        // pending change is stored.
        switch (PrzedmiotyUsun(klucze)) {
        case SprzetWynik::Odmowa:
            komunikat(QStringLiteral("Nie masz uprawnień do usuwania przedmiotów w rejestrze jednego z "
                                     "zaznaczonych przedmiotów. Nic nie zostało usunięte."));
            return;
        case SprzetWynik::NieWlasny:
            komunikat(UprWlasneTekst + QStringLiteral(" Nic nie zostało usunięte."));
            return;
        case SprzetWynik::MaSkladniki:
            komunikat(QStringLiteral("Przedmiot jest zestawem i ma składniki, które nie zostały wskazane do "
                                     "usunięcia. Nic nie zostało usunięte."));
            return;
        default:
            break;
        }
        grid()->SelBookmarks().Clear();
        // Stored just before KarRefreshRow, which takes them. For "Usun" it accepts them without
        // matching the key.
        m_zmianaPrzed = zmiana;
        m_liczbaPrzed = liczba;
        // When no other row is left, 0 is passed as the row to stand on.
        KarRefreshRow(QStringLiteral("Usun"), cel.isNull() ? QVariant(0) : cel);
        PanelRefresh(QString());
    } catch (...) {
        ErrorShow(Tytul + QStringLiteral(":UsunClick"));
    }
}

// Formats the largest item key the same way the grid does, so the Lp. column can be sized for the
// widest number.
QString karKVKAR::KluczNajszerszy() const
{
    try {
        return RecordsetModel::FormatValue(QVariant::fromValue(PrzedmiotyKluczNajwiekszy(BazaDatabase)),
                                           QString());
    } catch (...) {
        ErrIgnore("the column Lp. keeps its width when the largest key cannot be read; the list's own "
                  "reading reports the cause");
        return QString();
    }
}

// The order matters: reconnect the combos, reload, then fit the columns to the rows just read.
void karKVKAR::BaseChange()
{
    MousePointerBusy();
    PolaczBaze();
    KarRefresh(false);
    kolumnyDopasuj();
    MousePointerDefault();
}

// The reload recomputes the sums row while it is shown and fits the columns to the register's rows as the
// opening does; the commands follow the rights in the register.
void karKVKAR::RejestrChange()
{
    KarRefresh(false);
    kolumnyDopasuj();
    KomendyPonow();
}

// GridSumActivate(true) is called again only while the sums are shown, so that the sums row takes
// the new column widths.
void karKVKAR::kolumnyDopasuj()
{
    KolumnyDopasuj();
    // The sums row stands under the columns as they are now.
    if (!m_pboxSuma->isHidden())
        GridSumActivate(true, grid(), m_pboxSuma, m_gridSuma, 0);
}

// Any announced change is dropped, because the sums are either recomputed in full or forgotten
// here. Forgetting them when hidden keeps later reloads from adjusting stale totals.
void karKVKAR::KarSumuj(bool show)
{
    m_zmianaPrzed.reset();
    GridSumActivate(show, grid(), m_pboxSuma, m_gridSuma, 0);
    if (!m_pboxSuma->isHidden())
        KarSumyLicz();
    else
        m_sumy.reset();
}

// After every reload: by the change of the rows the reload was for when the sums were known for the same
// condition, else over every row.
void karKVKAR::SumyOdswiez()
{
    // std::exchange takes the change for this reload and leaves none behind, whether the
    // adjustment succeeds or not.
    const std::optional<SumyZmiana> z = std::exchange(m_zmiana, std::nullopt);
    m_zmianaPrzed.reset();
    if (!m_pboxSuma || m_pboxSuma->isHidden()) {
        m_sumy.reset();
        return;
    }
    // Only while nothing but the rows of the change was written since the share was read.
    if (z && m_sumy && m_sumy->warunek == Warunek() && m_sumy->parametry == WarunekParametry() &&
        zmienioneTylko(z->znak, z->klucze)) {
        const PrzedmiotySumy przed = m_sumy->s;
        m_sumy.reset();
        // The mark is taken before the rows' new share is read, so any write after that read shows
        // up as a change since this mark.
        const jet::ChangeMark znak = jet::MarkChanges(BazaDatabase);
        const PrzedmiotySumy po =
            PrzedmiotySumyKluczy(BazaDatabase, Warunek(), WarunekParametry(), z->klucze);
        // If PrzedmiotySumyZmien gives no result, control falls through to the full count below.
        if (const std::optional<PrzedmiotySumy> s = PrzedmiotySumyZmien(przed, z->przed, po)) {
            sumyPokaz(*s, znak);
            return;
        }
    }
    KarSumyLicz();
}

// The mark comes before the count, so a write during or after the count makes the next
// zmienioneTylko fail instead of going unseen.
void karKVKAR::KarSumyLicz()
{
    m_sumy.reset();
    const jet::ChangeMark znak = jet::MarkChanges(BazaDatabase);
    sumyPokaz(PrzedmiotySumyLicz(BazaDatabase, Warunek(), WarunekParametry()), znak);
}

// Returns false when any table's history since the mark is unknown, when kvkar changed in a row
// outside the keys, or when any joined dictionary changed at all. With an empty key list, it is
// true only if kvkar did not change either.
bool karKVKAR::zmienioneTylko(const jet::ChangeMark& znak, const QList<qint32>& klucze)
{
    const jet::TableChanges przedmioty = jet::ChangesSince(BazaDatabase, QStringLiteral("kvkar"), znak);
    if (!przedmioty.known)
        return false;
    for (const qint64 wiersz : przedmioty.rows)
        if (!klucze.contains(qint32(wiersz)))
            return false;
    for (const QString& slownik : {QStringLiteral("swgkv"), QStringLiteral("swskv"), QStringLiteral("swpra")}) {
        const jet::TableChanges zmiany = jet::ChangesSince(BazaDatabase, slownik, znak);
        if (!zmiany.known || !zmiany.rows.isEmpty())
            return false;
    }
    return true;
}

std::optional<std::pair<qint64, jet::ChangeMark>> karKVKAR::liczbaZnana(const QList<qint32>& zapisane) const
{
    // If the data source is not a JetWindowSource, the cast gives null and only the sums row can
    // supply a count.
    const auto* okno = dynamic_cast<const JetWindowSource*>(DataSource()->source());
    // A negative KnownCount means the list has not counted; the count is used only if nothing but
    // the saved rows changed since its mark.
    if (okno && okno->KnownCount() >= 0 && zmienioneTylko(okno->CountMark(), zapisane))
        return std::pair{qint64(okno->KnownCount()), okno->CountMark()};
    // The sums' count is used only when they are shown and were computed for the list's present
    // condition and parameters.
    if (m_sumy && !m_pboxSuma->isHidden() && m_sumy->warunek == Warunek() &&
        m_sumy->parametry == WarunekParametry() && zmienioneTylko(m_sumy->znak, zapisane))
        return std::pair{m_sumy->s.liczba, m_sumy->znak};
    return std::nullopt;
}

std::optional<karKVKAR::LiczbaZmiana> karKVKAR::liczbaPrzed(const QList<qint32>& klucze) const
{
    // Called with no keys: the count must hold with nothing changed at all, before the write.
    const std::optional<std::pair<qint64, jet::ChangeMark>> znana = liczbaZnana();
    if (!znana)
        return std::nullopt;
    LiczbaZmiana z{znana->first, klucze, 0, {}, Warunek(), WarunekParametry()};
    // udzial is how many of the saved rows matched the condition before the write.
    z.udzial = PrzedmiotySumyKluczy(BazaDatabase, Warunek(), WarunekParametry(), klucze).liczba;
    // The mark is taken after the share is read, so the reload can check that only these keys were
    // written since.
    z.znak = jet::MarkChanges(BazaDatabase);
    return z;
}

// After every reload, once the sums are known: the rows the list holds, from the count before a save and
// the saved rows' share before and after it, or from the sums row; the list then finds the last rows
// without counting them.
void karKVKAR::LiczbaOdswiez()
{
    // Taken once; a reload that ends without a usable count still leaves no old change behind.
    const std::optional<LiczbaZmiana> z = std::exchange(m_liczba, std::nullopt);
    std::optional<std::pair<qint64, jet::ChangeMark>> liczba;
    IgnoreErrors("the list counts its rows when it needs them", [&] {
        liczba = liczbaZnana();
        // The change is used only when no direct count is known and it was read for the same
        // condition and parameters.
        if (!liczba && z && z->warunek == Warunek() && z->parametry == WarunekParametry() &&
            zmienioneTylko(z->znak, z->klucze)) {
            const jet::ChangeMark znak = jet::MarkChanges(BazaDatabase);
            const qint64 po = PrzedmiotySumyKluczy(BazaDatabase, Warunek(), WarunekParametry(), z->klucze).liczba;
            // Worked example: 120 rows before the save, the saved row matched once before (udzial
            // 1) and not after (po 0), giving 120 - 1 + 0 = 119.
            liczba = std::pair{z->liczba - z->udzial + po, znak};
        }
    });
    if (liczba)
        liczbaPodpowiedz(*liczba);
}

// The hint carries a check the data source can run later. zmienioneTylko with no keys accepts the
// count only if nothing at all changed since the mark, and being static it needs no this.
void karKVKAR::liczbaPodpowiedz(const std::pair<qint64, jet::ChangeMark>& liczba)
{
    DataSource()->hintCount(liczba.first, liczba.second,
                            [](const jet::ChangeMark& znak) { return zmienioneTylko(znak, {}); });
}

void karKVKAR::sumyPokaz(const PrzedmiotySumy& s, const jet::ChangeMark& znak)
{
    m_sumy = Sumy{s, Warunek(), WarunekParametry(), znak};
    // Each sum goes one column to the right of its list column: the count goes under Lp. (0 → 1),
    // Ilość (13 → 14) and Wartość nabycia (16 → 17).
    m_gridSuma->setTextMatrix(0, 1, QString::number(s.liczba));
    m_gridSuma->setTextMatrix(0, 14, RecordsetModel::FormatValue(s.ilosc, QStringLiteral("General Number")));
    m_gridSuma->setTextMatrix(0, 17,
                              RecordsetModel::FormatValue(s.wartosc.toDouble(), QStringLiteral("#,##0.00")));
}

std::optional<karKVKAR::SumyZmiana> karKVKAR::sumyPrzed(const QString& opcja,
                                                        const QList<qint32>& klucze) const
{
    // Gives none unless the sums are shown, known and computed for the current condition and
    // parameters.
    if (m_pboxSuma->isHidden() || !m_sumy || m_sumy->warunek != Warunek() ||
        m_sumy->parametry != WarunekParametry())
        return std::nullopt;
    std::optional<SumyZmiana> z;
    IgnoreErrors("the sums are computed over every row after the change", [&] {
        // The share is only good if nothing was written since the sums' own mark; otherwise none
        // is returned and the reload counts everything.
        if (!zmienioneTylko(m_sumy->znak, {}))
            return;
        z = SumyZmiana{opcja, klucze,
                       PrzedmiotySumyKluczy(BazaDatabase, Warunek(), WarunekParametry(), klucze),
                       jet::MarkChanges(BazaDatabase)};
    });
    return z;
}

// Both pending values are cleared first, so a failure below leaves none behind and the reload
// falls back to full counts.
void karKVKAR::KarZapisPrzed(qint32 klucz)
{
    m_zmianaPrzed.reset();
    m_liczbaPrzed.reset();
    IgnoreErrors("the sums and the rows of the list are counted over every row after the save", [&] {
        // With the sums row shown its count is the list's.
        const QList<qint32> klucze = PrzedmiotZapiszKlucze(klucz);
        // The same choice as in cmdUsun_Click: the sums share when the sums row is shown, else the
        // row count.
        if (!m_pboxSuma->isHidden())
            m_zmianaPrzed = sumyPrzed(QStringLiteral("Popraw"), klucze);
        else
            m_liczbaPrzed = liczbaPrzed(klucze);
    });
}

void karKVKAR::KarNowyPrzed()
{
    // The zero-delay timer runs the work after the current event is handled, so the caller is not
    // held up.
    QTimer::singleShot(0, this, [this] {
        IgnoreErrors("the list counts its rows at the save when it cannot now", [this] {
            // A new item, of the highest key, is the first row of a list in descending order of keys.
            const QStringList pierwszy = KarOrder.section(u',', 0, 0).split(u' ', Qt::SkipEmptyParts);
            if (DataSource()->allRead() ||
                (pierwszy.size() == 2 && pierwszy.first() == u"1" &&
                 pierwszy.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0))
                return;
            // The grid takes the rows now, counted or known from the sums row.
            if (const auto znana = liczbaZnana())
                liczbaPodpowiedz(*znana);
            // With the count hint given just above, this read can reach the last row without a
            // separate count.
            DataSource()->readMore(-1);
        });
    });
}

void karKVKAR::KarRefreshRow(const QString& opcja, const QVariant& key, qint32 kvi)
{
    // Only the reload for the row announced takes its change; a new row had no share before.
    const std::optional<SumyZmiana> z = std::exchange(m_zmianaPrzed, std::nullopt);
    const std::optional<LiczbaZmiana> l = std::exchange(m_liczbaPrzed, std::nullopt);
    // A new row had no share before, so the sums change carries an empty przed, the key, and the
    // mark the sums were taken at.
    if (opcja == u"Nowy") {
        // The rows as known before the new one was written.
        if (!m_pboxSuma->isHidden() && m_sumy)
            m_zmiana = SumyZmiana{opcja, {key.toInt()}, {}, m_sumy->znak};
        IgnoreErrors("the list counts its rows after the save", [&] {
            // The new key is allowed as the only change since the known count's mark; udzial stays
            // 0.
            if (const auto znana = m_pboxSuma->isHidden() ? liczbaZnana({key.toInt()}) : std::nullopt)
                m_liczba = LiczbaZmiana{znana->first, {key.toInt()}, 0, znana->second, Warunek(),
                                        WarunekParametry()};
        });
    } else {
        // "Usun" takes any announced change. "Popraw" takes it only when its first key is the
        // reloaded row, so a change announced for another row is dropped.
        if (z && z->opcja == opcja && (opcja == u"Usun" || z->klucze.first() == key.toInt()))
            m_zmiana = z;
        if (l && !l->klucze.isEmpty() && (opcja == u"Usun" || l->klucze.first() == key.toInt()))
            m_liczba = l;
    }
    // Taken by this reload alone, also when it fails.
    const auto koniec = qScopeGuard([this] {
        m_zmiana.reset();
        m_liczba.reset();
    });
    // The base reload runs SumyOdswiez and LiczbaOdswiez, which read m_zmiana and m_liczba.
    KartotekaOkno::KarRefreshRow(opcja, key, kvi);
}

void karKVKAR::GridRefresh()
{
    // A non-numeric setting converts to 0, which leaves both grids' fonts as they are.
    const double size = FontKartoteka.toDouble();
    if (size <= 0)
        return;
    for (QWidget* w : {static_cast<QWidget*>(grid()), static_cast<QWidget*>(m_gridSuma)}) {
        QFont f = w->font();
        f.setPointSizeF(size);
        w->setFont(f);
        w->update();
    }
    // The key column is refitted because the width of its numbers depends on the font just set.
    KluczDopasuj(false);
}

void karKVKAR::keyPressEvent(QKeyEvent* event)
{
    // Alt+Right moves focus to the grid and Alt+Left moves it to the first filter; other keys go
    // to the base window.
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_Right) {
        grid()->setFocus();
        return;
    }
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_Left) {
        m_cmbGrupa->setFocus();
        return;
    }
    KartotekaOkno::keyPressEvent(event);
}

void karKVKAR::resizeEvent(QResizeEvent* event)
{
    // The base window lays out first, so GridSumResize works with the grid's new geometry.
    KartotekaOkno::resizeEvent(event);
    if (m_pboxSuma && !m_pboxSuma->isHidden())
        IgnoreErrors("the sums row is re-aligned only when it can",
                     [this] { GridSumResize(0, grid(), m_pboxSuma, m_gridSuma); });
}
