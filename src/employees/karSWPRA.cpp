/*
 * Builds the employee list on top of KartotekaOkno and supplies the pieces from which its query is
 * put together: the SELECT fields, the FROM and WHERE text, and a quick-filter tail taken from the
 * group, name, room and department controls. The list never creates the employee card itself. It
 * calls a function registered through KartaSet, passing "Nowy" with 0 for a new employee, or
 * "Popraw" with the current key. It also calls it when the grid moves to another row while the
 * card is visible. Deleting goes through PracownicyUsun, then KarRefreshRow, KarPrzedmiotyRefresh
 * and PanelRefresh. BaseChange and closeEvent unload the card found under the form name
 * "dokSWPRA".
 */
#include "karSWPRA.h"

#include "BandBar.h"
#include "DataGrid.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "KartotekaFiltr.h"
#include "ModPrgFun.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "PracownicyUsun.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "dokSWPRA.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Tytul = QStringLiteral("Pracownicy");
const QString Karta = QStringLiteral("dokSWPRA");

// The opener lives in a function-local static shared by every karSWPRA. Until KartaSet stores a
// function it is empty, and the New and Edit commands and the row-following do nothing.
karSWPRA::KartaOtworz& kartaHook()
{
    static karSWPRA::KartaOtworz hook;
    return hook;
}

// Builds a filter combo from a dictionary query. SetCanBeNull lets the user clear it, and a
// cleared combo adds no term in FiltrSzybki.
VorCombo* selektor(const char* name, const QString& sql, const QString& slownik)
{
    auto* c = new VorCombo;
    c->setObjectName(QLatin1String(name));
    c->SetSql(sql);
    c->SetSlownik(slownik);
    c->SetCanBeNull(true);
    return c;
}

// A combo counts as chosen only when its value is neither null nor an empty string.
bool wybrany(const VorCombo* c)
{
    const QVariant v = c->Value();
    return !v.isNull() && !v.toString().isEmpty();
}

} // namespace

// Replaces the shared opener; passing an empty function turns card opening off again.
void karSWPRA::KartaSet(KartaOtworz otworz)
{
    kartaHook() = std::move(otworz);
}

karSWPRA::karSWPRA(QWidget* parent) : KartotekaOkno(QStringLiteral("karSWPRA"), Tytul, parent)
{
    bar()->setObjectName(QStringLiteral("collSWPRA"));
    grid()->setObjectName(QStringLiteral("gridSWPRA"));
    data().setObjectName(QStringLiteral("dataSWPRA"));

    m_cmbGrupa = selektor("cmbGrupa", QStringLiteral("SELECT indgpc, nazwa FROM swgpc ORDER BY nazwa"),
                          QStringLiteral("SWGPC"));
    m_txtNazwisko = new QLineEdit;
    m_txtNazwisko->setObjectName(QStringLiteral("txtNazwisko"));
    m_txtNumpok = new QLineEdit;
    m_txtNumpok->setObjectName(QStringLiteral("txtNumpok"));
    m_cmbDzial = selektor("cmbDzial", QStringLiteral("SELECT indkom, nazwa FROM swkom ORDER BY nazwa"),
                          QStringLiteral("SWKOM"));
    DodajPasek(QStringLiteral("pboxGrupa"), QStringLiteral("&Grupa"), m_cmbGrupa, 2200);
    DodajPasek(QStringLiteral("pboxNazwa"), QStringLiteral("Nazwisko, imię"), m_txtNazwisko, 2600);
    DodajPasek(QStringLiteral("pboxSymbol"), QStringLiteral("Nr pokoju"), m_txtNumpok, 1400);
    DodajPasek(QStringLiteral("pboxNrkatal"), QStringLiteral("Dział firmy"), m_cmbDzial, 2600);

    const Przyciski p = DodajPrzyciski(5000);
    m_cmdNowy = p.nowy;
    m_cmdPopraw = p.popraw;
    m_cmdUsun = p.usun;

    // Each entry gives a caption, the field as the query returns it, a number and a format.
    // "NazwiskoImie" must match the alias built in PolaSelect.
    DodajKolumny({
        {"Numer", "indpra", 979, ""},
        {"Aktywny", "Aktywny", 926, "Yes/No"},
        {"Grupa", "swgpc.Nazwa", 2117, ""},
        {"Dział firmy", "swkom.Nazwa", 2990, ""},
        {"Nazwisko, imię", "NazwiskoImie", 3519, ""},
        {"Nr pokoju", "Numpok", 1773, ""},
        {"Telefon", "Telefon", 2646, ""},
        {"Adres elektroniczny (E-Mail)", "email", 3519, ""},
        {"Wzrost", "wzrost", 1773, "General Number"},
        {"Nr kołnierza", "kolnierz", 1773, "General Number"},
        {"Nr buta", "obuwie", 1773, "General Number"},
        {"Uwagi", "Uwagi", 5292, ""},
    });
    // Group, department, name and room.
    KolumnyDopasowane({2, 3, 4, 5});

    // Either combo refreshes the list as soon as its value changes. The two text boxes refresh
    // only on Enter, so typing does not requery on every key.
    const auto odswiez = [this] { KarRefresh(false); };
    connect(m_cmbGrupa, &VorCombo::ValueChanged, this, odswiez);
    connect(m_cmbDzial, &VorCombo::ValueChanged, this, odswiez);
    connect(m_txtNazwisko, &QLineEdit::returnPressed, this, odswiez);
    connect(m_txtNumpok, &QLineEdit::returnPressed, this, odswiez);
    connect(m_cmdNowy, &QPushButton::clicked, this, &karSWPRA::cmdNowy_Click);
    connect(m_cmdPopraw, &QPushButton::clicked, this, &karSWPRA::cmdPopraw_Click);
    connect(m_cmdUsun, &QPushButton::clicked, this, &karSWPRA::cmdUsun_Click);
    // When the grid row changes while the card exists and is visible, the card is reloaded for the
    // new key. Errors are ignored, so a card that cannot switch does not block moving through the
    // list.
    connect(grid(), &DataGrid::RowColChange, this, [this] {
        IgnoreErrors("the card follows the list only when it can", [this] {
            QWidget* karta = nullptr;
            const QVariant key = KluczBiezacy();
            if (FormFind(Karta, karta) && karta->isVisible() && !key.isNull() && kartaHook())
                kartaHook()(this, QStringLiteral("Popraw"), key.toInt());
        });
    });

    // Called last, once the widgets, columns and connections exist.
    Zaladuj();
}

