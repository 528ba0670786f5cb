/*
 * Edits one stored filter of a list window. Odczyt loads the section, the filter's conditions and
 * the grid's columns; the user then edits a working copy, m_warunki, through the condition list
 * and the editor controls, and FiltrZapisz writes it with FiltrZapiszWarunki. Two enabled buttons
 * carry the state: Dodaj means the editor holds changes not yet copied into m_warunki, and Zapisz
 * means m_warunki differs from the store. m_laduje is raised while code fills controls so that
 * their change signals mark nothing. The value control shown (text, combo, number or date) follows
 * the field type reported by typPola.
 */
#include "dlgFiltrEdycja.h"
#include "ui_dlgFiltrEdycja.h"

#include "DataControl.h"
#include "DataGrid.h"
#include "DialogLook.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IKarRefresh.h"
#include "IListWindow.h"
#include "ModSysForm.h"
#include "MousePointer.h"
#include "SettingsStore.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "VorList.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "jet/sql/JetConstants.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCloseEvent>

namespace {

const QString Tytul = QStringLiteral("Definicja filtra");
const QString BladWarunku = QStringLiteral("Błąd definicji warunku filtra");

// Text, Memo and Char fields get the text editor and the LIKE operators.
bool tekstowy(int typ)
{
    return typ == jet::dbText || typ == jet::dbMemo || typ == jet::dbChar;
}

// This matches display captions, not operators, because the combo's Text() shows the OperatorOpis
// text. These are the captions of the five value-less operators.
bool bezWartosciOpis(const QString& opis)
{
    static const QStringList opisy = {QStringLiteral("< dzisiaj"), QStringLiteral("= dzisiaj"),
                                      QStringLiteral("> dzisiaj"), QStringLiteral("niepusta"),
                                      QStringLiteral("pusta")};
    return opisy.contains(opis);
}

// True for the captions of the three Date() operators, which take no date value.
bool dzisiaj(const QString& opis)
{
    return opis.endsWith(QLatin1String(" dzisiaj"));
}

// A number in the stored form: a point as the decimal separator, no exponent.
QString liczbaTekst(double v)
{
    // The number is printed with up to 15 significant digits. A value that would print with an
    // exponent is printed in fixed form with no decimals instead, so 1e20 becomes
    // "100000000000000000000" and 0.0000001 becomes "0".
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(v, 'f', 0);
    return s;
}

} // namespace

dlgFiltrEdycja::dlgFiltrEdycja(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgFiltrEdycja>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgFiltrEdycja"));
    DialogLookSet(this);
    ui->numWartosc->SetMaskPicture(QStringLiteral("General Number"));
    // Only the text editor starts visible; UstawOperator later shows the one value control that
    // matches the column type.
    ui->cmbWartosc->hide();
    ui->numWartosc->hide();
    ui->datWartosc->hide();

    connect(ui->cmdNowy, &QPushButton::clicked, this, &dlgFiltrEdycja::cmdNowyClick);
    connect(ui->cmdUsun, &QPushButton::clicked, this, &dlgFiltrEdycja::WarunekUsun);
    connect(ui->cmdDodaj, &QPushButton::clicked, this, [this] { WarunekZapisz(); });
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &dlgFiltrEdycja::cmdZapiszClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &dlgFiltrEdycja::cmdAnulujClick);
    connect(ui->lstWarunek, &VorList::SelectionChanged, this, &dlgFiltrEdycja::WarunekWybierz);
    // Renaming the filter enables only Zapisz. The editor signals below also enable Dodaj, because
    // they change the selected condition.
    connect(ui->txtNazwa, &QLineEdit::textChanged, this, [this] { zmiana(false, true); });
    connect(ui->cmbOperlog, &VorCombo::ValueChanged, this, [this] { zmiana(true, true); });
    // While controls are being loaded, the operator change is ignored entirely. Otherwise the
    // value controls are enabled or cleared first, and then the change is marked.
    connect(ui->cmbOperpor, &VorCombo::ValueChanged, this, [this] {
        if (m_laduje)
            return;
        WartoscDostepna();
        zmiana(true, true);
    });
    connect(ui->txtWartosc, &QLineEdit::textChanged, this, [this] { zmiana(true, true); });
    connect(ui->cmbWartosc, &VorCombo::ValueChanged, this, [this] { zmiana(true, true); });
    connect(ui->numWartosc, &VorNumber::Changed, this, [this] { zmiana(true, true); });
    connect(ui->datWartosc, &VorDate::Changed, this, [this] { zmiana(true, true); });
    connect(ui->cmbKolumna, &VorCombo::ValueChanged, this, &dlgFiltrEdycja::kolumnaZmiana);

    // Loading.
    m_laduje = true;
    ui->cmbOperlog->AddEntry(QStringLiteral("And"), QStringLiteral("i (iloczyn)"));
    ui->cmbOperlog->AddEntry(QStringLiteral("Or"), QStringLiteral("lub (suma)"));
    ui->cmbOperlog->SetValue(QStringLiteral("And"));
    m_laduje = false;
    MousePointerDefault();
}

