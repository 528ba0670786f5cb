/*
 * The print window's export dialog: the user picks a format, a file path, optional format
 * parameters and an optional mail addressee, and the owning rapPrint runs the report into the
 * file. The constructor fills the path, format and boxes from remembered settings, and each step
 * falls back on its own failure. FormatZmiana keeps the path's suffix and the parameters button in
 * line with the format. Eksportuj checks the addressee and the file, sets RapExpOpcje, prints
 * through RepPrint and mails the file if asked. Only then does it save the choices for next time.
 */
#include "rapExport.h"
#include "ui_rapExport.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysBaza.h"
#include "ModSysFile.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "RapEksport.h"
#include "RapPoczta.h"
#include "rapExppar.h"
#include "rapPrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Each entry's value is the address, and its shown text is surname, first name and address in
// brackets; staff with no address are left out.
const QString AdresySQL =
    QStringLiteral("SELECT Email, Nazwisko & ' ' & imie & ' [' & email & ']' FROM swpra "
                   "WHERE len(Email) > 0 ORDER BY nazwisko, imie");

// "1" and "0" match what the constructor compares with "1" when it reads the boxes back.
QString flaga(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

rapExport::rapExport(rapPrint* okno) : QDialog(okno), ui(std::make_unique<Ui::rapExport>()), m_okno(okno)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("rapExport"));
    DialogLookSet(this);
    connect(ui->cmbFormat, &VorCombo::ValueChanged, this, &rapExport::FormatZmiana);
    connect(ui->cmdPrzegladaj, &QPushButton::clicked, this, &rapExport::Przegladaj);
    connect(ui->cmdParametry, &QPushButton::clicked, this, &rapExport::ParametryPokaz);
    connect(ui->cmdOK, &QPushButton::clicked, this, &rapExport::Eksportuj);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &rapExport::reject);

    // Each step of the loading passes its own failure over.
    QString folder;
    IgnoreErrors("the path starts without a folder", [&] { folder = ExpFolderPoczatkowy(); });
    m_plikNazwa = QStringLiteral("Raport");
    IgnoreErrors("the name stays \"Raport\"", [&] { m_plikNazwa = ExpPlikNazwa(BazaDatabase, UzytIndoso); });
    // The .pdf suffix is only a start: FormatZmiana below replaces it with the suffix of the
    // remembered format.
    ui->txtPlik->setText(QDir::cleanPath(folder + QLatin1Char('/') + m_plikNazwa + QStringLiteral(".pdf")));

    // Events are off while entries are added and the value is set, so FormatZmiana runs once,
    // explicitly, after the format is known.
    ui->cmbFormat->SetNoEvents(true);
    for (const RapExpFormat& f : RapExpFormaty())
        if (f.naLiscie)
            ui->cmbFormat->AddEntry(f.kod, f.lista);
    ui->cmbFormat->SetNoEvents(false);
    IgnoreErrors("the format stays PDF", [this] {
        const QString zapamietany = RegReportKeyRead(RapExpRaport, QStringLiteral("Format"));
        const int kod =
            ExpFormatZapamietany(zapamietany.isEmpty() ? RapExpFormatDomyslny : zapamietany.toInt());
        ui->cmbFormat->SetNoEvents(true);
        ui->cmbFormat->SetValue(kod);
        ui->cmbFormat->SetNoEvents(false);
    });
    FormatZmiana();
    IgnoreErrors("the boxes stay clear", [this] {
        ui->cbMail->setChecked(RegReportKeyRead(RapExpRaport, QStringLiteral("Mail")) == QLatin1String("1"));
        ui->cbBezLogo->setChecked(RegReportKeyRead(RapExpRaport, QStringLiteral("Logo")) ==
                                  QLatin1String("1"));
    });
    ui->cmbAdresat->SetCanBeNull(true);
    ui->cmbAdresat->SetNullString(QStringLiteral("(brak) - wybór z książki adresowej"));
    IgnoreErrors("the addressee list stays empty", [this] {
        ui->cmbAdresat->SetDatabase(BazaDatabase);
        ui->cmbAdresat->SetSql(AdresySQL);
        ui->cmbAdresat->Refresh();
        // A null value selects the null entry, so no addressee is chosen at start.
        ui->cmbAdresat->SetValue(QVariant());
    });
    MousePointerDefault();
}

