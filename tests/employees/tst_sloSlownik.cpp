/*
 * Exercises the dictionary window sloSlownik in each of its five configurations, each looked up
 * with SlownikKonfigDla by window name, against a database that a RejestryFixture prepares at the
 * start of every test. Tests drive the window through its list, text boxes and buttons, either
 * directly or by replaying scripted steps with krok. Message-box answers are queued in
 * f.desktop.msgAnswers before the step that asks. Each test then checks widget state, table
 * contents read back with nazwy, and that the fixture's error list stayed empty. kolejnoscTab
 * reuses the rows of etykiety_data, so a configuration added there is checked by both tests.
 */
#include "../registers/RejestryFixture.h"
#include "ModSysForm.h"
#include "Klawiatura.h"
#include "KolejnoscTab.h"
#include "ModSysUzytkownik.h"
#include "SlownikiOkna.h"
#include "VorList.h"
#include "WindowRegistry.h"
#include "sloSlownik.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The entries of a dictionary table, names sorted and joined by "|".
QString nazwy(const QString& tabela)
{
    // stan returns one row per line, so replacing the line breaks turns rows A and B into "A|B",
    // the form the expected data columns are written in.
    return RejestryFixture::stan(QStringLiteral("SELECT Nazwa FROM %1 ORDER BY Nazwa").arg(tabela))
        .replace(u'\n', u'|');
}

void wpisz(QLineEdit* e, const QString& tekst)
{
    // setText alone does not emit textEdited, which Qt fires only for user edits, so the signal is
    // emitted by hand to make the window react as if the text had been typed.
    e->setText(tekst);
    emit e->textEdited(tekst);
}

// Runs one step of a script on a dictionary window: "wybierz X" (selects the entry by its text),
// "wpisz X" (types into the name box), "nowy", "zapisz", "usun", "anuluj".
void krok(sloSlownik& s, const QString& krok)
{
    // section takes everything after the first space, so "wybierz A" gives "A" and "wpisz " gives
    // an empty string, which clears the name box.
    const QString arg = krok.section(u' ', 1);
    // Steps that carry text are matched by prefix and the rest exactly; an unknown step stops the
    // run through qFatal, so a misspelt script cannot pass silently.
    if (krok.startsWith(u"wybierz"))
        s.lista()->SetSelectedText(arg);
    else if (krok.startsWith(u"wpisz"))
        wpisz(s.txtNazwa(), arg);
    else if (krok == u"nowy")
        s.cmdNowy()->click();
    else if (krok == u"zapisz")
        s.cmdZapisz()->click();
    else if (krok == u"usun")
        s.cmdUsun()->click();
    else if (krok == u"anuluj")
        s.cmdAnuluj()->click();
    else
        qFatal("nieznany krok %s", qPrintable(krok));
}

} // namespace

// The dictionary windows: one class in five configurations.
class TestSloSlownik : public QObject
{
    Q_OBJECT
private slots:
    void etykiety_data();
    void etykiety();
    void tryby_data();
    void tryby();
    void usuniecieUzywanegoOdmowione_data();
    void usuniecieUzywanegoOdmowione();
    void jednostki();
    void dzialZEmailem();
    void dlugoscPol_data();
    void dlugoscPol();
    void tylkoPodgladIPoziomD_data();
    void tylkoPodgladIPoziomD();
    void zamykanie();
    void otwarcieZMenuRazIModalnie();
    void kolejnoscTab_data();
    void kolejnoscTab();
};