dlgFiltrEdycja::~dlgFiltrEdycja() = default;

QLineEdit* dlgFiltrEdycja::txtNazwa() const
{
    return ui->txtNazwa;
}
VorList* dlgFiltrEdycja::lstWarunek() const
{
    return ui->lstWarunek;
}
VorCombo* dlgFiltrEdycja::cmbOperlog() const
{
    return ui->cmbOperlog;
}
VorCombo* dlgFiltrEdycja::cmbKolumna() const
{
    return ui->cmbKolumna;
}
VorCombo* dlgFiltrEdycja::cmbOperpor() const
{
    return ui->cmbOperpor;
}
QLineEdit* dlgFiltrEdycja::txtWartosc() const
{
    return ui->txtWartosc;
}
VorCombo* dlgFiltrEdycja::cmbWartosc() const
{
    return ui->cmbWartosc;
}
VorNumber* dlgFiltrEdycja::numWartosc() const
{
    return ui->numWartosc;
}
VorDate* dlgFiltrEdycja::datWartosc() const
{
    return ui->datWartosc;
}
QPushButton* dlgFiltrEdycja::cmdZapisz() const
{
    return ui->cmdZapisz;
}
QPushButton* dlgFiltrEdycja::cmdAnuluj() const
{
    return ui->cmdAnuluj;
}
QPushButton* dlgFiltrEdycja::cmdNowy() const
{
    return ui->cmdNowy;
}
QPushButton* dlgFiltrEdycja::cmdUsun() const
{
    return ui->cmdUsun;
}
QPushButton* dlgFiltrEdycja::cmdDodaj() const
{
    return ui->cmdDodaj;
}

// Nothing is marked while loading. This method only ever enables the buttons; disabling them after
// a save or a load is left to the callers.
void dlgFiltrEdycja::zmiana(bool dodaj, bool zapisz)
{
    if (m_laduje)
        return;
    if (dodaj)
        ui->cmdDodaj->setEnabled(true);
    if (zapisz)
        ui->cmdZapisz->setEnabled(true);
}

// With opcja "Nowy" the editor opens empty. Any other option loads the named filter and keeps its
// name in m_staraNazwa, so a save under a new name removes the old key. Errors in reading the
// section, the conditions or the columns are swallowed, and the dialog opens with what could be
// read.
void dlgFiltrEdycja::Odczyt(const QString& opcja, QWidget* okno, const QString& nazwa)
{
    m_laduje = true;
    m_cel = okno;
    auto* lista = FormAs<IListWindow>(okno);
    IgnoreErrors("a window without a section offers no stored filters",
                 [&] { m_sekcja = lista ? lista->RegSection() : QString(); });
    if (opcja != QLatin1String("Nowy")) {
        m_staraNazwa = nazwa;
        ui->txtNazwa->setText(nazwa);
        IgnoreErrors("a filter that cannot be read gives an editor with no conditions",
                     [&] { m_warunki = FiltrWarunki(m_sekcja, nazwa); });
        WarunkiPokaz();
    }
    IgnoreErrors("a window without a grid offers no columns", [&] {
        m_pola = lista ? lista->PolaFiltra() : QStringList();
        DataGrid* g = lista ? lista->grid() : nullptr;
        // The combo value is the grid column index. kolumna() later indexes both m_pola and the
        // recordset fields with it, so PolaFiltra has to list the fields in grid column order.
        for (int i = 0; g && i < g->ColumnsCount(); ++i)
            ui->cmbKolumna->AddEntry(i, g->Columns(i)->Caption());
    });
    // Loading is lowered before the first condition is selected, because WarunekWybierz raises and
    // restores the flag itself. Dodaj and Zapisz are disabled last, so whatever the load marked is
    // cleared.
    m_laduje = false;
    if (!m_warunki.isEmpty()) {
        ui->lstWarunek->SetListIndex(0);
        WarunekWybierz();
    } else {
        ui->cmdUsun->setEnabled(false);
        EdytorWlacz(false);
    }
    ui->cmdZapisz->setEnabled(false);
    ui->cmdDodaj->setEnabled(false);
}

