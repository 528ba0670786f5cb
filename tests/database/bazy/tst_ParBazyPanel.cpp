/*
 * Tests the panel that shows and saves a listed database's defragmentation, copy and replica
 * settings, in both of its dialog modes. Each test drives the panel through its named child
 * widgets and checks the values under that database's registry subkey. init gives every test an
 * emptied "Bazy danych" key, the archive folder "/srv/archiwum", and a fresh FakeDesktop and
 * panel. cleanup requires the busy pointer to be off and deletes both objects. Reading goes
 * through ParBazyOdczyt with a key name and writing through ParBazyZapisz. wartosc reads back one
 * stored value, and folder picks are answered from FakeDesktop's queued folderAnswers.
 */
#include "FakeDesktop.h"
#include "ModSysBazyLista.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "ParBazyPanel.h"
#include "VorClick.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// The maintenance settings of a known database as both database dialogs read, show and save them.
class TestParBazyPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void podpisy_data();
    void podpisy();
    void domyslneNowejBazy();
    void pustyFolderKopii();
    void zapisWszystkich_data();
    void zapisWszystkich();
    void replikaInnegoProgramu();
    void nowyKluczBezFolderu();
    void zasadyReplik();
    void kopiaFolderPoKliknieciu();
    void wyborFolderu();

private:
    // Finds a child of m_panel by object name and type. A missing or differently typed control
    // stops the whole run with qFatal, so a renamed widget shows at once instead of as a null
    // dereference.
    template <typename T> T* c(const char* nazwa) const
    {
        T* w = m_panel->findChild<T*>(QString::fromLatin1(nazwa));
        if (!w)
            qFatal("brak kontrolki %s", nazwa);
        return w;
    }
    QCheckBox* cb(const char* nazwa) const { return c<QCheckBox>(nazwa); }
    QString wartosc(const QString& baza, const char* nazwa) const;

    // Both are created anew in init and deleted in cleanup, so no widget state carries from one
    // test to the next.
    ParBazyPanel* m_panel = nullptr;
    FakeDesktop* m_desktop = nullptr;
};