void TestSloSlownik::etykiety_data()
{
    QTest::addColumn<QString>("okno");
    QTest::addColumn<QString>("etykiety"); // the labels of the properties frame, in order
    // In numbered configurations this label stands as its own entry after the number label; the
    // units row has no such label because its key is typed by the user.
    const QString automat = QStringLiteral("(Nadawany automatycznie)");
    QTest::newRow("grupy pracownikow")
        << "sloSWGPC" << QStringLiteral("Numer grupy|%1|Nazwa grupy pracowników").arg(automat);
    QTest::newRow("dzialy")
        << "sloSWKOM"
        << QStringLiteral("Numer|%1|Nazwa działu firmy|Adres elektroniczny (E-Mail)").arg(automat);
    QTest::newRow("jednostki") << "sloSWJED" << QStringLiteral("Symbol jednostki|Nazwa jednostki miary");
    QTest::newRow("grupy przedmiotow")
        << "sloSWGKV" << QStringLiteral("Numer grupy|%1|Nazwa grupy przedmiotów").arg(automat);
    QTest::newRow("stany przedmiotow")
        << "sloSWSKV" << QStringLiteral("Numer grupy|%1|Nazwa stanu elementu wyposażenia").arg(automat);
}

void TestSloSlownik::etykiety()
{
    QFETCH(QString, okno);
    QFETCH(QString, etykiety);
    RejestryFixture f;
    sloSlownik s(*SlownikKonfigDla(okno));
    QStringList teksty;
    // Only labels placed directly in the properties frame are collected, in the order findChildren
    // returns them, so labels nested deeper do not count.
    for (const QLabel* l : s.fraWlas()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        teksty << l->text();
    QCOMPARE(teksty.join(u'|'), etykiety);
}

void TestSloSlownik::tryby_data()
{
    QTest::addColumn<QStringList>("kroki");
    // Answers are held as int so they fit a QList<int> column, and are turned back into MsgAnswer
    // when queued in tryby.
    QTest::addColumn<QList<int>>("odpowiedzi");
    QTest::addColumn<QString>("ramka");
    QTest::addColumn<bool>("zapisz");
    QTest::addColumn<bool>("usun");
    QTest::addColumn<QString>("nazwa");   // the name box
    QTest::addColumn<QString>("wybrany"); // the list's selected text
    QTest::addColumn<QString>("tabela");

    const QString W = QStringLiteral("Właściwości");
    const QString N = QStringLiteral("Nowy wpis");
    const int Tak = int(MsgAnswer::Yes), Nie = int(MsgAnswer::No), Anuluj = int(MsgAnswer::Cancel);
    using L = QStringList;
    QTest::newRow("odczyt") << L{"wybierz A"} << QList<int>{} << W << false << true << "A"
                            << "A"
                            << "A|B";
    QTest::newRow("edycja") << L{"wybierz A", "wpisz A2"} << QList<int>{} << W << true << true << "A2"
                            << "A"
                            << "A|B";
    QTest::newRow("zapis edycji") << L{"wybierz A", "wpisz A2", "zapisz"} << QList<int>{} << W << false
                                  << true << "A2"
                                  << "A2"
                                  << "A2|B";
    QTest::newRow("nowy") << L{"wybierz A", "nowy"} << QList<int>{} << N << false << true << ""
                          << "A"
                          << "A|B";
    QTest::newRow("nowy zapisany") << L{"wybierz A", "nowy", "wpisz C", "zapisz"} << QList<int>{} << W
                                   << false << true << "C"
                                   << "C"
                                   << "A|B|C";
    // Choosing a new entry while A has unsaved edits saves A2 with no answer queued; the table
    // ends as "A2|B".
    QTest::newRow("nowy zapisuje zmiany bez pytania")
        << L{"wybierz A", "wpisz A2", "nowy"} << QList<int>{} << N << false << true << ""
        << "A2"
        << "A2|B";
    // Typing a name and then clearing it leaves a refused save: the frame keeps "Nowy wpis", save
    // stays enabled and the table is unchanged.
    QTest::newRow("nowy bez nazwy odmowa")
        << L{"wybierz A", "nowy", "wpisz X", "wpisz ", "zapisz"} << QList<int>{} << N << true << true << ""
        << "A"
        << "A|B";
    // An emptied name blocks the switch to a new entry; the frame stays on the edited A with save
    // still enabled.
    QTest::newRow("nowy po nieudanym zapisie zostaje")
        << L{"wybierz A", "wpisz ", "nowy"} << QList<int>{} << W << true << true << ""
        << "A"
        << "A|B";
    QTest::newRow("anuluj zmiany") << L{"wybierz A", "wpisz A2", "anuluj"} << QList<int>{} << W << false
                                   << true << "A"
                                   << "A"
                                   << "A|B";
    // Deleting an unsaved new entry discards it without a question and shows A again.
    QTest::newRow("usun w nowym wpisie")
        << L{"wybierz A", "nowy", "wpisz C", "usun"} << QList<int>{} << W << false << true << "A"
        << "A"
        << "A|B";
    // One Yes confirms deleting B; afterwards nothing is selected and the name box is empty.
    QTest::newRow("usun tak") << L{"wybierz B", "usun"} << QList<int>{Tak} << W << false << false << ""
                              << ""
                              << "A";
    QTest::newRow("usun nie") << L{"wybierz B", "usun"} << QList<int>{Nie} << W << false << true << "B"
                              << "B"
                              << "A|B";
    // Changing the selection with unsaved edits asks a question: Yes saves A2 here, No drops it in
    // the next row, and both move on to B.
    QTest::newRow("zmiana wyboru tak")
        << L{"wybierz A", "wpisz A2", "wybierz B"} << QList<int>{Tak} << W << false << true << "B"
        << "B"
        << "A2|B";
    QTest::newRow("zmiana wyboru nie")
        << L{"wybierz A", "wpisz A2", "wybierz B"} << QList<int>{Nie} << W << false << true << "B"
        << "B"
        << "A|B";
    // Cancel keeps the list on the entry the frame holds.
    QTest::newRow("zmiana wyboru anuluj")
        << L{"wybierz A", "wpisz A2", "wybierz B"} << QList<int>{Anuluj} << W << true << true << "A2"
        << "A"
        << "A|B";
    // After Cancel the kept edit can still be saved, and the list then selects A2.
    QTest::newRow("zmiana wyboru anuluj i zapis") << L{"wybierz A", "wpisz A2", "wybierz B", "zapisz"}
                                                  << QList<int>{Anuluj} << W << false << true << "A2"
                                                  << "A2"
                                                  << "A2|B";
    // Yes saves the new entry C, and the list stays on C rather than on the B that was clicked.
    QTest::newRow("nowy i zmiana wyboru tak")
        << L{"wybierz A", "nowy", "wpisz C", "wybierz B"} << QList<int>{Tak} << W << false << true << "C"
        << "C"
        << "A|B|C";
}

void TestSloSlownik::tryby()
{
    QFETCH(QStringList, kroki);
    QFETCH(QList<int>, odpowiedzi);
    RejestryFixture f;
    // Both entries are inserted before the window is built, so its list loads them when it opens.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swgpc (Nazwa) VALUES ('A')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swgpc (Nazwa) VALUES ('B')"));
    // All answers are queued before the first step and used in order; the check at the end fails a
    // row if any queued answer was left unused.
    for (int o : odpowiedzi)
        f.desktop.msgAnswers << MsgAnswer(o);
    sloSlownik s(*SlownikKonfigDla(QStringLiteral("sloSWGPC")));
    QCOMPARE(s.fraWlas()->title(), QStringLiteral("Właściwości"));
    // Nothing is selected when the window opens, so delete and the name box start disabled; every
    // selection must enable the name box.
    QVERIFY(!s.cmdUsun()->isEnabled());
    QVERIFY(!s.txtNazwa()->isEnabled());
    for (const QString& k : kroki) {
        krok(s, k);
        if (k.startsWith(u"wybierz"))
            QVERIFY(s.txtNazwa()->isEnabled());
    }
    QTEST(s.fraWlas()->title(), "ramka");
    QTEST(s.cmdZapisz()->isEnabled(), "zapisz");
    QTEST(s.cmdUsun()->isEnabled(), "usun");
    QTEST(s.txtNazwa()->text(), "nazwa");
    QTEST(s.lista()->SelectedText(), "wybrany");
    QTEST(nazwy(QStringLiteral("swgpc")), "tabela");
    QVERIFY(f.desktop.msgAnswers.isEmpty());
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestSloSlownik::usuniecieUzywanegoOdmowione_data()
{
    QTest::addColumn<QString>("okno");
    // The {k} placeholder is replaced with the key of the entry inserted by the test before the
    // statement runs.
    QTest::addColumn<QString>("uzycie"); // SQL that makes the entry with key {k} used
    QTest::addColumn<QString>("opis");
    QTest::newRow("grupa pracownika") << "sloSWGPC"
                                      << "INSERT INTO swpra (Nazwisko, Indgpc) VALUES ('X', {k})"
                                      << "pracowników (1)";
    QTest::newRow("dzial uzytkownika") << "sloSWKOM"
                                       << "INSERT INTO dboso (Indoso, Nazwisko, Indkom) VALUES "
                                          "('ZZ', 'X', {k})"
                                       << "użytkowników programu (1)";
    QTest::newRow("stan rejestru") << "sloSWSKV"
                                   << "UPDATE swrkv SET Startskv = {k}"
                                   << "rejestrów (1)";
    QTest::newRow("grupa przedmiotu") << "sloSWGKV"
                                      << "UPDATE kvkar SET Indgkv = {k}"
                                      << "przedmiotów (1)";
}

void TestSloSlownik::usuniecieUzywanegoOdmowione()
{
    QFETCH(QString, okno);
    QFETCH(QString, uzycie);
    RejestryFixture f;
    // A register and an item give the UPDATE statements on swrkv and kvkar a row to change;
    // without them the entry would not be in use.
    const qint32 rej = f.rejestr(QStringLiteral("R"));
    f.przedmiot(rej, 0);
    const SlownikKonfig& k = *SlownikKonfigDla(okno);
    BazaDatabase.Execute(QStringLiteral("INSERT INTO %1 (Nazwa) VALUES ('Wpis')").arg(k.tabela));
    // The entry just inserted is taken to be the one with the highest key in its table.
    const qint64 klucz = f.liczba(QStringLiteral("SELECT Max(%1) FROM %2").arg(k.klucz, k.tabela));
    BazaDatabase.Execute(QString(uzycie).replace(QStringLiteral("{k}"), QString::number(klucz)));
    sloSlownik s(k);
    s.lista()->SetSelectedText(QStringLiteral("Wpis"));
    s.cmdUsun()->click();
    // Exactly one message must appear: the refusal naming the table and the count, e.g.
    // "pracowników (1)", after which the entry is still in the table.
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY2(f.desktop.msgBoxes[0].text.contains(QStringLiteral("Nie można usunąć")),
             qPrintable(f.desktop.msgBoxes[0].text));
    QFETCH(QString, opis);
    QVERIFY2(f.desktop.msgBoxes[0].text.contains(opis), qPrintable(f.desktop.msgBoxes[0].text));
    QCOMPARE(nazwy(k.tabela), QStringLiteral("Wpis"));
    QVERIFY(f.bledy.isEmpty());
}

void TestSloSlownik::jednostki()
{
    RejestryFixture f;
    // A unit with a Null name must still appear in the list under its key.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', Null)"));
    sloSlownik s(*SlownikKonfigDla(QStringLiteral("sloSWJED")));
    // A unit without a name is listed.
    QCOMPARE(s.lista()->ListCount(), 1);
    QCOMPARE(s.lista()->ItemKey(0).toString(), QStringLiteral("szt"));
    // For an existing unit the key box is disabled; it is enabled only while a new entry is being
    // typed.
    QVERIFY(!s.txtKlucz()->isEnabled());

    // A key with an apostrophe is saved, read and deleted.
    s.cmdNowy()->click();
    QVERIFY(s.txtKlucz()->isEnabled());
    // Focus is required only when the window is shown, since a hidden widget does not hold focus.
    QVERIFY(s.txtKlucz()->hasFocus() || !s.isVisible());
    wpisz(s.txtKlucz(), QStringLiteral("o'k"));
    wpisz(s.txtNazwa(), QStringLiteral("okrąg"));
    QVERIFY(s.cmdZapisz()->isEnabled());
    s.cmdZapisz()->click();
    QCOMPARE(s.fraWlas()->title(), QStringLiteral("Właściwości"));
    QCOMPARE(s.lista()->SelectedKey().toString(), QStringLiteral("o'k"));
    QCOMPARE(s.txtKlucz()->text(), QStringLiteral("o'k"));
    QCOMPARE(s.txtNazwa()->text(), QStringLiteral("okrąg"));
    QVERIFY(!s.txtKlucz()->isEnabled());

    // A key differing only in letter case is refused; the new entry keeps its data.
    s.cmdNowy()->click();
    // "SZT" differs from the existing "szt" only in letter case, so the save must be refused.
    wpisz(s.txtKlucz(), QStringLiteral("SZT"));
    wpisz(s.txtNazwa(), QStringLiteral("sztuka"));
    s.cmdZapisz()->click();
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY2(f.desktop.msgBoxes[0].text.contains(QStringLiteral("już istnieje")),
             qPrintable(f.desktop.msgBoxes[0].text));
    QCOMPARE(s.fraWlas()->title(), QStringLiteral("Nowy wpis"));
    QVERIFY(s.cmdZapisz()->isEnabled());
    QCOMPARE(s.txtKlucz()->text(), QStringLiteral("SZT"));
    // Two rows, "szt" and "o'k", show that the refused "SZT" was not written.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM swjed")), 2);

    // Back to the apostrophe key, deleted after the question.
    s.cmdAnuluj()->click();
    s.lista()->SetSelectedKey(QStringLiteral("o'k"));
    f.desktop.msgAnswers = {MsgAnswer::Yes};
    s.cmdUsun()->click();
    // After the one Yes answer only "szt" remains.
    QCOMPARE(f.stan(QStringLiteral("SELECT Indjed FROM swjed")), QStringLiteral("szt"));
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestSloSlownik::dlugoscPol_data()
{
    QTest::addColumn<QString>("okno");
    QTest::addColumn<QString>("pole");
    QTest::addColumn<int>("rozmiar");
    // Each row names a window, the object name of one of its boxes and the number of characters
    // that box must accept.
    QTest::newRow("department") << "sloSWKOM"
                                << "txtNazwa" << 20;
    QTest::newRow("department's e-mail") << "sloSWKOM"
                                         << "txtMail" << 255;
    QTest::newRow("employee group") << "sloSWGPC"
                                    << "txtNazwa" << 20;
    QTest::newRow("item group") << "sloSWGKV"
                                << "txtNazwa" << 20;
    QTest::newRow("item state") << "sloSWSKV"
                                << "txtNazwa" << 20;
    QTest::newRow("unit") << "sloSWJED"
                          << "txtNazwa" << 30;
    QTest::newRow("unit's symbol") << "sloSWJED"
                                   << "txtIndjed" << 10;
}

// A new entry's boxes take as many characters as their fields hold, however many are typed; the name is
// saved as typed.
void TestSloSlownik::dlugoscPol()
{
    QFETCH(QString, okno);
    QFETCH(QString, pole);
    QFETCH(int, rozmiar);
    RejestryFixture f;
    sloSlownik s(*SlownikKonfigDla(okno));
    s.cmdNowy()->click();
    auto* e = s.findChild<QLineEdit*>(pole);
    QVERIFY(e);
    // The text is 7 characters longer than the limit; e.g. for 20, 27 characters are typed and the
    // box keeps the first 20. Ten repetitions give enough text for the 255 row.
    Pisz(e, QStringLiteral("Dział informatyki i serwisu").repeated(10).left(rozmiar + 7));
    QCOMPARE(e->text(), QStringLiteral("Dział informatyki i serwisu").repeated(10).left(rozmiar));
    // Only name boxes are saved; the e-mail and symbol rows check the length limit alone.
    if (pole == u"txtNazwa") {
        // A unit also needs a key before it can be saved, so "szt" is typed into the key box
        // first.
        if (okno == u"sloSWJED")
            QTest::keyClicks(s.txtKlucz(), QStringLiteral("szt"));
        s.cmdZapisz()->click();
        QCOMPARE(nazwy(s.Konfig().tabela), e->text());
    }
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestSloSlownik::dzialZEmailem()
{
    RejestryFixture f;
    sloSlownik s(*SlownikKonfigDla(QStringLiteral("sloSWKOM")));
    QVERIFY(s.txtMail());
    QVERIFY(!s.txtMail()->isEnabled());
    s.cmdNowy()->click();
    QVERIFY(s.txtMail()->isEnabled());
    wpisz(s.txtNazwa(), QStringLiteral("Kadry"));
    s.cmdZapisz()->click();
    // A department saved without an address stores Null; the expected "-1" is the IS NULL test
    // reading true.
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa, Email IS NULL FROM swkom")), QStringLiteral("Kadry|-1"));
    // The second save changes the same department, so the table then holds one row with the
    // address.
    wpisz(s.txtMail(), QStringLiteral("kadry@firma.pl"));
    s.cmdZapisz()->click();
    QCOMPARE(f.stan(QStringLiteral("SELECT Email FROM swkom")), QStringLiteral("kadry@firma.pl"));
}

void TestSloSlownik::tylkoPodgladIPoziomD_data()
{
    QTest::addColumn<QString>("okno");
    // The level text is assigned to UzytPoziom as it stands; rows compare the same window under
    // different levels and under a read-only database.
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("tylkoOdczyt"); // the database is open read-only
    QTest::addColumn<bool>("zmiany");
    QTest::newRow("edycja") << QStringLiteral("sloSWGPC") << QStringLiteral("E+W") << false << true;
    QTest::newRow("tylko podglad") << QStringLiteral("sloSWGPC") << QStringLiteral("E+W") << true << false;
    QTest::newRow("poziom D grupy") << QStringLiteral("sloSWGPC") << QStringLiteral("EDW") << false << false;
    QTest::newRow("poziom D jednostki")
        << QStringLiteral("sloSWJED") << QStringLiteral("EDW") << false << false;
    // Under the same level as the two rows above, the item states window still allows changes.
    QTest::newRow("poziom D stany wolne")
        << QStringLiteral("sloSWSKV") << QStringLiteral("EDW") << false << true;
}

void TestSloSlownik::tylkoPodgladIPoziomD()
{
    QFETCH(QString, okno);
    QFETCH(QString, poziom);
    QFETCH(bool, tylkoOdczyt);
    QFETCH(bool, zmiany);
    RejestryFixture f;
    UzytPoziom = poziom;
    f.uzytkownik.tylkoOdczyt = tylkoOdczyt;
    const SlownikKonfig& k = *SlownikKonfigDla(okno);
    // The units table has a text key, so its insert adds the Indjed column and the value 'a'; the
    // other tables get only the name.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO %1 (%2Nazwa) VALUES (%3'A')")
                             .arg(k.tabela, k.kluczTekstowy ? QStringLiteral("Indjed, ") : QString(),
                                  k.kluczTekstowy ? QStringLiteral("'a', ") : QString()));
    sloSlownik s(k);
    s.lista()->SetListIndex(0);
    QCOMPARE(s.cmdNowy()->isEnabled(), zmiany);
    QCOMPARE(s.cmdUsun()->isEnabled(), zmiany);
    // The name is typed even when changes are not allowed; the state of the save button shows
    // whether the edit counts.
    wpisz(s.txtNazwa(), QStringLiteral("B"));
    QCOMPARE(s.cmdZapisz()->isEnabled(), zmiany);
    // The window is shown so that closing it by Anuluj can be checked through isVisible.
    s.show();
    s.cmdAnuluj()->click();
    if (!zmiany) {
        // No question, Anuluj closes the window.
        QVERIFY(f.desktop.msgBoxes.isEmpty());
        QVERIFY(!s.isVisible());
    }
    // In every row A is still stored: the edit was either never allowed or thrown away by Anuluj.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM %1 WHERE Nazwa = 'A'").arg(k.tabela)), 1);
}

void TestSloSlownik::zamykanie()
{
    RejestryFixture f;
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES ('A')"));
    sloSlownik s(*SlownikKonfigDla(QStringLiteral("sloSWSKV")));
    s.show();
    s.lista()->SetListIndex(0);
    // Clearing the name makes an unsaved change that cannot be saved.
    wpisz(s.txtNazwa(), QString());
    // Cancel keeps it open; Yes with a refused save (no name) keeps it open with the data; No closes.
    f.desktop.msgAnswers = {MsgAnswer::Cancel};
    QVERIFY(!s.close());
    QVERIFY(s.isVisible());
    // Yes asks for the save; the second answer is for the message shown when the save without a
    // name is refused, after which the window stays open with its data.
    f.desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    QVERIFY(!s.close());
    QVERIFY(s.cmdZapisz()->isEnabled());
    QCOMPARE(s.txtNazwa()->text(), QString());
    f.desktop.msgAnswers = {MsgAnswer::No};
    // No discards the change, so the window closes and the table still holds only A.
    QVERIFY(s.close());
    QCOMPARE(nazwy(QStringLiteral("swskv")), QStringLiteral("A"));
}

void TestSloSlownik::otwarcieZMenuRazIModalnie()
{
    RejestryFixture f;
    QWidget glowne;
    SlownikPokaz(QStringLiteral("sloSWGKV"), &glowne);
    // A second open of the same dictionary must reuse the first window; the registry keeps one
    // "slo" form.
    SlownikPokaz(QStringLiteral("sloSWGKV"), &glowne);
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("slo")).size(), 1);
    QWidget* w = WindowRegistry::FormsOfKind(QStringLiteral("slo")).first();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Grupy przedmiotów"));
    // A window with unsaved changes kept open by its question: the card's Insert key does nothing more.
    auto* s = qobject_cast<sloSlownik*>(w);
    s->cmdNowy()->click();
    wpisz(s->txtNazwa(), QStringLiteral("Nowa"));
    f.desktop.msgAnswers = {MsgAnswer::Cancel};
    // With unsaved changes and Cancel queued, the modal open leaves the same single window loaded.
    SlownikModalnie(QStringLiteral("sloSWGKV"), &glowne);
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("slo")).size(), 1);
    QVERIFY(WindowRegistry::IsLoaded(s));
    f.desktop.msgAnswers = {MsgAnswer::No};
    // No lets the window unload without saving.
    QVERIFY(FormUnload(s));
    // No event loop runs in the test, so the deferred deletion is delivered by hand before the
    // registry is checked for empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(WindowRegistry::FormsOfKind(QStringLiteral("slo")).isEmpty());
}

