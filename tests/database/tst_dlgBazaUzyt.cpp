/*
 * Exercises the users dialog dlgBazaUzyt and the access dialog dlgBazaDostep against a Jet
 * database copied afresh from a template for every test. initTestCase builds the template once.
 * init copies it, connects BazaDatabase, installs an error handler that records procedure names in
 * m_bledy, creates the FakeDesktop, seeds four users and one swkom row, and logs in as AD. cleanup
 * undoes these steps. Each test drives the dialog through its public members and through widgets
 * found by object name, queues answers for its message boxes in msgAnswers, then reads the stored
 * rows back with pole and liczba.
 */
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysHaslo.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownicy.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "VorList.h"
#include "VorParam.h"
#include "dlgBazaDostep.h"
#include "dlgBazaHaslo.h"
#include "dlgBazaUzyt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The users dialog on a fresh database for every test, opened by the administrator "AD", with a scripted
// desktop and a recorder of reported errors.
class TestDlgBazaUzyt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void zaladowanie();
    void regulaAdministratora_data();
    void regulaAdministratora();
    void nowyUzytkownik();
    void symbolOdrzucony_data();
    void symbolOdrzucony();
    void usuwanieZPytaniem();
    void zmianaWyboruPyta();
    void zamykaniePyta();
    void haslo();

    void dopuszczanieIOdwolanie();
    void poziomyIWlasne();
    void administratorNaLiscieProgramu();
    void usunietySymbolNicNieDziedziczy();
    void odmowaBezUprawnien();

private:
    void dodaj(const QString& indoso, const QString& nazwisko, bool aktywny, bool admin,
               const QString& poziom = QString());
    QString pole(const QString& indoso, const QString& pole);
    int liczba(const QString& sql, const QList<jet::Value>& parametry = {});
    QPushButton* przycisk(QWidget& okno, const char* nazwa);
    QStringList klucze(VorList* lista);

    // Holds the template and the working copy; the directory is removed together with the test
    // object.
    QTemporaryDir m_dir;
    // Built once per run; every test works on a copy, so edits made by one test never reach the
    // next.
    QString m_wzor;
    // Created in init and deleted in cleanup; its msgBoxes records each message box shown, and
    // msgAnswers supplies their answers in queue order.
    FakeDesktop* m_desktop = nullptr;
    // Names of procedures reported through ErrorShow; most tests end by requiring it to be empty.
    QStringList m_bledy;
    // Handler that was in force before init, put back in cleanup.
    ErrorHandler m_poprzedni;
};

void TestDlgBazaUzyt::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    // The template sits beside the working copy in the same temporary directory.
    m_wzor = m_dir.filePath(QStringLiteral("wzor.mdb"));
    StruktonUtworz(m_wzor);
}

void TestDlgBazaUzyt::init()
{
    const QString sciezka = m_dir.filePath(QStringLiteral("uzyt.mdb"));
    // QFile::copy refuses to overwrite an existing file, so the previous test's copy is removed
    // first.
    QFile::remove(sciezka);
    QVERIFY(QFile::copy(m_wzor, sciezka));
    // Connects the global BazaDatabase that the helpers query and the dialogs load their lists
    // from.
    QVERIFY(BaseConnect(sciezka, QString()));
    m_bledy.clear();
    // Only the procedure name is kept, so a test can assert that no error was reported; the
    // previous handler is saved for cleanup.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    m_desktop = new FakeDesktop;
    // Seed: AD is the only administrator and is active; JK has a KV row at EDW; NW is active with
    // no rights; NI is inactive but has a KV row at E+W.
    dodaj(QStringLiteral("AD"), QStringLiteral("Administrator"), true, true);
    dodaj(QStringLiteral("JK"), QStringLiteral("Kowalski"), true, false, QStringLiteral("EDW"));
    dodaj(QStringLiteral("NW"), QStringLiteral("Nowak"), true, false);
    dodaj(QStringLiteral("NI"), QStringLiteral("Nieaktywny"), false, false, QStringLiteral("E+W"));
    // The first row of a fresh copy, listed by cmbIndkom after "(brak)"; nowyUzytkownik expects it
    // to be stored as Indkom 1.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swkom (Nazwa) VALUES ('Kadry')"));
    // The dialog checks the current user; with the administrator AD it is allowed to open.
    UzytIndoso = QStringLiteral("AD");
}