void TestParBazyPanel::initTestCase()
{
    // Runs once for the whole run; init then resets only the database list below this key for each
    // test.
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestParBazyPanel::init()
{
    // The tree is deleted and the list key recreated so subkeys saved by earlier tests cannot leak
    // in; nowyKluczBezFolderu depends on the list starting with no subkeys.
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegKeyCreate(BazyDanychKlucz());
    // Every expectation of a copy folder falling back to the archive folder compares against this
    // path.
    FolderArchiwum = QStringLiteral("/srv/archiwum");
    m_desktop = new FakeDesktop;
    m_panel = new ParBazyPanel;
}

void TestParBazyPanel::cleanup()
{
    // A read, save or folder pick that leaves the pointer busy fails here, whichever test ran.
    QVERIFY(!MousePointerIsBusy());
    delete m_panel;
    delete m_desktop;
}

QString TestParBazyPanel::wartosc(const QString& baza, const char* nazwa) const
{
    // An invalid QVariant means the value does not exist under the subkey.
    const QVariant v = RegValueGet(RegBaseKeyPath(baza), QString::fromUtf8(nazwa));
    // "<brak>" keeps a missing value apart from a stored empty string. For example,
    // zapisWszystkich expects "Kopia data" to be empty but "Kopia dzienna" to be missing in
    // dlgBazaWlas mode.
    return v.isValid() ? v.toString() : QStringLiteral("<brak>");
}

void TestParBazyPanel::podpisy_data()
{
    // One row per dialog mode; wlas true selects Okno::BazaWlas and false selects
    // Okno::BazaRejestr.
    QTest::addColumn<bool>("wlas");
    QTest::addColumn<QStringList>("teksty"); // cbDefrag, cbKopia, cbReplika, labReplikaFolder,
                                             // cbRepAutoOtworz, cbRepAutoAktual
    QTest::newRow("dlgBazaWlas")
        << true
        << QStringList{QStringLiteral("Defragmentuj bazę przy starcie programu co"),
                       QStringLiteral("Wykonuj kopię bazy przy starcie programu co"),
                       QStringLiteral("Zezwól na tworzenie replik na lokalnym dysku komputera"),
                       QStringLiteral("Twórz replikę w folderze"),
                       QStringLiteral("Automatycznie otwieraj replikę, gdy baza jest "
                                      "niedostępna"),
                       QStringLiteral("Aktualizuj bazę danymi z repliki podczas startu "
                                      "programu ")};
    // The registry dialog words every caption differently. The trailing space after "programu" in
    // the last caption of both rows is compared exactly.
    QTest::newRow("dlgBazaRejestr") << false
                                    << QStringList{
                                           QStringLiteral("Defragmentuj bazę co"),
                                           QStringLiteral("Wykonuj kopię bazy co"),
                                           QStringLiteral("Twórz replikę bazy na dysku lokalnym komputera"),
                                           QStringLiteral("Utwórz replikę w folderze"),
                                           QStringLiteral("Otwieraj replikę, gdy baza jest niedostępna"),
                                           QStringLiteral("Automatycznie aktualizuj bazę danymi z repliki "
                                                          "podczas uruchamiania programu ")};
}

// The captions and controls of each dialog; the date boxes are locked in both.
void TestParBazyPanel::podpisy()
{
    QFETCH(bool, wlas);
    QFETCH(QStringList, teksty);
    m_panel->SetOkno(wlas ? ParBazyPanel::Okno::BazaWlas : ParBazyPanel::Okno::BazaRejestr);
    // isVisible is true only once the panel itself is shown, so the checks on cbKopiadzien and
    // fraPlik need this call.
    m_panel->show();
    QCOMPARE(cb("cbDefrag")->text(), teksty.at(0));
    QCOMPARE(cb("cbKopia")->text(), teksty.at(1));
    QCOMPARE(cb("cbReplika")->text(), teksty.at(2));
    QCOMPARE(c<QLabel>("labReplikaFolder")->text(), teksty.at(3));
    QCOMPARE(cb("cbRepAutoOtworz")->text(), teksty.at(4));
    QCOMPARE(cb("cbRepAutoAktual")->text(), teksty.at(5));
    // The daily-copy switch appears only in BazaWlas mode, and the file frame and the group titles
    // appear only in BazaRejestr mode.
    QCOMPARE(cb("cbKopiadzien")->isVisible(), wlas);
    QCOMPARE(m_panel->fraPlik()->isVisible(), !wlas);
    QCOMPARE(m_panel->fraDefrag()->title(), wlas ? QString() : QStringLiteral("Defragmentacja"));
    QCOMPARE(m_panel->fraArchiw()->title(), wlas ? QString() : QStringLiteral("Archiwizacja"));
    // The date boxes are disabled in both modes; they only display the stored dates.
    QVERIFY(!c<QLineEdit>("txtDefragData")->isEnabled());
    QVERIFY(!c<QLineEdit>("txtKopiaData")->isEnabled());
    QCOMPARE(c<VorClick>("txtKopiaFolder")->Button()->text(), QStringLiteral("Przeglądaj..."));
    if (!wlas) {
        // The database path can be selected there but not edited.
        QVERIFY(c<QLineEdit>("txtFolderBazy")->isEnabled());
        QVERIFY(c<QLineEdit>("txtFolderBazy")->isReadOnly());
    }
}

// A key made for a new database shows the defaults; replica switches off and their controls disabled.
void TestParBazyPanel::domyslneNowejBazy()
{
    // The subkey holds only the path, as for a newly added database, so every other control shows
    // the panel's defaults.
    RegBaseKeySave(QStringLiteral("Firma"), QStringLiteral("/d/Firma.mdb"));
    m_panel->SetOkno(ParBazyPanel::Okno::BazaRejestr);
    m_panel->ParBazyOdczyt(QStringLiteral("Firma"));

    QCOMPARE(m_panel->Klucz(), QStringLiteral("Firma"));
    QCOMPARE(c<QLineEdit>("txtFolderBazy")->text(), QStringLiteral("/d/Firma.mdb"));
    QVERIFY(!cb("cbDefrag")->isChecked());
    QVERIFY(!cb("cbDejragPot")->isChecked());
    // The default intervals are 30 days for defragmentation and 3 for copies, shown as text.
    QCOMPARE(c<QLineEdit>("txtDefragDni")->text(), QStringLiteral("30"));
    QCOMPARE(c<QLineEdit>("txtDefragData")->text(), QString());
    QVERIFY(!cb("cbKopia")->isChecked());
    QCOMPARE(c<QLineEdit>("txtKopiadni")->text(), QStringLiteral("3"));
    QCOMPARE(c<VorClick>("txtKopiaFolder")->Text(), QStringLiteral("/srv/archiwum"));
    QVERIFY(!cb("cbReplika")->isChecked());
    QCOMPARE(c<VorClick>("txtReplikaFolder")->Text(), QString());
    // With the replica off, all five replica switches are both unchecked and disabled.
    for (const char* n : {"cbRepAutoOtworz", "cbRepAutoAktual", "cbRepAutoAktualPot", "cbRepAutoZapis",
                          "cbRepAutoZapisPot"}) {
        QVERIFY2(!cb(n)->isChecked(), n);
        QVERIFY2(!cb(n)->isEnabled(), n);
    }
    QVERIFY(!c<VorClick>("txtReplikaFolder")->isEnabled());
    // dlgBazaRejestr never reads the daily-copy switch, so reading stores nothing under its name.
    QCOMPARE(wartosc(QStringLiteral("Firma"), "Kopia dzienna"), QStringLiteral("<brak>"));
}

// A stored empty copy folder is treated like a missing one. Reading shows the archive folder, and
// the save writes that folder back, so the empty value does not survive a read and save.
void TestParBazyPanel::pustyFolderKopii()
{
    RegBaseKeySave(QStringLiteral("Firma"), QStringLiteral("/d/Firma.mdb"));
    RegSave(RegBaseKeyPath(QStringLiteral("Firma")), QStringLiteral("Kopia folder"), QString());
    m_panel->ParBazyOdczyt(QStringLiteral("Firma"));
    QCOMPARE(c<VorClick>("txtKopiaFolder")->Text(), QStringLiteral("/srv/archiwum"));
    m_panel->ParBazyZapisz();
    QCOMPARE(wartosc(QStringLiteral("Firma"), "Kopia folder"), QStringLiteral("/srv/archiwum"));
}

void TestParBazyPanel::zapisWszystkich_data()
{
    QTest::addColumn<bool>("wlas");
    QTest::newRow("dlgBazaWlas") << true;
    QTest::newRow("dlgBazaRejestr") << false;
}

// Everything the panel shows is written back as shown: ticks as "1"/"0", boxes as typed (an interval
// that is not a number too). The path, the active flag and the dates are never written; the daily copy
// only by dlgBazaWlas.
void TestParBazyPanel::zapisWszystkich()
{
    QFETCH(bool, wlas);
    const QString baza = QStringLiteral("Firma");
    RegBaseKeySave(baza, QStringLiteral("/d/Firma.mdb"));
    // A stored date, so the save can be seen to keep it even though the date box text is changed
    // below.
    RegSave(RegBaseKeyPath(baza), QStringLiteral("Defragmentacja data"), QStringLiteral("2024-01-02 10:00"));
    m_panel->SetOkno(wlas ? ParBazyPanel::Okno::BazaWlas : ParBazyPanel::Okno::BazaRejestr);
    m_panel->ParBazyOdczyt(baza);

    cb("cbDefrag")->setChecked(true);
    // Text that is not a number is accepted and later stored exactly as typed.
    c<QLineEdit>("txtDefragDni")->setText(QStringLiteral("co tydzień"));
    c<QLineEdit>("txtDefragData")->setText(QStringLiteral("zmieniona"));
    cb("cbKopia")->setChecked(true);
    cb("cbKopiaPot")->setChecked(true);
    // Ticked in both modes, but only dlgBazaWlas saves it; in the registry dialog the value stays
    // missing.
    cb("cbKopiadzien")->setChecked(true);
    c<QLineEdit>("txtKopiadni")->setText(QStringLiteral("7"));
    c<VorClick>("txtKopiaFolder")->SetText(QStringLiteral("/mnt/kopie"));
    cb("cbReplika")->setChecked(true);
    c<VorClick>("txtReplikaFolder")->SetText(QStringLiteral("/home/replika"));
    // cbRepAutoAktual stays unticked, so "Replika aktualizacja" must be "0" and the other dialog
    // enables only the save confirmation.
    cb("cbRepAutoZapis")->setChecked(true);
    cb("cbRepAutoOtworz")->setChecked(true);
    m_panel->ParBazyZapisz();

    // "Folder" and "Aktywna" keep what RegBaseKeySave stored, and "Defragmentacja data" keeps the
    // stored date rather than "zmieniona".
    const QList<QPair<const char*, QString>> oczekiwane{
        {"Folder", QStringLiteral("/d/Firma.mdb")},
        {"Aktywna", QStringLiteral("1")},
        {"Defragmentacja", QStringLiteral("1")},
        {"Defragmentacja potwierdz", QStringLiteral("0")},
        {"Defragmentacja co dni", QStringLiteral("co tydzień")},
        {"Defragmentacja data", QStringLiteral("2024-01-02 10:00")},
        {"Kopia", QStringLiteral("1")},
        {"Kopia potwierdz", QStringLiteral("1")},
        {"Kopia co dni", QStringLiteral("7")},
        {"Kopia data", QString()},
        {"Kopia dzienna", wlas ? QStringLiteral("1") : QStringLiteral("<brak>")},
        {"Kopia folder", QStringLiteral("/mnt/kopie")},
        {"Replika", QStringLiteral("1")},
        {"Replika folder", QStringLiteral("/home/replika")},
        {"Replika aktualizacja", QStringLiteral("0")},
        {"Replika aktualizacja potwierdz", QStringLiteral("0")},
        {"Replika zapis", QStringLiteral("1")},
        {"Replika zapis potwierdz", QStringLiteral("0")},
        {"Replika otworz", QStringLiteral("1")},
    };
    // Each value is compared as text, with the value name as the failure message.
    for (const auto& [nazwa, tekst] : oczekiwane)
        QVERIFY2(wartosc(baza, nazwa) == tekst, nazwa);

    // Read back by the other dialog.
    ParBazyPanel drugi;
    // The opposite mode reads the same subkey, so both dialogs must use the same value names.
    // findChild is used directly because c() searches only m_panel.
    drugi.SetOkno(wlas ? ParBazyPanel::Okno::BazaRejestr : ParBazyPanel::Okno::BazaWlas);
    drugi.ParBazyOdczyt(baza);
    QVERIFY(drugi.findChild<QCheckBox*>(QStringLiteral("cbDefrag"))->isChecked());
    QCOMPARE(drugi.findChild<QLineEdit*>(QStringLiteral("txtDefragDni"))->text(),
             QStringLiteral("co tydzień"));
    QCOMPARE(drugi.findChild<QLineEdit*>(QStringLiteral("txtDefragData"))->text(),
             QStringLiteral("2024-01-02 10:00"));
    // The replica switch read as on, "Replika zapis" as "1" and "Replika aktualizacja" as "0"
    // enable only the save confirmation.
    QVERIFY(drugi.findChild<QCheckBox*>(QStringLiteral("cbRepAutoZapisPot"))->isEnabled());
    QVERIFY(!drugi.findChild<QCheckBox*>(QStringLiteral("cbRepAutoAktualPot"))->isEnabled());
}

// Values that another program of the suite stored come back unchanged when the user changes nothing.
void TestParBazyPanel::replikaInnegoProgramu()
{
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    RegBaseKeySave(QStringLiteral("Firma"), QStringLiteral("/d/Firma.mdb"));
    const QStringList flagi{QStringLiteral("Replika"),
                            QStringLiteral("Replika aktualizacja"),
                            QStringLiteral("Replika aktualizacja potwierdz"),
                            QStringLiteral("Replika zapis"),
                            QStringLiteral("Replika zapis potwierdz"),
                            QStringLiteral("Replika otworz"),
                            QStringLiteral("Kopia dzienna")};
    // Each flag is set to "1", including the daily copy that only one mode shows; a read followed
    // by a save without edits must leave all of them "1".
    for (const QString& f : flagi)
        RegSave(klucz, f, QStringLiteral("1"));
    RegSave(klucz, QStringLiteral("Replika folder"), QStringLiteral("/lokalny"));

    // No SetOkno here, so the panel's default mode is used.
    m_panel->ParBazyOdczyt(QStringLiteral("Firma"));
    m_panel->ParBazyZapisz();
    for (const QString& f : flagi)
        QCOMPARE(RegRead(klucz, f, QString()), QStringLiteral("1"));
    QCOMPARE(RegRead(klucz, QStringLiteral("Replika folder"), QString()), QStringLiteral("/lokalny"));
}

// A database that has no subkey (opened from a file, never listed) gets one at the first save, without
// Folder and Aktywna; nothing is written before a subkey was read.
void TestParBazyPanel::nowyKluczBezFolderu()
{
    // A save before any read must create nothing, so enumerating the list is expected to return
    // false.
    m_panel->ParBazyZapisz();
    QStringList nazwy;
    QVERIFY(!RegEnumKeys(BazyDanychKlucz(), nazwy));

    // Reading a name that has no subkey must not create one; only the save below does.
    m_panel->ParBazyOdczyt(QStringLiteral("Otwarta z pliku"));
    QVERIFY(!RegKeyExists(RegBaseKeyPath(QStringLiteral("Otwarta z pliku"))));
    m_panel->ParBazyZapisz();
    // The saved copy folder falls back to the archive folder, while "Folder" and "Aktywna" are not
    // written.
    QCOMPARE(wartosc(QStringLiteral("Otwarta z pliku"), "Kopia folder"), QStringLiteral("/srv/archiwum"));
    QCOMPARE(wartosc(QStringLiteral("Otwarta z pliku"), "Folder"), QStringLiteral("<brak>"));
    QCOMPARE(wartosc(QStringLiteral("Otwarta z pliku"), "Aktywna"), QStringLiteral("<brak>"));
}

void TestParBazyPanel::zasadyReplik()
{
    // The spy's last entry holds the argument of the most recent ReplikaEnable emission after each
    // toggle.
    QSignalSpy replika(m_panel, &ParBazyPanel::ReplikaEnable);
    m_panel->show();
    // Clicked through the widget rather than setChecked, so the panel reacts as it would to the
    // user.
    QTest::mouseClick(cb("cbReplika"), Qt::LeftButton);
    QVERIFY(c<VorClick>("txtReplikaFolder")->isEnabled());
    for (const char* n : {"cbRepAutoOtworz", "cbRepAutoAktual", "cbRepAutoZapis"})
        QVERIFY2(cb(n)->isEnabled(), n);
    // A confirmation box stays disabled until its own switch is ticked.
    QVERIFY(!cb("cbRepAutoAktualPot")->isEnabled());
    QVERIFY(!cb("cbRepAutoZapisPot")->isEnabled());
    QCOMPARE(replika.last().first().toBool(), true);

    QTest::mouseClick(cb("cbRepAutoAktual"), Qt::LeftButton);
    QVERIFY(cb("cbRepAutoAktualPot")->isEnabled());
    cb("cbRepAutoZapis")->setFocus();
    // A space on the focused box toggles it, which checks that the keyboard path also enables the
    // confirmation.
    QTest::keyClick(cb("cbRepAutoZapis"), Qt::Key_Space);
    QVERIFY(cb("cbRepAutoZapis")->isChecked());
    QVERIFY(cb("cbRepAutoZapisPot")->isEnabled());

    // Unticking the replica disables the folder and all five switches, including those still
    // checked.
    QTest::mouseClick(cb("cbReplika"), Qt::LeftButton);
    QVERIFY(!c<VorClick>("txtReplikaFolder")->isEnabled());
    for (const char* n :
         {"cbRepAutoOtworz", "cbRepAutoAktual", "cbRepAutoAktualPot", "cbRepAutoZapis", "cbRepAutoZapisPot"})
        QVERIFY2(!cb(n)->isEnabled(), n);
    QCOMPARE(replika.last().first().toBool(), false);
    // The interval and confirmation boxes of compacting and copying stay enabled.
    for (const char* n : {"cbDejragPot", "cbKopiaPot"})
        QVERIFY2(cb(n)->isEnabled(), n);
}

// dlgBazaRejestr: ticking the copy fills an empty copy folder with the archive folder.
void TestParBazyPanel::kopiaFolderPoKliknieciu()
{
    // In registry mode a click that ticks the copy switch fills the emptied folder with the
    // archive folder.
    m_panel->SetOkno(ParBazyPanel::Okno::BazaRejestr);
    m_panel->show();
    c<VorClick>("txtKopiaFolder")->SetText(QString());
    QTest::mouseClick(cb("cbKopia"), Qt::LeftButton);
    QCOMPARE(c<VorClick>("txtKopiaFolder")->Text(), QStringLiteral("/srv/archiwum"));

    m_panel->SetOkno(ParBazyPanel::Okno::BazaWlas);
    c<VorClick>("txtKopiaFolder")->SetText(QString());
    // Now in BazaWlas mode, this second click leaves the emptied folder empty.
    QTest::mouseClick(cb("cbKopia"), Qt::LeftButton);
    QCOMPARE(c<VorClick>("txtKopiaFolder")->Text(), QString());
}

// The folder button: the picked folder replaces the text, a cancel keeps it; the current folder stays.
void TestParBazyPanel::wyborFolderu()
{
    // Kept to check that picking a folder does not change the process's current directory.
    const QString folder = QDir::currentPath();
    VorClick* box = c<VorClick>("txtReplikaFolder");
    box->SetText(QStringLiteral("/start"));
    // Answers are consumed in order: a folder for the first request, then an empty string standing
    // for a cancel.
    m_desktop->folderAnswers = {QStringLiteral("/wybrany"), QString()};

    emit box->ButtonClick();
    // The picked folder is shown with native separators.
    QCOMPARE(box->Text(), QDir::toNativeSeparators(QStringLiteral("/wybrany")));
    // Each request records its caption and the folder it starts from, which is taken from the
    // box's current text.
    QCOMPARE(m_desktop->folders.first(),
             qMakePair(QStringLiteral("Wybierz folder"), QStringLiteral("/start")));
    emit box->ButtonClick();
    // The cancelled pick leaves the previous text in place.
    QCOMPARE(box->Text(), QDir::toNativeSeparators(QStringLiteral("/wybrany")));
    emit c<VorClick>("txtKopiaFolder")->ButtonClick();
    // Each button click asks the desktop once, which makes three requests across both boxes.
    QCOMPARE(m_desktop->folders.size(), 3);
    QCOMPARE(QDir::currentPath(), folder);
}

// Builds the application object and runs every private slot, feeding the _data rows to their
// tests.
QTEST_MAIN(TestParBazyPanel)
#include "tst_ParBazyPanel.moc"
