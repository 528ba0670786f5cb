/*
 * Edits one register's fields in a dialog. The constructor wires every editable control to Zmiana
 * and fills the lists through Ladowanie. The opener then sets m_numRejestr and calls
 * RejestrChange, which reads the row into the controls and sets m_edycja, the flag that gates the
 * controls, Zapisz and the enabling of Zastosuj. Zapisz checks rights, the numbering template and
 * the kind change, and then stores what Dane collects through RejestrZapisz. Ok closes the dialog
 * only after a successful save; Zastosuj keeps it open.
 */
#include "dlgParRejKvi.h"
#include "ui_dlgParRejKvi.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "ModPrgFun.h"
#include "ModPrgRejestr.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "NumerSzablon.h"
#include "NumerSzablonKontrolkiGui.h"
#include "NumerSzablonRegula.h"
#include "RejestrBiezacy.h"
#include "RejestrUprawnienia.h"
#include "RejestrZapis.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "desktop/IDesktop.h"

#include <QLayout>

namespace {

const QString Miesiac = QStringLiteral("/Miesiąc");
const QString Grupa = QStringLiteral("/Grupa");

// The component entries, shown text and value.
const QList<std::pair<QString, QString>> Skladniki = {
    {QStringLiteral("Numer"), QStringLiteral("/Numer")},
    {QStringLiteral("Miesiąc"), Miesiac},
    {QStringLiteral("Rok [2]"), QStringLiteral("/Rok[2]")},
    {QStringLiteral("Rok [4]"), QStringLiteral("/Rok[4]")},
    {QStringLiteral("Nr grupy"), Grupa},
    {QStringLiteral("Nr rejestru"), QStringLiteral("/Rejestr")}};

// A value for which isNothing holds becomes an empty QVariant for the control; every other value
// goes through toVariant.
QVariant doKontrolki(const jet::Value& v)
{
    return v.isNothing() ? QVariant() : v.toVariant();
}

// An invalid or null QVariant becomes jet Null, which keeps RejestrDane's Null-for-none rule for
// start values; anything else is converted with fromVariant.
jet::Value zKontrolki(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? jet::Value::fromVariant(v) : jet::Value::null();
}

} // namespace

// setupUi must run first, since every later step reaches the controls through ui. The connections
// are made before Ladowanie, so its fills already pass through Zmiana; Ladowanie disables Zastosuj
// again at its end.
dlgParRejKvi::dlgParRejKvi(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgParRejKvi>())
{
    ui->setupUi(this);
    DialogLookSet(this);
    NumerSelektoryUstaw(ui->cmbNumS2, ui->cmbNumS3, ui->cmbNumSeparator);
    RejestrStartUstaw(ui->cmbStartgkv, ui->cmbStartskv, ui->cmbStartjed, ui->txtStartIlosc);

    // A fixed list in which value L is shown as Lista and S as Struktura, the two kinds that
    // RejestrDane.Rodzaj stores.
    ui->cmbRodzaj->SetSql(QStringLiteral("LIST L;Lista|S;Struktura"));

    // Every edit refreshes the examples and, for a user who may edit, enables Zastosuj.
    for (QCheckBox* c :
         {ui->cbNumkvi, ui->cbNumkat, ui->cbNumser, ui->cbIlosc, ui->cbCena, ui->cbNumAuto, ui->cbNumEdycja})
        connect(c, &QCheckBox::toggled, this, &dlgParRejKvi::Zmiana);
    for (QRadioButton* o : {ui->obNumMiesieczna, ui->obNumRoczna, ui->obNumGrupa})
        connect(o, &QRadioButton::toggled, this, &dlgParRejKvi::Zmiana);
    for (VorCombo* c : {ui->cmbRodzaj, ui->cmbNumS1, ui->cmbNumS2, ui->cmbNumS3, ui->cmbNumSeparator,
                        ui->cmbStartgkv, ui->cmbStartskv, ui->cmbStartjed})
        connect(c, &VorCombo::ValueChanged, this, &dlgParRejKvi::Zmiana);
    connect(ui->txtNazdzial, &QLineEdit::textChanged, this, &dlgParRejKvi::Zmiana);
    connect(ui->txtNumPo, &QLineEdit::textChanged, this, &dlgParRejKvi::Zmiana);
    connect(ui->txtStartIlosc, &VorNumber::Changed, this, &dlgParRejKvi::Zmiana);

    // The Zapisz button saves and then closes, Zastosuj saves and stays open, and Zamknij closes
    // without saving.
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &dlgParRejKvi::OkClick);
    connect(ui->cmdZastosuj, &QPushButton::clicked, this, &dlgParRejKvi::ZastosujClick);
    connect(ui->cmdZamknij, &QPushButton::clicked, this, &dlgParRejKvi::Zamknij);

    Ladowanie();
}

