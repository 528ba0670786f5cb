/*
 * Runs the print window. It lists a caller's document or report templates, collects their
 * parameters in a grid, and sends a built report to the printer, a preview or an export file, or
 * mails it as a PDF. Otworz loads the state and the templates. Each output command calls RepPrint,
 * which queries the data, builds objReport and applies the style, and then calls Wyjscie, which
 * hands the laid-out pages on. Only one window is tracked at a time through oknoBiezace. Any way
 * of closing runs Zamknij, which re-enables the owner, restores the printer found at load and
 * deletes the window.
 */
#include "rapPrint.h"
#include "ui_rapPrint.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "ExportFormat.h"
#include "IDesktop.h"
#include "IListWindow.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "RapEksport.h"
#include "RapMarginesy.h"
#include "RapPoczta.h"
#include "RapStyl.h"
#include "RapUstaw.h"
#include "RaportyOkna.h"
#include "RepParametry.h"
#include "RepSQL.h"
#include "RepSzablony.h"
#include "RepTeksty.h"
#include "ReportLayouter.h"
#include "ReportPainter.h"
#include "ReportPrinter.h"
#include "SprzetWybor.h"
#include "VorParamSiatka.h"
#include "WindowRegistry.h"
#include "jet/sql/JetErrorNumbers.h"
#include "rapExport.h"
#include "rapIdent.h"
#include "rapView.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace {

// Becomes null once the window is deleted, so ReportPrintOkno and ReportPrint only ever see a live
// window.
QPointer<rapPrint> oknoBiezace;

rapPrint::Drukowanie& drukowanie()
{
    // A replaceable print function: DrukowanieUstaw swaps it, and every printer output of Wyjscie
    // goes through it. By default it calls report::printModel.
    static rapPrint::Drukowanie d = [](const report::PageModel& strony, const QString& drukarka, int kopie,
                                       bool sortuj, int od, int doStrony, const QString& tytul) {
        report::printModel(strony, drukarka, kopie, sortuj, od, doStrony, tytul);
    };
    return d;
}

// When parameter 8 holds this text, a successful print keeps the window open.
const QString NieZamykaj = QStringLiteral("Nie zamykaj okna");

// The export options of a run: the record as the dialog left it, with what the report itself tells (its
// title, the columns it prints with their captions, its groups, the decimals of its fields and the fields it
// sums over all records).
report::ExportOptions opcjeEksportu(const report::LayoutReport& raport)
{
    // Starts from the global RapExpOpcje as the export dialog left it. groupFields is rebuilt
    // here, while fieldDecimals and sumFields are only added to.
    report::ExportOptions o = RapExpOpcje;
    o.title = raport.printedTitle();
    o.columns = raport.columns;
    o.groupFields.clear();
    // DHTML is never split into pages.
    if (o.FormatType == report::fmt::Dhtml)
        o.HTMLEnableSeparatedPages = false;
    for (const report::ReportSection& sekcja : raport.Sections()) {
        // Suppressed sections add nothing, and neither do suppressed or unnamed field objects
        // below.
        if (sekcja.suppress)
            continue;
        if (sekcja.kind == report::SectionKind::GroupHeader && !sekcja.groupField.isEmpty())
            o.groupFields << sekcja.groupField;
        for (const report::ReportObject& obiekt : sekcja.objects) {
            if (obiekt.kind != report::ObjectKind::Field || obiekt.suppress || obiekt.fieldName.isEmpty())
                continue;
            if (obiekt.special == report::Special::None && obiekt.decimals >= 0)
                o.fieldDecimals.insert(obiekt.fieldName, obiekt.decimals);
            // Field names are compared without case, so "Kwota" and "KWOTA" give a single sum
            // field.
            if (obiekt.special == report::Special::Sum && obiekt.scope == report::SumScope::Report &&
                !o.sumFields.contains(obiekt.fieldName, Qt::CaseInsensitive))
                o.sumFields << obiekt.fieldName;
        }
    }
    return o;
}

} // namespace

void rapPrint::DrukowanieUstaw(Drukowanie d)
{
    drukowanie() = std::move(d);
}

