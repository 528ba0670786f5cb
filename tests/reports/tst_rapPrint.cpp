/*
 * Tests the rapPrint print window, its rapView preview and the rapIdent identifier window against
 * a fresh database in each test, two fake printers, and a print hook that never reaches a real
 * printer. initTestCase installs the hook through rapPrint::DrukowanieUstaw. For each print, the
 * hook paints the pages given by report::pageSequence into a PDF in the temporary directory and
 * records the printer, copies, range and page counts in m_wydruki. The external pdfinfo tool
 * counts the PDF's pages. Windows are opened over an owner widget through
 * ReportServices().ReportPrint and found again with ReportPrintOkno. cleanup rejects any open
 * window, runs deferred deletes, and fails the test if the error hook logged any procedure.
 */
#include "../database/FakeMainWindowUser.h"
#include "DataGrid.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "IReportServices.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "RapMarginesy.h"
#include "RapStyl.h"
#include "RaportyKomendy.h"
#include "RejestrBiezacy.h"
#include "ReportPainter.h"
#include "SettingsStore.h"
#include "SprzetWybor.h"
#include "Strukton.h"
#include "VorParam.h"
#include "WindowRegistry.h"
#include "jet/dao/Recordset.h"
#include "karKVKAR.h"
#include "karSWPRA.h"
#include "rapIdent.h"
#include "rapPrint.h"
#include "rapView.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Names of the two fake printers; init makes Drukarka current before each test.
const QString Drukarka = QStringLiteral("Testowa");
const QString Inna = QStringLiteral("Druga");

// What a print sent: the printer, the copies and range, and the pages counted by pdfinfo in the PDF the
// engine's page sequence made.
struct Wydruk
{
    QString drukarka;
    int kopie = 0;
    bool sortuj = false;
    int od = 0;
    int doStrony = 0;
    // Pages the report engine made, before copies and ranges are applied.
    int stronRaportu = 0;
    // Pages actually painted into the PDF; for example, 2 uncollated copies of an n-page report
    // give 2n.
    int stronPdf = 0;
};

// Runs pdfinfo on the file and takes the number from its Pages: line; if the tool is missing or
// prints no such line, the capture is empty and toInt gives 0.
int stronPdf(const QString& plik)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {plik});
    p.waitForFinished();
    const QString wynik = QString::fromUtf8(p.readAllStandardOutput());
    // Static so the pattern is compiled once; MultilineOption lets ^ match at the start of each
    // line of the output.
    static const QRegularExpression strony(QStringLiteral("^Pages:\\s+(\\d+)"),
                                           QRegularExpression::MultilineOption);
    return strony.match(wynik).captured(1).toInt();
}

// Counts the rows of dbpar, so a test can prove that a step added or wrote no row there.
int wierszeDbpar()
{
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM dbpar"), jet::dbOpenSnapshot);
    const int n = rs.Fields(0).Value().toInt();
    rs.Close();
    return n;
}

// The keys of a list window's rows in the order shown.
QList<qint32> kluczeListy(const IListWindow& lista)
{
    QList<qint32> k;
    // Walks the list's recordset by position and takes column 0 as the key, so the keys come in
    // the order the list shows them.
    DataRecordset* rs = lista.DataSource()->Recordset();
    for (int i = 0; i < rs->FullCount(); ++i)
        k << rs->ValueAt(i, 0).toInt();
    return k;
}

// The keys of the rows the last run printed.
QList<qint32> kluczeRaportu(const rapPrint& okno, const char* pole)
{
    QList<qint32> k;
    // objReport holds the rows of the last run; the key is read by field name, indkvi or indpra in
    // drukListy.
    const report::ReportRows& r = okno.objReport->rows();
    for (qsizetype i = 0; i < r.count(); ++i)
        k << r.value(i, QLatin1String(pole)).toInt();
    return k;
}

// The same lookup as in the other tests, taking a pointer: missing controls abort the run with
// qFatal.
template <class W> W* kontrolka(QWidget* okno, const char* nazwa)
{
    W* w = okno->findChild<W*>(QString::fromLatin1(nazwa));
    if (!w)
        qFatal("no control %s", nazwa);
    return w;
}

} // namespace