rapExport::~rapExport() = default;

int rapExport::Format() const
{
    return ui->cmbFormat->Value().toInt();
}

QString rapExport::Plik() const
{
    return ui->txtPlik->text();
}

void rapExport::FormatZmiana()
{
    QString rozszerzenie;
    QString filtr;
    bool parametry = true;
    // ExpFiltrPliku fills the suffix, filter and parameter flag for the format code; only the flag
    // and the path's new suffix are used here.
    ExpFiltrPliku(Format(), rozszerzenie, filtr, parametry);
    ui->cmdParametry->setEnabled(parametry);
    ui->txtPlik->setText(ExpPlikRozszerzenie(ui->txtPlik->text(), Format()));
}

void rapExport::Przegladaj()
{
    try {
        QString rozszerzenie;
        FileDialogOptions opcje;
        bool parametry = true;
        ExpFiltrPliku(Format(), rozszerzenie, opcje.filter, parametry);
        QString folder;
        QString nazwa;
        PathSplit(Plik(), folder, nazwa);
        opcje.title = QStringLiteral("Zapisz raport jako...");
        opcje.initDir = folder;
        opcje.fileName = Plik();
        // OK asks before a file is replaced.
        opcje.confirmOverwrite = false;
        MousePointerDefault();
        const QString wybrany = Desktop().FileSave(opcje);
        // An empty answer leaves the path as it was.
        if (!wybrany.isEmpty())
            ui->txtPlik->setText(wybrany);
    } catch (...) {
        // Failures are shown under the label "Eksport:Plik", and the dialog stays open.
        ErrorShow(QStringLiteral("Eksport:Plik"));
    }
}

void rapExport::ParametryPokaz()
{
    MousePointerBusy();
    // The parameters window is made once and kept while it is accepted, so its values are offered
    // again at the next show; UstawOkno sets it up for the current format each time.
    if (!m_parametry)
        m_parametry = std::make_unique<rapExppar>(this);
    m_parametry->UstawOkno(Format());
    MousePointerDefault();
    FormShowModal(m_parametry.get(), this);
    // Anuluj drops the values: the export then takes the format's defaults.
    if (m_parametry && m_parametry->result() != QDialog::Accepted)
        m_parametry.reset();
}

bool rapExport::PlikMoznaZapisac(const QString& sciezka)
{
    QString folder;
    QString nazwa;
    // The checks run in order: name, folder, existing file. Each failure shows its message and
    // returns false, leaving the dialog open.
    PathSplit(sciezka, folder, nazwa);
    if (nazwa.isEmpty()) {
        Desktop().MsgBox(QStringLiteral("Wprowadź nazwę pliku."), Msg::OK | Msg::Exclamation);
        ui->txtPlik->setFocus();
        return false;
    }
    // An empty folder part skips the folder check; a missing folder is made only after the user
    // agrees.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        if (Desktop().MsgBox(QStringLiteral("Folder: ") + folder +
                                 QStringLiteral(" nie istnieje. Utworzyć nowy folder?"),
                             Msg::YesNo | Msg::Question) != MsgAnswer::Yes)
            return false;
        if (!CreateFolderAll(folder)) {
            Desktop().MsgBox(QStringLiteral("Błąd tworzenia folderu: ") + folder, Msg::OK | Msg::Exclamation);
            return false;
        }
    }
    const QFileInfo plik(sciezka);
    if (!plik.exists())
        return true;
    // Default2 makes No the default answer to replacing.
    if (Desktop().MsgBox(QStringLiteral("Plik: ") + sciezka +
                             QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                         Msg::YesNo | Msg::Question | Msg::Default2) != MsgAnswer::Yes)
        return false;
    // The old file stays until the new one is whole; here it is only checked that it may be replaced.
    if (!plik.isFile() || !plik.isWritable() || !QFileInfo(plik.absolutePath()).isWritable()) {
        // Reached when the path is not a regular file, or when the file or its folder cannot be
        // written.
        Desktop().MsgBox(QStringLiteral("Brak dostępu do pliku: ") + sciezka +
                             QStringLiteral(". Sprawdź, czy plik nie jest otwarty przez inny program / "
                                            "użytkownika. Usuń przyczynę błędu lub zmień nazwę pliku i "
                                            "spróbuj ponownie."),
                         Msg::OK | Msg::Information);
        return false;
    }
    return true;
}