int dlgFiltrEdycja::kolumna() const
{
    const QVariant v = ui->cmbKolumna->Value();
    return v.isNull() ? -1 : v.toInt();
}

// The list key is the condition's index in m_warunki, since WarunkiPokaz adds entry p for
// m_warunki[p]; the result is -1 when nothing is selected.
int dlgFiltrEdycja::wybrany() const
{
    const QVariant v = ui->lstWarunek->SelectedKey();
    return v.isNull() ? -1 : v.toInt();
}

// A window without a data source throws. A data source with no recordset yet asks the window to
// refresh once. With an open Jet recordset, the field type is read by column index; otherwise the
// type is inferred from the first row's value.
int dlgFiltrEdycja::typPola(int kol)
{
    auto* lista = FormAs<IListWindow>(m_cel);
    DataControl* data = lista ? lista->DataSource() : nullptr;
    if (!data)
        throw DzError(91, QStringLiteral("Okno nie ma danych."), Tytul);
    if (!data->Recordset()) {
        if (auto* k = FormAs<IKarRefresh>(m_cel))
            k->KarRefresh(false);
    }
    const jet::Recordset rs = data->JetRecordset();
    if (rs.IsOpen())
        return rs.Fields(kol).Type();
    // A result from elsewhere: the type of the first row's value.
    const QVariant v = data->Recordset() ? data->Recordset()->ValueAt(0, kol) : QVariant();
    // A bool reads as Yes/No, a date as a date and a string as text. Anything else, including an
    // invalid QVariant when there is no recordset, reads as a number.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return jet::dbBoolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return jet::dbDate;
    case QMetaType::QString:
        return jet::dbText;
    default:
        return jet::dbDouble;
    }
}

// Yes/No columns get only "=" and a Tak/Nie combo. Date columns get the eight comparisons plus the
// three Date() forms. Text columns get "=", LIKE, NOT LIKE and the two null tests, and other
// columns get the eight comparisons with the number editor. On any error, loading is lowered, the
// error is shown and the value controls stay hidden.
void dlgFiltrEdycja::UstawOperator(int kol)
{
    try {
        // The caller's flag is saved here and restored at the end, so calls nested in
        // WarunekWybierz or kolumnaZmiana do not lower it early.
        const bool laduje = m_laduje;
        m_laduje = true;
        ui->txtWartosc->hide();
        ui->cmbWartosc->hide();
        ui->numWartosc->hide();
        ui->datWartosc->hide();
        const int typ = typPola(kol);
        VorCombo* op = ui->cmbOperpor;
        // Clearing the combo drops the current operator; kolumnaZmiana puts it back when the new
        // list offers it.
        op->Clear();
        const auto dodaj = [op](const QStringList& ops) {
            for (const QString& o : ops)
                op->AddEntry(o, OperatorOpis(o));
        };
        const QStringList porownania = {QStringLiteral("="),       QStringLiteral(">"),
                                        QStringLiteral(">="),      QStringLiteral("<"),
                                        QStringLiteral("<="),      QStringLiteral("<>"),
                                        QStringLiteral("Is Null"), QStringLiteral("Is Not Null")};
        if (typ == jet::dbBoolean) {
            dodaj({QStringLiteral("=")});
            op->SetValue(QStringLiteral("="));
            ui->cmbWartosc->Clear();
            ui->cmbWartosc->AddEntry(QStringLiteral("True"), QStringLiteral("Tak"));
            ui->cmbWartosc->AddEntry(QStringLiteral("False"), QStringLiteral("Nie"));
            ui->cmbWartosc->show();
        } else if (typ == jet::dbDate) {
            dodaj(porownania);
            dodaj({QStringLiteral("> Date()"), QStringLiteral("= Date()"), QStringLiteral("< Date()")});
            ui->datWartosc->show();
        } else if (tekstowy(typ)) {
            dodaj({QStringLiteral("="), QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"),
                   QStringLiteral("Is Null"), QStringLiteral("Is Not Null")});
            ui->txtWartosc->show();
        } else {
            dodaj(porownania);
            ui->numWartosc->show();
        }
        WartoscPokaz(kol);
        m_laduje = laduje;
    } catch (...) {
        m_laduje = false;
        ErrorShow(Tytul + QStringLiteral(":UstawOperator"));
    }
}