void TestDlgBazaUzyt::cleanup()
{
    // Order is the reverse of init: the desktop goes first, then the connection, then the error
    // handler.
    delete m_desktop;
    m_desktop = nullptr;
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

// Every seeded user gets first name 'Jan'; a KV rights row is added only when a level is given.
void TestDlgBazaUzyt::dodaj(const QString& indoso, const QString& nazwisko, bool aktywny, bool admin,
                            const QString& poziom)
{
    BazaDatabase.Execute(
        QStringLiteral(
            "INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES (?, ?, 'Jan', ?, ?)"),
        {indoso, nazwisko, aktywny, admin});
    if (!poziom.isEmpty())
        BazaDatabase.Execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES (?, 'KV', ?)"),
                             {indoso, poziom});
}

// Reads one column of one user as text: "<brak>" when no row exists, "<Null>" for a null field,
// otherwise the value's toString (booleans read as "True"/"False"); the column name is spliced
// into the SQL text.
QString TestDlgBazaUzyt::pole(const QString& indoso, const QString& nazwa)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT %1 FROM dboso WHERE Indoso = ?").arg(nazwa), {indoso}, jet::dbOpenSnapshot);
    const QString wynik = rs.Eof() ? QStringLiteral("<brak>")
                                   : (rs.Fields(0).Value().isNull() ? QStringLiteral("<Null>")
                                                                    : rs.Fields(0).Value().toString());
    rs.Close();
    return wynik;
}

// Reads the first field of the first row as int; used only for Count(*) queries, which always
// return one row.
int TestDlgBazaUzyt::liczba(const QString& sql, const QList<jet::Value>& parametry)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(sql, parametry, jet::dbOpenSnapshot);
    const int n = rs.Fields(0).Value().toInt();
    rs.Close();
    return n;
}

// A missing button stops the whole run through qFatal instead of failing a single test.
QPushButton* TestDlgBazaUzyt::przycisk(QWidget& okno, const char* nazwa)
{
    auto* p = okno.findChild<QPushButton*>(QString::fromLatin1(nazwa));
    if (!p)
        qFatal("no button %s", nazwa);
    return p;
}

// Keys in the list's own order, so comparisons also check the sorting.
QStringList TestDlgBazaUzyt::klucze(VorList* lista)
{
    QStringList wynik;
    for (int i = 0; i < lista->ListCount(); ++i)
        wynik << lista->ItemKey(i).toString();
    return wynik;
}