rapPrint::rapPrint(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::rapPrint>()), m_owner(owner)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("rapPrint"));
    DialogLookSet(this);
    // m_siatka works on the parParam grid and is handed to the parameter functions.
    m_siatka = std::make_unique<VorParamSiatka>(*ui->parParam);

    m_grupa = new QActionGroup(this);
    m_grupa->setExclusive(true);
    const struct
    {
        const char* tag;
        const char* podpowiedz;
        QStyle::StandardPixmap ikona;
    } przyciski[] = {{"Dokument", "Szablony dokumentów", QStyle::SP_FileIcon},
                     {"Raport", "Szablony raportów", QStyle::SP_FileDialogDetailedView},
                     {"Raport", "Szablony wydruków z kartoteki", QStyle::SP_FileDialogListView}};
    // Button 0 loads the document templates. Buttons 1 and 2 both carry "Raport" and load the
    // report templates; Otworz shows only one of them, chosen by the caption.
    for (int i = 0; i < 3; ++i) {
        QAction* a = ui->toolRap->addAction(style()->standardIcon(przyciski[i].ikona), QString());
        a->setToolTip(QString::fromUtf8(przyciski[i].podpowiedz));
        a->setData(QString::fromUtf8(przyciski[i].tag));
        a->setCheckable(true);
        m_grupa->addAction(a);
        m_przyciski[i] = a;
        connect(a, &QAction::triggered, this, [this, a] {
            try {
                UstawPrintSzablony(a->data().toString());
            } catch (...) {
                ErrorShow(windowTitle() + QStringLiteral(":toolRap"));
            }
        });
    }
    m_przyciski[0]->setChecked(true);
    m_przyciski[1]->setVisible(false);

    m_menu = new QMenu(QStringLiteral("Ustaw"), this);
    connect(m_menu->addAction(QStringLiteral("Ustaw drukarkę...")), &QAction::triggered, this,
            &rapPrint::UstawDrukarke);
    connect(m_menu->addAction(QStringLiteral("Ustaw marginesy...")), &QAction::triggered, this, [this] {
        IgnoreErrors("the margins window reports its own errors", [this] { MarginesyPokaz(this); });
    });
    connect(m_menu->addAction(QStringLiteral("Styl raportu...")), &QAction::triggered, this,
            [this] { StylRaportowPokaz(this); });
    m_menu->addSeparator();
    m_ident = m_menu->addAction(QStringLiteral("Identyfikatory raportów..."));
    connect(m_ident, &QAction::triggered, this, &rapPrint::Identyfikatory);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Zapamiętaj ustawienia")), &QAction::triggered, this,
            &rapPrint::Zapamietaj);

    const auto menuPokaz = [this] { m_menu->popup(QCursor::pos()); };
    connect(ui->cmdUstawMenu, &QToolButton::clicked, this, menuPokaz);
    ui->lstSzablon->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->lstSzablon, &QWidget::customContextMenuRequested, this, menuPokaz);
    // Only button code 2 opens the menu from the grid.
    connect(ui->parParam, &VorParam::MouseDown, this, [menuPokaz](int przycisk) {
        if (przycisk == 2)
            menuPokaz();
    });
    connect(ui->cmdUstaw, &QPushButton::clicked, this, &rapPrint::UstawDrukarke);
    connect(ui->cmbPrinter, &QComboBox::currentIndexChanged, this, &rapPrint::DrukarkaKlik);
    connect(ui->cmdDrukuj, &QPushButton::clicked, this, &rapPrint::Drukuj);
    connect(ui->cmdPodglad, &QPushButton::clicked, this, &rapPrint::Podglad);
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, &rapPrint::reject);
    connect(ui->cmdExport, &QPushButton::clicked, this, &rapPrint::Eksport);
    connect(ui->cmdWyslij, &QPushButton::clicked, this, &rapPrint::WyslijPDF);
    // finished comes on both accept and reject, so every way of closing runs Zamknij.
    connect(this, &QDialog::finished, this, &rapPrint::Zamknij);

    // Load step: the printers, the application's printer remembered, the owner disabled.
    try {
        // The guard keeps the filling and selecting of the printer from reaching DrukarkaKlik,
        // which would set the application's printer. A remembered printer that is not in the list
        // leaves no row selected.
        m_wczytywanie = true;
        m_drukarkaStara = DrukarkaBiezaca();
        for (const RapDrukarka& d : RapDrukarki())
            ui->cmbPrinter->addItem(d.nazwa);
        ui->cmbPrinter->setCurrentIndex(ui->cmbPrinter->findText(m_drukarkaStara));
        m_wczytywanie = false;
        ui->parParam->SetDatabase(BazaDatabase);
        stan.params = RepParams();
        // The owner stays disabled until Zamknij runs.
        if (m_owner)
            m_owner->setEnabled(false);
        setEnabled(true);
    } catch (...) {
        m_wczytywanie = false;
        ErrorShow(windowTitle() + QStringLiteral(":Load"));
    }
}

