/*
 * Drives the employee card dokSWPRA through PracownikKartaPokaz on a small seeded database and
 * checks what it shows, what it writes and which message boxes it raises. Each test builds a
 * KartaFixture, opens the card from the fixture's Lista window, finds it again with karta(), then
 * sets fields and presses buttons on it. Answers to message boxes are queued in
 * f.desktop.msgAnswers before the action that raises them, and the boxes shown are collected in
 * f.desktop.msgBoxes. Errors reported by the code land in f.bledy. The fixture's destructor
 * unloads every registered form, so no card carries over into the next test.
 */
#include "../registers/RejestryFixture.h"
#include "IKarRefreshRow.h"
#include "Klawiatura.h"
#include "KolejnoscTab.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModalDriver.h"
#include "PracownikKarta.h"
#include "VorClick.h"
#include "VorCombo.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "dokSWPRA.h"
#include "sloSlownik.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The list window that opens the card.
class Lista : public QWidget, public IKarRefreshRow
{
public:
    // Records each refresh request as "opcja=key", so a test can compare the whole list against
    // expected strings. For example, option "pracownik" with key 2 becomes "pracownik=2". The
    // third argument is ignored.
    void KarRefreshRow(const QString& opcja, const QVariant& key, qint32) override
    {
        odswiezenia << opcja + u'=' + key.toString();
    }
    // Grows by one entry per KarRefreshRow call, in call order.
    QStringList odswiezenia;
};

// Looks the card up in the form registry by its form name. It returns null both when no such form
// is registered and when the widget found is not a dokSWPRA.
dokSWPRA* karta()
{
    QWidget* w = nullptr;
    return FormFind(QStringLiteral("dokSWPRA"), w) ? qobject_cast<dokSWPRA*>(w) : nullptr;
}

// Sets the text directly rather than through simulated key presses.
void wpisz(QLineEdit* e, const QString& t)
{
    e->setText(t);
}

// A database with one department, one group and one employee; the card unloaded afterwards.
struct KartaFixture : RejestryFixture
{
    // The employee row points at group 1 and department 1, which are the keys the two preceding
    // inserts receive in fresh tables. The tests therefore open this employee as key 1 and expect
    // the next new one to get key 2.
    KartaFixture()
    {
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swkom (Nazwa) VALUES ('Kadry')"));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgpc (Nazwa) VALUES ('Biuro')"));
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Aktywny, Indgpc, Indkom, Wzrost) "
                           "VALUES ('Nowak', 'Jan', True, 1, 1, 180)"));
        // Every test starts from "0"; email() overrides it per data row before opening the card.
        OptBezMapi = QStringLiteral("0");
    }
    // Unloading may only schedule deletion, so the DeferredDelete events are delivered here to
    // destroy those widgets before the next test's fixture exists.
    ~KartaFixture()
    {
        for (QWidget* w : WindowRegistry::Forms())
            WindowRegistry::Unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Serves only as the parent passed to PracownikKartaPokaz and as a recorder of refresh
    // requests; it is never shown.
    Lista lista;
};

} // namespace

// The employee card.
class TestDokSWPRA : public QObject
{
    Q_OBJECT
private slots:
    void odczytIJednaKarta();
    void zapis_data();
    void zapis();
    void nowyPracownikKluczIOdswiezenie();
    void anulujNieGubiZmian();
    void przejscieNaInnegoPyta();
    void tylkoPodglad();
    void poziomPodgladNieZapisuje();
    void email_data();
    void email();
    void insertOtwieraSlownik();
    void tabPoPolachNaEkranie();
};