void TestDlgBazaUzyt::zaladowanie()
{
    // The dialog loads its lists in the constructor; this test calls no FormLoad.
    dlgBazaUzyt dlg;
    QVERIFY(dlg.Dozwolony());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Użytkownicy"));
    QCOMPARE(dlg.tabUzyt()->currentIndex(), 0);
    // Every user, by surname; administrators marked.
    QCOMPARE(klucze(dlg.lstUzytBazy()), (QStringList{"AD", "JK", "NI", "NW"}));
    // Item text is the id, "(A)" for an administrator, a tab, then surname and first name.
    QCOMPARE(dlg.lstUzytBazy()->ItemText(0), QStringLiteral("AD(A)\tAdministrator Jan"));
    // The first user is selected, and the id of a stored user is locked.
    QCOMPARE(dlg.txtIndoso()->text(), QStringLiteral("AD"));
    QVERIFY(!dlg.txtIndoso()->isEnabled());
    QVERIFY(!dlg.Zmiany());
    QCOMPARE(dlg.cmbIndkom()->ItemText(0), QStringLiteral("(brak)"));
    // Candidates: active non-administrators; program users: administrators and the admitted active ones.
    QCOMPARE(klucze(dlg.lstUzytBazy2()), (QStringList{"JK", "NW"}));
    QCOMPARE(klucze(dlg.lstUzytProg()), (QStringList{"AD", "JK"}));
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::regulaAdministratora_data()
{
    // Columns describe a second administrator ZZ, the action taken on AD, and whether it is
    // expected to go through.
    QTest::addColumn<QString>("drugi");     // another administrator: "" none, else his id
    QTest::addColumn<bool>("drugiAktywny"); // that one is active
    QTest::addColumn<QString>("akcja");     // "aktywny", "admin", "usun", "nazwisko"
    QTest::addColumn<bool>("wykonane");

    // Only another active administrator lets AD lose his rights or be deleted; a surname change is
    // always allowed.
    QTest::newRow("jedyny odznacza Aktywny") << "" << false << "aktywny" << false;
    QTest::newRow("jedyny odznacza Admin") << "" << false << "admin" << false;
    QTest::newRow("jedyny usuwa siebie") << "" << false << "usun" << false;
    QTest::newRow("jedyny zmienia nazwisko") << "" << false << "nazwisko" << true;
    QTest::newRow("drugi nieaktywny nie liczy się") << "ZZ" << false << "admin" << false;
    QTest::newRow("drugi aktywny: odznacza Admin") << "ZZ" << true << "admin" << true;
    QTest::newRow("drugi aktywny: usuwa siebie") << "ZZ" << true << "usun" << true;
}

void TestDlgBazaUzyt::regulaAdministratora()
{
    QFETCH(QString, drugi);
    QFETCH(bool, drugiAktywny);
    QFETCH(QString, akcja);
    QFETCH(bool, wykonane);

    // ZZ is added before the dialog is built so that its lists include him.
    if (drugi == QStringLiteral("ZZ"))
        dodaj(drugi, QStringLiteral("Zet"), drugiAktywny, true);
    dlgBazaUzyt dlg;
    FormLoad(&dlg);
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("AD"));
    // Answers the delete confirmation in the "usun" rows; the other actions ask nothing before
    // saving.
    m_desktop->msgAnswers << MsgAnswer::Yes;
    if (akcja == QStringLiteral("usun")) {
        dlg.UsunUzytBazy();
    } else {
        if (akcja == QStringLiteral("aktywny"))
            dlg.findChild<QCheckBox*>(QStringLiteral("cbAktywny"))->setChecked(false);
        else if (akcja == QStringLiteral("admin"))
            dlg.findChild<QCheckBox*>(QStringLiteral("cbAdmin"))->setChecked(false);
        else
            dlg.findChild<QLineEdit*>(QStringLiteral("txtNazwisko"))->setText(QStringLiteral("Główny"));
        // A checkbox or surname edit marks the card as changed before DodajUzytBazy is called.
        QVERIFY(dlg.Zmiany());
        // DodajUzytBazy returns whether the card was stored.
        QCOMPARE(dlg.DodajUzytBazy(), wykonane);
    }
    QVERIFY(m_bledy.isEmpty());
    const QString admin = pole(QStringLiteral("AD"), QStringLiteral("Admin"));
    const QString aktywny = pole(QStringLiteral("AD"), QStringLiteral("Aktywny"));
    if (wykonane) {
        // After a delete the row is gone, so pole reports "<brak>".
        if (akcja == QStringLiteral("usun"))
            QCOMPARE(admin, QStringLiteral("<brak>"));
        else if (akcja == QStringLiteral("admin"))
            QCOMPARE(admin, QStringLiteral("False"));
        else
            QCOMPARE(pole(QStringLiteral("AD"), QStringLiteral("Nazwisko")), QStringLiteral("Główny"));
        // A successful save or delete leaves no pending changes.
        QVERIFY(!dlg.Zmiany());
    } else {
        // Refused: AD's row is untouched and both flags still read "True".
        QCOMPARE(admin, QStringLiteral("True"));
        QCOMPARE(aktywny, QStringLiteral("True"));
        // Both refusals share a prefix and differ in their last sentence, which depends on whether
        // a delete or an edit was refused.
        const QString koniec = akcja == QStringLiteral("usun")
                                   ? QStringLiteral("Użytkownik nie może zostać usunięty.")
                                   : QStringLiteral("Dane nie mogą zostać zmienione.");
        QCOMPARE(m_desktop->msgBoxes.last().text,
                 QStringLiteral("Baza danych musi posiadać przynajmniej jednego użytkownika z uprawnieniami "
                                "administratora. ") +
                     koniec);
        // The card shows the stored values again.
        QVERIFY(dlg.findChild<QCheckBox*>(QStringLiteral("cbAdmin"))->isChecked());
        QVERIFY(dlg.findChild<QCheckBox*>(QStringLiteral("cbAktywny"))->isChecked());
        QVERIFY(!dlg.Zmiany());
    }
}