// The editors are cleared, and then the selected condition's stored literal is turned back into
// the control's form by column type. Example for text: "'*it''s*'" loses its outer apostrophes
// ("*it''s*"), undoubles them ("*it's*") and drops the asterisks ("it's"). A number loses
// apostrophes, and a Yes/No value goes to the combo as True or False.
void dlgFiltrEdycja::WartoscPokaz(int kol)
{
    const bool laduje = m_laduje;
    m_laduje = true;
    ui->txtWartosc->clear();
    ui->numWartosc->SetValue(QVariant());
    ui->datWartosc->SetValue(QVariant());
    const int p = wybrany();
    if (p >= 0 && p < m_warunki.size() && kol >= 0) {
        QString w = m_warunki.at(p).Wartosc;
        const int typ = typPola(kol);
        if (typ == jet::dbBoolean) {
            ui->cmbWartosc->SetValue(w.remove(QLatin1Char('\'')));
        } else if (typ == jet::dbDate) {
            // The date text is filled only for operators that take a value, which is why the
            // operator has to be set before this runs.
            if (!dzisiaj(ui->cmbOperpor->Text())) {
                w.remove(QStringLiteral("DateValue('"));
                w.remove(QLatin1Char(')'));
                w.remove(QLatin1Char('\''));
                ui->datWartosc->SetText(w);
            }
        } else if (tekstowy(typ)) {
            if (w.size() >= 2 && w.startsWith(QLatin1Char('\'')) && w.endsWith(QLatin1Char('\'')))
                w = w.mid(1, w.size() - 2);
            w.replace(QStringLiteral("''"), QStringLiteral("'"));
            if (w.startsWith(QLatin1Char('*')))
                w.remove(0, 1);
            if (w.endsWith(QLatin1Char('*')))
                w.chop(1);
            ui->txtWartosc->setText(w);
        } else {
            ui->numWartosc->SetText(w.remove(QLatin1Char('\'')));
        }
    }
    m_laduje = laduje;
}

// The caption of the current operator decides. For a value-less operator, the text, number and
// date editors are cleared under loading and disabled; otherwise they are enabled. The Yes/No
// combo is left untouched.
void dlgFiltrEdycja::WartoscDostepna()
{
    const bool bez = bezWartosciOpis(ui->cmbOperpor->Text());
    if (bez) {
        const bool laduje = m_laduje;
        m_laduje = true;
        ui->txtWartosc->clear();
        ui->numWartosc->SetText(QString());
        ui->datWartosc->SetText(QString());
        m_laduje = laduje;
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->txtWartosc), static_cast<QWidget*>(ui->numWartosc),
                       static_cast<QWidget*>(ui->datWartosc)})
        ControlEnable(w, !bez);
}

// All seven editor controls change together; they are disabled while there is no condition to
// edit.
void dlgFiltrEdycja::EdytorWlacz(bool on)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->cmbKolumna, ui->cmbOperpor, ui->cmbOperlog, ui->txtWartosc,
                                         ui->numWartosc, ui->datWartosc, ui->cmbWartosc})
        ControlEnable(w, on);
}

// The list is rebuilt from m_warunki with key = index. Example: condition 2, Or, caption Nazwa,
// LIKE "'*ab*'" shows as "2.\tlub Kolumna[Nazwa] podobna do 'ab'". The previous block state is
// restored afterwards, so a caller that had blocked clicks keeps them blocked.
void dlgFiltrEdycja::WarunkiPokaz()
{
    const bool blok = ui->lstWarunek->BlockClick();
    ui->lstWarunek->SetBlockClick(true);
    ui->lstWarunek->Clear();
    for (int p = 0; p < m_warunki.size(); ++p) {
        const WarunekFiltra& w = m_warunki.at(p);
        ui->lstWarunek->AddEntry(
            p,
            QString::number(p + 1) + QStringLiteral(".\t") +
                (w.OperatorLogiczny == QLatin1String("Or") ? QStringLiteral("lub ") : QStringLiteral("i ")) +
                QStringLiteral("Kolumna[") + w.Kolumna + QStringLiteral("] ") +
                OperatorOpis(w.OperatorPorownania) + QLatin1Char(' ') + WartoscOpis(w.Wartosc));
    }
    ui->lstWarunek->SetBlockClick(blok);
}