// Opens employee 1 for editing. It checks the fields loaded from the seeded row, the title built
// as first name then surname, the disabled key field, and that loading alone sets no change mark.
void TestDokSWPRA::odczytIJednaKarta()
{
    KartaFixture f;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    QVERIFY(k && k->isVisible());
    QCOMPARE(k->windowTitle(), QStringLiteral("Dane pracownika: Jan Nowak"));
    QCOMPARE(k->txtNazwisko->text(), QStringLiteral("Nowak"));
    QCOMPARE(k->cmbKomorka->Value().toInt(), 1);
    QCOMPARE(k->txtWzrost->Value().toInt(), 180);
    QVERIFY(k->cbAktywny->isChecked());
    QVERIFY(!k->txtIndpra->isEnabled());
    QVERIFY(!FormDataChanged(k));
    // The same employee again keeps what the card shows; a new one starts empty and active once hidden.
    wpisz(k->txtImie, QStringLiteral("Janek"));
    // Reopening the key already shown, with an edit pending, keeps the edited text and returns the
    // same widget.
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    QCOMPARE(k->txtImie->text(), QStringLiteral("Janek"));
    QCOMPARE(karta(), k);
    // No answers the question raised by cancelling over an unsaved edit, so the card hides without
    // saving and its key resets to "0".
    f.desktop.msgAnswers = {MsgAnswer::No};
    k->cmdAnuluj->click();
    QVERIFY(!k->isVisible());
    QCOMPARE(k->Klucz(), QStringLiteral("0"));
    // The hidden instance is reused for a new employee: the title switches, the fields empty and
    // cbAktywny comes preset. FormsOfKind("dok") having one entry shows that no second card window
    // was made.
    PracownikKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0);
    QCOMPARE(k->windowTitle(), QStringLiteral("Nowy pracownik"));
    QCOMPARE(k->txtNazwisko->text(), QString());
    QVERIFY(k->cbAktywny->isChecked());
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("dok")).size(), 1);
    QVERIFY(f.bledy.isEmpty());
}

// Each row sets the surname and whether the department is left unset, and gives the answers queued
// for the message boxes. It also states whether the row was saved, the start of the first box's
// text, and the dictionary form expected to be open afterwards.
void TestDokSWPRA::zapis_data()
{
    QTest::addColumn<QString>("nazwisko");
    QTest::addColumn<bool>("bezDzialu");
    QTest::addColumn<QList<int>>("odpowiedzi");
    QTest::addColumn<bool>("zapisany");
    QTest::addColumn<QString>("pytanie"); // start of the first message
    QTest::addColumn<QString>("slownik"); // the dictionary opened
    // The answers travel as ints because the column type is QList<int>; zapis() casts each one
    // back to MsgAnswer.
    const int Tak = int(MsgAnswer::Yes), Nie = int(MsgAnswer::No);
    QTest::newRow("pelny") << "Kowalski" << false << QList<int>{} << true << ""
                           << "";
    // An empty surname is refused before any question, so no answer is queued and nothing is
    // written.
    QTest::newRow("bez nazwiska") << "" << false << QList<int>{} << false << "Wprowadź nazwisko"
                                  << "";
    // With cmbKomorka unset the card asks a question. No saves anyway, leaving Indkom null, while
    // Yes refuses the save and opens the sloSWKOM dictionary instead.
    QTest::newRow("bez dzialu nie") << "Kowalski" << true << QList<int>{Nie} << true
                                    << "Wymagane jest wprowadzenie działu"
                                    << "";
    QTest::newRow("bez dzialu tak") << "Kowalski" << true << QList<int>{Tak} << false
                                    << "Wymagane jest wprowadzenie działu"
                                    << "sloSWKOM";
}

