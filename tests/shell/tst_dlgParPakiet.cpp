/*
 * Qt Test suite that drives the program-parameters dialog through its named child controls and
 * checks what it loads, validates and saves. Before each test, init writes the Poczatek values
 * under ProgramKey, reloads them and resets the globals a save changes. Tests build FakeMainWindow
 * and FakeDesktop first: the desktop answers colour and folder pickers from queued answers and
 * records message boxes. Most tests take a snapshot with ustawienia before pressing OK or calling
 * Zapisz, then compare the stored settings and the program globals afterwards. cleanup closes any
 * database a test opened.
 */
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "IGridRefresh.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "SettingsStore.h"
#include "Strukton.h"
#include "VorClick.h"
#include "VorColor.h"
#include "VorCombo.h"
#include "VorUpDown.h"
#include "dlgParPakiet.h"

#include <sqlite3.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The settings the dialog edits, as they stand before every test.
const QList<std::pair<QString, QString>> Poczatek = {
    {QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("1")},
    {QStringLiteral("Instancje"), QStringLiteral("0")},
    {QStringLiteral("Bez MAPI"), QStringLiteral("2")},
    {QStringLiteral("Popraw2Click"), QStringLiteral("0")},
    {QStringLiteral("Nie zamykaj"), QStringLiteral("1")},
    {QStringLiteral("Auto Refresh"), QStringLiteral("15")},
    {QStringLiteral("Rozmiar czcionki kartoteki"), QStringLiteral("12")},
    {QStringLiteral("Rozmiar czcionki slownika"), QStringLiteral("14")},
    {QStringLiteral("Kolor tla"), QStringLiteral("-2147483624")},
    {QStringLiteral("Uzytkownik"), QStringLiteral("XY")},
    {QStringLiteral("Okno start"), QStringLiteral("Panel")},
    {QStringLiteral("Rozmiar MDI"), QStringLiteral("1024x768")},
    {QStringLiteral("Folder baza"), QString()},
    {QStringLiteral("Folder archiwum"), QString()},
    {QStringLiteral("Folder roboczy"), QString()},
    {QStringLiteral("Folder pomoc"), QString()},
    {QStringLiteral("Folder dokumenty"), QString()},
    {QStringLiteral("Folder raport"), QString()},
    {QStringLiteral("Folder pakiet"), QString()},
};

// Reads the stored value of every name in Poczatek from ProgramKey as a string, so two snapshots
// compare equal only when none of these settings changed.
QMap<QString, QString> ustawienia()
{
    QMap<QString, QString> m;
    for (const auto& [nazwa, wartosc] : Poczatek)
        m[nazwa] = RegValueGet(ProgramKey, nazwa).toString();
    return m;
}

// Finds a dialog child by object name; qFatal stops the whole run when it is missing, so a renamed
// control fails at once instead of giving a null pointer.
template <class W> W* kontrolka(const QDialog& d, const char* nazwa)
{
    W* w = d.findChild<W*>(QString::fromLatin1(nazwa));
    if (!w)
        qFatal("no control %s", nazwa);
    return w;
}

// A list window that counts how often it applied the font sizes.
class Lista : public QWidget, public IGridRefresh
{
public:
    // The object name is fixed in the constructor; zapisStosujeZmiany registers this window with
    // FormLoad and expects exactly one GridRefresh call after a save.
    Lista() { setObjectName(QStringLiteral("karKVKAR")); }
    int odswiezenia = 0;
    void GridRefresh() override { ++odswiezenia; }
};

} // namespace

// m_dir belongs to the test object, so it lives for the whole run and the folders made by folder()
// persist from one test to the next.
class tst_dlgParPakiet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // mkpath also succeeds when the folder already exists, so tests may ask for the same name
    // twice; the result uses native separators, the form the boxes' text is compared against.
    QString folder(const QString& nazwa)
    {
        QDir(m_dir.path()).mkpath(nazwa);
        return QDir::toNativeSeparators(m_dir.filePath(nazwa));
    }