rapPrint::~rapPrint() = default;

void rapPrint::Otworz(const QString& masSzabDok, const QString& masSzabRap, const QString& caption,
                      const QVariantList& parRap)
{
    setWindowTitle(caption);
    stan.caption = caption;
    // A caption containing "Raport " shows the reports button; any other caption shows the
    // register button.
    const bool raportMenu = caption.contains(QLatin1String("Raport "));
    m_przyciski[1]->setVisible(raportMenu);
    m_przyciski[2]->setVisible(!raportMenu);
    stan.MasSzabDok = masSzabDok;
    stan.MasSzabRap = masSzabRap;
    // Parameters 1 to 8 come from parRap in order. With three values given, parameters 4 to 8 are
    // empty jet::Value.
    for (int i = 1; i <= 8; ++i)
        stan.ParRap[i] = i <= parRap.size() ? jet::Value::fromVariant(parRap.at(i - 1)) : jet::Value();
    // The documents of the panel's trees print the items marked in the tree of the last press.
    stan.wybrane.clear();
    if (masSzabDok == u"DOKPP" || masSzabDok == u"DOMAG" || masSzabDok == u"DOKOS")
        stan.wybrane = SprzetTab().TabSprzetSel.mid(1);
    const QAction* raport = raportMenu ? m_przyciski[1] : m_przyciski[2];
    // With no document templates, the reports button is checked and the document button disabled.
    // With no report templates, both report buttons are disabled.
    if (masSzabDok.isEmpty()) {
        m_przyciski[0]->setEnabled(false);
        m_przyciski[raportMenu ? 1 : 2]->setChecked(true);
        stan.MasSzab = masSzabRap;
    } else {
        stan.MasSzab = masSzabDok;
        if (masSzabRap.isEmpty()) {
            m_przyciski[1]->setEnabled(false);
            m_przyciski[2]->setEnabled(false);
        }
    }
    RepParamCzysc(stan, m_siatka.get());
    RepSzablony(stan, m_siatka.get());
    const QString opcja = RegReportKeyRead(caption, QStringLiteral("Opcja"));
    // A remembered "Raport" (with a report caption) or "Kartoteka" (with any other caption)
    // switches to the reports when that button is enabled. UstawPrintSzablony refreshes the list
    // itself, hence the return.
    if (raport->isEnabled() && ((opcja == QLatin1String("Raport") && raportMenu) ||
                                (opcja == QLatin1String("Kartoteka") && !raportMenu))) {
        m_przyciski[raportMenu ? 1 : 2]->setChecked(true);
        UstawPrintSzablony(QStringLiteral("Raport"));
        return;
    }
    RepSetButtons();
}

void rapPrint::UstawPrintSzablony(const QString& opcja)
{
    MousePointerBusy();
    // Parameters are cleared first. Only "Dokument" and "Raport" change the template set and
    // reload it.
    RepParamCzysc(stan, m_siatka.get());
    if (opcja == QLatin1String("Dokument"))
        stan.MasSzab = stan.MasSzabDok;
    else if (opcja == QLatin1String("Raport"))
        stan.MasSzab = stan.MasSzabRap;
    if (opcja == QLatin1String("Dokument") || opcja == QLatin1String("Raport"))
        RepSzablony(stan, m_siatka.get());
    RepSetButtons();
    MousePointerDefault();
}