void TestDokSWPRA::zapis()
{
    QFETCH(QString, nazwisko);
    QFETCH(bool, bezDzialu);
    QFETCH(QList<int>, odpowiedzi);
    KartaFixture f;
    for (int o : odpowiedzi)
        f.desktop.msgAnswers << MsgAnswer(o);
    PracownikKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0);
    dokSWPRA* k = karta();
    wpisz(k->txtNazwisko, nazwisko);
    wpisz(k->txtImie, QStringLiteral("Anna"));
    k->cmbGrupa->SetValue(1);
    if (!bezDzialu)
        k->cmbKomorka->SetValue(1);
    // Unchecking the preset box makes the stored Aktywny value False, which the expected row
    // string checks.
    k->cbAktywny->setChecked(false);
    k->cmdZapisz->click();
    QFETCH(bool, zapisany);
    // The fixture already holds one employee, so a save makes the count 2 and a refusal leaves it
    // at 1.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM swpra")), zapisany ? 2 : 1);
    // The card hides only after a successful save; a refused one leaves it open for correction.
    QCOMPARE(k->isVisible(), !zapisany);
    QCOMPARE(k->bZapis, zapisany);
    QFETCH(QString, pytanie);
    if (!pytanie.isEmpty())
        QVERIFY2(!f.desktop.msgBoxes.isEmpty() && f.desktop.msgBoxes[0].text.startsWith(pytanie),
                 qPrintable(pytanie));
    QFETCH(QString, slownik);
    QWidget* w = nullptr;
    // Only the "bez dzialu tak" row leaves sloSWKOM registered.
    QCOMPARE(FormFind(QStringLiteral("sloSWKOM"), w), !slownik.isEmpty());
    if (zapisany) {
        // The last column renders -1 when Indkom was left null and 0 otherwise, so
        // "Kowalski|Anna|False|-1" is expected for the row without a department.
        QCOMPARE(f.stan(QStringLiteral(
                     "SELECT Nazwisko, Imie, Aktywny, Indkom IS NULL FROM swpra WHERE indpra = 2")),
                 QStringLiteral("Kowalski|Anna|False|%1").arg(bezDzialu ? -1 : 0));
        // nrPra holds the new key as text, "2" after the fixture's single row.
        QCOMPARE(k->nrPra, QStringLiteral("2"));
    } else {
        // A refused save keeps everything typed and its change marks.
        QCOMPARE(k->txtImie->text(), QStringLiteral("Anna"));
        QVERIFY(!k->cbAktywny->isChecked());
        QVERIFY(FormDataChanged(k));
    }
    QVERIFY(f.bledy.isEmpty());
}

// Calls KarZapisz with the card's own Tag, "Nowy" here. After the insert the Tag becomes "Popraw"
// and Klucz becomes the new key, so the later click updates the same row. The title ends in a
// space because no first name was given.
void TestDokSWPRA::nowyPracownikKluczIOdswiezenie()
{
    KartaFixture f;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0);
    dokSWPRA* k = karta();
    // The apostrophe surname checks that the value reaches the database intact; the SELECT below
    // doubles the quote to match it.
    wpisz(k->txtNazwisko, QStringLiteral("O'Brien"));
    k->cmbGrupa->SetValue(1);
    k->cmbKomorka->SetValue(1);
    QVERIFY(k->KarZapisz(k->Tag()));
    QCOMPARE(k->Klucz(), QStringLiteral("2"));
    QCOMPARE(k->Tag(), QStringLiteral("Popraw"));
    QCOMPARE(k->windowTitle(), QStringLiteral("Dane pracownika: O'Brien "));
    // The parent list is asked exactly once to refresh row 2, under the option "pracownik".
    QCOMPARE(f.lista.odswiezenia, QStringList{QStringLiteral("pracownik=2")});
    // A second save edits the same row.
    wpisz(k->txtImie, QStringLiteral("Pat"));
    k->cmdZapisz->click();
    QCOMPARE(f.stan(QStringLiteral("SELECT indpra, Imie FROM swpra WHERE Nazwisko = 'O''Brien'")),
             QStringLiteral("2|Pat"));
    QVERIFY(!k->isVisible());
    // A row deleted meanwhile: the error is reported and nothing is left half done.
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 2);
    BazaDatabase.Execute(QStringLiteral("DELETE FROM swpra WHERE indpra = 2"));
    wpisz(k->txtImie, QStringLiteral("Patrick"));
    // The row was deleted behind the open card, so the update finds nothing. KarZapisz returns
    // false and one error is reported, tagged with the method name after a colon.
    QVERIFY(!k->KarZapisz(k->Tag()));
    QCOMPARE(f.bledy.size(), 1);
    QVERIFY(f.bledy[0].endsWith(QStringLiteral(":KarZapisz")));
    // A transaction level back at 0 means no transaction was left open by the failed save.
    QCOMPARE(BazaWorkspace.TransactionLevel(), 0);
}

