/*
 * Tests the report export dialog, its suffix and parameter helpers, the mail helpers and the print
 * window's send command through Qt Test, each test against a freshly built database. init builds a
 * three-item warehouse, resets the global report and export settings, shows an owner widget and
 * installs an error handler that collects the names of failing procedures. cleanup closes any
 * print window left open, restores the handler, disconnects and fails the test if an error was
 * collected. Most tests open the print window through ReportServices, then work the dialog through
 * controls found by object name. ModalDriver answers the nested modal dialogs, and FakeDesktop
 * answers the message boxes. Results are checked by reading the written files back, through
 * pdfinfo, and from the stored report keys.
 */
#include "../database/FakeMainWindowUser.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "IReportServices.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "RapEksport.h"
#include "RapPoczta.h"
#include "RapStyl.h"
#include "RaportyKomendy.h"
#include "RejestrBiezacy.h"
#include "SettingsStore.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "VorUpDown.h"
#include "XlsxCells.h"
#include "rapExport.h"
#include "rapExppar.h"
#include "rapPrint.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <filesystem>

namespace {

// Looks up a child by type and object name. A missing control aborts the whole run with qFatal
// instead of returning null, so a renamed widget fails at once at the lookup.
template <class W> W* kontrolka(QWidget* okno, const char* nazwa)
{
    W* w = okno->findChild<W*>(QString::fromLatin1(nazwa));
    if (!w)
        qFatal("no control %s", nazwa);
    return w;
}

// Returns the file's bytes, or an empty array when it cannot be opened. A missing export then
// shows up as a failed contains or compare check.
QByteArray zawartosc(const QString& plik)
{
    QFile f(plik);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the external pdfinfo tool and returns what it wrote to standard output. If the tool is
// absent or does not finish within 30 seconds, the result holds little or nothing, and the later
// "Pages:" or "Title:" checks fail.
QString pdfinfo(const QString& plik)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {plik});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Window title passed with every RPKAR print that otworz opens.
const QString Tytul = QStringLiteral("Raport - Kartoteka wyposażenia");

} // namespace

// m_dir holds every database, settings file, export folder and TEMP for the run. m_nr numbers both
// databases and folders, so each call works on a new name.
class tst_rapExport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeMainWindowUser m_uzytkownik;
    // Handler that was installed before init; cleanup puts it back.
    ErrorHandler m_poprzedni;
    // Procedure names reported through ErrorShow during one test; cleanup requires the list to be
    // empty.
    QStringList m_bledy;
    // Parent widget for the print windows, created and shown in init and deleted in cleanup.
    QWidget* m_owner = nullptr;
    // One counter shared by database and folder names. It is incremented before use, so the first
    // name ends in 1, the next in 2, and so on.
    int m_nr = 0;

    // A database whose warehouse holds n items, and two employees with addresses, one of them hostile.
    void baza(int przedmiotow, const QString& adresWrogi = QStringLiteral("a@b.pl?attach=/etc/passwd"))
    {
        // Each call makes a new file, e.g. eksport1.mdb then eksport2.mdb, so wyslijPDF can
        // rebuild the base after BaseDisconnect without reusing the earlier file.
        const QString sciezka = m_dir.filePath(QStringLiteral("eksport%1.mdb").arg(++m_nr));
        StruktonUtworz(sciezka);
        // QVERIFY inside this void helper returns from the helper only; the calling test goes on
        // without a connection.
        QVERIFY(BaseConnect(sciezka, QString()));
        // One register, group, state and plain employee; the items below refer to index 1 of the
        // register, group and state.
        for (const char* sql : {"INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, 'Sprzęt', 'S')",
                                "INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, 'Meble')",
                                "INSERT INTO swskv (Indskv, Nazwa) VALUES (1, 'W użyciu')",
                                "INSERT INTO swpra (indpra, Nazwisko, Imie, Email) VALUES "
                                "(1, 'Łukasz', 'Anna', 'anna.lukasz@firma.pl')"})
            BazaDatabase.Execute(QString::fromUtf8(sql), {}, jet::dbFailOnError);
        // The second employee's address is bound as a parameter, so the default value with its '?'
        // and '/' reaches the Email column exactly as given.
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO swpra (indpra, Nazwisko, Imie, Email) VALUES (2, 'Zły', 'Jan', ?)"),
            {adresWrogi}, jet::dbFailOnError);
        // Items are numbered 1..n, each with quantity 1.5 and price 10.5. With n = 3, a CSV export
        // has a caption line plus three item lines, the four CRLFs the tests count.
        for (int i = 1; i <= przedmiotow; ++i)
            BazaDatabase.Execute(
                QStringLiteral("INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Indgkv, Indskv, "
                               "Ilosc, Indjed, Cenazak, Numkvi) VALUES (?, 1, ?, 0, 1, 1, 1.5, "
                               "'szt.', 10.5, ?)"),
                {i, QStringLiteral("Przedmiot %1").arg(i), QStringLiteral("KV/%1").arg(i)},
                jet::dbFailOnError);
        // Clears every field of the current register before setting it to register 1 inserted
        // above, so nothing from an earlier test remains.
        RejestrBiezacy = {};
        RejestrBiezacy.Indrkv = 1;
        RejestrBiezacy.Nazwa = QStringLiteral("Sprzęt");
        RejestrBiezacy.Rodzaj = QStringLiteral("S");
    }

    // Opens the RPKAR report with Tytul through ReportServices, then returns the window
    // ReportPrintOkno gives. The window stays open until a test or cleanup rejects it.
    rapPrint* otworz()
    {
        ReportServices().ReportPrint(m_owner, QString(), QStringLiteral("RPKAR"), Tytul, {}, false);
        return ReportPrintOkno();
    }

    // Creates a new directory under m_dir named by the prefix and the next counter, e.g. cel5, and
    // returns its path.
    QString folder(const QString& nazwa)
    {
        const QString f = m_dir.filePath(QStringLiteral("%1%2").arg(nazwa).arg(++m_nr));
        QDir().mkpath(f);
        return f;
    }

