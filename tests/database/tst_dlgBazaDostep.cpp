/*
 * Tests dlgBazaDostep, which shows one grid row per swrkv register, ordered by name, for a user of
 * program KV. The dialog writes the choices to two dbpar parameters: UPR<user>swrkv holds a
 * register number plus "e" or "p", each followed by a comma, and WYK<user>swrkv holds the excluded
 * numbers, shown in the grid as "x". Each case runs on a fresh copy of a template database with
 * swrkv emptied, an AD administrator added and UzytIndoso set to AD. A FakeDesktop captures
 * message boxes, and an error handler collects the names of failing procedures.
 */
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "Strukton.h"
#include "VorParam.h"
#include "dlgBazaDostep.h"

#include <sqlite3.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <utility>

// The register access dialog: the stored access and exclusion lists read into the grid and written back.
class TestDlgBazaDostep : public QObject
{
    Q_OBJECT
private slots:
    // The template schema is built once; each case copies it.
    void initTestCase();
    void init();
    void cleanup();

    void listy_data();
    void listy();
    void anulujNicNieZapisuje();
    void zaDlugaLista();
    void nieudanyZapisNicNieZmienia();

private:
    // Adds a register of kind 'L' with the given number and name.
    void rejestr(int klucz, const QString& nazwa);
    // Returns "<brak>" for a missing parameter, so that absence can be told apart from an empty
    // value.
    QString parametr(const char* klucz);
    QString pokazane(const dlgBazaDostep& dlg);

    QTemporaryDir m_dir;
    QString m_wzor;
    // Created in init and deleted in cleanup, so each case sees only its own message boxes.
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
};

void TestDlgBazaDostep::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    m_wzor = m_dir.filePath(QStringLiteral("wzor.mdb"));
    StruktonUtworz(m_wzor);
}

void TestDlgBazaDostep::init()
{
    // Every case reuses one file name; the old copy is removed because QFile::copy does not
    // overwrite.
    const QString sciezka = m_dir.filePath(QStringLiteral("dostep.mdb"));
    QFile::remove(sciezka);
    QVERIFY(QFile::copy(m_wzor, sciezka));
    QVERIFY(BaseConnect(sciezka, QString()));
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    m_desktop = new FakeDesktop;
    // swrkv is emptied so that the grid holds only the registers a case inserts.
    BazaDatabase.Execute(QStringLiteral("DELETE FROM swrkv"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Aktywny, Admin) VALUES "
                                        "('AD', 'Administrator', True, True)"));
    UzytIndoso = QStringLiteral("AD");
}

void TestDlgBazaDostep::cleanup()
{
    delete m_desktop;
    m_desktop = nullptr;
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

void TestDlgBazaDostep::rejestr(int klucz, const QString& nazwa)
{
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (?, ?, 'L')"),
                         {klucz, nazwa});
}

QString TestDlgBazaDostep::parametr(const char* klucz)
{
    return BaseParFind(BazaDatabase, QString::fromLatin1(klucz)).value_or(QStringLiteral("<brak>"));
}

// The grid's rows as "number:choice", in their order.
QString TestDlgBazaDostep::pokazane(const dlgBazaDostep& dlg)
{
    QStringList wiersze;
    VorParam* p = dlg.parDostep();
    // Register rows start at 1; row 0 is not a register.
    for (int r = 1; r < p->RowCount(); ++r)
        wiersze << p->RowKey(r).toString() + QLatin1Char(':') + p->RowValue(r).toString();
    return wiersze.join(QLatin1Char(' '));
}