dlgParRejKvi::~dlgParRejKvi() = default;

QTabWidget* dlgParRejKvi::tabRej() const
{
    return ui->tabRej;
}

QPushButton* dlgParRejKvi::cmdZastosuj() const
{
    return ui->cmdZastosuj;
}

QLabel* dlgParRejKvi::labNumery() const
{
    return ui->labNumery;
}

// Bundles the three component selectors, the suffix edit and the separator, so that
// NumerSzablonRozloz, NumerSzablonZloz and the examples all read and write the template through
// the same controls.
NumerSzablonPola dlgParRejKvi::Pola() const
{
    return {{ui->cmbNumS1, ui->cmbNumS2, ui->cmbNumS3}, ui->txtNumPo, ui->cmbNumSeparator};
}

void dlgParRejKvi::Ladowanie()
{
    // Runs one loading step under its own handler: a failure is reported as title:Load:<step>, and
    // the following steps still run.
    const auto krok = [this](const char* nazwa, auto&& f) {
        try {
            f();
        } catch (...) {
            ErrorShow(windowTitle() + QStringLiteral(":Load:") + QLatin1String(nazwa));
        }
    };
    krok("Skladniki", [this] {
        ui->cmbNumS1->Clear();
        for (const auto& [tekst, wartosc] : Skladniki)
            ui->cmbNumS1->AddEntry(wartosc, tekst);
        // Component 1 starts as Numer and components 2 and 3 as no choice, before any register is
        // read.
        ui->cmbNumS1->SetValue(QStringLiteral("/Numer"));
        for (VorCombo* c : {ui->cmbNumS2, ui->cmbNumS3}) {
            c->Clear();
            for (const auto& [tekst, wartosc] : Skladniki)
                c->AddEntry(wartosc, tekst);
            c->SetValue(QVariant());
        }
    });
    krok("Listy", [this] {
        ui->cmbRodzaj->Refresh();
        ui->cmbNumSeparator->Refresh();
        // The separator defaults to a slash; NumeryPrzyklad shows nothing while the separator is
        // invalid or null.
        ui->cmbNumSeparator->SetValue(QStringLiteral("/"));
    });
    krok("Slowniki", [this] {
        // These lists read the working database, which is why BaseChange runs Ladowanie again
        // after another database is opened.
        for (VorCombo* c : {ui->cmbStartgkv, ui->cmbStartskv, ui->cmbStartjed}) {
            c->SetDatabase(BazaDatabase);
            c->Refresh();
        }
    });
    // The fills above emit change signals. When m_edycja is already set, as on BaseChange, Zmiana
    // would have enabled Zastosuj although nothing was edited.
    ui->cmdZastosuj->setEnabled(false);
    MousePointerDefault();
}

void dlgParRejKvi::RejestrChange()
{
    // The current register's name is shown first. RejestrOdczyt replaces it with the read name
    // only when the row exists, so a missing row leaves this name in place.
    ui->txtNazdzial->setText(RejestrBiezacy.Nazwa);
    RejestrOdczyt();
}

void dlgParRejKvi::BaseChange()
{
    Ladowanie();
    RejestrChange();
}