void TestDlgBazaUzyt::nowyUzytkownik()
{
    // Rights a former user of the same id left behind.
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AB', 'KV', 'P')"));
    // A leftover parameter for the id AB, to show that a new AB does not inherit it.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRABswrkv"), QStringLiteral("1e,")));
    dlgBazaUzyt dlg;
    FormLoad(&dlg);
    // NowyClick opens a blank card with the id unlocked; the password button stays disabled until
    // the user is stored.
    dlg.NowyClick();
    QVERIFY(dlg.txtIndoso()->isEnabled());
    QVERIFY(!przycisk(dlg, "cmdHaslo")->isEnabled());
    dlg.txtIndoso()->setText(QStringLiteral("AB"));
    dlg.findChild<QLineEdit*>(QStringLiteral("txtNazwisko"))->setText(QStringLiteral("Bąk"));
    // Index 1 is the seeded swkom row, after "(brak)" at index 0.
    dlg.cmbIndkom()->SetListIndex(1);
    // "&Usuń" abandons the entry and deletes nothing.
    dlg.UsunUzytBazy();
    QVERIFY(!dlg.txtIndoso()->isEnabled());
    // Still only the four seeded users.
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dboso")), 4);

    dlg.NowyClick();
    dlg.txtIndoso()->setText(QStringLiteral("AB"));
    // A required surname missing: refused by the table check, the entry stays.
    QVERIFY(!dlg.DodajUzytBazy());
    QVERIFY(dlg.Zmiany());
    QVERIFY(dlg.txtIndoso()->isEnabled());
    dlg.findChild<QLineEdit*>(QStringLiteral("txtNazwisko"))->setText(QStringLiteral("Bąk"));
    dlg.cmbIndkom()->SetListIndex(1);
    QVERIFY(dlg.DodajUzytBazy());
    QVERIFY(m_bledy.isEmpty());
    QCOMPARE(pole(QStringLiteral("AB"), QStringLiteral("Nazwisko")), QStringLiteral("Bąk"));
    // The empty first name is stored as Null, not as an empty string.
    QCOMPARE(pole(QStringLiteral("AB"), QStringLiteral("Imie")), QStringLiteral("<Null>"));
    // A new user is active without any box being ticked.
    QCOMPARE(pole(QStringLiteral("AB"), QStringLiteral("Aktywny")), QStringLiteral("True"));
    QCOMPARE(pole(QStringLiteral("AB"), QStringLiteral("Indkom")), QStringLiteral("1"));
    QCOMPARE(dlg.lstUzytBazy()->SelectedKey().toString(), QStringLiteral("AB"));
    QVERIFY(!dlg.txtIndoso()->isEnabled());
    // The stored user is a candidate at once and inherits nothing.
    QVERIFY(klucze(dlg.lstUzytBazy2()).contains(QStringLiteral("AB")));
    // Storing AB removes the leftover KV row and parameter, so he starts with no rights.
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'AB'")), 0);
    QVERIFY(!BaseParFind(BazaDatabase, QStringLiteral("UPRABswrkv")));
}

void TestDlgBazaUzyt::symbolOdrzucony_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("komunikat");
    // "jk" differs from JK only in letter case and is still refused as a duplicate.
    QTest::newRow("wielkość liter") << "jk"
                                    << "Użytkownik o symbolu jk już istnieje. Wprowadź inny symbol.";
    QTest::newRow("znak spoza liter") << "A%"
                                      << "Symbol użytkownika może składać się tylko z liter i cyfr.";
}

