/*
 * Holds the options of one export run in a tabbed dialog. The constructor wires the radio buttons
 * to the enabling handlers and sets the starting state. UstawOkno shows only the tabs that a
 * format code lists. Wartosci copies every control into one RapExpParametry record for the export.
 * The column-width box starts at 10 with the mask "#0".
 */
#include "rapExppar.h"
#include "ui_rapExppar.h"

#include "DialogLook.h"
#include "ModSysForm.h"
#include "MousePointer.h"

rapExppar::rapExppar(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::rapExppar>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("rapExppar"));
    DialogLookSet(this);
    ui->txtSzerKolumn->SetMaskPicture(QStringLiteral("#0"));
    ui->txtSzerKolumn->SetValue(10);
    connect(ui->obWszystkie, &QRadioButton::toggled, this, &rapExppar::ZakresKlik);
    connect(ui->obSzerRaport, &QRadioButton::toggled, this, &rapExppar::SzerokoscKlik);
    connect(ui->cmdOK, &QPushButton::clicked, this, &rapExppar::accept);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &rapExppar::reject);
    // Runs once so that the range boxes and the width box start enabled to match the radio buttons
    // as the form loaded them, before any toggle happens.
    ZakresKlik();
    SzerokoscKlik();
    MousePointerDefault();
}

rapExppar::~rapExppar() = default;

// The from-page and to-page boxes take input only while obZakres is checked.
void rapExppar::ZakresKlik()
{
    const bool zakres = ui->obZakres->isChecked();
    ControlEnable(ui->txtOdStrony, zakres);
    ControlEnable(ui->txtDostrony, zakres);
}

void rapExppar::SzerokoscKlik()
{
    ControlEnable(ui->txtSzerKolumn, ui->obSzerStala->isChecked());
}

void rapExppar::UstawOkno(int kod)
{
    const RapExpFormat* format = RapExpFormatZnajdz(kod);
    if (!format || format->zakladki.isEmpty())
        return;
    QWidget* pierwsza = nullptr;
    for (int i = 0; i < ui->tabParam->count(); ++i) {
        // Tabs are matched by caption text. With zakladki {"Format", "Strony"} those two tabs stay
        // visible, all others are hidden, and the "Format" tab becomes the current one.
        const bool widoczna = format->zakladki.contains(ui->tabParam->tabText(i));
        ui->tabParam->setTabVisible(i, widoczna);
        if (widoczna && ui->tabParam->tabText(i) == format->zakladki.first())
            pierwsza = ui->tabParam->widget(i);
    }
    ui->tabParam->setCurrentWidget(pierwsza);
}

RapExpParametry rapExppar::Wartosci() const
{
    RapExpParametry p;
    p.wszystkieStrony = ui->obWszystkie->isChecked();
    p.odStrony = ui->txtOdStrony->Value();
    p.doStrony = ui->txtDostrony->Value();
    p.separator = ui->txtSeparator->text();
    p.ogranicznik = ui->txtDelimiter->text();
    p.formatLiczby = ui->cbFormatLiczbe->isChecked();
    p.formatDaty = ui->cbFormatDate->isChecked();
    p.naglowki = ui->cbNaglowki->isChecked();
    p.funkcje = ui->cbFunkcje->isChecked();
    p.szerokoscStala = ui->obSzerStala->isChecked();
    p.szerokoscKolumn = ui->txtSzerKolumn->Value().toInt();
    p.wierszTabularyczny = ui->obWierszTabular->isChecked();
    p.htmlStrony = ui->cbHLMLStrony->isChecked();
    p.htmlNawigator = ui->cbHTMLNawigator->isChecked();
    return p;
}