class tst_rapPrint : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeMainWindowUser m_uzytkownik;
    ErrorHandler m_poprzedni;
    QStringList m_bledy;
    // One entry per print the hook received; init clears it.
    QList<Wydruk> m_wydruki;
    // Parent of every print window; tests check that it is disabled while a window is open and
    // enabled again afterwards.
    QWidget* m_owner = nullptr;
    // Numbers the database files, so each call of baza creates a new file instead of reusing one.
    int m_nr = 0;

    // A database whose warehouse holds n items of register 1.
    void baza(int przedmiotow)
    {
        // A new file each time, created with StruktonUtworz and then connected; a failed
        // connection ends the test at the QVERIFY.
        const QString sciezka = m_dir.filePath(QStringLiteral("druk%1.mdb").arg(++m_nr));
        StruktonUtworz(sciezka);
        QVERIFY(BaseConnect(sciezka, QString()));
        // Register 1, group 1 and state 1, which the items below refer to.
        for (const char* sql : {"INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, 'Sprzęt', 'S')",
                                "INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, 'Meble')",
                                "INSERT INTO swskv (Indskv, Nazwa) VALUES (1, 'W użyciu')"})
            BazaDatabase.Execute(QString::fromUtf8(sql), {}, jet::dbFailOnError);
        // Items with keys 1 to n in register 1, each numbered KV/i and with Indpra 0.
        for (int i = 1; i <= przedmiotow; ++i)
            BazaDatabase.Execute(
                QStringLiteral("INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Indgkv, Indskv, "
                               "Ilosc, Indjed, Cenazak, Numkvi) VALUES (?, 1, ?, 0, 1, 1, 1, "
                               "'szt.', 10, ?)"),
                {i, QStringLiteral("Przedmiot %1").arg(i), QStringLiteral("KV/%1").arg(i)},
                jet::dbFailOnError);
        // Cleared first so no field from an earlier test survives, then pointed at register 1,
        // which holds the items.
        RejestrBiezacy = {};
        RejestrBiezacy.Indrkv = 1;
        RejestrBiezacy.Nazwa = QStringLiteral("Sprzęt");
        RejestrBiezacy.Rodzaj = QStringLiteral("S");
    }

    // Opens a print window over the owner and returns the window now registered as the open print
    // window; bezUprawnien expects null when none opened.
    rapPrint* otworz(const QString& dok, const QString& rap, const QString& tytul,
                     const QVariantList& par = {})
    {
        ReportServices().ReportPrint(m_owner, dok, rap, tytul, par, false);
        return ReportPrintOkno();
    }