void TestDlgBazaDostep::listy_data()
{
    // upr and wyk are stored before the dialog opens, widok is the expected grid, and uprPo and
    // wykPo are the stored values after OK.
    QTest::addColumn<QString>("upr");
    QTest::addColumn<QString>("wyk");
    QTest::addColumn<QString>("widok");
    QTest::addColumn<QString>("uprPo");
    QTest::addColumn<QString>("wykPo");

    // Registers by name: 3, 4, 7, 12, 2.
    QTest::newRow("bez list") << ""
                              << ""
                              << "3: 4: 7: 12: 2:"
                              << ""
                              << "";
    // "3e,7p," with "4," shows 3:e, 4:x and 7:p, and is written back unchanged.
    QTest::newRow("edycja, podgląd, brak") << "3e,7p,"
                                           << "4,"
                                           << "3:e 4:x 7:p 12: 2:"
                                           << "3e,7p,"
                                           << "4,";
    // Entries match whole numbers only. When register 12 is both in the access list and excluded,
    // the grid shows the access choice, and the exclusion is dropped on save.
    QTest::newRow("12 to nie 2") << "12e,"
                                 << "12,"
                                 << "3: 4: 7: 12:e 2:"
                                 << "12e,"
                                 << "";
    // Numbers with no register (13, 1 and 14) are not shown and are lost on save.
    QTest::newRow("13 to nie 3") << "13e,1p,"
                                 << "14,"
                                 << "3: 4: 7: 12: 2:"
                                 << ""
                                 << "";
    QTest::newRow("w obu listach") << "2e,"
                                   << "2,4,"
                                   << "3: 4:x 7: 12: 2:e"
                                   << "2e,"
                                   << "4,";
    // Saving follows the grid's name order, not the stored order: "2p,7e,3p," becomes "3p,7e,2p,".
    QTest::newRow("kolejność wierszy") << "2p,7e,3p,"
                                       << ""
                                       << "3:p 4: 7:e 12: 2:p"
                                       << "3p,7e,2p,"
                                       << "";
}

void TestDlgBazaDostep::listy()
{
    QFETCH(QString, upr);
    QFETCH(QString, wyk);
    QFETCH(QString, widok);
    QFETCH(QString, uprPo);
    QFETCH(QString, wykPo);

    for (const auto& [klucz, nazwa] :
         {std::pair{3, "Aparatura"}, std::pair{4, "Budynki"}, std::pair{7, "Cysterny"},
          std::pair{12, "Drukarki"}, std::pair{2, "Elektronika"}})
        rejestr(klucz, QString::fromLatin1(nazwa));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), upr));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), wyk));

    dlgBazaDostep dlg;
    // txtUser shows only the text after the tab.
    dlg.Odczyt(QStringLiteral("KV"), QStringLiteral("JK"), QStringLiteral("JK\tKowalski Jan"));
    QCOMPARE(dlg.txtUser()->text(), QStringLiteral("Kowalski Jan"));
    QCOMPARE(pokazane(dlg), widok);
    QCOMPARE(dlg.parDostep()->RowLabel(1), QStringLiteral("Rejestry kvolancji / Aparatura"));
    // OK saves both lists and accepts the dialog.
    dlg.findChild<QPushButton*>(QStringLiteral("cmbOk"))->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(parametr("UPRJKswrkv"), uprPo);
    QCOMPARE(parametr("WYKJKswrkv"), wykPo);
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaDostep::anulujNicNieZapisuje()
{
    rejestr(3, QStringLiteral("Aparatura"));
    rejestr(4, QStringLiteral("Budynki"));
    {
        dlgBazaDostep dlg;
        dlg.Odczyt(QStringLiteral("KV"), QStringLiteral("AD"), QStringLiteral("AD(A)\tAdministrator Jan"));
        QCOMPARE(dlg.txtUser()->text(), QStringLiteral("Administrator Jan"));
        // A register with no entry in either list shows "(wg uprawnień)".
        QCOMPARE(dlg.parDostep()->RowText(1), QStringLiteral("(wg uprawnień)"));
        dlg.parDostep()->SetRowValue(1, QStringLiteral("x"));
        // Cancel leaves both parameters absent.
        dlg.findChild<QPushButton*>(QStringLiteral("cbAnuluj"))->click();
    }
    QCOMPARE(parametr("UPRADswrkv"), QStringLiteral("<brak>"));
    QCOMPARE(parametr("WYKADswrkv"), QStringLiteral("<brak>"));

    // The way back to the user's level.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRADswrkv"), QStringLiteral("3e,4p,")));
    dlgBazaDostep dlg;
    dlg.Odczyt(QStringLiteral("KV"), QStringLiteral("AD"), QStringLiteral("AD(A)\tAdministrator Jan"));
    QCOMPARE(dlg.parDostep()->RowText(1), QStringLiteral("Edycja"));
    dlg.parDostep()->SetRowText(1, QStringLiteral("(wg uprawnień)"));
    // Setting the row back to "(wg uprawnień)" removes register 3's entry, leaving "4p,". WYK is
    // written as an empty string rather than left absent.
    QVERIFY(dlg.DostepZapisz());
    QCOMPARE(parametr("UPRADswrkv"), QStringLiteral("4p,"));
    QCOMPARE(parametr("WYKADswrkv"), QString());
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaDostep::zaDlugaLista()
{
    // Names R001 to R070 sort like their numbers, so grid row r is register r.
    for (int k = 1; k <= 70; ++k)
        rejestr(k, QStringLiteral("R%1").arg(k, 3, 10, QLatin1Char('0')));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QStringLiteral("1p,")));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("2,")));
    dlgBazaDostep dlg;
    dlg.Odczyt(QStringLiteral("KV"), QStringLiteral("JK"), QStringLiteral("JK\tKowalski Jan"));
    for (int r = 1; r < dlg.parDostep()->RowCount(); ++r)
        dlg.parDostep()->SetRowValue(r, QStringLiteral("e"));
    dlg.findChild<QPushButton*>(QStringLiteral("cmbOk"))->click();
    QVERIFY(dlg.result() != int(QDialog::Accepted));
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QVERIFY(m_desktop->msgBoxes[0].text.contains(QStringLiteral("255 znaków")));
    // Nothing is stored, not even the list that fits.
    QCOMPARE(parametr("UPRJKswrkv"), QStringLiteral("1p,"));
    QCOMPARE(parametr("WYKJKswrkv"), QStringLiteral("2,"));

    // Registers 1 to 9 and most of the rest for view still fit.
    for (int r = 62; r < dlg.parDostep()->RowCount(); ++r)
        dlg.parDostep()->SetRowValue(r, QVariant());
    // Rows 1 to 61 keep "e": 9 × 3 + 52 × 4 = 235 characters, which fits.
    QVERIFY(dlg.DostepZapisz());
    QCOMPARE(parametr("UPRJKswrkv").size(), 9 * 3 + 52 * 4);
    // Register 2 now has an access choice, so its exclusion is gone.
    QCOMPARE(parametr("WYKJKswrkv"), QString());
}