void TestDlgBazaUzyt::symbolOdrzucony()
{
    QFETCH(QString, symbol);
    QFETCH(QString, komunikat);
    dlgBazaUzyt dlg;
    // NowyClick is used here without FormLoad.
    dlg.NowyClick();
    // The field itself takes letters and digits only; the check stands behind it.
    dlg.txtIndoso()->setValidator(nullptr);
    dlg.txtIndoso()->setText(symbol);
    dlg.findChild<QLineEdit*>(QStringLiteral("txtNazwisko"))->setText(QStringLiteral("Drugi"));
    QVERIFY(!dlg.DodajUzytBazy());
    // One message per refusal, with the text given by the row.
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(m_desktop->msgBoxes[0].text, komunikat);
    QVERIFY(dlg.Zmiany());
    // Nothing is inserted; the four seeded users remain.
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dboso")), 4);
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::usuwanieZPytaniem()
{
    dlgBazaUzyt dlg;
    FormLoad(&dlg);
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("JK"));
    // No declines the delete; the question is recorded either way.
    m_desktop->msgAnswers << MsgAnswer::No;
    dlg.UsunUzytBazy();
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    // The question names surname, first name and id.
    QCOMPARE(m_desktop->msgBoxes[0].text, QStringLiteral("Usunąć użytkownika Kowalski Jan (JK)?"));
    // The second button is the default one.
    QCOMPARE(m_desktop->msgBoxes[0].style & Msg::DefaultMask, int(Msg::Default2));
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Nazwisko")), QStringLiteral("Kowalski"));

    // The same call repeated with Yes queued now deletes.
    m_desktop->msgAnswers << MsgAnswer::Yes;
    dlg.UsunUzytBazy();
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Nazwisko")), QStringLiteral("<brak>"));
    QVERIFY(!klucze(dlg.lstUzytBazy()).contains(QStringLiteral("JK")));
    QVERIFY(!klucze(dlg.lstUzytProg()).contains(QStringLiteral("JK")));
    // The card shows a listed user, not the deleted one.
    QVERIFY(dlg.lstUzytBazy()->HasSelection());
    QCOMPARE(dlg.txtIndoso()->text(), dlg.lstUzytBazy()->SelectedKey().toString());
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::zmianaWyboruPyta()
{
    dlgBazaUzyt dlg;
    // Nothing is edited yet, so this switch asks no question.
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("JK"));
    auto* nazwisko = dlg.findChild<QLineEdit*>(QStringLiteral("txtNazwisko"));
    // Typing in the surname marks the card as changed.
    nazwisko->setText(QStringLiteral("Kowalska"));

    // Anuluj: the card stays with its user and edits.
    m_desktop->msgAnswers << MsgAnswer::Cancel;
    // Switching with pending changes asks Yes/No/Cancel.
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("NW"));
    QCOMPARE(m_desktop->msgBoxes.last().text, QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"));
    QCOMPARE(m_desktop->msgBoxes.last().style, Msg::YesNoCancel | Msg::Question);
    // Cancel puts the selection back on JK.
    QCOMPARE(dlg.lstUzytBazy()->SelectedKey().toString(), QStringLiteral("JK"));
    QCOMPARE(nazwisko->text(), QStringLiteral("Kowalska"));
    QVERIFY(dlg.Zmiany());

    // Tak: stored, then the chosen user is shown.
    m_desktop->msgAnswers << MsgAnswer::Yes;
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("NW"));
    // Yes stores JK's edit before the card moves to NW.
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Nazwisko")), QStringLiteral("Kowalska"));
    QCOMPARE(dlg.lstUzytBazy()->SelectedKey().toString(), QStringLiteral("NW"));
    QCOMPARE(dlg.txtIndoso()->text(), QStringLiteral("NW"));

    // Nie: dropped.
    nazwisko->setText(QStringLiteral("Nowicka"));
    // No drops the edit; NW's row keeps its surname.
    m_desktop->msgAnswers << MsgAnswer::No;
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("AD"));
    QCOMPARE(pole(QStringLiteral("NW"), QStringLiteral("Nazwisko")), QStringLiteral("Nowak"));
    QCOMPARE(dlg.txtIndoso()->text(), QStringLiteral("AD"));
    // One question for each of the three switches made with pending edits.
    QCOMPARE(m_desktop->msgBoxes.size(), 3);
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::zamykaniePyta()
{
    dlgBazaUzyt dlg;
    dlg.show();
    // Without changes the dialog closes at once.
    przycisk(dlg, "cmdZamknij")->click();
    QVERIFY(!dlg.isVisible());
    QVERIFY(m_desktop->msgBoxes.isEmpty());

    // Tak with a refused save keeps it open; Anuluj too; Nie closes without storing.
    dlg.show();
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("AD"));
    // Unticking Admin on the only administrator makes the save refuse.
    dlg.findChild<QCheckBox*>(QStringLiteral("cbAdmin"))->setChecked(false);
    m_desktop->msgAnswers << MsgAnswer::Yes;
    dlg.close();
    // The refused save leaves the dialog open.
    QVERIFY(dlg.isVisible());
    // The refused save showed the stored values again, so a new edit is needed to have pending
    // changes.
    dlg.findChild<QLineEdit*>(QStringLiteral("txtTelefon"))->setText(QStringLiteral("123"));
    // Cancel answers the question raised by reject(), No the one raised by the next click.
    m_desktop->msgAnswers << MsgAnswer::Cancel << MsgAnswer::No;
    // reject() asks the same question as close().
    dlg.reject();
    QVERIFY(dlg.isVisible());
    przycisk(dlg, "cmdZamknij")->click();
    QVERIFY(!dlg.isVisible());
    // No closed the dialog without storing the telephone.
    QCOMPARE(pole(QStringLiteral("AD"), QStringLiteral("Telefon")), QStringLiteral("<Null>"));
}