// Selects a list entry with clicks blocked. It is used after a store or an addition, so the editor
// keeps what it shows.
void dlgFiltrEdycja::wybierzBezLadowania(int pozycja)
{
    ui->lstWarunek->SetBlockClick(true);
    ui->lstWarunek->SetSelectedKey(pozycja);
    ui->lstWarunek->SetBlockClick(false);
}

// The column is found by its caption. When the caption is not in the combo, kol is -1 and the
// operator list is not rebuilt. UstawOperator runs before the stored operator is set because it
// clears the operator list. WartoscPokaz runs again at the end because its call inside
// UstawOperator came before the operator was known, and the date case reads that operator.
void dlgFiltrEdycja::WarunekWybierz()
{
    const int p = wybrany();
    if (p < 0 || p >= m_warunki.size())
        return;
    const WarunekFiltra w = m_warunki.at(p);
    const bool laduje = m_laduje;
    m_laduje = true;
    ui->cmbKolumna->SetText(w.Kolumna);
    const int kol = kolumna();
    if (kol >= 0)
        UstawOperator(kol);
    ui->cmbOperlog->SetValue(w.OperatorLogiczny);
    ui->cmbOperpor->SetValue(w.OperatorPorownania);
    WartoscDostepna();
    WartoscPokaz(kol);
    m_laduje = laduje;
}

// After the user picks a column, the operator list is rebuilt, and the previous operator is kept
// when the new list offers it. For example, "=" survives a move from a number column to a text
// column, but ">" does not. Dodaj is enabled directly at the end, because loading held zmiana
// back.
void dlgFiltrEdycja::kolumnaZmiana()
{
    if (m_laduje)
        return;
    const QVariant op = ui->cmbOperpor->Value();
    const int kol = kolumna();
    m_laduje = true;
    if (kol >= 0)
        UstawOperator(kol);
    // The operator stays when the new column offers it.
    for (int i = 0; i < ui->cmbOperpor->ListCount(); ++i) {
        if (!op.isNull() && ui->cmbOperpor->ItemValue(i) == op)
            ui->cmbOperpor->SetValue(op);
    }
    WartoscDostepna();
    m_laduje = false;
    ui->cmdDodaj->setEnabled(true);
}

// Edits still pending are stored into the selected condition first; when that check fails, no new
// condition is added.
void dlgFiltrEdycja::cmdNowyClick()
{
    if (ui->cmdDodaj->isEnabled() && !WarunekZapisz())
        return;
    EdytorWlacz(true);
    WarunekNowy();
}

// An empty condition and its placeholder entry are appended and selected, and Dodaj is enabled.
// Moving on or saving therefore validates the new condition, and an unfinished one blocks both.
void dlgFiltrEdycja::WarunekNowy()
{
    m_warunki.append(WarunekFiltra{});
    const int p = static_cast<int>(m_warunki.size()) - 1;
    ui->lstWarunek->SetBlockClick(true);
    ui->lstWarunek->AddEntry(p, QString::number(p + 1) + QStringLiteral(".\tNowy warunek..."));
    ui->lstWarunek->SetBlockClick(false);
    wybierzBezLadowania(p);
    ui->cmdUsun->setEnabled(true);
    ui->cmbKolumna->setFocus();
    ui->cmdDodaj->setEnabled(true);
}

// Returning false lets callers write "return bladWarunku(...)".
bool dlgFiltrEdycja::bladWarunku(const QString& tekst)
{
    Desktop().MsgBox(tekst, Msg::OK | Msg::Exclamation, BladWarunku);
    return false;
}

