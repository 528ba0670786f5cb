/*
 * Exercises the password dialogs dlgBazaHaslo and dlgUserHaslo, the user list dlgUserLista and
 * BaseLogin against a Jet database opened from a fresh copy of a template in each test. init
 * installs an error recorder, creates the FakeDesktop and seeds six users: an administrator
 * without a password, users with a stored, a null and an empty password, an inactive one and one
 * with no KV row. It also clears the remembered login password with HasloUzytkownikaUstaw. Modal
 * child dialogs are answered by ModalDriver scripts keyed by class name, whose seen list tells
 * which dialogs opened.
 */
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysHaslo.h"
#include "ModSysLogin.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ModalDriver.h"
#include "Strukton.h"
#include "VorList.h"
#include "WindowRegistry.h"
#include "dlgBazaHaslo.h"
#include "dlgUserHaslo.h"
#include "dlgUserLista.h"
#include "jet/dao/DBEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A window that refuses to close.
class OkienkoUparte : public QWidget
{
protected:
    // Ignoring the close event keeps the window open, which lets loginOknoNieZamkniete test a
    // window that refuses to close.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

// The password entry dialog, the login dialogs and BaseLogin, driven through their members and the
// scripted desktop.
class TestDlgLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bazaHasloNowe();
    void bazaHasloPytanie();

    void hasloWpis_data();
    void hasloWpis();
    void hasloBledneKolejno();
    void hasloNieaktywny();
    void hasloZmiana();
    void hasloZmianaNaPuste();
    void hasloZmianaOdmowa();
    void listaUzytkownikow();

    void loginAdministratorBezHasla();
    void loginBezHaslaPokazujeOkno();
    void loginPrzezOkna();
    void loginTymSamymHaslem();
    void loginAnuluj();
    void loginOknoNieZamkniete();
    void loginTworzyAdministratora();

private:
    // Makes a fresh copy of the template under the given name; a failed copy stops the run.
    QString baza(const QString& nazwa);
    void dodaj(jet::Database& db, const QString& indoso, const QString& nazwisko, const QString& imie,
               bool aktywny, bool admin, const QString& zapisane, const QString& poziom = QString());
    // Returns "<Null>" for a null Haslo.
    QString haslo(const QString& indoso);
    // Static so that capture-free script lambdas can call it; a failing QVERIFY returns from this
    // helper only, and the failure is still recorded for the test.
    static void wybierz(QWidget* okno, const QString& indoso);

    QTemporaryDir m_dir;
    QString m_wzor;
    // Path of Firma.mdb; the list dialog's title takes its base name.
    QString m_sciezka;
    // Opened directly through DBEngine, not through BaseConnect, and closed in cleanup.
    jet::Database m_db;
    QString m_hasloHA; // stored form of "Zażółć1"
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
};

void TestDlgLogin::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    m_wzor = m_dir.filePath(QStringLiteral("wzor.mdb"));
    StruktonUtworz(m_wzor);
    // Encoded once, so hasloZmianaOdmowa can compare the stored value exactly.
    m_hasloHA = HasloKoduj(QStringLiteral("Zażółć1"));
}

QString TestDlgLogin::baza(const QString& nazwa)
{
    const QString sciezka = m_dir.filePath(nazwa);
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(sciezka);
    if (!QFile::copy(m_wzor, sciezka))
        qFatal("copy");
    return sciezka;
}

void TestDlgLogin::dodaj(jet::Database& db, const QString& indoso, const QString& nazwisko,
                         const QString& imie, bool aktywny, bool admin, const QString& zapisane,
                         const QString& poziom)
{
    db.Execute(
        QStringLiteral(
            "INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, Haslo) VALUES (?, ?, ?, ?, ?, ?)"),
        {indoso, nazwisko, imie, aktywny, admin,
         zapisane.isNull() ? jet::Value::null() : jet::Value(zapisane)});
    if (!poziom.isEmpty())
        db.Execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES (?, 'KV', ?)"),
                   {indoso, poziom});
}