void dlgParRejKvi::RejestrOdczyt()
{
    // Cleared before the read, so that a read that throws counts as no row.
    m_wczytany = false;
    RejestrDane d;
    try {
        m_wczytany = RejestrOdczytaj(m_numRejestr, d);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":RejestrOdczyt"));
    }
    // Editing needs all three conditions: the row was read, the mnuParRejestr menu right is
    // granted, and UprCheck does not flag this register in swrkv.
    m_edycja = m_wczytany && MenuUprawnieniaDozwolone(QStringLiteral("mnuParRejestr")) &&
               !UprCheck(QStringLiteral("swrkv"), m_numRejestr);
    if (m_wczytany) {
        ui->txtNazdzial->setText(d.nazwa);
        ui->cmbRodzaj->SetValue(d.Rodzaj);
        ui->cbNumkvi->setChecked(d.WysNumkvi);
        ui->cbNumser->setChecked(d.WysNumser);
        ui->cbNumkat->setChecked(d.WysNumkat);
        ui->cbIlosc->setChecked(d.WysIlosc);
        ui->cbCena->setChecked(d.WysCena);
        ui->cbNumAuto->setChecked(d.NumAuto);
        ui->cbNumEdycja->setChecked(d.NumEdycja);
        // A shorter template keeps nothing of the register shown before.
        ui->cmbNumS2->SetValue(QVariant());
        ui->cmbNumS3->SetValue(QVariant());
        ui->txtNumPo->clear();
        // NumerSzablonRozloz then sets only the parts that the stored template contains.
        NumerSzablonRozloz(d.NumSzablon, Pola());
        ui->obNumMiesieczna->setChecked(d.NumMiesieczna);
        ui->obNumGrupa->setChecked(d.NumGrupa);
        // Yearly numbering is the remaining case, when the row is neither monthly nor group
        // numbered.
        ui->obNumRoczna->setChecked(!d.NumMiesieczna && !d.NumGrupa);
        ui->cmbStartgkv->SetValue(doKontrolki(d.Startgkv));
        ui->cmbStartskv->SetValue(doKontrolki(d.Startskv));
        ui->txtStartIlosc->SetValue(doKontrolki(d.Startilosc));
        ui->cmbStartjed->SetValue(doKontrolki(d.Startjed));
    } else if (m_numRejestr > 0) {
        Desktop().MsgBox(QStringLiteral("Rejestr nie istnieje w bazie."), Msg::OK | Msg::Information);
    }
    // The examples are recomputed whether or not a row was read, from whatever the controls now
    // hold.
    NumeryPrzyklad();
    // A user who may only view sees the register read-only.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->txtNazdzial, ui->cmbRodzaj,       ui->cbNumkvi,        ui->cbNumkat,    ui->cbNumser,
             ui->cbIlosc,     ui->cbCena,          ui->obNumMiesieczna, ui->obNumRoczna, ui->obNumGrupa,
             ui->cbNumAuto,   ui->cbNumEdycja,     ui->cmbNumS1,        ui->cmbNumS2,    ui->cmbNumS3,
             ui->txtNumPo,    ui->cmbNumSeparator, ui->cmbStartgkv,     ui->cmbStartskv, ui->txtStartIlosc,
             ui->cmbStartjed})
        ControlEnable(w, m_edycja);
    // Zapisz follows m_edycja; Zastosuj always starts disabled, and only Zmiana enables it.
    ui->cmdZapisz->setEnabled(m_edycja);
    ui->cmdZastosuj->setEnabled(false);
}

// Reads every control into a RejestrDane. The template is joined from Pola with the chosen
// separator, and empty start-value controls become Null through zKontrolki.
RejestrDane dlgParRejKvi::Dane() const
{
    RejestrDane d;
    d.nazwa = ui->txtNazdzial->text();
    d.Rodzaj = ui->cmbRodzaj->Value().toString();
    d.WysNumkvi = ui->cbNumkvi->isChecked();
    d.WysNumser = ui->cbNumser->isChecked();
    d.WysNumkat = ui->cbNumkat->isChecked();
    d.WysIlosc = ui->cbIlosc->isChecked();
    d.WysCena = ui->cbCena->isChecked();
    d.NumAuto = ui->cbNumAuto->isChecked();
    d.NumEdycja = ui->cbNumEdycja->isChecked();
    d.NumSzablon = NumerSzablonZloz(Pola(), ui->cmbNumSeparator->Value().toString());
    d.NumMiesieczna = ui->obNumMiesieczna->isChecked();
    d.NumGrupa = ui->obNumGrupa->isChecked();
    d.Startgkv = zKontrolki(ui->cmbStartgkv->Value());
    d.Startskv = zKontrolki(ui->cmbStartskv->Value());
    d.Startilosc = zKontrolki(ui->txtStartIlosc->Value());
    d.Startjed = zKontrolki(ui->cmbStartjed->Value());
    return d;
}

// Shows the refusal, switches tabRej to index 1 and focuses the given control. It always returns
// false, so a check can end Zapisz with return Odmowa(...).
bool dlgParRejKvi::Odmowa(const QString& tekst, QWidget* fokus)
{
    Desktop().MsgBox(tekst, Msg::OK | Msg::Information);
    ui->tabRej->setCurrentIndex(1);
    fokus->setFocus();
    return false;
}