// When the exclusion list cannot be written, the access list written before it is rolled back too, and
// the dialog stays open.
void TestDlgBazaDostep::nieudanyZapisNicNieZmienia()
{
    rejestr(3, QStringLiteral("Aparatura"));
    rejestr(4, QStringLiteral("Budynki"));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QStringLiteral("3p,")));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("4,")));
    sqlite3* obcy = nullptr;
    // A second connection to the same file adds a trigger that aborts any update of the WYKJKswrkv
    // row. The row exists already, so saving it is an update.
    QCOMPARE(sqlite3_open(QFile::encodeName(BazaDatabase.Name()).constData(), &obcy), SQLITE_OK);
    QCOMPARE(sqlite3_exec(obcy,
                          "CREATE TRIGGER awaria BEFORE UPDATE ON dbpar WHEN NEW.Indpar = 'WYKJKswrkv' "
                          "BEGIN SELECT RAISE(ABORT, 'awaria'); END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(obcy);
    dlgBazaDostep dlg;
    dlg.Odczyt(QStringLiteral("KV"), QStringLiteral("JK"), QStringLiteral("JK\tKowalski Jan"));
    // Rows 1 and 2 are registers 3 and 4; both lists change, so both must be written.
    dlg.parDostep()->SetRowValue(1, QStringLiteral("e"));
    dlg.parDostep()->SetRowValue(2, QStringLiteral("e"));
    dlg.findChild<QPushButton*>(QStringLiteral("cmbOk"))->click();
    QVERIFY(dlg.result() != int(QDialog::Accepted));
    // Only BaseParSave reports, and only once.
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseParSave")});
    QCOMPARE(parametr("UPRJKswrkv"), QStringLiteral("3p,"));
    QCOMPARE(parametr("WYKJKswrkv"), QStringLiteral("4,"));
}

// QTEST_MAIN supplies main() and runs each private slot, with init and cleanup around each case.
QTEST_MAIN(TestDlgBazaDostep)
#include "tst_dlgBazaDostep.moc"