void TestDlgLogin::init()
{
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    m_desktop = new FakeDesktop;
    m_sciezka = baza(QStringLiteral("Firma.mdb"));
    m_db = jet::DBEngine::OpenDatabase(m_sciezka);
    // Seed: AD is an administrator with no password and no dbupr row; HA has a password and E+W;
    // NB has Null; PU has an empty string; NI is inactive; OB has no KV row.
    dodaj(m_db, QStringLiteral("AD"), QStringLiteral("Administrator"), QStringLiteral("Programu"), true, true,
          QString());
    dodaj(m_db, QStringLiteral("HA"), QStringLiteral("Hasłowy"), QStringLiteral("Jan"), true, false,
          m_hasloHA, QStringLiteral("E+W"));
    dodaj(m_db, QStringLiteral("NB"), QStringLiteral("Bezhasłowy"), QStringLiteral("Ewa"), true, false,
          QString(), QStringLiteral("P+W"));
    dodaj(m_db, QStringLiteral("PU"), QStringLiteral("Pusty"), QStringLiteral("Adam"), true, false,
          QStringLiteral(""), QStringLiteral("P"));
    dodaj(m_db, QStringLiteral("NI"), QStringLiteral("Nieaktywny"), QStringLiteral("Piotr"), false, false,
          QString(), QStringLiteral("E+W"));
    dodaj(m_db, QStringLiteral("OB"), QStringLiteral("Obcy"), QStringLiteral("Tomasz"), true, false,
          QString());
    // Clears the remembered login password so no test is let in because of an earlier one.
    HasloUzytkownikaUstaw(QString());
}

void TestDlgLogin::cleanup()
{
    // The database is closed before the desktop and the handler go.
    m_db.Close();
    delete m_desktop;
    m_desktop = nullptr;
    ErrorShowSetHandler(m_poprzedni);
}

QString TestDlgLogin::haslo(const QString& indoso)
{
    jet::Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT Haslo FROM dboso WHERE Indoso = ?"),
                                           {indoso}, jet::dbOpenSnapshot);
    const jet::Value v = rs.Fields(0).Value();
    rs.Close();
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

void TestDlgLogin::wybierz(QWidget* okno, const QString& indoso)
{
    auto* lista = qobject_cast<dlgUserLista*>(okno);
    QVERIFY(lista);
    lista->lstUzyt()->SetSelectedKey(indoso);
    QCOMPARE(lista->lstUzyt()->SelectedKey().toString(), indoso);
    lista->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
}

void TestDlgLogin::bazaHasloNowe()
{
    dlgBazaHaslo dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Nowe hasło"));
    // NoweHaslo(true) switches to entry mode: the title and the OK button's text change.
    dlg.NoweHaslo(true);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Wprowadź hasło bazy"));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QCOMPARE(ok->text(), QStringLiteral("Zapisz"));
    // Both fields accept 14 characters in entry mode.
    QCOMPARE(dlg.txtOpis()->maxLength(), 14);
    QCOMPARE(dlg.txtHaslo()->maxLength(), 14);
    QCOMPARE(dlg.txtOpis()->echoMode(), QLineEdit::Password);

    // Entries that differ only in letter case are different.
    dlg.txtOpis()->setText(QStringLiteral("Tajne"));
    dlg.txtHaslo()->setText(QStringLiteral("tajne"));
    ok->click();
    // Different entries are refused: Zapisz is false and one exclamation box is shown.
    QVERIFY(!dlg.Zapisz());
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(
        m_desktop->msgBoxes[0].text,
        QStringLiteral("Hasła wprowadzone w polach: 'Wprowadź' i 'Potwierdź' muszą być identyczne. Popraw "
                       "hasło i spróbuj ponownie."));
    QCOMPARE(m_desktop->msgBoxes[0].title, QStringLiteral("Hasło"));
    QCOMPARE(m_desktop->msgBoxes[0].style & Msg::IconMask, int(Msg::Exclamation));
    // The confirmation field is left selected for retyping.
    QCOMPARE(dlg.txtHaslo()->selectedText(), QStringLiteral("tajne"));

    // Both empty is accepted: no password.
    dlg.txtOpis()->clear();
    dlg.txtHaslo()->clear();
    ok->click();
    // Both fields empty is accepted and the dialog ends Accepted.
    QVERIFY(dlg.Zapisz());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // Anuluj empties the answer.
    dlgBazaHaslo anuluj;
    anuluj.NoweHaslo(true);
    anuluj.txtOpis()->setText(QStringLiteral("abc"));
    anuluj.txtHaslo()->setText(QStringLiteral("abc"));
    anuluj.findChild<QPushButton*>(QStringLiteral("cmdAnuluj"))->click();
    QVERIFY(!anuluj.Zapisz());
    // Cancel clears the answer field, so Zapisz is false.
    QCOMPARE(anuluj.txtHaslo()->text(), QString());
}