private slots:
    void initTestCase()
    {
        SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db")));
        // Both fake printers share one page size and have zero margins.
        RapDrukarkiUstaw([] {
            return QList<RapDrukarka>{{Drukarka, QSizeF(11906, 16838), QMarginsF()},
                                      {Inna, QSizeF(11906, 16838), QMarginsF()}};
        });
        // Done once for the run, before any print window is opened.
        RaportyKomendyInstaluj();
        rapPrint::DrukowanieUstaw([this](const report::PageModel& strony, const QString& drukarka, int kopie,
                                         bool sortuj, int od, int doStrony, const QString&) {
            // One PDF per print, numbered by the prints received so far, so no earlier file is
            // overwritten.
            const QString plik = m_dir.filePath(QStringLiteral("wydruk%1.pdf").arg(m_wydruki.size()));
            {
                // The writer lives only in this block, so it is destroyed and the file finished
                // before pdfinfo reads it below.
                QPdfWriter pdf(plik);
                // pageSequence repeats and cuts the pages according to copies, collation and
                // range, so the PDF holds the pages a printer would get.
                report::paintPages(
                    pdf, strony, report::pageSequence(int(strony.pages.size()), kopie, sortuj, od, doStrony));
            }
            m_wydruki.append(
                {drukarka, kopie, sortuj, od, doStrony, int(strony.pages.size()), stronPdf(plik)});
        });
    }

    void init()
    {
        // Three items by default; tests that need several report pages disconnect and build a
        // database with 150.
        baza(3);
        UzytPoziom = QStringLiteral("E+W");
        RapStyl = RapStylRec();
        DrukarkaBiezacaUstaw(Drukarka);
        m_wydruki.clear();
        m_bledy.clear();
        // A fresh, shown owner for each test; cleanup deletes it.
        m_owner = new QWidget;
        m_owner->show();
        // Error reports are recorded instead of shown; cleanup fails the test if any arrived.
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    }

    void cleanup()
    {
        // A window left open is rejected first; drukarka shows that rejecting brings back the
        // printer used before.
        if (ReportPrintOkno())
            ReportPrintOkno()->reject();
        // Runs deferred deletes so the rejected window is gone before its owner is deleted and the
        // database is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_owner;
        ErrorShowSetHandler(m_poprzedni);
        BaseDisconnect();
        // Checked last, because a failing QVERIFY2 returns at once; the disconnect and handler
        // reset above have already run by then.
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(u',')));
    }

    // Every caller of the main window: the buttons shown, enabled and pressed, the set listed with its
    // templates, the main window disabled while the window is open and enabled again at its close.
    void otwarcie_data()
    {
        QTest::addColumn<QString>("dok");
        QTest::addColumn<QString>("rap");
        QTest::addColumn<QString>("tytul");
        // Empty means no remembered group, so the window picks its default.
        QTest::addColumn<QString>("opcja");     // remembered "Opcja"
        QTest::addColumn<QString>("przyciski"); // shown, enabled, pressed of buttons 1-3 as "+"/"-"
        QTest::addColumn<QString>("zestaw");
        // Dokument and Kartoteka shown, Raport hidden; both shown buttons enabled; Dokument
        // pressed, so the set is the document's own, KVKWP.
        QTest::newRow("pracownicy") << "KVKWP"
                                    << "SWPRA"
                                    << "Wydruk - Pracownicy"
                                    << ""
                                    << "+-+|+-+|+--"
                                    << "KVKWP";
        // With no document, the Dokument button is shown but disabled and Kartoteka is pressed, so
        // the set is the report's own, KVKAR.
        QTest::newRow("przedmioty") << ""
                                    << "KVKAR"
                                    << "Wydruk - Przedmioty użytkowników"
                                    << ""
                                    << "+-+|--+|--+"
                                    << "KVKAR";
        QTest::newRow("pracownik") << "KVKWP"
                                   << "LIPRA"
                                   << "Wydruk - Pracownik"
                                   << ""
                                   << "+-+|+-+|+--"
                                   << "KVKWP";
        QTest::newRow("sprzet") << "DOKPP"
                                << "KVKWP"
                                << "Wydruk - Przedmioty użytkownika"
                                << ""
                                << "+-+|+-+|+--"
                                << "DOKPP";
        QTest::newRow("magazyn") << "DOMAG"
                                 << "MAKVI"
                                 << "Wydruk - Magazyn"
                                 << ""
                                 << "+-+|+-+|+--"
                                 << "DOMAG";
        QTest::newRow("kosz") << "DOKOS"
                              << "KOKVI"
                              << "Wydruk - Koszt"
                              << ""
                              << "+-+|+-+|+--"
                              << "DOKOS";
        // Reports show Dokument and Raport, but only Raport is enabled and pressed.
        QTest::newRow("kartoteka") << ""
                                   << "RPKAR"
                                   << "Raport - Kartoteka wyposażenia"
                                   << ""
                                   << "++-|-+-|-+-"
                                   << "RPKAR";
        QTest::newRow("raport pracownicy") << ""
                                           << "RPPRA"
                                           << "Raport - Pracownicy"
                                           << ""
                                           << "++-|-+-|-+-"
                                           << "RPPRA";
        QTest::newRow("statystyka") << ""
                                    << "RPSTA"
                                    << "Raport - Zestawienie sumaryczne"
                                    << ""
                                    << "++-|-+-|-+-"
                                    << "RPSTA";
        // A remembered Kartoteka with Kartoteka available: Kartoteka is pressed and the set
        // becomes the report's, SWPRA.
        QTest::newRow("kartoteka zapamietana") << "KVKWP"
                                               << "SWPRA"
                                               << "Wydruk - Pracownicy"
                                               << "Kartoteka"
                                               << "+-+|+-+|--+"
                                               << "SWPRA";
        // A remembered Raport where Raport is hidden: the window falls back to Dokument and its
        // set, KVKWP.
        QTest::newRow("raport pod wydrukiem") << "KVKWP"
                                              << "SWPRA"
                                              << "Wydruk - Pracownicy"
                                              << "Raport"
                                              << "+-+|+-+|+--"
                                              << "KVKWP";
        // A remembered Kartoteka where Kartoteka is hidden: the window stays on Raport.
        QTest::newRow("kartoteka pod raportem") << ""
                                                << "RPPRA"
                                                << "Raport - Pracownicy"
                                                << "Kartoteka"
                                                << "++-|-+-|-+-"
                                                << "RPPRA";
    }
    void otwarcie()
    {
        QFETCH(QString, dok);
        QFETCH(QString, rap);
        QFETCH(QString, tytul);
        QFETCH(QString, opcja);
        QFETCH(QString, przyciski);
        QFETCH(QString, zestaw);
        // Stored under the window title before opening, so the new window reads it; the empty
        // string covers the default rows.
        RepReportKeySave(tytul, QStringLiteral("Opcja"), opcja);
        // Every caller gets the same two parameters.
        rapPrint* okno = otworz(dok, rap, tytul, {1.0, QStringLiteral("Nowak Anna")});
        QVERIFY(okno);
        QCOMPARE(okno->windowTitle(), tytul);
        QVERIFY(!m_owner->isEnabled());
        QVERIFY(okno->isEnabled());
        const QList<QAction*> a{okno->przyciskDokument(), okno->przyciskRaport(), okno->przyciskKartoteka()};
        const QStringList oczekiwane = przyciski.split(u'|');
        // Builds the same three-part string from the actions: part 0 visibility, part 1 enabled,
        // part 2 checked, one character per button in the order Dokument, Raport, Kartoteka.
        QStringList stan(3);
        for (QAction* b : a) {
            stan[0] += b->isVisible() ? u'+' : u'-';
            stan[1] += b->isEnabled() ? u'+' : u'-';
            stan[2] += b->isChecked() ? u'+' : u'-';
        }
        QCOMPARE(stan, oczekiwane);
        QCOMPARE(okno->stan.MasSzab, zestaw);
        auto* lista = kontrolka<QListWidget>(okno, "lstSzablon");
        QCOMPARE(lista->count(), okno->stan.szablony.size());
        QVERIFY(lista->count() > 0);
        QVERIFY(okno->Szablon().startsWith(QLatin1String("rap")));
        QVERIFY(kontrolka<QPushButton>(okno, "cmdDrukuj")->isEnabled());
        okno->reject();
        QVERIFY(m_owner->isEnabled());
        // The window may still be registered until its deferred deletion, so the check passes if
        // none is registered, another one is, or this one is hidden.
        QVERIFY(!ReportPrintOkno() || ReportPrintOkno() != okno || !okno->isVisible());
    }

    // Every caller's window shows each template title whole at its first opening, in either group, and
    // stays within the screen.
    void tytulyCale()
    {
        for (const auto& [dok, rap, tytul] : {std::tuple{"KVKWP", "SWPRA", "Wydruk - Pracownicy"},
                                              std::tuple{"", "KVKAR", "Wydruk - Przedmioty użytkowników"},
                                              std::tuple{"KVKWP", "LIPRA", "Wydruk - Pracownik"},
                                              std::tuple{"DOKPP", "KVKWP", "Wydruk - Przedmioty użytkownika"},
                                              std::tuple{"DOMAG", "MAKVI", "Wydruk - Magazyn"},
                                              std::tuple{"DOKOS", "KOKVI", "Wydruk - Koszt"},
                                              std::tuple{"", "RPKAR", "Raport - Kartoteka wyposażenia"},
                                              std::tuple{"", "RPPRA", "Raport - Pracownicy"},
                                              std::tuple{"", "RPSTA", "Raport - Zestawienie sumaryczne"}}) {
            rapPrint* okno = otworz(QString::fromUtf8(dok), QString::fromUtf8(rap), QString::fromUtf8(tytul));
            // Waited for, so the geometry and scroll bars reflect the real layout on screen.
            QVERIFY(QTest::qWaitForWindowExposed(okno));
            auto* lista = kontrolka<QListWidget>(okno, "lstSzablon");
            // Nothing behind a horizontal scroll bar, the window within the screen.
            const auto cale = [&] {
                // Lets the layout settle, so the scroll bar is read after any group switch has
                // resized the list.
                QCoreApplication::processEvents();
                return lista->horizontalScrollBar()->maximum() == 0 &&
                       okno->frameGeometry().width() <= okno->screen()->availableGeometry().width();
            };
            QVERIFY2(cale(), tytul);
            // Chooses the other group: if Dokument is pressed, Raport when shown and otherwise
            // Kartoteka; if not, Dokument.
            QAction* inna = okno->przyciskDokument()->isChecked()
                                ? (okno->przyciskRaport()->isVisible() ? okno->przyciskRaport()
                                                                       : okno->przyciskKartoteka())
                                : okno->przyciskDokument();
            // A disabled group cannot be switched to; for example, the Przedmioty window has
            // Kartoteka pressed and its Dokument disabled.
            if (inna->isEnabled()) {
                inna->trigger();
                QVERIFY2(cale(), tytul);
            }
            okno->reject();
            // The deletion has to go through before the next otworz, so the next window is found
            // instead of this one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A document of a panel tree takes the items marked in the tree; other prints take none.
    void zaznaczonePanelu()
    {
        // A tree of three top-level nodes keyed W10, W11 and W12, with node 0 highlighted and node
        // 2 selected.
        struct Drzewo : ISprzetDrzewo
        {
            QString Nazwa() const override { return QStringLiteral("treeMagazyn"); }
            int LiczbaWezlow() const override { return 3; }
            QString Klucz(int w) const override { return QStringLiteral("W%1").arg(10 + w); }
            int Poziom(int) const override { return 0; }
            bool Podswietlony(int w) const override { return w == 0; }
            int Wybrany() const override { return 2; }
        };
        SprzetSelToTab(Drzewo());
        rapPrint* okno = otworz(QStringLiteral("DOMAG"), QStringLiteral("MAKVI"),
                                QStringLiteral("Wydruk - Magazyn"), {0, QStringLiteral("[Magazyn]")});
        QVERIFY(okno);
        // The keys come back without the W: selected node 2 gives 12, highlighted node 0 gives 10,
        // and node 1, neither selected nor highlighted, is left out.
        QCOMPARE(okno->stan.wybrane, (QList<qint32>{12, 10}));
        okno->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        okno =
            otworz(QStringLiteral("KVKWP"), QStringLiteral("SWPRA"), QStringLiteral("Wydruk - Pracownicy"));
        QVERIFY(okno);
        // A print that is not from the tree gets no items, even though the tree's marks were set
        // earlier.
        QCOMPARE(okno->stan.wybrane, QList<qint32>{});
        okno->reject();
    }

    // Without the right to print the window does not open.
    void bezUprawnien()
    {
        // Collects message boxes instead of showing them.
        FakeDesktop desktop;
        // Level E without W cannot print, unlike the E+W used elsewhere.
        UzytPoziom = QStringLiteral("E");
        QVERIFY(
            !otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia")));
        QCOMPARE(desktop.msgBoxes.size(), 1);
        // The refused window never disabled the owner.
        QVERIFY(m_owner->isEnabled());
    }

    // "Zapamiętaj ustawienia" stores the template and the group, and the next window opens on them.
    void zapamietanie()
    {
        FakeDesktop desktop;
        // The one question this flow asks is answered Yes.
        desktop.msgAnswers = {MsgAnswer::Yes};
        const QString tytul = QStringLiteral("Wydruk - Pracownicy");
        rapPrint* okno = otworz(QStringLiteral("KVKWP"), QStringLiteral("SWPRA"), tytul);
        okno->przyciskKartoteka()->trigger();
        auto* lista = kontrolka<QListWidget>(okno, "lstSzablon");
        // The last template, so the check below cannot pass merely because the window opens on its
        // first template.
        lista->setCurrentRow(lista->count() - 1);
        const QString klucz = okno->Szablon();
        okno->Zapamietaj();
        QCOMPARE(RegReportKeyRead(tytul, QStringLiteral("Opcja")), QStringLiteral("Kartoteka"));
        okno->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        okno = otworz(QStringLiteral("KVKWP"), QStringLiteral("SWPRA"), tytul);
        // Reopened, the window starts in the stored Kartoteka group, whose set is SWPRA, and on
        // the template chosen before.
        QCOMPARE(okno->stan.MasSzab, QStringLiteral("SWPRA"));
        QCOMPARE(okno->Szablon(), klucz);
    }

    // The runs that cannot print say why, print nothing and keep the window open after "Drukuj".
    void bledyWydruku_data()
    {
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<int>("przedmiotow");
        QTest::addColumn<QString>("komunikat");
        // An empty database, printed with the window's own Drukuj button.
        QTest::newRow("brak danych") << "" << 0 << "Brak danych  - nie można utworzyć raportu.";
        // A template key with no command, passed straight to RepPrint on a database with three
        // items.
        QTest::newRow("nieznany klucz")
            << "rapXXXXX9" << 3 << "Nieokreślona komenda SQL raportu dla szablonu: rapXXXXX9";
    }
    void bledyWydruku()
    {
        QFETCH(QString, klucz);
        QFETCH(int, przedmiotow);
        QFETCH(QString, komunikat);
        BaseDisconnect();
        baza(przedmiotow);
        FakeDesktop desktop;
        rapPrint* okno =
            otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia"));
        if (klucz.isEmpty()) {
            kontrolka<QPushButton>(okno, "cmdDrukuj")->click();
            // After the failure the window stays registered and open.
            QCOMPARE(ReportPrintOkno(), okno);
            QVERIFY(okno->isVisible());
        } else {
            bool powtorz = false;
            QVERIFY(!okno->RepPrint(QStringLiteral("Drukuj"), klucz, powtorz, false, 0, false, 0, 0));
        }
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(desktop.msgBoxes.at(0).text, komunikat);
        if (klucz.isEmpty())
            QCOMPARE(desktop.msgBoxes.at(0).title, QStringLiteral("Błąd tworzenia raportu"));
        QVERIFY(m_wydruki.isEmpty());
        // The progress bar never moved, because nothing was printed.
        QCOMPARE(kontrolka<QProgressBar>(okno, "barDruk")->value(), 0);
    }

    // Copies from the box or the call, collation and page ranges reach the printer as the PDF shows; a
    // template whose identifier is not stored prints without writing the database.
    void kopieIZakresy()
    {
        BaseDisconnect();
        // 150 items, so the report runs to at least three pages and the page range 2 to 3 below
        // exists.
        baza(150);
        rapPrint* okno =
            otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia"));
        const int przed = wierszeDbpar();
        kontrolka<QSpinBox>(okno, "upLiczbaKopi")->setValue(2);
        bool powtorz = false;
        const QString klucz = okno->Szablon();
        // With 0 copies in the call, the 2 in the box apply, so the PDF holds 2 × n pages.
        QVERIFY(okno->RepPrint(QStringLiteral("Drukuj"), klucz, powtorz, false, 0, false, 0, 0));
        // Three collated copies of pages 2 to 3 from the call: 3 × 2 = 6 pages, printed on the
        // current printer.
        QVERIFY(okno->RepPrint(QStringLiteral("Drukuj"), klucz, powtorz, false, 3, true, 2, 3));
        QCOMPARE(m_wydruki.size(), 2);
        const int n = m_wydruki.at(0).stronRaportu;
        QVERIFY2(n >= 3, qPrintable(QString::number(n)));
        QCOMPARE(m_wydruki.at(0).kopie, 2);
        QCOMPARE(m_wydruki.at(0).stronPdf, 2 * n);
        QCOMPARE(m_wydruki.at(1).stronPdf, 6);
        QCOMPARE(m_wydruki.at(1).drukarka, Drukarka);
        // Printing a template whose identifier is not stored wrote no row to dbpar.
        QCOMPARE(wierszeDbpar(), przed);
    }

    // A printer chosen in the list serves this window's prints; the one in use before comes back at the
    // close. Without a printer printing says so and the preview still works.
    void drukarka()
    {
        FakeDesktop desktop;
        rapPrint* okno =
            otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia"));
        // Choosing a printer makes it current at once, before any print.
        kontrolka<QComboBox>(okno, "cmbPrinter")->setCurrentText(Inna);
        QCOMPARE(DrukarkaBiezaca(), Inna);
        bool powtorz = false;
        QVERIFY(okno->RepPrint(QStringLiteral("Drukuj"), okno->Szablon(), powtorz, false, 1, false, 0, 0));
        QCOMPARE(m_wydruki.value(0).drukarka, Inna);
        okno->reject();
        // Closing the window brings back the printer that was current when it opened.
        QCOMPARE(DrukarkaBiezaca(), Drukarka);

        // With no current printer, the next window has nothing to print on.
        DrukarkaBiezacaUstaw(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        okno = otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia"));
        QVERIFY(!okno->RepPrint(QStringLiteral("Drukuj"), okno->Szablon(), powtorz, false, 1, false, 0, 0));
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QVERIFY(desktop.msgBoxes.at(0).text.contains(QStringLiteral("drukarki")));
        ModalDriver modal;
        // Closes the preview as soon as it opens, so RepPrint returns.
        modal.expect(QStringLiteral("rapView"), [](QWidget* w) { w->close(); });
        QVERIFY(okno->RepPrint(QStringLiteral("Podglad"), okno->Szablon(), powtorz, false, 0, false, 0, 0));
        QVERIFY(modal.done());
        // The preview printed nothing; the only print is the one from the first window.
        QCOMPARE(m_wydruki.size(), 1);
    }

    // The preview pages, zooms and prints a fresh run with the dialog's range and copies, keeping its own
    // pages; its close gives the print window back.
    void podglad()
    {
        BaseDisconnect();
        baza(150);
        FakeDesktop desktop;
        // The print dialog asks for pages 2 to 3 in two collated copies, which is 2 × 2 = 4 pages.
        desktop.onPrintDialog = [](QPrinter& p) {
            p.setPrintRange(QPrinter::PageRange);
            p.setFromTo(2, 3);
            p.setCopyCount(2);
            p.setCollateCopies(true);
            return true;
        };
        rapPrint* okno =
            otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia"));
        ModalDriver modal;
        int stron = 0;
        modal.expect(QStringLiteral("rapView"), [&](QWidget* w) {
            auto* v = qobject_cast<rapView*>(w);
            stron = v->Stron();
            QCOMPARE(v->Strona(), 1);
            v->ViewKomenda(QStringLiteral("Last"));
            QCOMPARE(v->Strona(), stron);
            // Next on the last page stays there.
            v->ViewKomenda(QStringLiteral("Next"));
            QCOMPARE(v->Strona(), stron);
            v->ViewKomenda(QStringLiteral("First"));
            // Prev on the first page stays on page 1.
            v->ViewKomenda(QStringLiteral("Prev"));
            QCOMPARE(v->Strona(), 1);
            v->StronaWpisz(QStringLiteral("3"));
            QCOMPARE(v->poleStrony()->text(), QStringLiteral("3"));
            // Zero, negative and non-numeric entries are ignored, so the page stays 3.
            for (const char* zly : {"0", "-2", "abc"})
                v->StronaWpisz(QString::fromLatin1(zly));
            QCOMPARE(v->Strona(), 3);
            // An entry past the end goes to the last page, and the box shows that page number.
            v->StronaWpisz(QStringLiteral("9999"));
            QCOMPARE(v->poleStrony()->text(), QString::number(stron));
            v->ViewKomenda(QStringLiteral("Page"));
            QVERIFY(v->przycisk(QStringLiteral("Page"))->isChecked());
            // The box shows the level the page is drawn at.
            QVERIFY(v->Zoom() > 0 && v->Zoom() < 100);
            QCOMPARE(v->poleZoom()->currentText(), QString::number(v->Zoom()));
            // On a portrait page, fitting the width draws larger than fitting the whole page.
            const int calaStrona = v->Zoom();
            v->ViewKomenda(QStringLiteral("Width"));
            QVERIFY(v->Zoom() > calaStrona);
            QCOMPARE(v->poleZoom()->currentText(), QString::number(v->Zoom()));
            v->ViewKomenda(QStringLiteral("Page"));
            // An entry of 0 leaves the fit-page mode on, while 150 turns it off and sets exactly
            // that level.
            v->ZoomWpisz(QStringLiteral("0"));
            QVERIFY(v->przycisk(QStringLiteral("Page"))->isChecked());
            v->ZoomWpisz(QStringLiteral("150"));
            QVERIFY(!v->przycisk(QStringLiteral("Page"))->isChecked());
            QCOMPARE(v->Zoom(), 150);
            // Printing from the preview goes through the print dialog and leaves the preview on
            // the same number of pages.
            v->ViewKomenda(QStringLiteral("Print"));
            QCOMPARE(v->Stron(), stron);
            w->close();
        });
        bool powtorz = false;
        QVERIFY(okno->RepPrint(QStringLiteral("Podglad"), okno->Szablon(), powtorz, false, 0, false, 0, 0));
        QVERIFY(modal.done());
        QVERIFY(stron >= 3);
        QCOMPARE(desktop.printDialogs, 1);
        QCOMPARE(m_wydruki.size(), 1);
        QCOMPARE(m_wydruki.at(0).stronPdf, 4);
        // With the preview closed, the print window is usable again.
        QVERIFY(okno->isEnabled());
    }

    // The preview opens with the whole width of the page in view, portrait or landscape, and its print
    // button shows a printer, not the save picture.
    void podgladRozmiar()
    {
        // A portrait and a landscape page, each with two blank pages.
        for (const QSizeF papier : {QSizeF(11906, 16838), QSizeF(16838, 11906)}) {
            report::PageModel strony;
            strony.pageSize = papier;
            strony.pages.resize(2);
            rapView v(strony, nullptr);
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            auto* przewijanie = v.findChild<QScrollArea*>(QStringLiteral("CRView"));
            QVERIFY(przewijanie);
            QCOMPARE(przewijanie->horizontalScrollBar()->maximum(), 0);
            // The page fills more than nine tenths of the viewport's width while needing no
            // horizontal scrolling.
            QVERIFY(przewijanie->widget()->width() > przewijanie->viewport()->width() * 9 / 10);
            QCOMPARE(v.poleZoom()->currentText(), QString::number(v.Zoom()));
            // The print button's icon must exist and must differ from the style's save icon.
            const QImage ikona = v.przycisk(QStringLiteral("Print"))->icon().pixmap(16).toImage();
            QVERIFY(ikona != v.style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16).toImage());
            QVERIFY(!ikona.isNull());
        }
    }

    // Every caption of the parameter grid is shown whole on one line, with room for the values beside.
    void siatkaParametrow()
    {
        rapPrint* okno =
            otworz(QString(), QStringLiteral("RPKAR"), QStringLiteral("Raport - Kartoteka wyposażenia"));
        QVERIFY(okno->stan.params.size() > 0);
        auto* siatka = kontrolka<QTableWidget>(okno, "parParam");
        QVERIFY(!siatka->wordWrap());
        QVERIFY(siatka->rowCount() > 0);
        for (int r = 0; r < siatka->rowCount(); ++r) {
            const QTableWidgetItem* podpis = siatka->item(r, 0);
            QVERIFY(podpis);
            // Each caption must be narrower than the caption column, given that word wrap is off.
            QVERIFY2(siatka->fontMetrics().horizontalAdvance(podpis->text()) < siatka->columnWidth(0),
                     qPrintable(podpis->text()));
        }
        // Leaves more than 100 pixels beside the captions for the values.
        QVERIFY(siatka->minimumWidth() > siatka->columnWidth(0) + 100);
    }

    // The print window starts with no parameters; a group with none leaves the list empty.
    void parametryPuste()
    {
        // Built directly rather than through the report services, so no caller has set any
        // parameters.
        rapPrint okno(m_owner);
        QVERIFY(okno.stan.params.isEmpty());
    }

    // A list template prints exactly the rows its list window shows, with the quick filter, the stored
    // filter (its values bound) and the sort, and the window's filter description; once the list is
    // closed the print says so instead of printing the rows of before.
    void drukListy_data()
    {
        QTest::addColumn<QString>("okno");
        QTest::addColumn<QString>("szablon");
        QTest::addColumn<QString>("szybki");
        QTest::addColumn<QString>("zapisany");
        QTest::addColumn<QList<qint32>>("wiersze");
        QTest::newRow("przedmioty") << "karKVKAR"
                                    << "rapKVKAR6"
                                    << "Przedmiot"
                                    << " And ( kvkar.numkvi <> 'KV/2' )" << QList<qint32>{4, 3, 1};
        QTest::newRow("pracownicy") << "karSWPRA"
                                    << "rapSWPRA1"
                                    << "Now"
                                    << " And ( swpra.numpok = '12' )" << QList<qint32>{3, 1};
    }
    void drukListy()
    {
        QFETCH(QString, okno);
        QFETCH(QString, szablon);
        QFETCH(QString, szybki);
        QFETCH(QString, zapisany);
        QFETCH(QList<qint32>, wiersze);
        FakeDesktop desktop;
        // The list windows read their sort order from the program's parameters.
        RegPakietKeyCreate();
        // Opened right after being created, so the list windows find the parameters they read.
        RegPakietKeyOpen();
        for (const char* sql :
             {"INSERT INTO swgpc (Indgpc, Nazwa) VALUES (1, 'Biuro')",
              "INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Zarząd')",
              "INSERT INTO swpra (Indpra, Nazwisko, Imie, Indgpc, Indkom, Numpok) VALUES "
              "(1, 'Nowak', 'Anna', 1, 1, '12'), (2, 'Nowicki', 'Jan', 1, 1, '14'), "
              "(3, 'Nowacki', 'Piotr', 1, 1, '12'), (4, 'Kowalski', 'Adam', 1, 1, '12')",
              "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Indgkv, Indskv, Ilosc, Cenazak, Numkvi) "
              "VALUES (4, 1, 'Przedmiot 4', 1, 1, 1, 1, 5, 'KV/4'), (5, 1, 'Szafa', -1, 1, 1, 1, 5, 'KV/5')"})
            BazaDatabase.Execute(QString::fromUtf8(sql), {}, jet::dbFailOnError);
        KartotekaOkno* lista = nullptr;
        if (okno == QLatin1String("karKVKAR")) {
            // The quick filter goes into the list's own box before the first refresh.
            auto* k = new karKVKAR;
            k->txtNazwa()->setText(szybki);
            lista = k;
        } else {
            auto* k = new karSWPRA;
            k->txtNazwisko()->setText(szybki);
            lista = k;
        }
        // Registers the list as open; the print looks it up there, which is why Unload below makes
        // it fail.
        WindowRegistry::Load(lista);
        lista->KarRefresh(false);
        // The second refresh adds the stored filter, with the description part Zapisany; and the
        // name Mój.
        lista->KarRefresh(true, zapisany, QString(), QStringLiteral("Zapisany; "), QStringLiteral("Mój"));
        // Sorted by the key, descending.
        emit lista->grid()->horizontalHeader()->sectionClicked(0);
        // If one click did not give the expected order, a second click on the same header reverses
        // it.
        if (kluczeListy(*lista) != wiersze)
            emit lista->grid()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(kluczeListy(*lista), wiersze);
        // The list's query carries exactly one parameter.
        QVERIFY(lista->Zapytanie().params.size() == 1);

        const bool przedmioty = okno == QLatin1String("karKVKAR");
        rapPrint* druk = przedmioty ? otworz(QString(), QStringLiteral("KVKAR"),
                                             QStringLiteral("Wydruk - Przedmioty użytkowników"), {1})
                                    : otworz(QStringLiteral("KVKWP"), QStringLiteral("SWPRA"),
                                             QStringLiteral("Wydruk - Pracownicy"), {1, 1});
        // Switches to Kartoteka, the group holding the list templates.
        druk->przyciskKartoteka()->trigger();
        bool powtorz = false;
        QVERIFY(druk->RepPrint(QStringLiteral("Drukuj"), szablon, powtorz, false, 0, false, 0, 0));
        // The printed rows are the shown rows, in the same order.
        QCOMPARE(kluczeRaportu(*druk, przedmioty ? "indkvi" : "indpra"), wiersze);
        QCOMPARE(druk->stan.listaOpis, lista->FiltrOpis());
        QVERIFY(druk->stan.listaOpis.endsWith(QLatin1String("; Zapisany; ")));
        QCOMPARE(m_wydruki.size(), 1);

        // The list closed: nothing is printed from the query it had.
        WindowRegistry::Unload(lista);
        // Runs deferred deletes so the unloaded list is really gone before printing again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!druk->RepPrint(QStringLiteral("Drukuj"), szablon, powtorz, false, 0, false, 0, 0));
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(desktop.msgBoxes.at(0).text,
                 QStringLiteral("Lista, z której drukuje się ten raport, nie jest otwarta."));
        QCOMPARE(m_wydruki.size(), 1);
    }

    // The identifiers: read without adding rows, written only for the rows changed, never on a read-only
    // database; the next print carries the new one.
    void identyfikatory()
    {
        FakeDesktop desktop;
        // Stored before the count, so only rows added by the window are measured.
        BaseParSave(BazaDatabase, QStringLiteral("rapA"), QStringLiteral("F-1"));
        const int przed = wierszeDbpar();
        {
            rapIdent okno;
            okno.OdczytIdent(QStringLiteral("A"), QStringLiteral("rapA"));
            okno.OdczytIdent(QStringLiteral("B"), QStringLiteral("rapB"));
            okno.OdczytIdent(QStringLiteral("C"), QStringLiteral("rapC"));
            // Reading two identifiers that have no row created no rows.
            QCOMPARE(wierszeDbpar(), przed);
            auto* grid = kontrolka<VorParam>(&okno, "gridIdent");
            // Grid rows start at 1 and follow the reading order: row 1 is A, row 2 is B.
            QCOMPARE(grid->RowValue(1).toString(), QStringLiteral("F-1"));
            grid->SetRowValue(2, QStringLiteral("DOK/7"));
            QVERIFY(okno.IdentZapisz());
        }
        // Only the changed row was written: one new row for rapB, rapA untouched, and no row for
        // rapC.
        QCOMPARE(wierszeDbpar(), przed + 1);
        QCOMPARE(BaseParFind(BazaDatabase, QStringLiteral("rapB")).value_or(QString()),
                 QStringLiteral("DOK/7"));
        QVERIFY(!BaseParFind(BazaDatabase, QStringLiteral("rapC")));

        // A user who may only view (and print) changes no identifier.
        UzytPoziom = QStringLiteral("P+W");
        {
            rapIdent podglad;
            podglad.OdczytIdent(QStringLiteral("A"), QStringLiteral("rapA"));
            // A user at level P+W sees the save button disabled.
            QVERIFY(!kontrolka<QPushButton>(&podglad, "cmdZapisz")->isEnabled());
            kontrolka<VorParam>(&podglad, "gridIdent")->SetRowValue(1, QStringLiteral("zmiana"));
            // Calling the save anyway refuses with a message and writes nothing.
            QVERIFY(!podglad.IdentZapisz());
            QCOMPARE(desktop.msgBoxes.size(), 1);
            QCOMPARE(desktop.msgBoxes.at(0).text,
                     QStringLiteral("Nie masz uprawnień do zmiany identyfikatorów raportów."));
        }
        UzytPoziom = QStringLiteral("E+W");
        // Cleared so the read-only check below counts only its own message.
        desktop.msgBoxes.clear();
        QCOMPARE(BaseParFind(BazaDatabase, QStringLiteral("rapA")).value_or(QString()),
                 QStringLiteral("F-1"));

        const QString sciezka = BazaDatabase.Name();
        BaseDisconnect();
        // Reconnected read-only: the third argument is true.
        QVERIFY(BaseConnect(sciezka, QString(), true));
        rapIdent tylkoOdczyt;
        tylkoOdczyt.OdczytIdent(QStringLiteral("A"), QStringLiteral("rapA"));
        kontrolka<VorParam>(&tylkoOdczyt, "gridIdent")->SetRowValue(1, QStringLiteral("zmiana"));
        // On a read-only database the save refuses, shows one message, and leaves F-1 in place.
        QVERIFY(!tylkoOdczyt.IdentZapisz());
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(BaseParFind(BazaDatabase, QStringLiteral("rapA")).value_or(QString()),
                 QStringLiteral("F-1"));
    }
};

QTEST_MAIN(tst_rapPrint)
#include "tst_rapPrint.moc"