private slots:
    void initTestCase()
    {
        // Settings are kept in a file inside the temporary directory for the whole run. The report
        // commands are installed once, before the first test.
        SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db")));
        RaportyKomendyInstaluj();
    }

    void init()
    {
        // Three items, the count that the CSV line checks rely on.
        baza(3);
        UzytPoziom = QStringLiteral("E+W");
        UzytIndoso = QStringLiteral("AD");
        // Style, export options, mail route "0" and report folder go back to their start values,
        // since several tests change these globals.
        RapStyl = RapStylRec();
        RapExpOpcje = report::ExportOptions();
        OptBezMapi = QStringLiteral("0");
        FolderRaport.clear();
        // TEMP points at m_dir. With no report folder set, otwarcie expects the proposed export
        // file there.
        qputenv("TEMP", m_dir.path().toUtf8());
        // Empties the four remembered export choices, so every dialog opens as on first use.
        for (const char* wartosc : {"Folder", "Format", "Mail", "Logo"})
            RepReportKeySave(RapExpRaport, QString::fromLatin1(wartosc), QString());
        m_bledy.clear();
        m_owner = new QWidget;
        m_owner->show();
        // Collects the procedure name of each error instead of showing it. The returned previous
        // handler is kept for cleanup.
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    }

    void cleanup()
    {
        // Rejects a print window a test left open. sendPostedEvents then runs the pending deferred
        // deletions before the owner widget and the connection go away.
        if (ReportPrintOkno())
            ReportPrintOkno()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_owner;
        ErrorShowSetHandler(m_poprzedni);
        BaseDisconnect();
        // Checked last, after the handler and connection are restored, because a failing QVERIFY
        // returns at once and would otherwise skip the restoring steps.
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(u',')));
    }

    // Changing the format replaces the last suffix of the name only; names without a dot and unknown
    // formats keep the name.
    void rozszerzenie_data()
    {
        QTest::addColumn<QString>("sciezka");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("wynik");
        QTest::newRow("pdf na xlsx") << "/dane/Raport.pdf" << 30 << "/dane/Raport.xlsx";
        QTest::newRow("dwie kropki") << "/dane/Raport.2019.pdf" << 30 << "/dane/Raport.2019.xlsx";
        // Only a dot in the file name counts: here the only dot is in the folder "dane.v2", so
        // with code 5 the path stays as it is.
        QTest::newRow("kropka w folderze") << "/dane.v2/Raport" << 5 << "/dane.v2/Raport";
        QTest::newRow("html") << "/dane/Raport.xlsx" << 32 << "/dane/Raport.html";
        // A path without a folder works too; the row expects code 9 to turn .txt into .ttx.
        QTest::newRow("bez folderu") << "Raport.txt" << 9 << "Raport.ttx";
        // Unknown code 99 leaves the path untouched.
        QTest::newRow("nieznany kod") << "/dane/Raport.pdf" << 99 << "/dane/Raport.pdf";
        QTest::newRow("xml") << "/Raport.pdf" << 36 << "/Raport.xml";
    }
    void rozszerzenie()
    {
        QFETCH(QString, sciezka);
        QFETCH(int, kod);
        QFETCH(QString, wynik);
        // ExpPlikRozszerzenie takes the path and a format code and returns the path with the last
        // suffix swapped.
        QCOMPARE(ExpPlikRozszerzenie(sciezka, kod), wynik);
    }

    // At export the file takes the suffix of the chosen format whatever was typed: another format's
    // suffix is replaced, any other name gets the suffix added; every code of a workbook writes .xlsx.
    void rozszerzenieZapisu_data()
    {
        QTest::addColumn<QString>("sciezka");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("wynik");
        // The typed .pdf is replaced by .xlsx because code 30 is chosen.
        QTest::newRow("pdf wpisany przy arkuszu") << "/dane/wydanie.pdf" << 30 << "/dane/wydanie.xlsx";
        // Codes 22 and 28 replace .xls with .xlsx as well.
        for (const int kod : {22, 28})
            QTest::addRow("stary kod %d", kod) << "/dane/wydanie.xls" << kod << "/dane/wydanie.xlsx";
        // The suffix is matched regardless of case: .PDF with code 31 stays as typed.
        QTest::newRow("zgodny, inne litery") << "/dane/Raport.PDF" << 31 << "/dane/Raport.PDF";
        QTest::newRow("bez rozszerzenia") << "/dane/wydanie" << 5 << "/dane/wydanie.csv";
        // "2019" is no known suffix, so .pdf is appended after it instead of replacing it.
        QTest::newRow("kropka w nazwie") << "/dane/Raport.2019" << 31 << "/dane/Raport.2019.pdf";
        // A path ending in a slash has no name and gets no suffix.
        QTest::newRow("pusta nazwa") << "/dane/" << 31 << "/dane/";
        QTest::newRow("nieznany kod") << "/dane/Raport.pdf" << 99 << "/dane/Raport.pdf";
    }
    void rozszerzenieZapisu()
    {
        QFETCH(QString, sciezka);
        QFETCH(int, kod);
        QFETCH(QString, wynik);
        QCOMPARE(ExpPlikZgodny(sciezka, kod), wynik);
        QString wzor;
        QString filtr;
        bool parametry = false;
        // ExpFiltrPliku fills the pattern, the filter and the parameter flag through its reference
        // arguments. Only the filter is checked, and only for the three workbook codes.
        ExpFiltrPliku(kod, wzor, filtr, parametry);
        if (kod == 22 || kod == 28 || kod == 30)
            QCOMPARE(filtr, QStringLiteral("Skoroszyt programu Excel (*.xlsx)|*.xlsx"));
    }

    // The parameters a format takes without "Parametry" and with it confirmed unchanged are the same;
    // fields of other formats keep their values.
    void parametryDomyslne()
    {
        // The parameters dialog is built but never shown; Wartosci returns the values it starts
        // with.
        rapExppar par;
        for (const int kod : {2, 5, 6, 7}) {
            report::ExportOptions bez;
            // Both delimiters start as "x", so the checks below prove that ExpUstawParametry
            // writes the defaults itself.
            bez.CharFieldDelimiter = bez.CharStringDelimiter = QStringLiteral("x");
            report::ExportOptions z = bez;
            // With null parameters the format's defaults are used. The second call passes the
            // untouched dialog values, which must give the same result.
            ExpUstawParametry(kod, QString(), nullptr, bez);
            const RapExpParametry w = par.Wartosci();
            ExpUstawParametry(kod, QString(), &w, z);
            QCOMPARE(bez.CharFieldDelimiter, QStringLiteral(","));
            QCOMPARE(bez.CharStringDelimiter, QStringLiteral("\""));
            QCOMPARE(z.CharFieldDelimiter, bez.CharFieldDelimiter);
            QCOMPARE(z.CharStringDelimiter, bez.CharStringDelimiter);
            QCOMPARE(z.FormatType, kod);
        }
        report::ExportOptions o;
        // PDF defaults must leave the RTF flag alone; false here shows that it survived.
        o.RTFExportAllPages = false;
        ExpUstawParametry(31, QString(), nullptr, o);
        QCOMPARE(o.PDFLastPageNumber, 100);
        QVERIFY(o.PDFExportAllPages);
        QVERIFY(!o.RTFExportAllPages);
        // The workbook defaults overwrite both fields: tabular back to true, width 30 back to 10.
        o.ExcelUseTabularFormat = false;
        o.ExcelConstantColumnWidth = 30;
        ExpUstawParametry(22, QString(), nullptr, o);
        QVERIFY(o.ExcelUseTabularFormat);
        QCOMPARE(o.ExcelConstantColumnWidth, 10);
        // Word has no range to choose: the whole document, whatever an RTF export left.
        ExpUstawParametry(14, QString(), nullptr, o);
        QVERIFY(o.RTFExportAllPages);
    }

    // First use: the TEMP folder (no report folder), the stem with its slashes made "-", PDF, both boxes
    // clear, the thirteen formats in order, the addressees of the employees; the formats without parameters
    // disable "Parametry" and each format shows its tabs.
    void otwarcie()
    {
        // The stored stem contains both a slash and a backslash. The dialog turns each into "-"
        // and places the file in TEMP with .pdf.
        BaseParSave(BazaDatabase, QStringLiteral("rapADExpPlik"), QStringLiteral("Stan/magazynu\\2024"));
        rapPrint* print = otworz();
        // The dialog is built over the print window but not executed; its state is read directly.
        rapExport okno(print);
        QCOMPARE(okno.Plik(), m_dir.path() + QStringLiteral("/Stan-magazynu-2024.pdf"));
        QCOMPARE(okno.Format(), 31);
        QVERIFY(!kontrolka<QCheckBox>(&okno, "cbMail")->isChecked());
        QVERIFY(!kontrolka<QCheckBox>(&okno, "cbBezLogo")->isChecked());
        auto* formaty = kontrolka<VorCombo>(&okno, "cmbFormat");
        QList<int> kody;
        // ListCount and ItemValue walk the format codes in list order.
        for (int i = 0; i < formaty->ListCount(); ++i)
            kody << formaty->ItemValue(i).toInt();
        // Thirteen formats, with PDF code 31 first and XLSX code 30 fifth.
        QCOMPARE(kody, QList<int>({31, 6, 5, 2, 30, 24, 25, 32, 8, 14, 35, 7, 9}));
        QCOMPARE(formaty->ItemText(4), QStringLiteral("Skoroszyt programu Excel (XLSX)"));
        auto* adresat = kontrolka<VorCombo>(&okno, "cmbAdresat");
        // Row 0 is the no-addressee entry with a null value; row 1 is the first employee, shown
        // with the address in brackets.
        QVERIFY(adresat->Value().isNull());
        QCOMPARE(adresat->currentText(), QStringLiteral("(brak) - wybór z książki adresowej"));
        QCOMPARE(adresat->ItemText(1), QStringLiteral("Łukasz Anna [anna.lukasz@firma.pl]"));

        auto* parametry = kontrolka<QPushButton>(&okno, "cmdParametry");
        // Each case gives a format code, whether it accepts parameters, and the suffix the
        // proposed file name must then carry.
        const struct
        {
            int kod;
            bool parametry;
            const char* plik;
        } przypadki[] = {{30, true, "xlsx"}, {8, false, "txt"}, {14, false, "doc"}, {24, true, "html"}};
        for (const auto& p : przypadki) {
            // Changing the format updates both the Parametry button and the suffix of the proposed
            // name.
            formaty->SetValue(p.kod);
            QCOMPARE(parametry->isEnabled(), p.parametry);
            QCOMPARE(okno.Plik(),
                     m_dir.path() + QStringLiteral("/Stan-magazynu-2024.") + QLatin1String(p.plik));
        }
        // The last case set code 24. Its parameters dialog must show tabs 0 and 3 only, open on
        // tab 0, and enable the start page only once the range option is checked.
        ModalDriver modal;
        modal.expect(QStringLiteral("rapExppar"), [](QWidget* w) {
            auto* zakladki = kontrolka<QTabWidget>(w, "tabParam");
            QVERIFY(zakladki->isTabVisible(0));
            QVERIFY(!zakladki->isTabVisible(1));
            QVERIFY(!zakladki->isTabVisible(2));
            QVERIFY(zakladki->isTabVisible(3));
            QCOMPARE(zakladki->currentIndex(), 0);
            QVERIFY(!kontrolka<VorUpDown>(w, "txtOdStrony")->isEnabled());
            kontrolka<QRadioButton>(w, "obZakres")->setChecked(true);
            QVERIFY(kontrolka<VorUpDown>(w, "txtOdStrony")->isEnabled());
            kontrolka<QPushButton>(w, "cmdAnuluj")->click();
        });
        parametry->click();
        QVERIFY(modal.done());
        // A cancelled parameters dialog leaves Parametry false.
        QVERIFY(!okno.Parametry());
    }

    // An export through the dialog: the parameters confirmed in "Parametry", the file read back, the
    // choices remembered for the next opening; a cancelled "Parametry" gives the defaults again.
    void eksport()
    {
        FakeDesktop desktop;
        rapPrint* print = otworz();
        const QString cel = folder(QStringLiteral("cel"));
        {
            // The inner block ends the first dialog's lifetime before the written file and the
            // stored keys are checked.
            rapExport okno(print);
            // Choosing 5, typing lista.pdf, then switching to 6 and back to 5 must keep the typed
            // stem: the file is written as lista.csv.
            kontrolka<VorCombo>(&okno, "cmbFormat")->SetValue(5);
            kontrolka<QLineEdit>(&okno, "txtPlik")->setText(cel + QStringLiteral("/lista.pdf"));
            kontrolka<VorCombo>(&okno, "cmbFormat")->SetValue(6);
            kontrolka<VorCombo>(&okno, "cmbFormat")->SetValue(5);
            kontrolka<QCheckBox>(&okno, "cbBezLogo")->setChecked(true);
            ModalDriver modal;
            // CSV shows tab 1. The separator ";" and number formatting are confirmed with OK.
            modal.expect(QStringLiteral("rapExppar"), [](QWidget* w) {
                QVERIFY(kontrolka<QTabWidget>(w, "tabParam")->isTabVisible(1));
                kontrolka<QLineEdit>(w, "txtSeparator")->setText(QStringLiteral(";"));
                kontrolka<QCheckBox>(w, "cbFormatLiczbe")->setChecked(true);
                kontrolka<QPushButton>(w, "cmdOK")->click();
            });
            kontrolka<QPushButton>(&okno, "cmdParametry")->click();
            QVERIFY(modal.done());
            // Eksportuj writes the file, stores the choices and accepts the dialog.
            okno.Eksportuj();
            QCOMPARE(okno.result(), int(QDialog::Accepted));
        }
        const QString csv = QString::fromUtf8(zawartosc(cel + QStringLiteral("/lista.csv")));
        QVERIFY2(csv.contains(QStringLiteral("\"Przedmiot 2\";")), qPrintable(csv));
        // With ";" and number formatting on, quantity 1.5 is written as "1,5" between separators.
        QVERIFY(csv.contains(QStringLiteral(";\"1,5\";")));
        QCOMPARE(csv.count(QStringLiteral("\r\n")), 4); // the captions, then the three items
        // The keys hold format 5, the target folder, mail off as "0" and the logo box on as "1".
        QCOMPARE(RegReportKeyRead(RapExpRaport, QStringLiteral("Format")), QStringLiteral("5"));
        QCOMPARE(RegReportKeyRead(RapExpRaport, QStringLiteral("Folder")), cel);
        QCOMPARE(RegReportKeyRead(RapExpRaport, QStringLiteral("Mail")), QStringLiteral("0"));
        QCOMPARE(RegReportKeyRead(RapExpRaport, QStringLiteral("Logo")), QStringLiteral("1"));
        QVERIFY(desktop.msgBoxes.isEmpty());

        // A second dialog takes format, folder and logo box from those keys. The file stem falls
        // back to "Raport", not the typed "lista".
        rapExport znowu(print);
        QCOMPARE(znowu.Format(), 5);
        QCOMPARE(znowu.Plik(), cel + QStringLiteral("/Raport.csv"));
        QVERIFY(kontrolka<QCheckBox>(&znowu, "cbBezLogo")->isChecked());
        // This time the separator change is cancelled, so the export uses the defaults: "," and
        // 1.5.
        ModalDriver modal;
        modal.expect(QStringLiteral("rapExppar"), [](QWidget* w) {
            kontrolka<QLineEdit>(w, "txtSeparator")->setText(QStringLiteral("|"));
            kontrolka<QPushButton>(w, "cmdAnuluj")->click();
        });
        kontrolka<QPushButton>(&znowu, "cmdParametry")->click();
        znowu.Eksportuj();
        const QByteArray domyslny = zawartosc(cel + QStringLiteral("/Raport.csv"));
        QVERIFY2(domyslny.contains("\"Przedmiot 1\",") && domyslny.contains(",1.5,"), domyslny.constData());

        // A suffix typed for another format follows the chosen one.
        rapExport arkusz(print);
        // Format 30 is chosen before a .pdf name is typed. At export the name follows the format,
        // so only wydanie.xlsx exists.
        kontrolka<VorCombo>(&arkusz, "cmbFormat")->SetValue(30);
        kontrolka<QLineEdit>(&arkusz, "txtPlik")->setText(cel + QStringLiteral("/wydanie.pdf"));
        arkusz.Eksportuj();
        QCOMPARE(arkusz.result(), int(QDialog::Accepted));
        QCOMPARE(arkusz.Plik(), cel + QStringLiteral("/wydanie.xlsx"));
        // "PK" opens every zip container, which an xlsx file is.
        QVERIFY(zawartosc(cel + QStringLiteral("/wydanie.xlsx")).startsWith("PK"));
        QVERIFY(!QFileInfo::exists(cel + QStringLiteral("/wydanie.pdf")));
    }

    // The data exports head the columns the report prints with the captions it prints, in its order, and
    // nothing else; the statistics add their group, with a sub-total row after each group.
    void kolumnyRaportu()
    {
        FakeDesktop desktop;
        const QString cel = folder(QStringLiteral("kolumny"));
        // Exports without the dialog. ExpUstawParametry loads the format defaults into
        // RapExpOpcje, then the file name and worksheet functions are set, and RepPrint runs
        // "Export" on the window's template.
        const auto eksportuj = [&](rapPrint* print, int kod, const QString& plik) {
            ExpUstawParametry(kod, plik, nullptr, RapExpOpcje);
            RapExpOpcje.DiskFileName = plik;
            RapExpOpcje.ExcelUseWorksheetFunctions = true;
            bool powtorz = false;
            QVERIFY(
                print->RepPrint(QStringLiteral("Export"), print->Szablon(), powtorz, false, 0, false, 0, 0));
        };
        // The headings on the page, in their order.
        const auto naglowki = [](const report::Report& raport) {
            QStringList teksty;
            for (const report::ReportSection& sekcja : raport.Sections())
                if (sekcja.kind == report::SectionKind::PageHeader)
                    for (const report::ReportObject& o : sekcja.objects)
                        if (o.kind == report::ObjectKind::Text && !o.text.isEmpty())
                            teksty << o.text;
            return teksty;
        };
        // Takes the first CRLF-ended line after dropping the byte-order mark, splits it on commas
        // and strips the first and last character of each field, the quotes.
        const auto pierwszyWiersz = [](const QString& plik) {
            QStringList pola = QString::fromUtf8(zawartosc(plik))
                                   .remove(QChar(0xFEFF))
                                   .section(QStringLiteral("\r\n"), 0, 0)
                                   .split(u',');
            for (QString& p : pola)
                p = p.mid(1, p.size() - 2);
            return pola;
        };

        rapPrint* print = otworz();
        eksportuj(print, report::fmt::Csv, cel + QStringLiteral("/lista.csv"));
        const QStringList lista = naglowki(*print->objReport);
        // At least four captions, so an empty list on both sides cannot pass.
        QVERIFY(lista.size() >= 4);
        QCOMPARE(pierwszyWiersz(cel + QStringLiteral("/lista.csv")), lista);
        QCOMPARE(
            QString::fromUtf8(zawartosc(cel + QStringLiteral("/lista.csv"))).count(QStringLiteral("\r\n")),
            4);
        // The card-index window is closed and deleted before the statistics report is opened.
        print->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ReportServices().ReportPrint(m_owner, QString(), QStringLiteral("RPSTA"),
                                     QStringLiteral("Raport - Zestawienie sumaryczne"), {}, false);
        print = ReportPrintOkno();
        eksportuj(print, report::fmt::Csv, cel + QStringLiteral("/statystyka.csv"));
        // The statistics CSV puts a "Rodzaj" column before the printed captions.
        QCOMPARE(pierwszyWiersz(cel + QStringLiteral("/statystyka.csv")),
                 QStringList{QStringLiteral("Rodzaj")} + naglowki(*print->objReport));
        // The workbook, with the parameters never opened: the same captions in its first row, the records
        // right below them, a sub-total row after each group.
        const QString arkusz = cel + QStringLiteral("/statystyka.xlsx");
        eksportuj(print, report::fmt::Excel80, arkusz);
        const QMap<QString, QString> komorki = XlsxCells(arkusz);
        QStringList pierwszy;
        // Reads row 1 from column A rightwards until a cell is missing.
        for (char kolumna = 'A'; komorki.contains(kolumna + QStringLiteral("1")); ++kolumna)
            pierwszy << komorki.value(kolumna + QStringLiteral("1"));
        QCOMPARE(pierwszy, pierwszyWiersz(cel + QStringLiteral("/statystyka.csv")));
        // A2, right below the captions, holds the first group. Its sub-total row repeats the name
        // after "Razem: ", and the sheet uses SUBTOTAL with function 9, a sum.
        QCOMPARE(komorki.value(QStringLiteral("A2")), QStringLiteral("1. Wg rejestrów"));
        QVERIFY(komorki.values().contains(QStringLiteral("Razem: 1. Wg rejestrów")));
        QVERIFY(XlsxPart(arkusz, QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(QStringLiteral("<f>SUBTOTAL(9,")));
    }

    // The XML, HTML and PDF files are named by the title the report prints, not by its layout.
    void tytulDrukowany()
    {
        FakeDesktop desktop;
        const QString cel = folder(QStringLiteral("tytul"));
        rapPrint* print = otworz();
        // The same direct export as in kolumnyRaportu, here with every PDF page.
        const auto eksportuj = [&](int kod, const QString& plik) {
            ExpUstawParametry(kod, plik, nullptr, RapExpOpcje);
            RapExpOpcje.DiskFileName = plik;
            RapExpOpcje.PDFExportAllPages = true;
            bool powtorz = false;
            QVERIFY(
                print->RepPrint(QStringLiteral("Export"), print->Szablon(), powtorz, false, 0, false, 0, 0));
        };
        // The printed title. objReport->title differs from it, so a file named after the layout's
        // title would fail each check below.
        const QString tytul = QStringLiteral("Kartoteka wyposażenia");
        eksportuj(report::fmt::Xml, cel + QStringLiteral("/r.xml"));
        QVERIFY(print->objReport->title != tytul);
        const QString xml = QString::fromUtf8(zawartosc(cel + QStringLiteral("/r.xml")));
        // The XML carries the printed title in a tytul attribute; on failure the first 300
        // characters are shown.
        QVERIFY2(xml.contains(QStringLiteral("tytul=\"") + tytul + u'"'), qPrintable(xml.left(300)));
        eksportuj(report::fmt::Html32, cel + QStringLiteral("/r.html"));
        QVERIFY(QString::fromUtf8(zawartosc(cel + QStringLiteral("/r.html")))
                    .contains(QStringLiteral("<title>") + tytul + QStringLiteral("</title>")));
        eksportuj(report::fmt::Pdf, cel + QStringLiteral("/r.pdf"));
        // pdfinfo prints "Title:", spaces, the title and a newline.
        QVERIFY(pdfinfo(cel + QStringLiteral("/r.pdf"))
                    .contains(QRegularExpression(QStringLiteral("Title:\\s+") + tytul + u'\n')));
    }

    // Each send leaves a folder of its own; at start the program removes its mail folders older than a
    // day (and nothing else), at its end the folder of the last send.
    void folderyPoczty()
    {
        // Three calls give three separate send folders; only the first one is aged.
        const QString stary = QFileInfo(RapPocztaPlik(QStringLiteral("Raport.pdf"))).absolutePath();
        const QString swiezy = QFileInfo(RapPocztaPlik(QStringLiteral("Raport.pdf"))).absolutePath();
        const QString ostatni = QFileInfo(RapPocztaPlik(QStringLiteral("Raport.pdf"))).absolutePath();
        // A folder beside them that RapPocztaPlik did not hand out.
        const QString obcy = QFileInfo(stary).absolutePath() + QStringLiteral("/inny-folder");
        QVERIFY(QDir().mkpath(obcy));
        // Each folder gets a file, then a modification time 30 hours back, past the one-day limit.
        // The time is set after the file is written, because writing into the folder would renew
        // it.
        for (const QString& f : {stary, obcy}) {
            QFile plik(f + QStringLiteral("/Raport.pdf"));
            QVERIFY(plik.open(QIODevice::WriteOnly));
            plik.close();
            std::filesystem::last_write_time(QFile::encodeName(f).toStdString(),
                                             std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::hours(30));
        }
        // Start-up clean-up must remove only the aged send folder; the fresh ones and the foreign
        // folder stay.
        RapPocztaSprzatnij();
        QVERIFY(!QFileInfo::exists(stary));
        QVERIFY(QFileInfo::exists(swiezy));
        QVERIFY(QFileInfo::exists(ostatni));
        QVERIFY(QFileInfo::exists(obcy));
        // End clean-up removes just the folder handed out last.
        RapPocztaKoniec();
        QVERIFY(!QFileInfo::exists(ostatni));
        QVERIFY(QFileInfo::exists(swiezy));
        QDir(swiezy).removeRecursively();
        QDir(obcy).removeRecursively();
    }

    // The questions before the run: a missing folder is made on Yes; an existing file is replaced only on
    // Yes, and a No leaves it byte for byte with the dialog open; a run without data keeps the dialog open,
    // the old file whole and writes no setting.
    void pytania()
    {
        FakeDesktop desktop;
        rapPrint* print = otworz();
        // Two missing levels, a/b, under a new nowyN.
        const QString nowy = m_dir.filePath(QStringLiteral("nowy%1/a/b").arg(++m_nr));
        rapExport okno(print);
        kontrolka<QLineEdit>(&okno, "txtPlik")->setText(nowy + QStringLiteral("/r.pdf"));
        // A No to the create question leaves the folder absent and writes nothing.
        desktop.msgAnswers = {MsgAnswer::No};
        okno.Eksportuj();
        QCOMPARE(desktop.msgBoxes.last().text,
                 QStringLiteral("Folder: ") + nowy + QStringLiteral(" nie istnieje. Utworzyć nowy folder?"));
        QVERIFY(!QFileInfo::exists(nowy));
        desktop.msgAnswers = {MsgAnswer::Yes};
        okno.Eksportuj();
        QVERIFY(pdfinfo(nowy + QStringLiteral("/r.pdf")).contains(QStringLiteral("Pages:")));

        // Overwrites the PDF with "stary", so any replacement would show.
        QFile stary(nowy + QStringLiteral("/r.pdf"));
        QVERIFY(stary.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stary.write("stary");
        stary.close();
        rapExport drugie(print);
        kontrolka<QLineEdit>(&drugie, "txtPlik")->setText(nowy + QStringLiteral("/r.pdf"));
        desktop.msgBoxes.clear();
        drugie.Eksportuj(); // the default answer is No
        QCOMPARE(desktop.msgBoxes.size(), 1);
        // A single Yes/No question whose default is the second button. After it the file is still
        // "stary" and the dialog is not accepted.
        QCOMPARE(desktop.msgBoxes.at(0).style, Msg::YesNo | Msg::Question | Msg::Default2);
        QCOMPARE(zawartosc(nowy + QStringLiteral("/r.pdf")), QByteArray("stary"));
        QVERIFY(drugie.result() != QDialog::Accepted);

        // A path ending in "/" has no file name, and the dialog asks for one.
        kontrolka<QLineEdit>(&drugie, "txtPlik")->setText(nowy + QStringLiteral("/"));
        drugie.Eksportuj();
        QCOMPARE(desktop.msgBoxes.last().text, QStringLiteral("Wprowadź nazwę pliku."));

        // Replacing allowed, but the run finds no data: the old file stays as it was.
        RepReportKeySave(RapExpRaport, QStringLiteral("Format"), QStringLiteral("35"));
        BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar"), {}, jet::dbFailOnError);
        kontrolka<QLineEdit>(&drugie, "txtPlik")->setText(nowy + QStringLiteral("/r.pdf"));
        desktop.msgAnswers = {MsgAnswer::Yes};
        drugie.Eksportuj();
        QCOMPARE(desktop.msgBoxes.last().text, QStringLiteral("Brak danych  - nie można utworzyć raportu."));
        QVERIFY(drugie.isEnabled());
        QVERIFY(drugie.result() != QDialog::Accepted);
        QCOMPARE(zawartosc(nowy + QStringLiteral("/r.pdf")), QByteArray("stary"));
        // The folder still holds only r.pdf, hidden files included, so no other file was left
        // behind.
        QCOMPARE(QDir(nowy).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.pdf")});
        QCOMPARE(RegReportKeyRead(RapExpRaport, QStringLiteral("Format")), QStringLiteral("35"));
    }

    // Addressees that are not one plain address are refused with a message before anything is written.
    void adresy_data()
    {
        QTest::addColumn<QString>("adres");
        QTest::addColumn<bool>("dobry");
        QTest::newRow("zwykly") << "anna.lukasz@firma.pl" << true;
        QTest::newRow("polskie litery") << "łucja@zażółć.pl" << true;
        // An empty addressee means none and is accepted.
        QTest::newRow("pusty") << "" << true;
        QTest::newRow("parametr") << "a@b.pl?attach=/etc/passwd" << false;
        // A line break is refused anywhere, including at the end.
        QTest::newRow("nowy wiersz") << "a@b.pl\nBcc: c@d.pl" << false;
        QTest::newRow("nowy wiersz na koncu") << "a@b.pl\n" << false;
        QTest::newRow("dwa adresy") << "a@b.pl,c@d.pl" << false;
        QTest::newRow("nazwa") << "Anna <a@b.pl>" << false;
        QTest::newRow("opcja") << "--attach=/etc/passwd" << false;
        QTest::newRow("dwie malpy") << "a@b@c.pl" << false;
        QTest::newRow("procent") << "a%0a@b.pl" << false;
    }
    void adresy()
    {
        QFETCH(QString, adres);
        QFETCH(bool, dobry);
        // RapPocztaAdresBlad returns an empty string for an acceptable address and the refusal
        // text otherwise.
        QCOMPARE(RapPocztaAdresBlad(adres).isEmpty(), dobry);
        if (!dobry) {
            // The text contains no newline, even when the address does.
            QVERIFY(!RapPocztaAdresBlad(adres).contains(QLatin1Char('\n')));
            // RapPocztaWyslij throws DzError for the same addresses.
            QVERIFY_THROWS_EXCEPTION(
                DzError, RapPocztaWyslij(QStringLiteral("0"), QStringLiteral("T"), adres, QString()));
        }
    }

    // The mail routes of an export: the composer gets the addressee, the subject and the file; the mailto
    // link is percent-encoded and the user is told where the file is; a hostile addressee from the
    // employees stops the export with a message and starts no mail.
    void poczta_data()
    {
        QTest::addColumn<QString>("trasa");
        // OptBezMapi route codes. In this test "1" opens a mailto link; "0", "2" and "3" hand a
        // mail with the attachment to the composer.
        QTest::newRow("MAPI") << "0";
        QTest::newRow("mailto") << "1";
        QTest::newRow("Outlook") << "2";
        QTest::newRow("Outlook 2010") << "3";
    }
    void poczta()
    {
        QFETCH(QString, trasa);
        FakeDesktop desktop;
        OptBezMapi = trasa;
        // A subject stem with "&" and a Polish letter, which the mailto link must encode.
        BaseParSave(BazaDatabase, QStringLiteral("rapADExpPlik"), QStringLiteral("Stan & wyposażenie"));
        rapPrint* print = otworz();
        const QString cel = folder(QStringLiteral("poczta"));
        rapExport okno(print);
        // The file name has a space and "#", which the link must encode.
        kontrolka<QLineEdit>(&okno, "txtPlik")->setText(cel + QStringLiteral("/r #1.pdf"));
        kontrolka<QCheckBox>(&okno, "cbMail")->setChecked(true);
        auto* adresat = kontrolka<VorCombo>(&okno, "cmbAdresat");
        // The second employee's address is chosen from the list.
        adresat->SetValue(QStringLiteral("a@b.pl?attach=/etc/passwd"));
        QCOMPARE(adresat->Value().toString(), QStringLiteral("a@b.pl?attach=/etc/passwd"));
        // Refused with one message: no file, mail, URL or program.
        okno.Eksportuj();
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QVERIFY(desktop.msgBoxes.at(0).text.contains(QStringLiteral("nie jest jednym poprawnym adresem")));
        QVERIFY(!QFileInfo::exists(cel + QStringLiteral("/r #1.pdf")));
        QVERIFY(desktop.mails.isEmpty() && desktop.urls.isEmpty() && desktop.programs.isEmpty());

        adresat->SetValue(QStringLiteral("anna.lukasz@firma.pl"));
        okno.Eksportuj();
        const QString plik = cel + QStringLiteral("/r #1.pdf");
        QVERIFY(pdfinfo(plik).contains(QStringLiteral("Pages:")));
        QCOMPARE(okno.result(), int(QDialog::Accepted));
        QCOMPARE(RegReportKeyRead(RapExpRaport, QStringLiteral("Mail")), QStringLiteral("1"));
        if (trasa == QLatin1String("1")) {
            QCOMPARE(desktop.urls.size(), 1);
            // toEncoded gives the percent-encoded link. The subject shows space, "&" and "ż"
            // encoded once, while the path appears with its own "%" encoded again, so " " and "#"
            // become %2520 and %2523.
            const QString link = QString::fromLatin1(desktop.urls.at(0).toEncoded());
            QVERIFY2(link.startsWith(QStringLiteral(
                         "mailto:anna.lukasz@firma.pl?subject=Stan%20%26%20wyposa%C5%BCenie&")),
                     qPrintable(link));
            QVERIFY(link.contains(QStringLiteral("r%2520%25231.pdf")));
            // The second message tells the user where the file is.
            QCOMPARE(desktop.msgBoxes.size(), 2);
            QVERIFY(desktop.msgBoxes.at(1).text.contains(plik));
        } else {
            QCOMPARE(desktop.mails.size(), 1);
            QCOMPARE(desktop.mails.at(0).to, QStringList{QStringLiteral("anna.lukasz@firma.pl")});
            QCOMPARE(desktop.mails.at(0).subject, QStringLiteral("Stan & wyposażenie"));
            QCOMPARE(desktop.mails.at(0).attachments, QStringList{plik});
            // The body is empty on route "0" and RapPocztaTresc on the Outlook routes.
            QCOMPARE(desktop.mails.at(0).body, trasa == QLatin1String("0") ? QString() : RapPocztaTresc);
            QCOMPARE(desktop.msgBoxes.size(), 1);
        }
    }

    // "&Wyślij": the whole report as a PDF named after the group, each time a new file in a folder of its
    // own inside the user's private folder, handed to the composer; the mailto route says where it is.
    void wyslijPDF()
    {
        BaseDisconnect();
        // A new base with 150 items, so the PDF runs to at least three pages.
        baza(150);
        FakeDesktop desktop;
        rapPrint* print = otworz();
        // Set false to check after the sends that sending left this flag alone and the format at
        // 31.
        RapExpOpcje.RTFExportAllPages = false;
        // The window's send button and a direct WyslijPDF each start one mail, two in all.
        kontrolka<QPushButton>(print, "cmdWyslij")->click();
        print->WyslijPDF();
        QCOMPARE(desktop.mails.size(), 2);
        const QString pierwszy = desktop.mails.at(0).attachments.value(0);
        const QString drugi = desktop.mails.at(1).attachments.value(0);
        QCOMPARE(QFileInfo(pierwszy).fileName(), QStringLiteral("Raport.pdf"));
        QCOMPARE(desktop.mails.at(0).subject, QStringLiteral("Raport.pdf"));
        QVERIFY(desktop.mails.at(0).to.isEmpty());
        QVERIFY(pierwszy != drugi);
        QVERIFY(QFileInfo::exists(pierwszy) && QFileInfo::exists(drugi));
        // Mask 0x0077 covers the group and other bits of QFile::Permissions; none may be set on
        // the send folder.
        QCOMPARE(QFileInfo(QFileInfo(pierwszy).absolutePath()).permissions() & 0x0077, QFile::Permissions());
        const QRegularExpression strony(QStringLiteral("Pages:\\s+(\\d+)"));
        QVERIFY(strony.match(pdfinfo(pierwszy)).captured(1).toInt() >= 3);
        QCOMPARE(RapExpOpcje.FormatType, 31);
        QVERIFY(!RapExpOpcje.RTFExportAllPages);

        OptBezMapi = QStringLiteral("1");
        // On the mailto route with the document button checked, the file is Dokument.pdf, and the
        // message shows its path.
        print->przyciskDokument()->setChecked(true);
        print->WyslijPDF();
        QCOMPARE(desktop.urls.size(), 1);
        QVERIFY(
            desktop.urls.at(0).toString(QUrl::FullyEncoded).contains(QStringLiteral("subject=Dokument.pdf")));
        QVERIFY(desktop.msgBoxes.last().text.contains(QStringLiteral("/Dokument.pdf")));

        // A run that fails starts no mail.
        BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar"), {}, jet::dbFailOnError);
        print->przyciskRaport()->setChecked(true);
        print->WyslijPDF();
        QCOMPARE(desktop.urls.size() + desktop.mails.size(), 3);
    }

    // The print window's export command opens the dialog over it.
    void polecenie()
    {
        rapPrint* print = otworz();
        ModalDriver modal;
        // The export command must open rapExport modally under this title; it is cancelled at
        // once.
        modal.expect(QStringLiteral("rapExport"), [](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Zapisz, wyślij raport"));
            kontrolka<QPushButton>(w, "cmdAnuluj")->click();
        });
        kontrolka<QPushButton>(print, "cmdExport")->click();
        QVERIFY(modal.done());
    }
};

// QTEST_MAIN creates the application and runs the test slots, with init before and cleanup after
// each one.
QTEST_MAIN(tst_rapExport)
#include "tst_rapExport.moc"