void rapPrint::RepSetButtons()
{
    ui->lstSzablon->clear();
    for (const RepSzablon& s : std::as_const(stan.szablony)) {
        auto* pozycja = new QListWidgetItem(s.tekst(), ui->lstSzablon);
        pozycja->setData(Qt::UserRole, s.klucz);
    }
    // The parameters tab (index 1) shows only when the templates have parameters.
    ui->tabPrint->setTabVisible(1, RepParamJest(stan));
    ListaDopasuj();
    SiatkaDopasuj();
    // The remembered template, else the first one.
    const QString zapamietany = RegReportKeyRead(stan.caption, QStringLiteral("Szablon"));
    int wybrany = 0;
    // The key is compared without case and the last match wins; when nothing matches, row 0 is
    // selected.
    for (int i = 0; i < stan.szablony.size(); ++i)
        if (stan.szablony.at(i).klucz.compare(zapamietany, Qt::CaseInsensitive) == 0)
            wybrany = i;
    // An empty list selects nothing and disables every output button and the identifiers entry.
    ui->lstSzablon->setCurrentRow(stan.szablony.isEmpty() ? -1 : wybrany);
    const bool sa = !stan.szablony.isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(ui->cmdDrukuj), static_cast<QWidget*>(ui->cmdExport),
                       static_cast<QWidget*>(ui->cmdWyslij), static_cast<QWidget*>(ui->cmdPodglad)})
        w->setEnabled(sa);
    m_ident->setEnabled(sa);
}

void rapPrint::ListaDopasuj()
{
    // Every title whole: the list as wide as its longest entry, within three quarters of the screen.
    QListWidget& lista = *ui->lstSzablon;
    // The width is the widest entry plus both frames, the scroll bar and two average characters.
    // On a screen 1920 available pixels wide it is capped at 1440, and it never falls below the
    // minimum the list already had.
    const int potrzebna = lista.sizeHintForColumn(0) + 2 * lista.frameWidth() +
                          lista.verticalScrollBar()->sizeHint().width() +
                          2 * lista.fontMetrics().averageCharWidth();
    const QScreen* ekran = screen();
    const int najwiecej = ekran ? ekran->availableGeometry().width() * 3 / 4 : potrzebna;
    lista.setMinimumWidth(std::max(lista.minimumWidth(), std::min(potrzebna, najwiecej)));
}

void rapPrint::SiatkaDopasuj()
{
    // Each caption on one line in full; the values take the rest of the width.
    VorParam& siatka = *ui->parParam;
    siatka.setWordWrap(false);
    siatka.resizeColumnToContents(0);
    const int podpisy = siatka.columnWidth(0) + 2 * siatka.fontMetrics().averageCharWidth();
    siatka.setColumnWidth(0, podpisy);
    // The grid's minimum width is the caption column plus room for about 24 average characters of
    // value, the frame and the scroll bar.
    siatka.setMinimumWidth(podpisy + 24 * siatka.fontMetrics().averageCharWidth() + 2 * siatka.frameWidth() +
                           siatka.verticalScrollBar()->sizeHint().width());
}

QString rapPrint::Szablon() const
{
    const int i = SzablonIndeks();
    return i < 0 ? QString() : stan.szablony.at(i).klucz;
}

int rapPrint::SzablonIndeks() const
{
    const int i = ui->lstSzablon->currentRow();
    // A row outside stan.szablony counts as no selection, so Szablon then returns an empty key.
    return i >= 0 && i < stan.szablony.size() ? i : -1;
}

void rapPrint::ParametryPobierz()
{
    RepParamPobierz(stan.params, *m_siatka);
}

void rapPrint::Postep(int wartosc)
{
    ui->barDruk->setValue(wartosc);
}