void TestDlgBazaUzyt::haslo()
{
    // The stored form is written directly so the dialog finds JK with a password.
    const QString stare = HasloKoduj(QStringLiteral("stare"));
    BazaDatabase.Execute(QStringLiteral("UPDATE dboso SET Haslo = ? WHERE Indoso = 'JK'"), {stare});
    dlgBazaUzyt dlg;
    dlg.lstUzytBazy()->SetSelectedKey(QStringLiteral("JK"));
    // Enabled because JK has a password.
    QVERIFY(przycisk(dlg, "cmdHasloUsun")->isEnabled());

    // Each expect handles the next dlgBazaHaslo opened modally; done() tells whether all were
    // used.
    ModalDriver skrypt;
    // The entry starts empty; empty fields leave the password as it was.
    skrypt.expect<dlgBazaHaslo>([](dlgBazaHaslo* h) {
        QCOMPARE(h->windowTitle(), QStringLiteral("Hasło: Kowalski Jan"));
        QVERIFY(h->txtOpis()->text().isEmpty());
        QVERIFY(h->txtHaslo()->text().isEmpty());
        // OK with both fields empty.
        h->cmdOK_Click();
    });
    dlg.HasloClick();
    // The stored value is unchanged.
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Haslo")), stare);

    skrypt.expect<dlgBazaHaslo>([](dlgBazaHaslo* h) {
        h->txtOpis()->setText(QStringLiteral("Nowe ąę"));
        h->txtHaslo()->setText(QStringLiteral("Nowe ąę"));
        h->cmdOK_Click();
    });
    dlg.HasloClick();
    QVERIFY(skrypt.done());
    const QString nowe = pole(QStringLiteral("JK"), QStringLiteral("Haslo"));
    // The stored form verifies with HasloSprawdz and does not contain the plain text.
    QVERIFY(HasloSprawdz(QStringLiteral("Nowe ąę"), nowe));
    QVERIFY(!nowe.contains(QStringLiteral("Nowe")));

    // Removing asks; No keeps it.
    m_desktop->msgAnswers << MsgAnswer::No << MsgAnswer::Yes;
    dlg.HasloUsunClick();
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Haslo")), nowe);
    dlg.HasloUsunClick();
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Haslo")), QStringLiteral("<Null>"));
    // Disabled once no password is stored.
    QVERIFY(!przycisk(dlg, "cmdHasloUsun")->isEnabled());
    QVERIFY(skrypt.unexpected.isEmpty());
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::dopuszczanieIOdwolanie()
{
    // A parameter for NW from before, to be removed when his admission is revoked.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRNWswrkv"), QStringLiteral("1e,")));
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('NW', 'FK', 'P')"));
    dlgBazaUzyt dlg;
    dlg.lstUzytBazy2()->SetSelectedKey(QStringLiteral("NW"));
    dlg.WpiszUzytProg();
    // A second admission adds no second KV row.
    dlg.WpiszUzytProg();
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'NW' AND Indprg = 'KV'")), 1);
    QCOMPARE(klucze(dlg.lstUzytProg()), (QStringList{"AD", "JK", "NW"}));
    QCOMPARE(dlg.lstUzytProg()->SelectedKey().toString(), QStringLiteral("NW"));
    // A fresh admission starts at E+W.
    QCOMPARE(dlg.cmbUpraw()->Value().toString(), QStringLiteral("E+W"));

    // The level is set to P before revoking, to show it is not kept for a later admission.
    dlg.cmbUpraw()->SetValue(QStringLiteral("P"));
    dlg.UsunUzytProg();
    QCOMPARE(klucze(dlg.lstUzytProg()), (QStringList{"AD", "JK"}));
    // Revoking takes the program's row and parameters; the other program's row stays.
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'NW'")), 1);
    QVERIFY(!BaseParFind(BazaDatabase, QStringLiteral("UPRNWswrkv")));
    // USEREDNW, a key the dialog writes, is gone as well.
    QVERIFY(!BaseParFind(BazaDatabase, QStringLiteral("USEREDNW")));

    dlg.lstUzytBazy2()->SetSelectedKey(QStringLiteral("NW"));
    dlg.WpiszUzytProg();
    // Admitted again, NW starts at E+W, not at the earlier P.
    QCOMPARE(dlg.cmbUpraw()->Value().toString(), QStringLiteral("E+W"));
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::poziomyIWlasne()
{
    dlgBazaUzyt dlg;
    dlg.lstUzytProg()->SetSelectedKey(QStringLiteral("JK"));
    // JK's stored KV level is EDW.
    QCOMPARE(dlg.cmbUpraw()->Value().toString(), QStringLiteral("EDW"));
    // Shown for the first time: the flag is created empty and the box is clear but may be ticked.
    QCOMPARE(BaseParFind(BazaDatabase, QStringLiteral("USEREDJK")).value_or(QStringLiteral("<brak>")),
             QString());
    QVERIFY(!dlg.cbWlasne()->isChecked());
    QVERIFY(dlg.cbWlasne()->isEnabled());

    dlg.cbWlasne()->setChecked(true);
    // Ticking the box stores "1" at once.
    QCOMPARE(*BaseParFind(BazaDatabase, QStringLiteral("USEREDJK")), QStringLiteral("1"));

    struct Krok
    {
        const char* poziom;
        bool wlasneWlaczone;
        const char* flaga;
    };
    // Each level is written to dbupr at once; only E+W enables the box, and each change clears it
    // and stores "0".
    for (const Krok& k : {Krok{"P+W", false, "0"}, Krok{"E+W", true, "0"}, Krok{"P", false, "0"}}) {
        dlg.cmbUpraw()->SetValue(QString::fromLatin1(k.poziom));
        QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'JK' AND Poziom = ?"),
                        {QString::fromLatin1(k.poziom)}),
                 1);
        QCOMPARE(dlg.cbWlasne()->isEnabled(), k.wlasneWlaczone);
        QVERIFY(!dlg.cbWlasne()->isChecked());
        QCOMPARE(*BaseParFind(BazaDatabase, QStringLiteral("USEREDJK")), QString::fromLatin1(k.flaga));
    }
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::administratorNaLiscieProgramu()
{
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AD', 'KV', 'P')"));
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AD', 'FK', 'P')"));
    // A surname that looks like the mark does not make an administrator.
    BazaDatabase.Execute(QStringLiteral("UPDATE dboso SET Nazwisko = 'Kowalski(A)' WHERE Indoso = 'JK'"));
    dlgBazaUzyt dlg;
    // Listed once although he has rows of two programs.
    QCOMPARE(klucze(dlg.lstUzytProg()), (QStringList{"AD", "JK"}));
    dlg.lstUzytProg()->SetSelectedKey(QStringLiteral("AD"));
    // The administrator is shown at E+W whatever is stored; the level box and the revoke button
    // are disabled.
    QCOMPARE(dlg.cmbUpraw()->Value().toString(), QStringLiteral("E+W"));
    QVERIFY(!dlg.cmbUpraw()->isEnabled());
    QVERIFY(!przycisk(dlg, "cmdUsunUrz")->isEnabled());
    // Setting a value on the disabled box leaves both of AD's P rows untouched.
    dlg.cmbUpraw()->SetValue(QStringLiteral("P+W"));
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'AD' AND Poziom = 'P'")), 2);

    dlg.lstUzytProg()->SetSelectedKey(QStringLiteral("JK"));
    // For JK the level box and the revoke button are enabled again.
    QVERIFY(dlg.cmbUpraw()->isEnabled());
    QVERIFY(przycisk(dlg, "cmdUsunUrz")->isEnabled());
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgBazaUzyt::usunietySymbolNicNieDziedziczy()
{
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'FK', 'P')"));
    // Four parameters with JK in the key; UzytUsun removes the first three and leaves UPRJKinna.
    for (const char* klucz : {"USEREDJK", "UPRJKswrkv", "WYKJKswrkv", "UPRJKinna"})
        QVERIFY(BaseParSave(BazaDatabase, QString::fromLatin1(klucz), QStringLiteral("1")));
    // Deleting JK removes his dboso row, his KV rights and those parameters; his FK row stays.
    UzytUsun(QStringLiteral("JK"));
    QCOMPARE(pole(QStringLiteral("JK"), QStringLiteral("Nazwisko")), QStringLiteral("<brak>"));
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'JK' AND Indprg = 'KV'")), 0);
    QCOMPARE(liczba(QStringLiteral("SELECT Count(*) FROM dbupr WHERE Indoso = 'JK' AND Indprg = 'FK'")), 1);
    for (const char* klucz : {"USEREDJK", "UPRJKswrkv", "WYKJKswrkv"})
        QVERIFY2(!BaseParFind(BazaDatabase, QString::fromLatin1(klucz)), klucz);
    QVERIFY(BaseParFind(BazaDatabase, QStringLiteral("UPRJKinna")));
}

void TestDlgBazaUzyt::odmowaBezUprawnien()
{
    // A user admitted with the fullest level, a former administrator and a user of no row.
    BazaDatabase.Execute(QStringLiteral("UPDATE dbupr SET Poziom = 'E+W' WHERE Indoso = 'JK'"));
    BazaDatabase.Execute(
        QStringLiteral("UPDATE dboso SET Admin = True, Aktywny = False WHERE Indoso = 'NI'"));
    // Each of the three is refused in the same way.
    for (const char* kto : {"JK", "NI", "XX"}) {
        UzytIndoso = QString::fromLatin1(kto);
        // What the program thinks of him does not count: the database decides.
        UzytAdmin = true;
        // Cleared each round, so the count of two holds per user.
        m_desktop->msgBoxes.clear();
        // No expectations: seen must stay empty, so neither dialog opens a modal child.
        ModalDriver skrypt;
        {
            dlgBazaUzyt dlg;
            // Dozwolony is false, exec returns Rejected at once and the list stays empty.
            QVERIFY(!dlg.Dozwolony());
            QCOMPARE(dlg.exec(), int(QDialog::Rejected));
            QCOMPARE(dlg.lstUzytBazy()->ListCount(), 0);
        }
        {
            dlgBazaDostep dostep;
            // Odczyt is given the program, the user id and his display line.
            dostep.Odczyt(QStringLiteral("KV"), QStringLiteral("NW"), QStringLiteral("NW\tNowak Jan"));
            QCOMPARE(dostep.exec(), int(QDialog::Rejected));
            // The grid still holds a single row.
            QCOMPARE(dostep.parDostep()->RowCount(), 1);
        }
        QVERIFY(skrypt.seen.isEmpty());
        // One message per dialog; both refusals use the same text.
        QCOMPARE(m_desktop->msgBoxes.size(), 2);
        QCOMPARE(m_desktop->msgBoxes[0].text,
                 QStringLiteral("Użytkowników bazy i ich uprawnienia może zmieniać tylko administrator."));
    }
    // Put back so later code does not see the test's value.
    UzytAdmin = false;
    QVERIFY(m_bledy.isEmpty());
}

QTEST_MAIN(TestDlgBazaUzyt)
#include "tst_dlgBazaUzyt.moc"