karSWPRA::~karSWPRA() = default;

bool karSWPRA::MozeEdytowac() const
{
    // UprCheck returning true means view only, so the result is inverted.
    return !UprCheck(QString(), 0); // true: view only
}

QString karSWPRA::OdmowaTekst() const
{
    return PracownikOdmowaTekst;
}

QStringList karSWPRA::PolaSelect() const
{
    return {QStringLiteral("swpra.indpra"),
            QStringLiteral("swpra.Aktywny"),
            QStringLiteral("swgpc.nazwa"),
            QStringLiteral("swkom.Nazwa"),
            QStringLiteral("swpra.Nazwisko & ' ' & swpra.Imie As [NazwiskoImie]"),
            QStringLiteral("swpra.Numpok"),
            QStringLiteral("swpra.Telefon"),
            QStringLiteral("swpra.email"),
            QStringLiteral("swpra.wzrost"),
            QStringLiteral("swpra.kolnierz"),
            QStringLiteral("swpra.obuwie"),
            QStringLiteral("swpra.Uwagi")};
}

// Outer joins: an employee whose group or department is empty or gone is still listed.
QString karSWPRA::ZrodloWhere() const
{
    return QStringLiteral(" FROM (swpra LEFT JOIN swgpc ON swpra.indgpc = swgpc.indgpc) "
                          "LEFT JOIN swkom ON swpra.indkom = swkom.Indkom WHERE swpra.indpra Is Not Null ");
}

// The text is escaped by KarTekstSql. The surname matches as a prefix, while the first name must
// equal the whole text: "Kow" gives nazwisko LIKE 'Kow*' OR imie LIKE 'Kow'.
QString karSWPRA::FiltrNazwiska(const QString& tekst)
{
    const QString t = KarTekstSql(tekst);
    return QStringLiteral(" AND ( swpra.nazwisko LIKE '") + t + QStringLiteral("*' OR swpra.imie LIKE '") +
           t + QStringLiteral("' ) ");
}

QString karSWPRA::FiltrPokoju(const QString& tekst)
{
    // The room matches as a prefix: "12" gives LIKE '12*', which matches 12, 120 and 12A.
    return QStringLiteral(" AND swpra.numpok LIKE '") + KarTekstSql(tekst) + QStringLiteral("*' ");
}

QString karSWPRA::FiltrSzybki(QString& opis) const
{
    // Adds one AND term for each filled control, in the order group, room, name, department. For
    // each term it also appends "label = value; " to opis. A combo key is written as a number
    // through toLongLong, so a non-numeric value becomes 0.
    QString tail;
    if (wybrany(m_cmbGrupa)) {
        tail += QStringLiteral(" AND swpra.indgpc = ") + QString::number(m_cmbGrupa->Value().toLongLong());
        opis += QStringLiteral("Grupa = ") + m_cmbGrupa->Text() + QStringLiteral("; ");
    }
    if (!m_txtNumpok->text().isEmpty()) {
        tail += FiltrPokoju(m_txtNumpok->text());
        opis += QStringLiteral("Nr pokoju = ") + m_txtNumpok->text() + QStringLiteral("; ");
    }
    if (!m_txtNazwisko->text().isEmpty()) {
        tail += FiltrNazwiska(m_txtNazwisko->text());
        opis += QStringLiteral("Nazwisko = ") + m_txtNazwisko->text() + QStringLiteral("; ");
    }
    if (wybrany(m_cmbDzial)) {
        tail += QStringLiteral(" AND swpra.indkom = ") + QString::number(m_cmbDzial->Value().toLongLong());
        opis += QStringLiteral("Dział firmy = ") + m_cmbDzial->Text() + QStringLiteral("; ");
    }
    return tail;
}