bool rapPrint::RepPrint(const QString& opcja, const QString& szablon, bool& powtorz, bool bezLogo, int kopie,
                        bool sortuj, int od, int doStrony)
{
    Q_UNUSED(powtorz); // no run of this program asks for another one
    // Resets the cursor and the progress bar, shows the message and returns false, so each early
    // exit takes one line.
    const auto informuj = [this](const QString& tekst, int styl, const QString& tytul = QString()) {
        MousePointerDefault();
        Postep(0);
        Desktop().MsgBox(tekst, styl, tytul);
        return false;
    };
    try {
        MousePointerBusy();
        Postep(1);
        RepStyleZapewnij(RapStyl, BazaDatabase, false);
        Postep(5);
        ListaPobierz(szablon);
        QString filtr;
        const RepZapytanie zapytanie = RepSQL(stan, szablon, filtr);
        // A message from RepSQL stops the run and is shown in place of a report.
        if (!zapytanie.komunikat.isEmpty())
            return informuj(zapytanie.komunikat, Msg::Information);
        if (zapytanie.sql.trimmed().isEmpty())
            return informuj(QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: ") + szablon,
                            Msg::Information);
        Postep(10);
        report::ReportRows wiersze = RepDane(BazaDatabase, zapytanie);
        if (wiersze.count() == 0)
            return informuj(QStringLiteral("Brak danych  - nie można utworzyć raportu."), Msg::Information,
                            QStringLiteral("Błąd tworzenia raportu"));
        Postep(20);
        // Read only: printing never writes the database.
        const QString ident = BaseParFind(BazaDatabase, szablon).value_or(QString());
        Postep(30);
        RepSzablon opis;
        // The last template whose key matches without case gives the paper and the title; with no
        // match, both stay empty.
        for (const RepSzablon& s : std::as_const(stan.szablony))
            if (s.klucz.compare(szablon, Qt::CaseInsensitive) == 0)
                opis = s;
        // The previous report is dropped first, so a template that fails to load leaves objReport
        // empty.
        objReport.reset();
        std::optional<report::LayoutReport> uklad = RepDesigner(szablon, opis.papier);
        if (!uklad)
            return informuj(QStringLiteral("Szablon raportu nie został załadowany. Operacja wydruku zostanie "
                                           "przerwana."),
                            Msg::Exclamation);
        objReport = std::make_unique<report::LayoutReport>(std::move(*uklad));
        Postep(50);
        objReport->SetDataSource(std::move(wiersze));
        Postep(60);
        RepSetStyle(*objReport, RapStyl, RepNaglowekFirmy(BazaDatabase), filtr, opis.tytul, opis.papier,
                    ident, bezLogo, BazaDatabase);
        Postep(80);
        RepTeksty(stan, *objReport, szablon);
        Postep(100);
        // An unknown option makes Wyjscie throw, and the catch below shows it like any other
        // error.
        const bool wynik = Wyjscie(opcja, sortuj, kopie, od, doStrony);
        MousePointerDefault();
        return wynik;
    } catch (...) {
        Postep(0);
        MousePointerDefault();
        ErrorShow(QStringLiteral("RepPrint:") + opcja);
        // Any failure drops the half-built report.
        objReport.reset();
        return false;
    }
}

void rapPrint::ListaPobierz(const QString& szablon)
{
    // Templates tied to a list window take that window's query and filter description. With no
    // window name, the earlier list data is kept. With a name, but the window not open or not a
    // list, the list data stays cleared.
    const QString nazwa = RepListaOkno(szablon);
    if (nazwa.isEmpty())
        return;
    stan.lista = {};
    stan.listaOpis.clear();
    QWidget* okno = nullptr;
    const IListWindow* lista = FormFind(nazwa, okno) ? FormAs<IListWindow>(okno) : nullptr;
    if (!lista)
        return;
    const ListaZapytanie z = lista->Zapytanie();
    stan.lista.sql = z.sql;
    stan.lista.params = z.params;
    stan.listaOpis = lista->FiltrOpis();
}

bool rapPrint::Wyjscie(const QString& opcja, bool sortuj, int kopie, int od, int doStrony)
{
    Postep(0);
    if (opcja == QLatin1String("Drukuj")) {
        // Printing goes to the application's current printer.
        const QString drukarka = DrukarkaBiezaca();
        if (drukarka.isEmpty()) {
            MousePointerDefault();
            Desktop().MsgBox(
                QStringLiteral("Nie zainstalowano żadnej drukarki - nie można drukować. Raport można "
                               "obejrzeć w podglądzie wydruku."),
                Msg::Exclamation);
            return false;
        }
        // A copy count of 0 or less takes the value of upLiczbaKopi.
        if (kopie <= 0)
            kopie = ui->upLiczbaKopi->value();
        // A start page of 0 or less clears both ends: from 0 to 5 becomes 0 and 0.
        if (od <= 0)
            od = doStrony = 0;
        drukowanie()(report::layoutReport(*objReport), drukarka, kopie, sortuj, od, doStrony,
                     objReport->printedTitle());
        return true;
    }
    if (opcja == QLatin1String("Podglad")) {
        auto* podglad = new rapView(report::layoutReport(*objReport), this);
        QCoreApplication::processEvents();
        MousePointerDefault();
        // The QPointer turns null if the preview is deleted while it is shown, so the delete after
        // it never frees the preview twice.
        QPointer<rapView> straz(podglad);
        FormShowModal(podglad, this);
        delete straz.data();
        return true;
    }
    if (opcja == QLatin1String("Export")) {
        const report::ExportOptions o = opcjeEksportu(*objReport);
        report::ExportReport(objReport->rows(), report::layoutReport(*objReport), o, o.DiskFileName);
        return true;
    }
    throw DzError(jet::ErrInvalidArgument, QStringLiteral("Nieznany rodzaj wydruku: ") + opcja,
                  QStringLiteral("RepPrint"));
}