private slots:
    // Writes the values first and opens the key afterwards, so the loaded options match Poczatek;
    // KolorTla and AppHelpFile are reset because a save in an earlier test changes them.
    void init()
    {
        RegPakietKeyCreate();
        for (const auto& [nazwa, wartosc] : Poczatek)
            RegSave(ProgramKey, nazwa, wartosc);
        RegPakietKeyOpen();
        KolorTla = QStringLiteral("-2147483624");
        AppHelpFile.clear();
    }
    // Only uzytkownicyBazy connects a database; the check lets every other test skip the
    // disconnect.
    void cleanup()
    {
        if (BazaDatabase)
            BaseDisconnect();
    }

    void ladowanie()
    {
        // These overrides are written before the key is reopened, so the dialog constructed below
        // sees them as the stored values.
        RegSave(ProgramKey, QStringLiteral("Kolor tla"), QStringLiteral("255"));
        RegSave(ProgramKey, QStringLiteral("Folder roboczy"), QStringLiteral("/tmp"));
        RegPakietKeyOpen();
        FakeDesktop desktop;
        dlgParPakiet d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Parametry programu"));
        QCOMPARE(kontrolka<QTabWidget>(d, "tabPar")->currentIndex(), 0);
        QVERIFY(kontrolka<QCheckBox>(d, "cbZapiszWyjscie")->isChecked());
        QVERIFY(!kontrolka<QCheckBox>(d, "cbInstancje")->isChecked());
        QVERIFY(!kontrolka<QCheckBox>(d, "cbPopraw")->isChecked());
        QVERIFY(kontrolka<QCheckBox>(d, "cbNieZamykaj")->isChecked());
        // A stored "Bez MAPI" value of 2 is shown as the Outlook entry.
        QCOMPARE(kontrolka<VorCombo>(d, "cmbPoczta")->currentText(), QStringLiteral("Outlook"));
        QCOMPARE(kontrolka<VorCombo>(d, "cmbRozmiar")->currentText(), QStringLiteral("1024x768"));
        QCOMPARE(kontrolka<VorCombo>(d, "cmbKarFontSize")->Value().toString(), QStringLiteral("12"));
        QCOMPARE(kontrolka<VorCombo>(d, "cmbSloFontSize")->Value().toString(), QStringLiteral("14"));
        QCOMPARE(kontrolka<VorCombo>(d, "cmbOkno")->Value().toString(), QStringLiteral("Panel"));
        QCOMPARE(kontrolka<VorClick>(d, "txtFolderTemp")->Text(), QStringLiteral("/tmp"));
        // A stored refresh of 15 minutes is non-zero, so the checkbox is ticked and the minutes
        // box is enabled.
        QVERIFY(kontrolka<QCheckBox>(d, "cbAutoRefresh")->isChecked());
        QVERIFY(kontrolka<VorUpDown>(d, "txtAutoRefresh")->isEnabled());
        QCOMPARE(kontrolka<VorUpDown>(d, "txtAutoRefresh")->Value(), 15);
        // The preview shows the stored colour (0x0000FF is red).
        QCOMPARE(kontrolka<QPlainTextEdit>(d, "txtPole")->palette().color(QPalette::Base), QColor(Qt::red));
        // No database is open: the stored default user is still offered and chosen.
        QCOMPARE(kontrolka<VorCombo>(d, "cmbUzyt")->Value().toString(), QStringLiteral("XY"));
        // Loading alone counts as no edit, so Zastosuj starts disabled.
        QVERIFY(!kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
    }

    // OK with nothing changed writes every setting back as it was: the colour keeps its signed form and a
    // default user the open database does not list is kept.
    void bezZmianZapisujeTakSamo()
    {
        FakeMainWindow main;
        FakeDesktop desktop;
        const QMap<QString, QString> przed = ustawienia();
        dlgParPakiet d;
        kontrolka<QPushButton>(d, "cmdOk")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(ustawienia(), przed);
        // The program-wide colour string also keeps its negative signed form after the round trip.
        QCOMPARE(KolorTla, QStringLiteral("-2147483624"));
        QVERIFY(desktop.msgBoxes.isEmpty());
    }

    // Two wrong folders: only the first is reported, its tab and box are shown, and nothing is written,
    // neither in the settings nor in the running program.
    void dwaBledneFoldery()
    {
        FakeMainWindow main;
        FakeDesktop desktop;
        // The queued colour is what the picker returns when kolTlo is clicked below.
        desktop.colorAnswers << QColor(Qt::blue);
        const QMap<QString, QString> przed = ustawienia();
        dlgParPakiet d;
        // The package folder is created and exists; "brak1" and "brak2" are never created, so both
        // the base and the temp folder are invalid.
        kontrolka<VorClick>(d, "txtFolderPakiet")->SetText(folder(QStringLiteral("pakiet")));
        kontrolka<VorClick>(d, "txtFolderBaza")->SetText(m_dir.filePath(QStringLiteral("brak1")));
        kontrolka<VorClick>(d, "txtFolderTemp")->SetText(m_dir.filePath(QStringLiteral("brak2")));
        kontrolka<VorColor>(d, "kolTlo")->click();
        kontrolka<QCheckBox>(d, "cbInstancje")->setChecked(true);
        kontrolka<VorCombo>(d, "cmbPoczta")->SetValue(QStringLiteral("1"));
        kontrolka<VorCombo>(d, "cmbUzyt")->SetValue(QVariant());
        kontrolka<VorCombo>(d, "cmbRozmiar")->SetValue(QStringLiteral("640x480"));

        // Both folders are wrong, but only the base folder is reported, so validation stops at the
        // first bad folder.
        kontrolka<QPushButton>(d, "cmdOk")->click();
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(desktop.msgBoxes[0].text,
                 QStringLiteral("Błędny folder bazy. Wprowadź istniejący folder i spróbuj ponownie."));
        QCOMPARE(desktop.msgBoxes[0].title, QStringLiteral("Błąd zapisu folderu"));
        QCOMPARE(desktop.msgBoxes[0].style, Msg::OK | Msg::Exclamation);
        // Tab 1 is the one that holds the folder boxes.
        QCOMPARE(kontrolka<QTabWidget>(d, "tabPar")->currentIndex(), 1);
        // Focus may land on the box itself or on a widget inside it, so either case passes.
        QVERIFY(kontrolka<VorClick>(d, "txtFolderBaza")->isAncestorOf(d.focusWidget()) ||
                d.focusWidget() == kontrolka<VorClick>(d, "txtFolderBaza"));
        QCOMPARE(ustawienia(), przed);
        QCOMPARE(KolorTla, QStringLiteral("-2147483624"));
        QCOMPARE(OptBezMapi, QStringLiteral("2"));
        QVERIFY(FolderPakiet.isEmpty());
        QCOMPARE(RozmiarMdi, QStringLiteral("1024x768"));
        // The rejected save keeps the edits, so Zastosuj stays enabled.
        QVERIFY(kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
    }

    // A full save writes every setting, updates the running program and applies the help file, the
    // refresh timer, the window size and the list fonts at once; the dialog opened again shows it.
    void zapisStosujeZmiany()
    {
        FakeMainWindow main;
        main.show();
        Lista lista;
        // Registering the list window lets the save reach it; its counter records how many times
        // the font sizes were applied.
        FormLoad(&lista);
        FakeDesktop desktop;
        // The colour is stored with red in the low byte: 0x56·65536 + 0x34·256 + 0x12 = 0x563412 =
        // 5649426, the value checked below.
        const QColor kolor(0x12, 0x34, 0x56);
        desktop.colorAnswers << kolor;
        const QString pomoc = folder(QStringLiteral("pomoc"));
        {
            dlgParPakiet d;
            kontrolka<VorColor>(d, "kolTlo")->click();
            QCOMPARE(kontrolka<QPlainTextEdit>(d, "txtPole")->palette().color(QPalette::Base), kolor);
            QVERIFY(kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
            kontrolka<VorClick>(d, "txtFolderPomoc")->SetText(pomoc);
            kontrolka<VorClick>(d, "txtFolderArch")->SetText(folder(QStringLiteral("archiwum")));
            kontrolka<QCheckBox>(d, "cbZapiszWyjscie")->setChecked(false);
            kontrolka<QCheckBox>(d, "cbPopraw")->setChecked(true);
            kontrolka<VorUpDown>(d, "txtAutoRefresh")->SetValue(5);
            kontrolka<VorCombo>(d, "cmbPoczta")->SetValue(QStringLiteral("3"));
            kontrolka<VorCombo>(d, "cmbKarFontSize")->SetValue(QStringLiteral("17"));
            kontrolka<VorCombo>(d, "cmbRozmiar")->SetValue(QStringLiteral("800x600"));
            kontrolka<VorCombo>(d, "cmbOkno")->SetValue(QStringLiteral("Pracownicy"));
            kontrolka<VorCombo>(d, "cmbUzyt")->SetValue(QVariant());
            // Zapisz is called directly; it returns true on success and clears the pending-changes
            // state of Zastosuj.
            QVERIFY(d.Zapisz());
            QVERIFY(!kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
        }
        const QMap<QString, QString> po = ustawienia();
        QCOMPARE(po[QStringLiteral("Kolor tla")], QString::number(0x563412));
        QCOMPARE(KolorTla, QString::number(0x563412));
        QCOMPARE(po[QStringLiteral("Zapisz przy wyjsciu")], QStringLiteral("0"));
        QCOMPARE(po[QStringLiteral("Popraw2Click")], QStringLiteral("1"));
        QCOMPARE(po[QStringLiteral("Auto Refresh")], QStringLiteral("5"));
        QCOMPARE(po[QStringLiteral("Bez MAPI")], QStringLiteral("3"));
        QCOMPARE(po[QStringLiteral("Rozmiar czcionki kartoteki")], QStringLiteral("17"));
        QCOMPARE(po[QStringLiteral("Rozmiar MDI")], QStringLiteral("800x600"));
        QCOMPARE(po[QStringLiteral("Okno start")], QStringLiteral("Pracownicy"));
        QCOMPARE(po[QStringLiteral("Uzytkownik")], QString());
        QCOMPARE(po[QStringLiteral("Folder pomoc")], pomoc);
        // The help folder is written under SuiteKey as well as under ProgramKey.
        QCOMPARE(RegValueGet(SuiteKey, QStringLiteral("Folder pomoc")).toString(), pomoc);
        QCOMPARE(FolderPomoc, pomoc);
        QCOMPARE(OptPopraw2Click, QStringLiteral("1"));
        QCOMPARE(OptBezMapi, QStringLiteral("3"));
        QCOMPARE(OptAutoRefresh, QStringLiteral("5"));
        QCOMPARE(FontKartoteka, QStringLiteral("17"));
        QCOMPARE(RozmiarMdi, QStringLiteral("800x600"));
        // What a save applies at once.
        QVERIFY(AppHelpFile.startsWith(pomoc));
        QVERIFY(main.mdiTimer()->isActive());
        QCOMPARE(main.mdiTimer()->interval(), 60000);
        QVERIFY(!(main.windowState() & Qt::WindowMaximized));
        // A size entry of 800x600 leaves the window unmaximised and sets its frame to that size.
        QCOMPARE(main.frameGeometry().size(), QSize(800, 600));
        // One save applies the list fonts exactly once.
        QCOMPARE(lista.odswiezenia, 1);

        // A fresh dialog reads back what was just saved; the cleared user loads as an empty
        // QVariant.
        dlgParPakiet d;
        QCOMPARE(kontrolka<VorCombo>(d, "cmbRozmiar")->Value().toString(), QStringLiteral("800x600"));
        QCOMPARE(kontrolka<VorUpDown>(d, "txtAutoRefresh")->Value(), 5);
        QCOMPARE(kontrolka<VorColor>(d, "kolTlo")->Value(), qint64(0x563412));
        QCOMPARE(kontrolka<VorCombo>(d, "cmbUzyt")->Value(), QVariant());
        FormUnload(&lista);
    }

    // A folder that cannot be written to the suite key fails the whole save: no option and no folder is
    // stored, the running program keeps its folders and options, the failure is reported and the dialog
    // stays open with its entries.
    void nieudanyZapisFolderowNieZmieniaNic()
    {
        // The errors go to a recording handler, which keeps the procedure names; the previous
        // handler is restored before the checks.
        FakeMainWindow main;
        FakeDesktop desktop;
        QStringList bledy;
        const ErrorHandler poprzedni =
            ErrorShowSetHandler([&bledy](const QString& proc, const ErrInfo&) { bledy << proc; });
        const QMap<QString, QString> przed = ustawienia();
        const QString suitePomoc = RegValueGet(SuiteKey, QStringLiteral("Folder pomoc")).toString();
        // A second SQLite connection opens the settings store file directly, so triggers can be
        // added outside the program's own code.
        sqlite3* obcy = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(SettingsStore::instance().path()).constData(), &obcy),
                 SQLITE_OK);
        // The trigger text takes INSERT or UPDATE through %1 and aborts any write of the
        // help-folder value under the 'dembrix' key, so only the suite-key write fails.
        const char* awaria =
            "CREATE TRIGGER awaria%1 BEFORE %1 ON regvalue WHEN NEW.fold = 'folder pomoc' AND "
            "NEW.keyid IN (SELECT id FROM regkey WHERE fold = 'dembrix') "
            "BEGIN SELECT RAISE(ABORT, 'awaria'); END";
        for (const char* rodzaj : {"INSERT", "UPDATE"})
            QCOMPARE(sqlite3_exec(obcy,
                                  QString::fromLatin1(awaria).arg(QLatin1String(rodzaj)).toUtf8().constData(),
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        // The base folder exists, so validation passes and the failure comes from the write alone.
        const QString baza = folder(QStringLiteral("bazy"));
        {
            dlgParPakiet d;
            kontrolka<VorClick>(d, "txtFolderBaza")->SetText(baza);
            kontrolka<VorClick>(d, "txtFolderPomoc")->SetText(folder(QStringLiteral("pomoc")));
            kontrolka<VorCombo>(d, "cmbPoczta")->SetValue(QStringLiteral("1"));
            kontrolka<QCheckBox>(d, "cbInstancje")->setChecked(true);
            kontrolka<VorCombo>(d, "cmbRozmiar")->SetValue(QStringLiteral("640x480"));
            kontrolka<QPushButton>(d, "cmdOk")->click();
            QVERIFY(d.result() != int(QDialog::Accepted));
            QVERIFY(kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
            // The dialog stays open and keeps the typed entries after the failed write.
            QCOMPARE(kontrolka<VorClick>(d, "txtFolderBaza")->Text(), baza);
        }
        // The triggers are dropped so that later tests can write this value again.
        for (const char* rodzaj : {"INSERT", "UPDATE"})
            sqlite3_exec(
                obcy, QStringLiteral("DROP TRIGGER awaria%1").arg(QLatin1String(rodzaj)).toUtf8().constData(),
                nullptr, nullptr, nullptr);
        sqlite3_close(obcy);
        ErrorShowSetHandler(poprzedni);
        // Exactly one error is reported, tagged with the dialog caption and the save procedure
        // name.
        QCOMPARE(bledy, QStringList{QStringLiteral("Parametry programu:Zapisz")});
        QCOMPARE(ustawienia(), przed);
        // The base folder was valid and came before the failing write, yet it is not stored
        // either.
        QCOMPARE(RegValueGet(SuiteKey, QStringLiteral("Folder baza")).toString(), QString());
        QCOMPARE(RegValueGet(SuiteKey, QStringLiteral("Folder pomoc")).toString(), suitePomoc);
        QVERIFY(FolderBaza.isEmpty());
        QVERIFY(FolderPomoc.isEmpty());
        QCOMPARE(OptBezMapi, QStringLiteral("2"));
        QCOMPARE(RozmiarMdi, QStringLiteral("1024x768"));
    }

    // Clearing the automatic refresh sets the minutes to 0 without enabling Zastosuj; the save switches
    // the timer off. The screen-size entry maximises the window.
    void autoRefreshWylaczony()
    {
        FakeMainWindow main;
        // The timer is started first so the test can see the save stop it.
        main.mdiTimer()->start(60000);
        FakeDesktop desktop;
        dlgParPakiet d;
        auto* cb = kontrolka<QCheckBox>(d, "cbAutoRefresh");
        auto* minuty = kontrolka<VorUpDown>(d, "txtAutoRefresh");
        // Unticking sets the minutes to 0 and disables the box, but this does not count as a
        // change for Zastosuj.
        cb->click();
        QCOMPARE(minuty->Value(), 0);
        QVERIFY(!minuty->isEnabled());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
        // Ticking again enables the box but keeps the 0 that unticking left.
        cb->click();
        QVERIFY(minuty->isEnabled());
        QCOMPARE(minuty->Value(), 0);
        // An empty value selects the "(rozmiar ekranu)" entry, which means full-screen size.
        kontrolka<VorCombo>(d, "cmbRozmiar")->SetValue(QVariant());
        QCOMPARE(kontrolka<VorCombo>(d, "cmbRozmiar")->currentText(), QStringLiteral("(rozmiar ekranu)"));
        QVERIFY(d.Zapisz());
        QCOMPARE(RegRead(ProgramKey, QStringLiteral("Auto Refresh"), QString()), QStringLiteral("0"));
        // The default "x" tells a missing value apart from the empty string the save writes for
        // screen size.
        QCOMPARE(RegRead(ProgramKey, QStringLiteral("Rozmiar MDI"), QStringLiteral("x")), QString());
        QVERIFY(!main.mdiTimer()->isActive());
        QVERIFY(main.windowState() & Qt::WindowMaximized);

        // A stored refresh of 0 loads as unticked with the minutes box disabled.
        dlgParPakiet again;
        QVERIFY(!kontrolka<QCheckBox>(again, "cbAutoRefresh")->isChecked());
        QVERIFY(!kontrolka<VorUpDown>(again, "txtAutoRefresh")->isEnabled());
    }

    // Each row pairs a folder box's object name with the title its folder picker must show.
    void folderPrzyciski_data()
    {
        QTest::addColumn<QString>("pole");
        QTest::addColumn<QString>("tytul");
        QTest::newRow("pakiet") << "txtFolderPakiet"
                                << "Wybierz folder";
        QTest::newRow("baza") << "txtFolderBaza"
                              << "Wybierz folder baz danych";
        QTest::newRow("archiwum") << "txtFolderArch"
                                  << "Wybierz folder";
        QTest::newRow("roboczy") << "txtFolderTemp"
                                 << "Wybierz folder roboczy";
        QTest::newRow("dokumenty") << "txtFolderDokum"
                                   << "Wybierz folder dokumentów";
        QTest::newRow("pomoc") << "txtFolderPomoc"
                               << "Wybierz folder plików pomocy";
    }
    // The picker starts at the box's folder; a choice replaces the text, a cancel keeps it, and both
    // enable Zastosuj.
    void folderPrzyciski()
    {
        QFETCH(QString, pole);
        QFETCH(QString, tytul);
        FakeDesktop desktop;
        const QString start = folder(QStringLiteral("start"));
        const QString wybrany = folder(QStringLiteral("wybrany"));
        // Only one answer is queued, so the second picker call returns nothing and the test treats
        // it as a cancel.
        desktop.folderAnswers << wybrany;
        dlgParPakiet d;
        auto* box = d.findChild<VorClick*>(pole);
        QVERIFY(box);
        QCOMPARE(box->Button()->text(), QStringLiteral("Przeglądaj..."));
        box->SetText(start);
        // Zastosuj is disabled by hand so that its enabling can come only from the picker click.
        kontrolka<QPushButton>(d, "cmdZastosuj")->setEnabled(false);
        box->Button()->click();
        QCOMPARE(desktop.folders.size(), 1);
        QCOMPARE(desktop.folders[0].first, tytul);
        // The picker is opened at the box's current folder; its path is compared after conversion
        // to native separators.
        QCOMPARE(QDir::toNativeSeparators(desktop.folders[0].second), start);
        QCOMPARE(box->Text(), wybrany);
        QVERIFY(kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());

        kontrolka<QPushButton>(d, "cmdZastosuj")->setEnabled(false);
        box->Button()->click(); // cancelled
        QCOMPARE(box->Text(), wybrany);
        QVERIFY(kontrolka<QPushButton>(d, "cmdZastosuj")->isEnabled());
    }

    // The users offered are the active administrators and the active users with rights in this program,
    // each once.
    void uzytkownicyBazy()
    {
        // Removing an old file lets StruktonUtworz build a fresh database, so rows from a previous
        // run cannot show up.
        const QString sciezka = m_dir.filePath(QStringLiteral("uzyt.mdb"));
        QFile::remove(sciezka);
        StruktonUtworz(sciezka);
        BaseConnect(sciezka, QString());
        // Columns are Indoso, Nazwisko, Aktywny and Admin, with -1 for yes and 0 for no. AA is an
        // active admin, BB and CC are active non-admins, and DD is an inactive admin.
        const char* osoby[][4] = {{"AA", "Adamski", "-1", "-1"},
                                  {"BB", "Bąk", "-1", "0"},
                                  {"CC", "Cichy", "-1", "0"},
                                  {"DD", "Dudek", "0", "-1"}};
        for (const auto& o : osoby)
            BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) "
                                                "VALUES (?, ?, 'Jan', ?, ?)"),
                                 {QString::fromLatin1(o[0]), QString::fromUtf8(o[1]),
                                  QString::fromLatin1(o[2]).toInt(), QString::fromLatin1(o[3]).toInt()});
        // BB has rights in KV; CC has rights only in XX, so CC is left out of the list.
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('BB', 'KV', 'E')"));
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('CC', 'XX', 'E')"));
        // An administrator with rights rows of two programs is offered once.
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AA', 'KV', 'E')"));
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AA', 'XX', 'E')"));
        // The stored default user BB must come back as the selected entry.
        RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("BB"));
        FakeDesktop desktop;
        dlgParPakiet d;
        auto* cmb = kontrolka<VorCombo>(d, "cmbUzyt");
        QStringList lista;
        for (int i = 0; i < cmb->ListCount(); ++i)
            lista << cmb->ItemText(i);
        // Entries read as surname then first name after the "(brak)" entry. DD is missing because
        // it is inactive, and AA appears once despite having two rights rows.
        QCOMPARE(lista, QStringList({QStringLiteral("(brak)"), QStringLiteral("Adamski Jan"),
                                     QStringLiteral("Bąk Jan")}));
        QCOMPARE(cmb->Value().toString(), QStringLiteral("BB"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_dlgParPakiet)
#include "tst_dlgParPakiet.moc"
