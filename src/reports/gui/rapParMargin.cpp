/*
 * Edits the report margins stored per printer and template paper. Choosing a printer makes it the
 * application's current printer and calls PapierRysuj, which loads the page size, the unprintable
 * edges and the stored margins. Przelicz then bounds the left margin, derives the right one and
 * redraws the picture. m_wczytywanie is raised around every programmatic change of a control, so
 * the change handlers do not treat it as an edit. OK writes the printer, paper, standard flag and
 * three margins to the settings.
 */
#include "rapParMargin.h"
#include "ui_rapParMargin.h"

#include "DialogLook.h"
#include "ModSysRegKeys.h"
#include "MousePointer.h"

rapParMargin::rapParMargin(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::rapParMargin>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("rapParMargin"));
    DialogLookSet(this);
    for (VorUpDown* b : {ui->upGorny, ui->upDolny, ui->upLewy, ui->upPrawy})
        b->setRange(0, 999);
    // The right margin is only derived in Przelicz, so its box is not editable and has no change
    // handler.
    ui->upPrawy->setEnabled(false);

    m_wczytywanie = true;
    for (const RapPapier& p : RapPapiery())
        ui->cmbSzerSzab->AddEntry(p.kod, p.opis);
    ui->cmbSzerSzab->SetValue(QStringLiteral("A4"));
    m_drukarki = RapDrukarki();
    for (const RapDrukarka& d : m_drukarki)
        ui->cmbPrinter->addItem(d.nazwa);
    m_wczytywanie = false;

    connect(ui->cmbPrinter, &QComboBox::currentIndexChanged, this, &rapParMargin::DrukarkaWybor);
    connect(ui->cmbSzerSzab, &VorCombo::ValueChanged, this, &rapParMargin::PapierRysuj);
    for (VorUpDown* b : {ui->upGorny, ui->upDolny, ui->upLewy})
        connect(b, &VorUpDown::Changed, this, &rapParMargin::MarginesZmiana);
    connect(ui->cbStandard, &QCheckBox::clicked, this, &rapParMargin::StandardKlik);
    connect(ui->cmdZapisz, &QPushButton::clicked, this, &rapParMargin::OkClick);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &rapParMargin::reject);

    // Without printers there is no page to draw, so the margin controls stay disabled and the
    // picture stays empty.
    if (m_drukarki.isEmpty()) {
        for (QWidget* w : {static_cast<QWidget*>(ui->upGorny), static_cast<QWidget*>(ui->upDolny),
                           static_cast<QWidget*>(ui->upLewy), static_cast<QWidget*>(ui->upPrawy),
                           static_cast<QWidget*>(ui->cbStandard)})
            w->setEnabled(false);
        ui->picPapier->Wyczysc();
    } else {
        const int biezaca = ui->cmbPrinter->findText(DrukarkaBiezaca());
        // After filling, the combo already sits on row 0. Passing through -1 makes
        // currentIndexChanged fire even when the current printer is row 0. DrukarkaWybor ignores
        // the -1 step.
        ui->cmbPrinter->setCurrentIndex(-1);
        ui->cmbPrinter->setCurrentIndex(biezaca >= 0 ? biezaca : 0);
    }
    ui->cmdZapisz->setEnabled(false);
    MousePointerDefault();
}

rapParMargin::~rapParMargin() = default;

QString rapParMargin::Papier() const
{
    return ui->cmbSzerSzab->Value().toString();
}

void rapParMargin::DrukarkaWybor()
{
    if (m_wczytywanie || ui->cmbPrinter->currentIndex() < 0)
        return;
    MousePointerBusy();
    DrukarkaBiezacaUstaw(ui->cmbPrinter->currentText());
    PapierRysuj();
    MousePointerDefault();
}

// The page of the chosen printer for the chosen paper and the margins stored for both.
void rapParMargin::PapierRysuj()
{
    const int i = ui->cmbPrinter->currentIndex();
    if (m_wczytywanie || i < 0 || i >= m_drukarki.size())
        return;
    const RapDrukarka& d = m_drukarki[i];
    m_strona = d.strona;
    m_niedrukowalne = d.niedrukowalne;
    // A landscape paper turns the page: width and height swap, and the unprintable edges move
    // round one side. The new left takes the old top, the new top takes the old right, the new
    // right the old bottom, and the new bottom the old left.
    if (RapPapierPoziomy(Papier())) {
        m_strona.transpose();
        m_niedrukowalne = QMarginsF(d.niedrukowalne.top(), d.niedrukowalne.right(), d.niedrukowalne.bottom(),
                                    d.niedrukowalne.left());
    }
    const RapMarginesy m = RapMarginesyOdczyt(d.nazwa, Papier());
    m_wczytywanie = true;
    ui->cbStandard->setChecked(m.standard);
    m_wczytywanie = false;
    if (m.standard)
        MarginesyStandard();
    else {
        m_wczytywanie = true;
        // The guard keeps these loads from unchecking Standard and enabling Zapisz through
        // MarginesZmiana.
        ui->upGorny->SetValue(m.gorny);
        ui->upDolny->SetValue(m.dolny);
        ui->upLewy->SetValue(m.lewy);
        m_wczytywanie = false;
        Przelicz();
    }
}

void rapParMargin::MarginesyStandard()
{
    const RapMarginesy s = RapMarginesyStandard();
    m_wczytywanie = true;
    ui->upGorny->SetValue(s.gorny);
    ui->upDolny->SetValue(s.dolny);
    ui->upLewy->SetValue(s.lewy);
    m_wczytywanie = false;
    Przelicz();
}

// The left margin is held to what keeps the template on the page; the right margin and the picture follow.
void rapParMargin::Przelicz()
{
    if (m_strona.isEmpty())
        return;
    const int szablon = RapSzablonSzerokosc(Papier());
    m_wczytywanie = true;
    // qMax keeps the maximum at 0 when the template is too wide for any left margin. The guard
    // keeps any value change this causes from counting as the user's edit.
    ui->upLewy->setMaximum(qMax(0, RapMarginesLewyMaxMm(m_strona.width(), szablon)));
    ui->upPrawy->SetValue(RapMarginesPrawyMm(m_strona.width(), szablon, ui->upLewy->Value()));
    m_wczytywanie = false;
    ui->picPapier->Ustaw(m_strona, m_niedrukowalne, szablon, ui->upGorny->Value(), ui->upDolny->Value(),
                         ui->upLewy->Value());
}

void rapParMargin::MarginesZmiana()
{
    if (m_wczytywanie)
        return;
    ui->cbStandard->setChecked(false);
    ui->cmdZapisz->setEnabled(true);
    Przelicz();
}

void rapParMargin::StandardKlik()
{
    MarginesyStandard();
    ui->cmdZapisz->setEnabled(true);
}

void rapParMargin::OkClick()
{
    if (ui->cmbPrinter->currentIndex() < 0)
        return;
    // Margins go to the settings as 16-bit numbers; the boxes' range of 0 to 999 fits in them.
    RegPrintKeySave(ui->cmbPrinter->currentText(), Papier(), ui->cbStandard->isChecked() ? 1 : 0,
                    qint16(ui->upGorny->Value()), qint16(ui->upDolny->Value()), qint16(ui->upLewy->Value()));
    ui->cmdZapisz->setEnabled(false);
    accept();
}