// Returns true only when RejestrZapisz reported Zapisany. Every refusal, the Cancel answer and any
// exception give false; exceptions are reported here and not passed on.
bool dlgParRejKvi::Zapisz()
{
    try {
        // Rights are checked again at save time for this register, whatever m_edycja said at load.
        if (!RejestrEdycjaDozwolona(m_numRejestr))
            return false;
        // The template is checked once. A missing Numer is refused before the kind question; the
        // month and group errors are refused after it.
        const NumerSzablonBlad blad = NumerSzablonSprawdz(
            ui->cmbNumS1->Value().toString(), ui->cmbNumS2->Value().toString(),
            ui->cmbNumS3->Value().toString(), ui->obNumMiesieczna->isChecked(), ui->obNumGrupa->isChecked());
        if (blad == NumerSzablonBlad::BrakNumeru)
            return Odmowa(
                QStringLiteral("Przynajmniej jeden ze składników numeru kvolancyjnego powinien zawierać "
                               "Numer. Zmień sposób numeracji i spróbuj ponownie."),
                ui->cmbNumS1);
        // The set links are cleared only with the save itself, after every check passed.
        bool strukturyUsun = false;
        // The question is asked only when the kind is set to list and the register has items in
        // sets. Yes stores with the links cleared, No sets the kind to S and saves that, and
        // Cancel stops with nothing stored.
        if (ui->cmbRodzaj->Value().toString() == u"L" && RejestrMaStruktury(m_numRejestr)) {
            const MsgAnswer odp = Desktop().MsgBox(
                QStringLiteral(
                    "Kartoteka posiada przedmioty tworzące struktury danych. Zmiana rodzaju rejestru "
                    "spowoduje utratę definicji struktur. Chcesz zmienić rodzaj rejestru?"),
                Msg::Question | Msg::YesNoCancel | Msg::Default1);
            if (odp == MsgAnswer::Cancel)
                return false;
            if (odp == MsgAnswer::Yes)
                strukturyUsun = true;
            else
                ui->cmbRodzaj->SetValue(QStringLiteral("S"));
        }
        if (blad == NumerSzablonBlad::BrakMiesiaca)
            return Odmowa(
                QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w "
                               "numerze dokumentu zawarty był numer miesiąca. Zmień sposób numeracji i "
                               "spróbuj ponownie."),
                ui->cmbNumS2);
        if (blad == NumerSzablonBlad::BrakGrupy)
            return Odmowa(
                QStringLiteral("Jeżeli ustawiona jest numeracja w ramach grupy wymagane jest aby w "
                               "numerze dokumentu zawarty był numer grupy. Zmień sposób numeracji i "
                               "spróbuj ponownie."),
                ui->cmbNumS2);

        // The busy pointer must be restored on every path, so an exception from RejestrZapisz
        // resets it before being rethrown to the outer handler.
        MousePointerBusy();
        RejestrWynik wynik = RejestrWynik::Odmowa;
        try {
            wynik = RejestrZapisz(m_numRejestr, Dane(), strukturyUsun);
        } catch (...) {
            MousePointerDefault();
            throw;
        }
        // The lists are refreshed after every result that did not throw, refusals included.
        RejestryListyOdswiez();
        MousePointerDefault();
        // A RejestrWynik::Odmowa result gets no message here, since RstCheck has already said why.
        if (wynik == RejestrWynik::BrakWiersza)
            Desktop().MsgBox(QStringLiteral("Rejestr nie istnieje w bazie. Zmiany nie zostały zapisane."),
                             Msg::OK | Msg::Information);
        if (wynik == RejestrWynik::NieWlasny)
            Desktop().MsgBox(RejestrRodzajWlasneTekst, Msg::OK | Msg::Exclamation);
        // Only a stored register is read again; a refused save keeps the user's edits.
        if (wynik == RejestrWynik::Zapisany && m_numRejestr == RejestrBiezacy.Indrkv)
            RejestrZmiana();
        return wynik == RejestrWynik::Zapisany;
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
}

void dlgParRejKvi::NumeryPrzyklad()
{
    // Without a valid, non-null separator, the label keeps its old text.
    const QVariant separator = ui->cmbNumSeparator->Value();
    if (separator.isNull() || !separator.isValid())
        return;
    const QString t = NumerSzablonZloz(Pola(), separator.toString());
    const QDate dzis = Desktop().Now().date();
    QStringList numery;
    // Three consecutive counters, 123 to 125 and all dated today, show how successive numbers
    // differ.
    for (qint32 licznik : {123, 124, 125})
        numery << NumberUtworz(licznik, dzis, 1, 2, t);
    ui->labNumery->setText(QStringLiteral("Przykładowe numery: ") + numery.join(QStringLiteral(", ")));
}

void dlgParRejKvi::Zmiana()
{
    // The examples follow every edit, whether or not the user may edit.
    NumeryPrzyklad();
    // Once enabled, Zastosuj stays so until a successful Zastosuj or the next load disables it.
    if (m_edycja)
        ui->cmdZastosuj->setEnabled(true);
}

void dlgParRejKvi::OkClick()
{
    // A failed or refused save leaves the dialog open with the user's edits.
    if (Zapisz())
        Zamknij();
}

void dlgParRejKvi::ZastosujClick()
{
    // On failure Zastosuj stays enabled, so the user can correct the fields and try again.
    if (Zapisz())
        ui->cmdZastosuj->setEnabled(false);
}

void dlgParRejKvi::Zamknij()
{
    // A dialog that the window registry holds is unloaded through it; otherwise reject closes it.
    if (WindowRegistry::IsLoaded(this))
        WindowRegistry::Unload(this);
    else
        reject();
}