void TestDokSWPRA::anulujNieGubiZmian()
{
    KartaFixture f;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    // Emptying the surname makes any save attempt fail, so the Yes path below cannot write.
    wpisz(k->txtNazwisko, QString());
    // Cancel stays; Yes with a refused save stays with the data; No hides without saving.
    f.desktop.msgAnswers = {MsgAnswer::Cancel};
    k->cmdAnuluj->click();
    QVERIFY(k->isVisible());
    // Yes tries to save, the empty surname is refused with a second box answered OK, and the card
    // stays with the first name still loaded.
    f.desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    k->cmdAnuluj->click();
    QVERIFY(k->isVisible());
    QCOMPARE(k->txtImie->text(), QStringLiteral("Jan"));
    f.desktop.msgAnswers = {MsgAnswer::No};
    k->cmdAnuluj->click();
    QVERIFY(!k->isVisible());
    QVERIFY(!k->bZapis);
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwisko FROM swpra")), QStringLiteral("Nowak"));
    // Four boxes in total: one for the Cancel, two on the Yes path (the question and the refusal),
    // and one for the No.
    QCOMPARE(f.desktop.msgBoxes.size(), 4);
}

void TestDokSWPRA::przejscieNaInnegoPyta()
{
    KartaFixture f;
    // The second employee receives key 2.
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO swpra (Nazwisko, Indgpc, Indkom) VALUES ('Zieliński', 1, 1)"));
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    wpisz(k->txtImie, QStringLiteral("Jerzy"));
    // Opening another employee over an edit asks first. Cancel keeps key 1 and the typed first
    // name.
    f.desktop.msgAnswers = {MsgAnswer::Cancel};
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 2);
    QCOMPARE(k->txtImie->text(), QStringLiteral("Jerzy"));
    QCOMPARE(k->Klucz(), QStringLiteral("1"));
    // Yes saves the pending edit to row 1 and then loads row 2, as the last two checks show.
    f.desktop.msgAnswers = {MsgAnswer::Yes};
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 2);
    QCOMPARE(k->txtNazwisko->text(), QStringLiteral("Zieliński"));
    QCOMPARE(f.stan(QStringLiteral("SELECT Imie FROM swpra WHERE indpra = 1")), QStringLiteral("Jerzy"));
}

void TestDokSWPRA::tylkoPodglad()
{
    KartaFixture f;
    // With the fixture's user marked read-only, the save button is disabled.
    f.uzytkownik.tylkoOdczyt = true;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    QVERIFY(!k->cmdZapisz->isEnabled());
    wpisz(k->txtImie, QStringLiteral("X"));
    // Ctrl+Return is pressed as a keyboard route to saving. The unchanged Imie below shows that it
    // did not write.
    QTest::keyClick(k, Qt::Key_Return, Qt::ControlModifier);
    // Cancel hides the card without asking, because no box is raised despite the edit.
    k->cmdAnuluj->click();
    QVERIFY(!k->isVisible());
    QVERIFY(f.desktop.msgBoxes.isEmpty());
    QCOMPARE(f.stan(QStringLiteral("SELECT Imie FROM swpra")), QStringLiteral("Jan"));
}