void karSWPRA::PolaczBaze()
{
    data().setDatabase(BazaDatabase);
    // The combos are reloaded with events suppressed, so that new contents do not emit
    // ValueChanged and requery the list once per combo.
    for (VorCombo* c : {m_cmbGrupa, m_cmbDzial}) {
        c->SetNoEvents(true);
        c->SetDatabase(BazaDatabase);
        c->Refresh();
        c->SetNoEvents(false);
    }
}

void karSWPRA::cmdNowy_Click()
{
    // Stops when no opener is registered or EdycjaSprawdz refuses.
    if (!kartaHook() || !EdycjaSprawdz())
        return;
    MousePointerBusy();
    kartaHook()(this, QStringLiteral("Nowy"), 0);
    // A new employee is typed from the first name on.
    QWidget* karta = nullptr;
    // Focus goes to the card's first-name box only when the opener left the card visible.
    if (FormFind(Karta, karta) && karta->isVisible())
        if (auto* imie = karta->findChild<QWidget*>(QStringLiteral("txtImie")))
            imie->setFocus();
    MousePointerDefault();
}

void karSWPRA::cmdPopraw_Click()
{
    const QVariant key = KluczBiezacy();
    // Needs a current row. There is no EdycjaSprawdz here, so any user can open the card for an
    // existing employee.
    if (key.isNull() || !kartaHook())
        return;
    MousePointerBusy();
    kartaHook()(this, QStringLiteral("Popraw"), key.toInt());
    MousePointerDefault();
}

void karSWPRA::cmdUsun_Click()
{
    try {
        if (!EdycjaSprawdz())
            return;
        DataRecordset* rs = data().Recordset();
        // A missing recordset or a position below 0 means no current row; it is raised as a
        // DzError and shown by the catch below.
        if (!rs || rs->AbsolutePosition() < 0)
            throw DzError(jet::ErrNoCurrentRecord, QStringLiteral("Brak bieżącego rekordu."));
        const qint32 klucz = rs->Fields(QStringLiteral("Indpra")).toInt();
        const QString nazwa = rs->Fields(QStringLiteral("NazwiskoImie")).toString();
        if (Desktop().MsgBox(QStringLiteral("Pracownik: ") + nazwa +
                                 QStringLiteral(" zostanie usunięty ze słownika. Usunąć pracownika?"),
                             Msg::Question | Msg::YesNo | Msg::Default2,
                             QStringLiteral("Komunikat")) != MsgAnswer::Yes)
            return;
        // The key of the next row, or of the previous one when the last row is deleted, is kept so
        // the list can land there. With five rows, deleting position 4 finds nothing at 5 and
        // takes position 3. Column 0 is swpra.indpra (see PolaSelect).
        const int pos = rs->AbsolutePosition();
        QVariant sasiad = rs->ValueAt(pos + 1, 0);
        if (sasiad.isNull() && pos > 0)
            sasiad = rs->ValueAt(pos - 1, 0);
        // A returned text is a refusal. It is shown, and nothing is refreshed.
        if (const std::optional<QString> odmowa = PracownicyUsun(klucz)) {
            Desktop().MsgBox(*odmowa, Msg::OK | Msg::Exclamation);
            return;
        }
        // When the deleted employee was the only row there is no neighbour, and 0 is passed.
        KarRefreshRow(QStringLiteral("Usun"), sasiad.isNull() ? QVariant(0) : sasiad);
        KarPrzedmiotyRefresh();
        PanelRefresh(QString());
    } catch (...) {
        // Any exception in the delete path is reported under the title plus ":UsunClick".
        ErrorShow(Tytul + QStringLiteral(":UsunClick"));
    }
}

void karSWPRA::kartaUsun()
{
    QWidget* karta = nullptr;
    // The card is unloaded whether or not it is visible.
    if (FormFind(Karta, karta))
        WindowRegistry::Unload(karta);
}

void karSWPRA::BaseChange()
{
    MousePointerBusy();
    // The card is unloaded before the list rebinds to the new database. Only then is the list
    // refreshed.
    kartaUsun();
    PolaczBaze();
    KarRefresh(false);
    MousePointerDefault();
}

void karSWPRA::keyPressEvent(QKeyEvent* event)
{
    // Alt+Right jumps to the grid and Alt+Left to the first filter control; any other key goes to
    // the base window.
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

void karSWPRA::closeEvent(QCloseEvent* event)
{
    // Errors are ignored, so a card that refuses to unload does not stop the list from closing.
    IgnoreErrors("the card closes with the list, or stays when it refuses", [this] { kartaUsun(); });
    KartotekaOkno::closeEvent(event);
}