// Checks the editor and writes it into m_warunki at the selected index, returning false with a
// message at the first problem. Each stored value takes the form of its column type: Yes/No
// becomes True or False, a date becomes DateValue('text') (empty for the Date() forms), text is
// quoted, and a number goes through liczbaTekst.
bool dlgFiltrEdycja::WarunekZapisz()
{
    if (ui->lstWarunek->ListCount() == 0)
        return false;
    const int kol = kolumna();
    // kol has to index m_pola as well as the grid, so a column beyond the fields is refused.
    if (kol < 0 || kol >= m_pola.size())
        return bladWarunku(QStringLiteral("Wybierz kolumnę warunku filtru."));
    if (ui->cmbOperpor->Value().isNull())
        return bladWarunku(QStringLiteral("Ustal operator porównania warunku."));
    const QString opis = ui->cmbOperpor->Text();
    // A date is required only while the date editor is shown and enabled, that is, for a date
    // column with an operator that takes a value.
    const bool dataWidoczna = !ui->datWartosc->isHidden() && ui->datWartosc->isEnabled();
    if (dataWidoczna && ui->datWartosc->Value().isNull()) {
        bladWarunku(QStringLiteral("Wprowadź dane do pola wartość."));
        ui->datWartosc->setFocus();
        return false;
    }
    int typ = jet::dbText;
    try {
        typ = typPola(kol);
    } catch (...) {
        ErrorShow(Tytul + QStringLiteral(":WarunekZapisz"));
        return false;
    }
    // A Yes/No column needs Tak or Nie: an empty value would make no condition.
    if (typ == jet::dbBoolean && ui->cmbWartosc->Value().isNull()) {
        bladWarunku(QStringLiteral("Wprowadź dane do pola wartość."));
        ui->cmbWartosc->setFocus();
        return false;
    }
    const int p = wybrany();
    if (p < 0 || p >= m_warunki.size())
        return false;
    WarunekFiltra w;
    w.Kolumna = ui->cmbKolumna->Text();
    w.Pole = m_pola.at(kol);
    w.OperatorPorownania = ui->cmbOperpor->Value().toString();
    w.OperatorOpisowy = OperatorOpis(w.OperatorPorownania);
    w.OperatorLogiczny =
        ui->cmbOperlog->Value().isNull() ? QStringLiteral("And") : ui->cmbOperlog->Value().toString();
    if (typ == jet::dbBoolean) {
        w.Wartosc = ui->cmbWartosc->Value().toString();
    } else if (typ == jet::dbDate) {
        if (!dzisiaj(opis))
            w.Wartosc = QStringLiteral("DateValue('") + ui->datWartosc->Text() + QStringLiteral("')");
    } else if (tekstowy(typ)) {
        // Apostrophes are doubled before quoting. Example: "it's" with "podobna do" becomes
        // "'*it''s*'", while "ab*" stays "'ab*'", keeping the user's own wildcard.
        QString t = ui->txtWartosc->text();
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        if ((opis == QLatin1String("podobna do") || opis == QLatin1String("niepodobna do")) &&
            !t.endsWith(QLatin1Char('*')))
            w.Wartosc = QStringLiteral("'*") + t + QStringLiteral("*'");
        else
            w.Wartosc = QLatin1Char('\'') + t + QLatin1Char('\'');
    } else {
        // An empty number becomes 0 in the control, set under loading so that writing it marks no
        // change.
        const bool laduje = m_laduje;
        m_laduje = true;
        if (ui->numWartosc->Value().isNull())
            ui->numWartosc->SetValue(0);
        m_laduje = laduje;
        w.Wartosc = liczbaTekst(ui->numWartosc->Value().toDouble());
    }
    // The null tests clear the value for every type, as WarunekPoprawny requires no value for
    // them.
    if (w.OperatorPorownania == QLatin1String("Is Null") ||
        w.OperatorPorownania == QLatin1String("Is Not Null"))
        w.Wartosc.clear();
    // After storing, the list is rebuilt and the same entry reselected without reloading; Dodaj
    // goes off and Zapisz on.
    m_warunki[p] = w;
    WarunkiPokaz();
    wybierzBezLadowania(p);
    ui->cmdDodaj->setEnabled(false);
    ui->cmdZapisz->setEnabled(true);
    return true;
}