void TestDlgLogin::bazaHasloPytanie()
{
    dlgBazaHaslo dlg;
    // NoweHaslo(false) switches to question mode: txtOpis shows the database name in plain text,
    // locked, with up to 255 characters.
    dlg.NoweHaslo(false);
    dlg.txtOpis()->setText(QStringLiteral("Firma"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Podaj hasło"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labOpis"))->text(), QStringLiteral("Baza"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labHaslo"))->text(), QStringLiteral("Hasło"));
    QVERIFY(!dlg.txtOpis()->isEnabled());
    QCOMPARE(dlg.txtOpis()->echoMode(), QLineEdit::Normal);
    QCOMPARE(dlg.txtOpis()->maxLength(), 255);
    QCOMPARE(dlg.txtHaslo()->maxLength(), 14);

    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    // An empty password is refused with an information box.
    ok->click();
    QVERIFY(!dlg.Zapisz());
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(m_desktop->msgBoxes[0].text,
             QStringLiteral("Wprowadź hasło dostępu do bazy lub naciśnij Anuluj."));
    QCOMPARE(m_desktop->msgBoxes[0].title, QStringLiteral("Hasło bazy"));
    QCOMPARE(m_desktop->msgBoxes[0].style & Msg::IconMask, int(Msg::Information));

    dlg.txtHaslo()->setText(QStringLiteral("ąę"));
    ok->click();
    QVERIFY(dlg.Zapisz());
    // Accepted, and the text is kept as typed.
    QCOMPARE(dlg.txtHaslo()->text(), QStringLiteral("ąę"));
}

void TestDlgLogin::hasloWpis_data()
{
    QTest::addColumn<QString>("indoso");
    QTest::addColumn<QString>("wpis");
    QTest::addColumn<bool>("przyjety");

    // Only the exact text is accepted; NB (Null) and PU (empty string) accept any entry.
    QTest::newRow("dobre hasło") << "HA"
                                 << "Zażółć1" << true;
    QTest::newRow("początek hasła") << "HA"
                                    << "Zażółć" << false;
    QTest::newRow("inna wielkość liter") << "HA"
                                         << "zażółć1" << false;
    QTest::newRow("dłuższe") << "HA"
                             << "Zażółć12" << false;
    QTest::newRow("bez polskich liter") << "HA"
                                        << "Zazolc1" << false;
    QTest::newRow("puste przy haśle") << "HA"
                                      << "" << false;
    QTest::newRow("bez hasła, puste") << "NB"
                                      << "" << true;
    QTest::newRow("bez hasła, cokolwiek") << "NB"
                                          << "cokolwiek" << true;
    QTest::newRow("hasło pustym tekstem") << "PU"
                                          << "x" << true;
}

void TestDlgLogin::hasloWpis()
{
    QFETCH(QString, indoso);
    QFETCH(QString, wpis);
    QFETCH(bool, przyjety);

    dlgUserHaslo dlg;
    // SetBazaHasla must come before IndosoUstaw, which reads the user from that database.
    dlg.SetBazaHasla(m_db);
    dlg.IndosoUstaw(indoso);
    QVERIFY(m_bledy.isEmpty());
    dlg.txtHaslo()->setText(wpis);
    dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    // Tag "Ok" is the dialog's mark of an accepted entry.
    QCOMPARE(dlg.Tag() == QStringLiteral("Ok"), przyjety);
    if (przyjety) {
        QVERIFY(m_desktop->msgBoxes.isEmpty());
    } else {
        QCOMPARE(m_desktop->msgBoxes.size(), 1);
        QCOMPARE(m_desktop->msgBoxes[0].text, QStringLiteral("Błędne hasło, brak dostępu."));
        QCOMPARE(m_desktop->msgBoxes[0].style, Msg::OK | Msg::Information);
        // A wrong entry clears the field.
        QCOMPARE(dlg.txtHaslo()->text(), QString());
    }
}

void TestDlgLogin::hasloBledneKolejno()
{
    dlgUserHaslo dlg;
    dlg.SetBazaHasla(m_db);
    dlg.IndosoUstaw(QStringLiteral("HA"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Podaj hasło"));
    QCOMPARE(dlg.txtNazwisko()->text(), QStringLiteral("Hasłowy Jan"));
    // The level comes from HA's KV row.
    QCOMPARE(dlg.Poziom(), QStringLiteral("E+W"));
    // Four wrong tries give four messages and no lockout; the fifth, correct try is still
    // accepted.
    for (int i = 0; i < 4; ++i) {
        dlg.txtHaslo()->setText(QStringLiteral("zle%1").arg(i));
        dlg.HasloOkClick();
    }
    QCOMPARE(m_desktop->msgBoxes.size(), 4);
    QVERIFY(dlg.Tag().isEmpty());
    dlg.txtHaslo()->setText(QStringLiteral("Zażółć1"));
    dlg.HasloOkClick();
    QCOMPARE(dlg.Tag(), QStringLiteral("Ok"));
}

void TestDlgLogin::hasloNieaktywny()
{
    // A user the list does not offer is not read; no entry lets him in, nor may he set a password.
    for (const char* indoso : {"NI", "OB", "XX"}) {
        m_bledy.clear();
        dlgUserHaslo dlg;
        dlg.SetBazaHasla(m_db);
        dlg.IndosoUstaw(QString::fromLatin1(indoso));
        // Reading fails and is reported under exactly this procedure name.
        QCOMPARE(m_bledy, QStringList{QStringLiteral("Podaj hasło:Odczyt")});
        dlg.txtHaslo()->clear();
        // Even an empty entry is refused, though NI has a Null password like NB.
        dlg.HasloOkClick();
        QVERIFY(dlg.Tag().isEmpty());
        ModalDriver skrypt;
        // No change dialog opens for such a user.
        dlg.HasloZmienClick();
        QVERIFY(skrypt.seen.isEmpty());
    }
    // NI's password is still Null.
    QCOMPARE(haslo(QStringLiteral("NI")), QStringLiteral("<Null>"));
}

void TestDlgLogin::hasloZmiana()
{
    dlgUserHaslo dlg;
    dlg.SetBazaHasla(m_db);
    dlg.IndosoUstaw(QStringLiteral("HA"));
    // The current password must be typed before a change is offered.
    dlg.txtHaslo()->setText(QStringLiteral("Zażółć1"));
    ModalDriver skrypt;
    skrypt.expect(QStringLiteral("dlgBazaHaslo"), [](QWidget* okno) {
        auto* nowe = qobject_cast<dlgBazaHaslo*>(okno);
        QCOMPARE(nowe->windowTitle(), QStringLiteral("Hasło: Hasłowy Jan"));
        nowe->txtOpis()->setText(QStringLiteral("Nowe ęą"));
        nowe->txtHaslo()->setText(QStringLiteral("Nowe ęą"));
        nowe->cmdOK_Click();
    });
    dlg.HasloZmienClick();
    QVERIFY(skrypt.done());
    QVERIFY(HasloSprawdz(QStringLiteral("Nowe ęą"), haslo(QStringLiteral("HA"))));
    QVERIFY(!HasloSprawdz(QStringLiteral("Zażółć1"), haslo(QStringLiteral("HA"))));
    // The field takes the new password, so OK right away succeeds.
    QCOMPARE(dlg.txtHaslo()->text(), QStringLiteral("Nowe ęą"));
    dlg.HasloOkClick();
    QCOMPARE(dlg.Tag(), QStringLiteral("Ok"));
}

void TestDlgLogin::hasloZmianaNaPuste()
{
    dlgUserHaslo dlg;
    dlg.SetBazaHasla(m_db);
    dlg.IndosoUstaw(QStringLiteral("HA"));
    dlg.txtHaslo()->setText(QStringLiteral("Zażółć1"));
    ModalDriver skrypt;
    skrypt.expect(QStringLiteral("dlgBazaHaslo"),
                  [](QWidget* okno) { qobject_cast<dlgBazaHaslo*>(okno)->cmdOK_Click(); });
    dlg.HasloZmienClick();
    QVERIFY(skrypt.done());
    // Stored as Null, so any entry is then accepted.
    QCOMPARE(haslo(QStringLiteral("HA")), QStringLiteral("<Null>"));
    dlg.txtHaslo()->setText(QStringLiteral("cokolwiek"));
    dlg.HasloOkClick();
    QCOMPARE(dlg.Tag(), QStringLiteral("Ok"));
}

void TestDlgLogin::hasloZmianaOdmowa()
{
    dlgUserHaslo dlg;
    dlg.SetBazaHasla(m_db);
    dlg.IndosoUstaw(QStringLiteral("HA"));
    ModalDriver skrypt;
    // An empty entry and a wrong-case one are both refused, each with a message, and no dialog
    // opens.
    for (const char* wpis : {"", "zażółć1"}) {
        dlg.txtHaslo()->setText(QString::fromUtf8(wpis));
        dlg.HasloZmienClick();
    }
    QVERIFY(skrypt.seen.isEmpty());
    QCOMPARE(m_desktop->msgBoxes.size(), 2);
    QCOMPARE(m_desktop->msgBoxes[1].text,
             QStringLiteral("Aby zmienić hasło należy podać aktualnie obowiązujące hasło."));
    QCOMPARE(m_desktop->msgBoxes[1].title, QStringLiteral("Błędne hasło"));
    // The stored value is unchanged, byte for byte.
    QCOMPARE(haslo(QStringLiteral("HA")), m_hasloHA);

    // Anuluj in the entry dialog stores nothing.
    dlg.txtHaslo()->setText(QStringLiteral("Zażółć1"));
    skrypt.expect(QStringLiteral("dlgBazaHaslo"),
                  [](QWidget* okno) { qobject_cast<QDialog*>(okno)->reject(); });
    dlg.HasloZmienClick();
    QVERIFY(skrypt.done());
    QCOMPARE(haslo(QStringLiteral("HA")), m_hasloHA);
}

void TestDlgLogin::listaUzytkownikow()
{
    // AD gets rows for two other programs only; he is still listed once.
    m_db.Execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AD', 'FK', 'P')"));
    m_db.Execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('AD', 'ZZ', 'P')"));
    dlgUserLista dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Logowanie do bazy"));
    dlg.SetBazaListy(m_db);
    // The title takes the database file's base name.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Logowanie do: Firma"));
    // SetIndoso picks the row to select, and Odswiez fills the list.
    dlg.SetIndoso(QStringLiteral("NB"));
    dlg.Odswiez();
    VorList* lista = dlg.lstUzyt();
    QStringList wiersze;
    for (int i = 0; i < lista->ListCount(); ++i)
        wiersze << lista->ItemText(i);
    // Ordered by surname; NI (inactive) and OB (no KV row) are not offered.
    QCOMPARE(wiersze, (QStringList{"AD\tAdministrator Programu", "NB\tBezhasłowy Ewa", "HA\tHasłowy Jan",
                                   "PU\tPusty Adam"}));
    QCOMPARE(lista->SelectedKey().toString(), QStringLiteral("NB"));

    // OK with no row selected does nothing.
    lista->setCurrentRow(-1);
    ModalDriver skrypt;
    // With no row selected, Zaloguj opens nothing and sets no Tag.
    dlg.Zaloguj();
    QVERIFY(skrypt.seen.isEmpty());
    QVERIFY(dlg.Tag().isEmpty());
}

void TestDlgLogin::loginAdministratorBezHasla()
{
    ModalDriver skrypt;
    QString indoso = QStringLiteral("AD");
    // An administrator with no password is let in with no dialog, and the id is kept.
    QVERIFY(BaseLogin(m_db, indoso, false));
    QCOMPARE(indoso, QStringLiteral("AD"));
    QVERIFY(skrypt.seen.isEmpty());
    QVERIFY(m_bledy.isEmpty());
}

void TestDlgLogin::loginBezHaslaPokazujeOkno()
{
    // Without a password only an administrator is let in unasked; inactive and foreign users never are.
    for (const char* kto : {"NB", "PU", "NI", "OB", ""}) {
        ModalDriver skrypt;
        QString indoso = QString::fromLatin1(kto);
        // The list has no script, so it ends without a choice; BaseLogin fails and leaves the id
        // as given.
        QVERIFY2(!BaseLogin(m_db, indoso, false), kto);
        QCOMPARE(skrypt.seen, QStringList{QStringLiteral("dlgUserLista")});
        QCOMPARE(indoso, QString::fromLatin1(kto));
    }
}

void TestDlgLogin::loginPrzezOkna()
{
    ModalDriver skrypt;
    skrypt.expect(QStringLiteral("dlgUserLista"), [](QWidget* okno) {
        QCOMPARE(okno->windowTitle(), QStringLiteral("Logowanie do: Firma"));
        // The list preselects the id passed to BaseLogin.
        QCOMPARE(qobject_cast<dlgUserLista*>(okno)->lstUzyt()->SelectedKey().toString(),
                 QStringLiteral("HA"));
        wybierz(okno, QStringLiteral("HA"));
    });
    skrypt.expect(QStringLiteral("dlgUserHaslo"), [](QWidget* okno) {
        auto* dlg = qobject_cast<dlgUserHaslo*>(okno);
        // Centred on the user list that owns it.
        QVERIFY((okno->frameGeometry().center() - okno->parentWidget()->window()->frameGeometry().center())
                    .manhattanLength() <= 2);
        QCOMPARE(dlg->txtIndoso()->text(), QStringLiteral("HA"));
        // One wrong try followed by the right one gives exactly one message box.
        dlg->txtHaslo()->setText(QStringLiteral("zle"));
        dlg->HasloOkClick();
        dlg->txtHaslo()->setText(QStringLiteral("Zażółć1"));
        dlg->HasloOkClick();
    });
    QString indoso = QStringLiteral("HA");
    QVERIFY(BaseLogin(m_db, indoso, false));
    QVERIFY(skrypt.done());
    QVERIFY(skrypt.unexpected.isEmpty());
    QCOMPARE(indoso, QStringLiteral("HA"));
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    // The remembered password matches HA's stored form afterwards.
    QVERIFY(HasloUzytkownikaZgodne(m_hasloHA));

    // Logged in once: the same database lets him in unasked.
    ModalDriver drugi;
    QVERIFY(BaseLogin(m_db, indoso, false));
    QVERIFY(drugi.seen.isEmpty());
}

void TestDlgLogin::loginTymSamymHaslem()
{
    // The plain password is remembered as after an earlier login.
    HasloUzytkownikaUstaw(QStringLiteral("Zażółć1"));
    // Another database with the same password for him, made with its own salt.
    jet::Database druga = jet::DBEngine::OpenDatabase(baza(QStringLiteral("Druga.mdb")));
    dodaj(druga, QStringLiteral("HA"), QStringLiteral("Hasłowy"), QStringLiteral("Jan"), true, false,
          HasloKoduj(QStringLiteral("Zażółć1")), QStringLiteral("P"));
    dodaj(druga, QStringLiteral("IN"), QStringLiteral("Inny"), QStringLiteral("Jan"), true, false,
          HasloKoduj(QStringLiteral("Inne")), QStringLiteral("P"));
    {
        ModalDriver skrypt;
        QString indoso = QStringLiteral("HA");
        // HA is let in unasked because the remembered password verifies against this database's
        // own stored form.
        QVERIFY(BaseLogin(druga, indoso, false));
        QVERIFY(skrypt.seen.isEmpty());
    }
    {
        ModalDriver skrypt;
        QString indoso = QStringLiteral("IN");
        // IN's password differs from the remembered one, so the list is shown.
        QVERIFY(!BaseLogin(druga, indoso, false));
        QCOMPARE(skrypt.seen, QStringList{QStringLiteral("dlgUserLista")});
    }
    druga.Close();
}

void TestDlgLogin::loginAnuluj()
{
    ModalDriver skrypt;
    // Anuluj in the password dialog goes back to the list; Anuluj there ends the login.
    skrypt.expect(QStringLiteral("dlgUserLista"), [](QWidget* okno) { wybierz(okno, QStringLiteral("NB")); });
    skrypt.expect(QStringLiteral("dlgUserHaslo"),
                  [](QWidget* okno) { okno->findChild<QPushButton*>(QStringLiteral("cmdAnuluj"))->click(); });
    skrypt.expect(QStringLiteral("dlgUserLista"),
                  [](QWidget* okno) { okno->findChild<QPushButton*>(QStringLiteral("cmdAnuluj"))->click(); });
    QString indoso = QStringLiteral("HA");
    QVERIFY(!BaseLogin(m_db, indoso, false));
    QVERIFY(skrypt.done());
    // The failed login leaves the id as given.
    QCOMPARE(indoso, QStringLiteral("HA"));
}

void TestDlgLogin::loginOknoNieZamkniete()
{
    auto* uparte = new OkienkoUparte;
    uparte->setObjectName(QStringLiteral("karTest"));
    // FormLoad registers both windows, as WindowRegistry::IsLoaded shows later.
    FormLoad(uparte);
    auto* zwykle = new QWidget;
    zwykle->setObjectName(QStringLiteral("sloTest"));
    FormLoad(zwykle);

    ModalDriver skrypt;
    skrypt.expect(QStringLiteral("dlgUserLista"), [](QWidget* okno) { wybierz(okno, QStringLiteral("NB")); });
    // NB has a Null password, so OK with an empty field passes.
    skrypt.expect(QStringLiteral("dlgUserHaslo"),
                  [](QWidget* okno) { qobject_cast<dlgUserHaslo*>(okno)->HasloOkClick(); });
    QString indoso;
    // With true, BaseLogin closes loaded windows; the plain one closes, the stubborn one stays,
    // and the login fails with the id left empty.
    QVERIFY(!BaseLogin(m_db, indoso, true));
    QVERIFY(skrypt.done());
    QCOMPARE(indoso, QString());
    QVERIFY(WindowRegistry::IsLoaded(uparte));
    QVERIFY(!WindowRegistry::IsLoaded(zwykle));

    // With every window closed the same login succeeds.
    WindowRegistry::Forget(uparte);
    delete uparte;
    skrypt.expect(QStringLiteral("dlgUserLista"), [](QWidget* okno) { wybierz(okno, QStringLiteral("NB")); });
    skrypt.expect(QStringLiteral("dlgUserHaslo"),
                  [](QWidget* okno) { qobject_cast<dlgUserHaslo*>(okno)->HasloOkClick(); });
    QVERIFY(BaseLogin(m_db, indoso, true));
    QCOMPARE(indoso, QStringLiteral("NB"));
}

void TestDlgLogin::loginTworzyAdministratora()
{
    // No administrator at all: the built-in one is made before anybody logs in.
    m_db.Execute(QStringLiteral("DELETE FROM dboso WHERE Admin = True"));
    ModalDriver skrypt;
    skrypt.expect(QStringLiteral("dlgUserLista"), [](QWidget* okno) {
        VorList* lista = qobject_cast<dlgUserLista*>(okno)->lstUzyt();
        // The built-in administrator AD is listed first.
        QCOMPARE(lista->ItemText(0), QStringLiteral("AD\tAdministrator Programu"));
        wybierz(okno, QStringLiteral("AD"));
    });
    skrypt.expect(QStringLiteral("dlgUserHaslo"),
                  [](QWidget* okno) { qobject_cast<dlgUserHaslo*>(okno)->HasloOkClick(); });
    QString indoso;
    QVERIFY(BaseLogin(m_db, indoso, false));
    QCOMPARE(indoso, QStringLiteral("AD"));
}

QTEST_MAIN(TestDlgLogin)
#include "tst_dlgLogin.moc"