void rapPrint::Drukuj()
{
    // The window is disabled while the runs go on, and enabled again even after an error.
    setEnabled(false);
    bool udany = true;
    try {
        ParametryPobierz();
        const int ilosc = RepWydrukIlosc(stan, QStringLiteral("drukuj"));
        // RepWydrukIlosc gives the number of runs; a run for which RepWydrukPrzebieg returns false
        // is skipped.
        for (int i = 1; i <= ilosc; ++i) {
            if (!RepWydrukPrzebieg(stan, i))
                continue;
            bool powtorz = false;
            // RepPrint never sets powtorz, so each run prints once.
            for (int run = 0; run < 3; ++run) {
                // RepPrint stands before &&, so every run still prints after an earlier one
                // failed; udany ends true only if all runs succeeded.
                udany =
                    RepPrint(QStringLiteral("Drukuj"), Szablon(), powtorz, false, 0, false, 0, 0) && udany;
                if (!powtorz)
                    break;
            }
        }
    } catch (...) {
        udany = false;
        ErrorShow(windowTitle() + QStringLiteral(":cmdDrukuj"));
    }
    setEnabled(true);
    // A failed print leaves the window open with its message.
    if (udany && stan.par(8).toString() != NieZamykaj)
        reject();
}

void rapPrint::Podglad()
{
    setEnabled(false);
    try {
        ParametryPobierz();
        bool powtorz = false;
        // The preview result is not used; the window stays open either way.
        RepPrint(QStringLiteral("Podglad"), Szablon(), powtorz, false, 0, false, 0, 0);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":cmdPodglad"));
    }
    setEnabled(true);
}

void rapPrint::Eksport()
{
    try {
        MousePointerBusy();
        // The grid values are read first, so the export runs with the parameters shown.
        ParametryPobierz();
        // The export dialog lives on the stack and is gone when the modal show returns.
        rapExport okno(this);
        FormShowModal(&okno, this);
    } catch (...) {
        MousePointerDefault();
        ErrorShow(windowTitle() + QStringLiteral(":cmdExport"));
    }
}

void rapPrint::WyslijPDF()
{
    QString sciezka;
    try {
        // The file name follows the checked kind: Dokument.pdf or Raport.pdf.
        const QString nazwa =
            przyciskDokument()->isChecked() ? QStringLiteral("Dokument.pdf") : QStringLiteral("Raport.pdf");
        sciezka = RapPocztaPlik(nazwa);
        MousePointerBusy();
        ParametryPobierz();
        // The global RapExpOpcje is set for a PDF of all pages written to sciezka, and these
        // settings stay there after the call.
        RapExpOpcje.FormatType = report::fmt::Pdf;
        RapExpOpcje.PDFFirstPageNumber = 1;
        RapExpOpcje.PDFLastPageNumber = 1;
        RapExpOpcje.PDFExportAllPages = true;
        RapExpOpcje.DestinationType = 1;
        RapExpOpcje.DiskFileName = sciezka;
        bool powtorz = false;
        if (RepPrint(QStringLiteral("Export"), Szablon(), powtorz, false, 0, false, 0, 0))
            RapPocztaWyslij(OptBezMapi, nazwa, QString(), sciezka,
                            [] { ErrorShow(QStringLiteral("WyslijPDF")); });
        else
            QDir().rmdir(QFileInfo(sciezka).absolutePath());
    } catch (...) {
        ErrorShow(QStringLiteral("WyslijPDF"));
    }
    MousePointerDefault();
}