// Keys are indices, so the rebuild renumbers the rest: removing condition 2 of 3 makes the old
// third condition number 2.
void dlgFiltrEdycja::WarunekUsun()
{
    const int p = wybrany();
    if (p < 0 || p >= m_warunki.size())
        return;
    m_warunki.removeAt(p);
    WarunkiPokaz();
    // The list changed: the filter can be written again.
    ui->cmdZapisz->setEnabled(true);
    if (m_warunki.isEmpty()) {
        ui->cmdUsun->setEnabled(false);
        ui->cmdDodaj->setEnabled(false);
        EdytorWlacz(false);
        return;
    }
    // The first entry is selected with clicks blocked, and WarunekWybierz is then called
    // explicitly to load it.
    ui->lstWarunek->SetBlockClick(true);
    ui->lstWarunek->SetListIndex(0);
    ui->lstWarunek->SetBlockClick(false);
    WarunekWybierz();
    ui->cmdDodaj->setEnabled(false);
}

// The filter name is required, and a pending condition is stored first. An empty condition list
// removes the old filter, clears m_staraNazwa and returns false, so the dialog stays open.
bool dlgFiltrEdycja::FiltrZapisz()
{
    const QString nazwa = ui->txtNazwa->text();
    if (nazwa.isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wprowadź nazwę filtra."), Msg::OK | Msg::Information,
                         QStringLiteral("Błąd Zapisu filtra"));
        return false;
    }
    if (ui->cmdDodaj->isEnabled() && !WarunekZapisz())
        return false;
    try {
        if (m_warunki.isEmpty()) {
            // A filter left without conditions is removed, and nothing is written.
            if (!m_staraNazwa.isEmpty() && !FiltrUsun(m_sekcja, m_staraNazwa))
                throw DzError(jet::ErrInvalidOperation,
                              QStringLiteral("Nie można usunąć filtra: ") + m_staraNazwa + QLatin1Char('.'),
                              Tytul);
            m_staraNazwa.clear();
            return false;
        }
        // The user is asked before another filter of the same folded name is replaced, but not
        // when that filter is the one being edited. The default answer is No, which cancels the
        // save.
        const QString inny = FiltrNazwaIstniejaca(m_sekcja, nazwa);
        if (!inny.isEmpty() && SettingsStore::foldName(inny) != SettingsStore::foldName(m_staraNazwa) &&
            Desktop().MsgBox(QStringLiteral("Filtr: ") + inny +
                                 QStringLiteral(" już istnieje. Zastąpić go nowym filtrem?"),
                             Msg::Question | Msg::YesNo | Msg::Default2,
                             QStringLiteral("Filtr")) != MsgAnswer::Yes)
            return false;
        FiltrZapiszWarunki(m_sekcja, m_staraNazwa, nazwa, m_warunki);
        // The new name becomes the old one, so a second save in the same dialog replaces this
        // filter instead of leaving a copy.
        m_staraNazwa = nazwa;
        return true;
    } catch (...) {
        ErrorShow(Tytul + QStringLiteral(":FiltrZapisz"));
        return false;
    }
}

void dlgFiltrEdycja::cmdZapiszClick()
{
    // The dialog closes only after a successful write.
    if (FiltrZapisz())
        accept();
}

void dlgFiltrEdycja::cmdAnulujClick()
{
    // A disabled Zapisz means nothing is unsaved, so the dialog closes without a question.
    // Otherwise Yes saves and closes on success, No discards the changes, and Cancel keeps the
    // dialog open.
    if (!ui->cmdZapisz->isEnabled()) {
        QDialog::reject();
        return;
    }
    const MsgAnswer odp = Desktop().MsgBox(QStringLiteral("Dane filtra: ") + ui->txtNazwa->text() +
                                               QStringLiteral(" zostały zmienione. Zapisać zmiany?"),
                                           Msg::YesNoCancel | Msg::Question, QStringLiteral("Filtr"));
    if (odp == MsgAnswer::Yes) {
        if (FiltrZapisz())
            accept();
    } else if (odp == MsgAnswer::No) {
        QDialog::reject();
    }
}

void dlgFiltrEdycja::reject()
{
    // Escape and other rejects go through the question; only a reject coming from closeEvent
    // closes directly.
    if (m_zamykanie)
        QDialog::reject();
    else
        cmdAnulujClick();
}

void dlgFiltrEdycja::closeEvent(QCloseEvent* event)
{
    // The close box leaves at once, without the question and without saving.
    m_zamykanie = true;
    QDialog::closeEvent(event);
    m_zamykanie = false;
}