void rapExport::Eksportuj()
{
    try {
        // The file always carries the suffix of the format it is written in.
        const QString sciezka = ExpPlikZgodny(Plik(), Format());
        // Written back so the dialog shows the path actually used.
        ui->txtPlik->setText(sciezka);
        const QString adresat = ui->cmbAdresat->Value().toString();
        const bool poczta = ui->cbMail->isChecked();
        if (poczta) {
            // The addressee is checked before the file, so a bad address writes nothing.
            const QString blad = RapPocztaAdresBlad(adresat);
            if (!blad.isEmpty()) {
                Desktop().MsgBox(blad, Msg::OK | Msg::Exclamation);
                ui->cmbAdresat->setFocus();
                return;
            }
        }
        if (!PlikMoznaZapisac(sciezka))
            return;
        // The dialog stays in view, closed to input, while the report runs.
        setEnabled(false);
        // Lets the disabled state be painted before the report takes over.
        QCoreApplication::processEvents();
        const int kod = Format();
        // When no parameters were kept, a null pointer leaves the format's defaults to
        // ExpUstawParametry.
        const RapExpParametry wartosci = m_parametry ? m_parametry->Wartosci() : RapExpParametry();
        ExpUstawParametry(kod, sciezka, m_parametry ? &wartosci : nullptr, RapExpOpcje);
        // Set after ExpUstawParametry has filled RapExpOpcje, so these two values are the ones the
        // print sees.
        RapExpOpcje.DestinationType = 1;
        RapExpOpcje.DiskFileName = sciezka;
        bool powtorz = false;
        // A failed print re-enables the dialog and keeps it open, with nothing mailed and no
        // settings saved.
        if (!m_okno->RepPrint(QStringLiteral("Export"), m_okno->Szablon(), powtorz,
                              ui->cbBezLogo->isChecked(), 0, false, 0, 0)) {
            setEnabled(true);
            return;
        }
        if (poczta) {
            MousePointerBusy();
            // The subject is m_plikNazwa, the name found at load, not the chosen path; failures
            // after the call are shown as export errors.
            RapPocztaWyslij(OptBezMapi, m_plikNazwa, adresat, sciezka,
                            [] { ErrorShow(QStringLiteral("Eksport:OK")); });
            MousePointerDefault();
        }
        QString folder;
        QString nazwa;
        PathSplit(sciezka, folder, nazwa);
        // Choices are saved only after the export and any mailing succeeded.
        RepReportKeySave(RapExpRaport, QStringLiteral("Format"), QString::number(kod));
        RepReportKeySave(RapExpRaport, QStringLiteral("Folder"), folder);
        RepReportKeySave(RapExpRaport, QStringLiteral("Mail"), flaga(poczta));
        RepReportKeySave(RapExpRaport, QStringLiteral("Logo"), flaga(ui->cbBezLogo->isChecked()));
        setEnabled(true);
        accept();
    } catch (...) {
        // Any throw, including a refused address from RapPocztaWyslij, restores the cursor and
        // input and leaves the dialog open.
        MousePointerDefault();
        setEnabled(true);
        ErrorShow(QStringLiteral("Eksport:OK"));
    }
}