void rapPrint::DrukarkaKlik()
{
    // Ignored while the constructor fills the combo, and when the combo is empty.
    if (m_wczytywanie || ui->cmbPrinter->count() == 0)
        return;
    IgnoreErrors("a printer that cannot be chosen leaves the one in use", [this] {
        MousePointerBusy();
        DrukarkaBiezacaUstaw(ui->cmbPrinter->currentText());
        MousePointerDefault();
    });
    MousePointerDefault();
}

void rapPrint::UstawDrukarke()
{
    IgnoreErrors("the printer set-up changes nothing when it fails",
                 [] { Desktop().PrinterSetup(ReportPrinter()); });
    // After the set-up dialog, the printer named in the combo is made current again.
    DrukarkaKlik();
}

void rapPrint::Zapamietaj()
{
    if (Desktop().MsgBox(QStringLiteral("Wybrany szablon oraz ustawione parametry zostaną zapamiętane jako "
                                        "ustawienia początkowe okna. Zapamiętać ustawienia?"),
                         Msg::YesNo | Msg::Question | Msg::Default2) != MsgAnswer::Yes)
        return;
    try {
        RepReportKeySave(stan.caption, QStringLiteral("Szablon"), Szablon());
        QString opcja;
        // The option saved is "Kartoteka" or "Raport" for the visible, checked reports button, and
        // empty for documents. Otworz reads it back under the same caption.
        if (m_przyciski[2]->isVisible() && m_przyciski[2]->isChecked())
            opcja = QStringLiteral("Kartoteka");
        else if (m_przyciski[1]->isVisible() && m_przyciski[1]->isChecked())
            opcja = QStringLiteral("Raport");
        RepReportKeySave(stan.caption, QStringLiteral("Opcja"), opcja);
        RepParamZapisz(stan.params, *m_siatka, stan.caption);
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":mnuUstawPamietaj"));
    }
}

void rapPrint::Identyfikatory()
{
    try {
        MousePointerBusy();
        rapIdent okno(this);
        for (const RepSzablon& s : std::as_const(stan.szablony)) {
            QString tytul = s.tekst();
            // The list text loses its tabs and its paper, so a text of "Faktura", a tab and "A4",
            // with paper "A4", gives "Faktura".
            tytul.remove(QLatin1Char('\t'));
            tytul.remove(s.papier);
            okno.OdczytIdent(tytul, s.klucz);
        }
        MousePointerDefault();
        FormShowModal(&okno, this);
    } catch (...) {
        MousePointerDefault();
        ErrorShow(windowTitle() + QStringLiteral(":mnuUstawIdent"));
    }
}

void rapPrint::Zamknij()
{
    MousePointerBusy();
    // The owner that the constructor disabled is enabled again.
    if (m_owner)
        m_owner->setEnabled(true);
    IgnoreErrors("the printer of the program stays as it is",
                 [this] { DrukarkaBiezacaUstaw(m_drukarkaStara); });
    stan.params = RepParams();
    stan.szablony.clear();
    objReport.reset();
    WindowRegistry::Forget(this);
    // The window is deleted later, and oknoBiezace then turns null.
    deleteLater();
    MousePointerDefault();
    if (m_owner)
        m_owner->activateWindow();
}

void ReportPrint(QWidget* owner, const QString& masSzabDok, const QString& masSzabRap, const QString& caption,
                 const QVariantList& parRap)
{
    try {
        if (!UprDrukuj()) {
            Desktop().MsgBox(QStringLiteral("Nie masz uprawnień do drukowania."), Msg::Exclamation);
            return;
        }
        MousePointerBusy();
        // An open window is rejected first; its Zamknij deletes it later, and the new window takes
        // its place in oknoBiezace.
        if (oknoBiezace)
            oknoBiezace->reject();
        auto* okno = new rapPrint(owner);
        oknoBiezace = okno;
        FormLoad(okno);
        okno->Otworz(masSzabDok, masSzabRap, caption, parRap);
        okno->show();
        // The window is shown without blocking the caller, with focus on the template list.
        okno->findChild<QWidget*>(QStringLiteral("lstSzablon"))->setFocus();
        MousePointerDefault();
    } catch (...) {
        MousePointerDefault();
        ErrorShow(QStringLiteral("ReportPrint"));
    }
}

rapPrint* ReportPrintOkno()
{
    // Null when no print window is open.
    return oknoBiezace.data();
}