void TestSloSlownik::kolejnoscTab_data()
{
    // Only the window name column is fetched here; the label texts are unused.
    etykiety_data();
}

// Tab and Shift+Tab go round every dictionary's fields in the order they stand on screen, an entry chosen.
void TestSloSlownik::kolejnoscTab()
{
    QFETCH(QString, okno);
    RejestryFixture f;
    const SlownikKonfig& k = *SlownikKonfigDla(okno);
    // Text-keyed tables need their key column filled, so the key named by the configuration gets
    // 'A' along with the name.
    BazaDatabase.Execute(
        k.kluczTekstowy
            ? QStringLiteral("INSERT INTO %1 (%2, Nazwa) VALUES ('A', 'A')").arg(k.tabela, k.klucz)
            : QStringLiteral("INSERT INTO %1 (Nazwa) VALUES ('A')").arg(k.tabela));
    sloSlownik s(k);
    s.lista()->SetListIndex(0);
    QVERIFY(s.txtNazwa()->isEnabled());
    // KolejnoscTabRozbieznosc returns an empty string when the tab order matches the screen order,
    // and otherwise a description shown as the failure message.
    QString rozbieznosc = KolejnoscTabRozbieznosc(&s);
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));
    // The order is checked again for a new entry, when boxes such as a text key become enabled.
    s.cmdNowy()->click();
    rozbieznosc = KolejnoscTabRozbieznosc(&s);
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));
    QVERIFY(f.bledy.isEmpty());
}

QTEST_MAIN(TestSloSlownik)
#include "tst_sloSlownik.moc"