// A user of level "P" sees a read-only card; no route writes: not the question when another employee is
// opened over edits, not KarZapisz called directly, not a new employee.
void TestDokSWPRA::poziomPodgladNieZapisuje()
{
    KartaFixture f;
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO swpra (Nazwisko, Indgpc, Indkom) VALUES ('Zieliński', 1, 1)"));
    UzytPoziom = QStringLiteral("P");
    // A snapshot of the whole table, compared at the end to prove that none of the routes below
    // wrote a row.
    const QString przed = f.stan(QStringLiteral("SELECT * FROM swpra ORDER BY indpra"));
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    QVERIFY(!k->cmdZapisz->isEnabled());
    // At level "P" the text fields are read-only, and the selectors, checkbox and save button are
    // disabled.
    QVERIFY(k->txtImie->isReadOnly());
    QVERIFY(k->txtUwagi->isReadOnly());
    QVERIFY(k->txtEmail->Edit()->isReadOnly());
    QVERIFY(!k->cmbGrupa->isEnabled());
    QVERIFY(!k->cbAktywny->isEnabled());

    wpisz(k->txtImie, QStringLiteral("Jerzy"));
    f.desktop.msgAnswers = {MsgAnswer::Yes};
    // Yes is queued, yet no box appears, so at this level switching employees raises no save
    // question.
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 2);
    QVERIFY(f.desktop.msgBoxes.isEmpty());
    QCOMPARE(k->txtNazwisko->text(), QStringLiteral("Zieliński"));

    wpisz(k->txtNazwisko, QStringLiteral("Zmieniony"));
    // KarZapisz called directly is refused with PracownikOdmowaTekst as the only box.
    QVERIFY(!k->KarZapisz(QStringLiteral("Popraw")));
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QCOMPARE(f.desktop.msgBoxes[0].text, PracownikOdmowaTekst);

    // Asking for a new employee at this level raises a second box, and a direct save as "Nowy" is
    // refused as well.
    PracownikKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0);
    QCOMPARE(f.desktop.msgBoxes.size(), 2);
    QVERIFY(!k->KarZapisz(QStringLiteral("Nowy")));
    QCOMPARE(f.stan(QStringLiteral("SELECT * FROM swpra ORDER BY indpra")), przed);

    // The same card becomes editable again for a user who may edit.
    UzytPoziom = QStringLiteral("E+W");
    // The card still holds the edited surname from earlier, so reopening key 1 asks; No discards
    // that edit.
    f.desktop.msgAnswers = {MsgAnswer::No};
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    QVERIFY(!k->txtImie->isReadOnly());
    QVERIFY(k->cmbGrupa->isEnabled());
    QVERIFY(k->cmdZapisz->isEnabled());
}

// In the rows, droga "1" with a well-formed single address ends in a mailto URL, and "2" ends in
// one composed mail. An empty address opens nothing and raises no box. Every other row is refused
// with a single box whichever droga it uses.
void TestDokSWPRA::email_data()
{
    QTest::addColumn<QString>("adres");
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("url"); // the mailto link opened
    QTest::addColumn<bool>("poczta"); // handed to the mail composer
    QTest::addColumn<bool>("odmowa");
    QTest::newRow("pusty") << ""
                           << "1"
                           << "" << false << false;
    QTest::newRow("mailto") << "jan.nowak@firma.pl"
                            << "1"
                            << "mailto:jan.nowak@firma.pl" << false << false;
    QTest::newRow("dwa adresy") << "a@b.pl,c@d.pl"
                                << "2"
                                << "" << false << true;
    QTest::newRow("średnik") << "a@b.pl;c@d.pl"
                             << "1"
                             << "" << false << true;
    QTest::newRow("spacja") << "jan nowak@firma.pl"
                            << "1"
                            << "" << false << true;
    QTest::newRow("nazwa wyświetlana") << "Jan <jan@firma.pl>"
                                       << "2"
                                       << "" << false << true;
    QTest::newRow("kompozytor") << "jan@firma.pl"
                                << "2"
                                << "" << true << false;
    QTest::newRow("pytajnik") << "jan@firma.pl?cc=x@y.pl"
                              << "1"
                              << "" << false << true;
    QTest::newRow("ampersand") << "a&b@firma.pl"
                               << "2"
                               << "" << false << true;
    QTest::newRow("nowy wiersz") << "jan@firma.pl\nBcc: x@y.pl"
                                 << "1"
                                 << "" << false << true;
}

void TestDokSWPRA::email()
{
    QFETCH(QString, adres);
    QFETCH(QString, droga);
    KartaFixture f;
    // Set before the card is opened, overriding the fixture's "0".
    OptBezMapi = droga;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    k->txtEmail->SetText(adres);
    // Sending is called directly; the outcome is read from what the desktop recorded.
    k->EmailWyslij();
    QFETCH(QString, url);
    QFETCH(bool, poczta);
    QFETCH(bool, odmowa);
    // Compared in fully encoded form. An empty expected url means no link was opened.
    QCOMPARE(f.desktop.urls.isEmpty() ? QString() : f.desktop.urls[0].toString(QUrl::FullyEncoded), url);
    QCOMPARE(f.desktop.mails.size(), poczta ? 1 : 0);
    if (poczta)
        QCOMPARE(f.desktop.mails[0].to, QStringList{adres});
    QCOMPARE(f.desktop.msgBoxes.size(), odmowa ? 1 : 0);
}

void TestDokSWPRA::insertOtwieraSlownik()
{
    KartaFixture f;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    dokSWPRA* k = karta();
    ModalDriver modal;
    QWidget* wlasciciel = nullptr;
    // The handler adds a group through the dictionary dialog and closes it.
    modal.expect(QStringLiteral("sloSWGPC"), [&](QWidget* w) {
        auto* s = qobject_cast<sloSlownik*>(w);
        // Recorded so that the check below can confirm the dictionary opened with the card as its
        // parent.
        wlasciciel = w->parentWidget();
        s->cmdNowy()->click();
        s->txtNazwa()->setText(QStringLiteral("Magazyn"));
        // setText does not emit textEdited, so the signal is raised by hand for any code that
        // reacts only to user edits.
        emit s->txtNazwa()->textEdited(QStringLiteral("Magazyn"));
        s->cmdZapisz()->click();
        s->cmdZamknij()->click();
    });
    k->cmbGrupa->setFocus();
    // Insert on the group selector is the key that opens the sloSWGPC dictionary.
    QTest::keyClick(k->cmbGrupa, Qt::Key_Insert);
    QVERIFY(modal.done());
    QVERIFY(modal.unexpected.isEmpty());
    QCOMPARE(wlasciciel, k);
    // The card's selector offers the new group at once; the card keeps the employee it shows.
    QCOMPARE(k->cmbGrupa->findText(QStringLiteral("Magazyn")) >= 0, true);
    QCOMPARE(k->txtNazwisko->text(), QStringLiteral("Nowak"));
    QVERIFY(f.bledy.isEmpty());
}

// Tab and Shift+Tab go round the card's fields in the order they stand on it, the dictionary lists
// included, on either tab; what the user types after the Tabs lands in the field they reached.
void TestDokSWPRA::tabPoPolachNaEkranie()
{
    KartaFixture f;
    PracownikKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0);
    dokSWPRA* k = karta();
    QVERIFY(k);
    // The expected order on the first tab: the tab bar, then the fields top to bottom, then the
    // shared checkbox and buttons.
    const QList<QWidget*> naEkranie{k->SSTab1->tabBar(), k->txtNazwisko, k->txtImie,    k->cmbKomorka,
                                    k->cmbGrupa,         k->txtNumpok,   k->txtTelefon, k->txtEmail->Edit(),
                                    k->txtWzrost,        k->txtKolnierz, k->txtObuwie,  k->cbAktywny,
                                    k->cmdZapisz,        k->cmdAnuluj};
    QCOMPARE(PolaNaEkranie(k), naEkranie);
    // Returns an empty string when the Tab chain matches the on-screen order; otherwise its text
    // is printed as the failure message.
    QString rozbieznosc = KolejnoscTabRozbieznosc(k);
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));

    // From the first name three Tabs reach the room number, two Shift+Tabs from there the department.
    k->txtImie->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Pisz(QApplication::focusWidget(), QStringLiteral("12"));
    QCOMPARE(k->txtNumpok->text(), QStringLiteral("12"));
    // The e-mail field stays empty, showing the typed text did not land in a later field.
    QCOMPARE(k->txtEmail->Text(), QString());
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), k->cmbKomorka);

    // The second tab shows only txtUwagi besides the tab bar, the checkbox and the buttons.
    k->SSTab1->setCurrentIndex(1);
    QCOMPARE(PolaNaEkranie(k),
             (QList<QWidget*>{k->SSTab1->tabBar(), k->txtUwagi, k->cbAktywny, k->cmdZapisz, k->cmdAnuluj}));
    rozbieznosc = KolejnoscTabRozbieznosc(k);
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));
    QVERIFY(f.bledy.isEmpty());
}

// QTEST_MAIN creates the QApplication that the widgets need. The moc include is required because
// the Q_OBJECT test class is defined in this .cpp.
QTEST_MAIN(TestDokSWPRA)
#include "tst_dokSWPRA.moc"
