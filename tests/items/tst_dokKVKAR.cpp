/*
 * Tests the item card dokKVKAR through PrzedmiotKartaPokaz: opening it for a new or existing item,
 * its automatic numbering, the checks and questions of a save, the list of sets it may join,
 * attachments and how they open, and how rights lock its inputs. KartaFixture prepares a database
 * with one group, state, unit and employee, a register numbering by month, and a fixed clock.
 * Lista stands in for the list window and records each row refresh the card requests. Dialogs go
 * through f.desktop: answers are queued in msgAnswers or fileOpenAnswers before the call that
 * asks, and the shown texts are read back from msgBoxes. Tests that set the global FolderDokumenty
 * clear it again at the end.
 */
#include "FakeMainWindow.h"
#include "IKarRefreshRow.h"
#include "Klawiatura.h"
#include "KolejnoscTab.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "PrzedmiotDane.h"
#include "PrzedmiotKarta.h"
#include "PrzedmiotNumer.h"
#include "PrzedmiotyFixture.h"
#include "RejestrBiezacy.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "dokKVKAR.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The list window that opens the card.
class Lista : public QWidget, public IKarRefreshRow
{
public:
    Lista() { setObjectName(QStringLiteral("karKVKAR")); }
    // Records each refresh as "opcja=key", for example "Nowy=7", so tests can compare the exact
    // refreshes the card requested.
    void KarRefreshRow(const QString& opcja, const QVariant& key, qint32) override
    {
        odswiezenia << opcja + u'=' + key.toString();
    }
    QStringList odswiezenia;
};

// A register numbering by month, one group, state and unit, an employee; the card unloaded afterwards.
struct KartaFixture : PrzedmiotyFixture
{
    KartaFixture()
    {
        // The checkable action mnuRSWszystkie starts unchecked. The "wszystkie" case of zapis
        // checks it to make the card refuse to save.
        auto* wszystkie = new QAction(&okno);
        wszystkie->setObjectName(QStringLiteral("mnuRSWszystkie"));
        wszystkie->setCheckable(true);
        okno.addAction(wszystkie);
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Meble')"));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES ('Nowy')"));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
        pracownik(QStringLiteral("Nowak"));
        // Register "S" numbers with the month and a four-digit year. rejestrKarty makes it
        // current, with the group, state and unit defaults set to the rows inserted just above.
        rejestrKarty(rejestr(QStringLiteral("S"), QStringLiteral("Numer/Miesiąc/Rok[4]"), true));
        // A fixed clock of 15 March 2024 makes the default number and the stored month and year
        // predictable, as nowyZDomyslnymi expects: 5/03/2024, month 3, year 2024.
        desktop.now = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
    }
    // Unloads every form but the main window and then flushes deferred deletes, so the next test's
    // FormFind cannot find a card left from this one.
    ~KartaFixture()
    {
        for (QWidget* w : WindowRegistry::Forms())
            if (w != &okno)
                WindowRegistry::Unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The current register with its numbering switches and the dictionaries' defaults.
    static void rejestrKarty(qint32 indrkv, bool edycja = false)
    {
        // The switches are written both to the swrkv row and to RejestrBiezacy in memory. With
        // edycja true the number box accepts typing, which the duplicate and typed-number cases
        // rely on.
        BazaDatabase.Execute(QStringLiteral("UPDATE swrkv SET Startgkv = 1, Startskv = 1, Startjed = 'szt', "
                                            "NumEdycja = ? WHERE Indrkv = ?"),
                             {edycja, indrkv});
        rejestrBiezacy(indrkv);
        RejestrBiezacy.NumAuto = true;
        RejestrBiezacy.NumEdycja = edycja;
    }

    // Every item gets the group, state and unit, so that a save asks nothing.
    static void slowniki()
    {
        // Has no WHERE clause, so it updates only the items that already exist; call it after
        // creating them.
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indgkv = 1, Indskv = 1, Indjed = 'szt'"));
    }

    // Returns null while no card is open. c<T> dereferences this result, so it may be used only
    // once a card is shown.
    dokKVKAR* karta() const
    {
        QWidget* w = nullptr;
        return FormFind(QStringLiteral("dokKVKAR"), w) ? qobject_cast<dokKVKAR*>(w) : nullptr;
    }
    template <class T> T* c(const char* nazwa) const { return karta()->findChild<T*>(QLatin1String(nazwa)); }
    void nazwa(const QString& n) const { c<QPlainTextEdit>("txtNazwa")->setPlainText(n); }
    // Collects the text of every message box shown so far, in the order they were shown.
    QStringList komunikaty() const
    {
        QStringList l;
        for (const auto& m : desktop.msgBoxes)
            l << m.text;
        return l;
    }

    FakeMainWindow okno;
    Lista lista;
};

} // namespace

// The item card.
class TestDokKVKAR : public QObject
{
    Q_OBJECT
private slots:
    void nowyZDomyslnymi();
    void zapis_data();
    void zapis();
    void numerZPytajnikiemBezPytania_data();
    void numerZPytajnikiemBezPytania();
    void numerNaZmianeGrupyIDaty();
    void edycjaZachowujeRejestr();
    void cenaZDwomaMiejscami();
    void listaZestawow();
    void innyPrzedmiotPytaIOdmowaZostawia();
    void zalaczanie_data();
    void zalaczanie();
    void otwieranie();
    void nowyWCudzymZestawie();
    void zalacznikiTylkoZPrawem_data();
    void zalacznikiTylkoZPrawem();
    void polaTylkoZPrawem_data();
    void polaTylkoZPrawem();
    void dlugoscPol();
    void kolejnoscTab();
};

void TestDokKVKAR::nowyZDomyslnymi()
{
    KartaFixture f;
    // An existing March item numbered 4 means the next number in the same month is 5.
    f.przedmiot(PrzedmiotyFixture::Item{.nazwa = QStringLiteral("Stary"),
                                        .numkvi = QStringLiteral("4/03/2024"),
                                        .datazak = QDate(2024, 3, 1)});
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0);
    dokKVKAR* k = f.karta();
    QVERIFY(k && k->isVisible());
    QCOMPARE(k->windowTitle(), QStringLiteral("Nowy przedmiot"));
    // 4/03/2024 plus one within March 2024 gives 5/03/2024. The box is disabled because the
    // register was prepared with NumEdycja false.
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("5/03/2024"));
    QVERIFY(!f.c<QLineEdit>("txtNumkvi")->isEnabled());
    QCOMPARE(f.c<VorCombo>("cmbGrupa")->Value().toInt(), 1);
    QCOMPARE(f.c<VorCombo>("cmbIndjed")->Value().toString(), QStringLiteral("szt"));
    // The owner list always holds the bin and the warehouse.
    VorCombo* wl = f.c<VorCombo>("cmbPracownik");
    QStringList teksty;
    for (int i = 0; i < wl->count(); ++i)
        teksty << wl->ItemText(i);
    QVERIFY(teksty.contains(QStringLiteral("[Kosz]")) && teksty.contains(QStringLiteral("[Magazyn]")));
    f.nazwa(QStringLiteral("Biurko"));
    // Only the name is filled in: every other field keeps its default, so the save asks nothing.
    k->Zapisz();
    QVERIFY(!k->isVisible());
    // Indpra is stored as 0 for the default owner. Month 3 and year 2024 come from the fixture's
    // clock, not from any field.
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa, Numkvi, Indpra, Miesiac, Rok, Indgkv, Indjed FROM kvkar "
                                   "WHERE Nazwa = 'Biurko'")),
             QStringLiteral("Biurko|5/03/2024|0|3|2024|1|szt"));
    // A new item triggers exactly one refresh, "Nowy" with the new key, which is read back as the
    // highest key in the table.
    QCOMPARE(f.lista.odswiezenia,
             QStringList{QStringLiteral("Nowy=") + f.stan(QStringLiteral("SELECT Max(indkvi) FROM kvkar"))});
}

void TestDokKVKAR::zapis_data()
{
    QTest::addColumn<QString>("przypadek");
    // Rows whose save stops at its first question need one answer; the marker rows need two.
    QTest::addColumn<QList<int>>("odpowiedzi"); // MsgAnswer values in order
    QTest::addColumn<QString>("komunikat");     // the first message shown (its beginning)
    QTest::addColumn<bool>("zapisany");
    const int tak = int(MsgAnswer::Yes), nie = int(MsgAnswer::No);
    QTest::newRow("name empty") << "nazwa" << QList<int>{} << "Wprowadź nazwę przedmiotu" << false;
    QTest::newRow("backslash") << "ukosnik" << QList<int>{} << "Nazwa przedmiotu nie może zawierać znaku \\"
                               << false;
    QTest::newRow("group empty, Tak")
        << "grupa" << QList<int>{tak} << "Wymagane jest wprowadzenie grupy" << false;
    // "Nie" on a missing group lets the save go on, while "Tak" stops it with nothing written; the
    // state and unit rows follow the same rule.
    QTest::newRow("group empty, Nie")
        << "grupa" << QList<int>{nie} << "Wymagane jest wprowadzenie grupy" << true;
    QTest::newRow("state empty, Nie")
        << "stan" << QList<int>{nie} << "Wymagane jest wprowadzenie stanu" << true;
    QTest::newRow("unit empty, Tak") << "jm" << QList<int>{tak} << "Wymagane jest wprowadzenie jednostki"
                                     << false;
    QTest::newRow("duplicate, Tak") << "duplikat" << QList<int>{tak}
                                    << "Wprowadzony numer kvolancyjny posiada już przedmiot: Inny" << true;
    QTest::newRow("duplicate, Nie") << "duplikat" << QList<int>{nie}
                                    << "Wprowadzony numer kvolancyjny posiada już przedmiot: Inny" << false;
    // The group is empty here too, so the first "Nie" answers the group question and lets the save
    // go on. The second answer decides the number question: "Nie" stops the save, "Tak" saves
    // without a number.
    QTest::newRow("number marker, Nie")
        << "marker" << QList<int>{nie, nie} << "Nie można nadać numeru" << false;
    QTest::newRow("number marker, Tak")
        << "marker" << QList<int>{nie, tak} << "Nie można nadać numeru" << true;
    QTest::newRow("all registers") << "wszystkie" << QList<int>{} << "Włączona jest opcja przeglądania"
                                   << false;
    QTest::newRow("only viewing") << "podglad" << QList<int>{} << "Nie masz uprawnień" << false;
}

void TestDokKVKAR::zapis()
{
    QFETCH(QString, przypadek);
    QFETCH(QList<int>, odpowiedzi);
    QFETCH(QString, komunikat);
    QFETCH(bool, zapisany);
    KartaFixture f;
    // "Inny" lives in another register with number X-1, so the duplicate check in the "duplikat"
    // rows reaches beyond the current register and names that item.
    PrzedmiotyFixture::Item inny;
    inny.nazwa = QStringLiteral("Inny");
    inny.rejestr = f.rejestr(QStringLiteral("L"));
    inny.numkvi = QStringLiteral("X-1");
    f.przedmiot(inny);
    // The row count before the card opens, so that each case can check that at most one row was
    // added.
    const qint64 przed = f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar"));
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0);
    dokKVKAR* k = f.karta();
    f.nazwa(QStringLiteral("Krzesło"));
    if (przypadek == u"nazwa")
        f.nazwa(QString());
    else if (przypadek == u"ukosnik")
        f.nazwa(QStringLiteral("Krzesło\\biurowe"));
    else if (przypadek == u"grupa")
        f.c<VorCombo>("cmbGrupa")->SetValue(QVariant());
    else if (przypadek == u"stan")
        f.c<VorCombo>("cmbStan")->SetValue(QVariant());
    else if (przypadek == u"jm")
        f.c<VorCombo>("cmbIndjed")->SetValue(QVariant());
    else if (przypadek == u"wszystkie")
        f.okno.findChild<QAction*>(QStringLiteral("mnuRSWszystkie"))->setChecked(true);
    else if (przypadek == u"podglad")
        PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    if (przypadek == u"duplikat") {
        // Prepares the register again with an editable number so that X-1 can be typed.
        f.rejestrKarty(RejestrBiezacy.Indrkv, true);
        // An editable number typed by the user survives the re-preparation.
        f.c<QLineEdit>("txtNumkvi")->setText(QStringLiteral("X-1"));
    }
    if (przypadek == u"marker") {
        // A group template without a group: the number is a failure marker.
        BazaDatabase.Execute(QStringLiteral(
            "UPDATE swrkv SET NumSzablon = 'Numer-Grupa', NumMiesieczna = False, NumGrupa = True"));
        f.c<VorCombo>("cmbGrupa")->SetValue(QVariant());
        QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("? - Błędna grupa"));
    }
    // Answers are queued before the save, because the save reads them in order as each question
    // comes up.
    for (int o : odpowiedzi)
        f.desktop.msgAnswers << MsgAnswer(o);
    const bool wynik = k->KarZapisz(k->Tag());
    // The case's message is the last one shown.
    QVERIFY(!f.desktop.msgBoxes.isEmpty());
    QVERIFY2(f.desktop.msgBoxes.last().text.startsWith(komunikat),
             qPrintable(f.desktop.msgBoxes.last().text));
    // A row is added only in the cases marked as saved.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar")), przed + (zapisany ? 1 : 0));
    QCOMPARE(wynik, zapisany);
    if (przypadek == u"wszystkie") {
        // Zapisz refuses in the same way: the card stays open with the edits.
        k->Zapisz();
        QVERIFY(k->isVisible());
        QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar")), przed);
    }
    // When the marker number is accepted, the item is stored with a null Numkvi rather than the
    // marker text.
    if (przypadek == u"marker" && zapisany)
        QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE Numkvi Is Null")), 1);
    // A refused save leaves the typed name on the card; only the "nazwa" case leaves it empty.
    if (!wynik)
        QCOMPARE(f.c<QPlainTextEdit>("txtNazwa")->toPlainText().isEmpty(), przypadek == u"nazwa");
    // bledy must stay empty in every case.
    QVERIFY(f.bledy.isEmpty());
}

void TestDokKVKAR::numerZPytajnikiemBezPytania_data()
{
    QTest::addColumn<QString>("opcja");
    QTest::newRow("stored number of an item") << "Popraw";
    QTest::newRow("number typed into a new item") << "Nowy";
}

// Only the failure marker the automatic numbering gave a new item is asked about: a number beginning with
// "?" that the user typed or that an item holds is saved as it stands.
void TestDokKVKAR::numerZPytajnikiemBezPytania()
{
    QFETCH(QString, opcja);
    KartaFixture f;
    const QString numer = QStringLiteral("?-7 stary");
    qint32 klucz = 0;
    // The item is stored already holding the "?" number, and slowniki fills its dictionaries so
    // that nothing else makes the save ask.
    if (opcja == u"Popraw") {
        PrzedmiotyFixture::Item p;
        p.numkvi = numer;
        klucz = f.przedmiot(p);
        KartaFixture::slowniki();
    } else {
        // Editable numbering, so the number typed into the new card is kept as typed.
        f.rejestrKarty(RejestrBiezacy.Indrkv, true);
    }
    PrzedmiotKartaPokaz(&f.lista, opcja, klucz, nullptr, 0);
    dokKVKAR* k = f.karta();
    if (opcja == u"Nowy") {
        f.nazwa(QStringLiteral("Krzesło"));
        f.c<QLineEdit>("txtNumkvi")->setText(numer);
    }
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), numer);
    QVERIFY(k->KarZapisz(k->Tag()));
    // No message at all is shown: the "?" number is saved without a question.
    QVERIFY2(f.komunikaty().isEmpty(), qPrintable(f.komunikaty().join(u'\n')));
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE Numkvi = '?-7 stary'")), 1);
    QVERIFY(f.bledy.isEmpty());
}

void TestDokKVKAR::numerNaZmianeGrupyIDaty()
{
    KartaFixture f;
    f.przedmiot(PrzedmiotyFixture::Item{
        .nazwa = QStringLiteral("A"), .numkvi = QStringLiteral("1/04/2024"), .datazak = QDate(2024, 4, 2)});
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Sprzęt')"));
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0);
    // The card opens dated 15 March 2024 from the fixture clock, and March has no items yet, so
    // the number is 1/03/2024.
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("1/03/2024"));
    VorDate* data = f.c<VorDate>("txtDatazak");
    data->SetValue(QDate(2024, 4, 20));
    // Setting the date alone is not enough: emitting LostFocus is what makes the card recompute.
    // In April one item already exists, so the number becomes 2/04/2024.
    emit data->LostFocus();
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("2/04/2024"));
    // A group register follows the group.
    BazaDatabase.Execute(QStringLiteral("UPDATE swrkv SET NumSzablon = 'Numer-Grupa', NumMiesieczna = False, "
                                        "NumGrupa = True"));
    // The template is changed only in the database, and the next recompute, triggered by choosing
    // group 2, already uses it and gives 1-02.
    f.c<VorCombo>("cmbGrupa")->SetValue(2);
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("1-02"));
    // An existing item's number is never recomputed; the edits of the new one are dropped on request.
    f.desktop.msgAnswers << MsgAnswer::No;
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), 1);
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("1/04/2024"));
    // Changing the group of an existing item leaves its stored number 1/04/2024 as it was.
    f.c<VorCombo>("cmbGrupa")->SetValue(1);
    QCOMPARE(f.c<QLineEdit>("txtNumkvi")->text(), QStringLiteral("1/04/2024"));
}

void TestDokKVKAR::edycjaZachowujeRejestr()
{
    KartaFixture f;
    const qint32 pierwszy = RejestrBiezacy.Indrkv;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    // B is created as a component of A, the third argument naming its parent.
    const qint32 b = f.przedmiot(QStringLiteral("B"), 0, a);
    // The highest employee key, which is the employee the fixture created.
    const qint32 pracownik = qint32(f.liczba(QStringLiteral("SELECT Max(indpra) FROM swpra")));
    KartaFixture::slowniki();
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    // The current register is switched only after the card has opened A, yet the save below still
    // writes A's own register.
    f.rejestrKarty(f.rejestr(QStringLiteral("S")));
    // The set changes hands on the card: its component follows.
    f.c<VorCombo>("cmbPracownik")->SetValue(pracownik);
    f.karta()->Zapisz();
    // Both A and its component B keep the first register and take the new owner.
    QCOMPARE(
        f.stan(QStringLiteral("SELECT indrkv, indpra FROM kvkar WHERE indkvi IN (%1, %2)").arg(a).arg(b)),
        QStringLiteral("%1|%2\n%1|%2").arg(pierwszy).arg(pracownik));
    // Only A is refreshed, under "Popraw".
    QCOMPARE(f.lista.odswiezenia, QStringList{QStringLiteral("Popraw=%1").arg(a)});
}

// The price shows as the lists print amounts, with two decimals.
void TestDokKVKAR::cenaZDwomaMiejscami()
{
    KartaFixture f;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Cenazak = 349.5 WHERE indkvi = ?"), {a});
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    auto* cena = f.c<VorNumber>("txtCenazak");
    // The field is not focused, so it shows the display format rather than the editing one.
    QVERIFY(!cena->hasFocus());
    // The expected text is built with QLocale, so the check holds under any locale.
    QCOMPARE(cena->text(), QLocale().toString(349.5, 'f', 2));
}

void TestDokKVKAR::listaZestawow()
{
    KartaFixture f;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    // The chains are a←b←c←cc and d←h. "Obcy" sits in another register, "E w obcym" hangs from it,
    // x and y point at each other, and "Pracownika" belongs to owner 1.
    const qint32 b = f.przedmiot(QStringLiteral("B"), 0, a);
    const qint32 c = f.przedmiot(QStringLiteral("C"), 0, b);
    const qint32 cc = f.przedmiot(QStringLiteral("CC"), 0, c);
    const qint32 d = f.przedmiot(QStringLiteral("D"), 0);
    const qint32 h = f.przedmiot(QStringLiteral("H"), 0, d);
    PrzedmiotyFixture::Item obcy;
    obcy.nazwa = QStringLiteral("Obcy");
    obcy.rejestr = f.rejestr(QStringLiteral("S"));
    const qint32 o = f.przedmiot(obcy);
    f.przedmiot(QStringLiteral("E w obcym"), 0, o); // its chain leaves the register
    const qint32 x = f.przedmiot(QStringLiteral("X"), 0);
    const qint32 y = f.przedmiot(QStringLiteral("Y"), 0, x);
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET parent = ? WHERE indkvi = ?"), {y, x}); // a circle
    f.przedmiot(QStringLiteral("Pracownika"), 1);
    const auto lista = [&f] {
        VorCombo* p = f.c<VorCombo>("cmbParent");
        QList<qint32> klucze;
        for (int i = 0; i < p->count(); ++i)
            if (p->ItemValue(i).isValid())
                klucze << p->ItemValue(i).toInt();
        return klucze;
    };
    // Every warehouse item of the register as the structure test answers for it, in name order.
    const auto dozwolone = [&](qint32 item) {
        QList<qint32> k;
        for (qint32 z : {a, b, c, cc, d, h, x, y})
            if (z != item && KarParentCheck(item, 0, z))
                k << z;
        return k;
    };
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), b);
    // Not the item, not its components at any depth, not another register's or owner's item, no broken
    // chain, no circle.
    QCOMPARE(lista(), (QList<qint32>{a, d, h}));
    QCOMPARE(lista(), dozwolone(b));
    // The combo shows b's current parent, a.
    QCOMPARE(f.c<VorCombo>("cmbParent")->Value().toInt(), a);
    f.karta()->hide();
    // Hiding the card and resetting its key to "0" lets the next PrzedmiotKartaPokaz open a fresh
    // new item without asking about the one shown before.
    f.karta()->KluczUstaw(QStringLiteral("0"));
    // A new item with the warehouse preset may join any set whose chain is whole.
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0);
    QCOMPARE(lista(), (QList<qint32>{a, b, c, cc, d, h}));
    QCOMPARE(lista(), dozwolone(0));
    QVERIFY(f.bledy.isEmpty());
}

void TestDokKVKAR::innyPrzedmiotPytaIOdmowaZostawia()
{
    KartaFixture f;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    const qint32 b = f.przedmiot(QStringLiteral("B"), 0);
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    // A name with a backslash, which the save refuses, as the "ukosnik" case of zapis shows; this
    // makes a "Tak" answer fail to save.
    f.nazwa(QStringLiteral("A\\zmieniony"));
    // Cancel keeps the card on A with the edit; Tak with a refused save too.
    f.desktop.msgAnswers << MsgAnswer::Cancel;
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), b);
    QCOMPARE(f.karta()->Klucz(), QString::number(a));
    f.desktop.msgAnswers << MsgAnswer::Yes;
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), b);
    QCOMPARE(f.karta()->Klucz(), QString::number(a));
    QCOMPARE(f.c<QPlainTextEdit>("txtNazwa")->toPlainText(), QStringLiteral("A\\zmieniony"));
    // The same item asked for again keeps the edits, still marked changed.
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    QCOMPARE(f.c<QPlainTextEdit>("txtNazwa")->toPlainText(), QStringLiteral("A\\zmieniony"));
    f.desktop.msgAnswers << MsgAnswer::Yes;
    // "Tak" tries to save, the backslash makes the save fail, so Anuluj returns false and the card
    // stays open.
    QVERIFY(!f.karta()->Anuluj());
    QVERIFY(f.karta()->isVisible());
    f.desktop.msgAnswers << MsgAnswer::No;
    // "Nie" drops the edit and moves to B, and A's stored name is unchanged.
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), b);
    QCOMPARE(f.karta()->Klucz(), QString::number(b));
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa FROM kvkar WHERE indkvi = %1").arg(a)), QStringLiteral("A"));
}

void TestDokKVKAR::zalaczanie_data()
{
    QTest::addColumn<QString>("folder"); // the documents folder: "" none, "dok" set
    QTest::addColumn<QString>("plik");   // chosen file, relative to the temporary folder
    QTest::addColumn<QList<int>>("odpowiedzi");
    QTest::addColumn<QString>("zapis"); // stored path; "$" stands for the temporary folder
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("pytanie"); // the copy question was asked
    const int tak = int(MsgAnswer::Yes), nie = int(MsgAnswer::No);
    QTest::newRow("no documents folder")
        << ""
        << "inny/Faktura.kopia.pdf" << QList<int>{} << "$/inny/Faktura.kopia.pdf"
        << "Faktura" << false;
    QTest::newRow("inside") << "dok"
                            << "dok/Umowa.pdf" << QList<int>{} << "<Dokumenty>\\Umowa.pdf"
                            << "Umowa" << false;
    QTest::newRow("outside, copy Tak, name taken")
        << "dok"
        << "inny/Umowa.pdf" << QList<int>{tak} << "<Dokumenty>\\Umowa (2).pdf"
        << "Umowa (2)" << true;
    QTest::newRow("outside, copy Nie") << "dok"
                                       << "inny/Umowa.pdf" << QList<int>{nie} << "$/inny/Umowa.pdf"
                                       << "Umowa" << true;
}

void TestDokKVKAR::zalaczanie()
{
    QFETCH(QString, folder);
    QFETCH(QString, plik);
    QFETCH(QList<int>, odpowiedzi);
    QFETCH(QString, zapis);
    QFETCH(QString, nazwa);
    QFETCH(bool, pytanie);
    KartaFixture f;
    QTemporaryDir dir;
    // The canonical form is used so that the stored path and the "$" substitution below produce
    // the same string.
    const QString tmp = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir().mkpath(tmp + QStringLiteral("/dok")) && QDir().mkpath(tmp + QStringLiteral("/inny")));
    // Each file holds its own relative path as its content, so the content shows later which file
    // ended up where.
    for (const char* n : {"dok/Umowa.pdf", "inny/Umowa.pdf", "inny/Faktura.kopia.pdf"}) {
        QFile p(tmp + u'/' + QLatin1String(n));
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(n);
    }
    // A global setting, so it is cleared at the end of the test.
    FolderDokumenty = folder.isEmpty() ? QString() : tmp + u'/' + folder;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    KartaFixture::slowniki();
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    // The file dialog's answer is queued before ZrodloNowy opens the dialog.
    f.desktop.fileOpenAnswers << tmp + u'/' + plik;
    for (int o : odpowiedzi)
        f.desktop.msgAnswers << MsgAnswer(o);
    f.karta()->ZrodloNowy();
    // The copy question is asked only when a documents folder is set and the chosen file lies
    // outside it.
    QCOMPARE(!f.desktop.msgBoxes.isEmpty(), pytanie);
    // Nothing is stored before the save; the save stores the list.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk")), 0);
    f.karta()->Zapisz();
    // "$" in the expected path is replaced by the temporary folder.
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa, Plik FROM dblnk")),
             nazwa + u'|' + QString(zapis).replace(u'$', tmp));
    if (zapis.startsWith(ZrodloZnacznik)) // the copy, when one was made, beside the file it did not replace
        QVERIFY(QFile::exists(ZrodloPlikRozwiaz(zapis, FolderDokumenty)));
    // The original dok/Umowa.pdf still holds its own content, so copying under a taken name did
    // not overwrite it.
    QFile dokument(tmp + QStringLiteral("/dok/Umowa.pdf"));
    QVERIFY(dokument.open(QIODevice::ReadOnly));
    QCOMPARE(dokument.readAll(), QByteArray("dok/Umowa.pdf"));
    FolderDokumenty.clear();
}

void TestDokKVKAR::otwieranie()
{
    KartaFixture f;
    QTemporaryDir dir;
    const QString tmp = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir().mkpath(tmp + QStringLiteral("/dok")));
    QFile p(tmp + QStringLiteral("/dok/a.pdf"));
    QVERIFY(p.open(QIODevice::WriteOnly));
    p.close();
    // The folder is given with a trailing separator.
    FolderDokumenty = tmp + QStringLiteral("/dok/");
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    // Three rows: one inside the folder, one whose ".." leads out of it, and one absolute path to
    // a file that does not exist.
    ZrodloZapiszWiersze(PrzedmiotZrodla(RejestrBiezacy.Indrkv, a), QStringLiteral("R"),
                        {{0, QStringLiteral("1"), QStringLiteral("<Dokumenty>\\a.pdf")},
                         {0, QStringLiteral("2"), QStringLiteral("<Dokumenty>\\..\\x.pdf")},
                         {0, QStringLiteral("3"), tmp + QStringLiteral("/brak.pdf")}});
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    auto* lista = f.c<QTreeWidget>("lstZrodlo");
    QCOMPARE(lista->topLevelItemCount(), 3);
    lista->setCurrentItem(lista->topLevelItem(0));
    f.karta()->ZrodloOtworz();
    // The first row resolves to the real file and is handed on as a local-file URL.
    QCOMPARE(f.desktop.urls, QList<QUrl>{QUrl::fromLocalFile(tmp + QStringLiteral("/dok/a.pdf"))});
    // The row that leads out and the missing file both show the no-access message, and neither
    // opens anything, so the URL list stays at one.
    for (int i : {1, 2}) {
        lista->setCurrentItem(lista->topLevelItem(i));
        f.karta()->ZrodloOtworz();
        QVERIFY(f.desktop.msgBoxes.last().text.startsWith(QStringLiteral("Brak dostępu do pliku: ")));
    }
    QCOMPARE(f.desktop.urls.size(), 1);
    // No program for the file type, told at once or by the opener later; the file is named, and nothing
    // says it may be missing.
    const QString plik = QDir::toNativeSeparators(tmp + QStringLiteral("/dok/a.pdf"));
    const QString bezProgramu = QStringLiteral("Nie można otworzyć pliku: ") + plik +
                                QStringLiteral(". Na tym komputerze nie ma programu, który otwiera pliki typu "
                                               ".pdf. Zainstaluj program otwierający pliki tego rodzaju i "
                                               "spróbuj ponownie.");
    lista->setCurrentItem(lista->topLevelItem(0));
    // With no default program known, the message comes at once from ZrodloOtworz itself.
    f.desktop.defaultProgramResult = false;
    f.karta()->ZrodloOtworz();
    QCOMPARE(f.desktop.msgBoxes.last().text, bezProgramu);
    QCOMPARE(f.desktop.msgBoxes.last().title, QStringLiteral("Brak programu do otwarcia pliku"));
    f.desktop.defaultProgramResult = true;
    // Here the program lookup succeeds but the open fails, so the same message arrives later;
    // QTRY_COMPARE waits for it.
    f.desktop.openUrlResult = false;
    const qsizetype przed = f.desktop.msgBoxes.size();
    f.karta()->ZrodloOtworz();
    QTRY_COMPARE(f.desktop.msgBoxes.size(), przed + 1);
    QCOMPARE(f.desktop.msgBoxes.last().text, bezProgramu);
    // The program starts and fails: it is said so, not that the file is missing.
    f.desktop.openUrlError = ErrOpenerFailed;
    f.karta()->ZrodloOtworz();
    QTRY_COMPARE(f.desktop.msgBoxes.size(), przed + 2);
    QCOMPARE(f.desktop.msgBoxes.last().text,
             QStringLiteral("Program, który otwiera pliki typu .pdf, nie otworzył pliku: ") + plik +
                 QStringLiteral(". Spróbuj ponownie."));
    // No message shown in this test mentions Windows.
    for (const auto& m : std::as_const(f.desktop.msgBoxes))
        QVERIFY2(!m.text.contains(QStringLiteral("Windows")), qPrintable(m.text));
    FolderDokumenty.clear();
}

// "Nowy" on another user's set, as the panel opens it, under the own-documents rule: the save says why
// and writes nothing.
void TestDokKVKAR::nowyWCudzymZestawie()
{
    KartaFixture f;
    const qint32 zestaw = f.przedmiot(QStringLiteral("Cudzy zestaw"), 0);
    // Every item, the set included, now belongs to 'AB', and USEREDJK set to "1" brings in the
    // rule the comment above describes.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB'"));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    // The extra last argument presets the new item's set, which the parent combo then shows.
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0, zestaw);
    QCOMPARE(f.c<VorCombo>("cmbParent")->Value().toInt(), zestaw);
    f.nazwa(QStringLiteral("Składnik"));
    f.karta()->Zapisz();
    QVERIFY(f.karta()->isVisible());
    // UprWlasneTekst is the only message shown.
    QCOMPARE(f.komunikaty(), QStringList{UprWlasneTekst});
    // Only the set itself is in the table; the component was not written.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar")), 1);
    QVERIFY(f.bledy.isEmpty());
}

void TestDokKVKAR::zalacznikiTylkoZPrawem_data()
{
    QTest::addColumn<QString>("prawo"); // what keeps the user from changing the item; "" nothing
    QTest::newRow("may edit") << "";
    QTest::newRow("view only") << "podglad";
    QTest::newRow("another user's item") << "wlasne";
    QTest::newRow("excluded register") << "wykluczony";
}

// The commands that change the attachments follow the card's right: disabled on a card the user may not
// change, and refused there when called all the same, before any file is chosen or copied.
void TestDokKVKAR::zalacznikiTylkoZPrawem()
{
    QFETCH(QString, prawo);
    KartaFixture f;
    QTemporaryDir dir;
    const QString tmp = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir().mkpath(tmp + QStringLiteral("/dok")) && QDir().mkpath(tmp + QStringLiteral("/inny")));
    QFile plik(tmp + QStringLiteral("/inny/Umowa.pdf"));
    QVERIFY(plik.open(QIODevice::WriteOnly));
    plik.close();
    FolderDokumenty = tmp + QStringLiteral("/dok");
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    // The item belongs to 'AB' rather than to the user, which is what the "wlasne" row relies on.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB'"));
    ZrodloZapiszWiersze(PrzedmiotZrodla(RejestrBiezacy.Indrkv, a), QStringLiteral("R"),
                        {{0, QStringLiteral("Faktura"), tmp + QStringLiteral("/inny/Umowa.pdf")}});
    if (prawo == u"podglad")
        PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    else if (prawo == u"wlasne")
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    else if (prawo == u"wykluczony")
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"),
                            QString::number(RejestrBiezacy.Indrkv) + u','));
    const bool edycja = prawo.isEmpty();
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    QCOMPARE(f.c<QToolButton>("cmdZrodloDodaj")->isEnabled(), edycja);
    QCOMPARE(f.c<QPushButton>("cmdZapisz")->isEnabled(), edycja);
    auto* lista = f.c<QTreeWidget>("lstZrodlo");
    QCOMPARE(lista->topLevelItemCount(), 1);
    lista->setCurrentItem(lista->topLevelItem(0));
    // Emitting the signal builds the card's mnuZrodlo menu for the current row.
    emit lista->customContextMenuRequested(QPoint(1, 1));
    auto* menu = f.karta()->findChild<QMenu*>(QStringLiteral("mnuZrodlo"));
    QVERIFY(menu);
    // Each of the four commands must exist and be enabled exactly when the card may be changed.
    for (const char* n : {"mnuZrodloNowy", "mnuZrodloUsun", "mnuZrodloNazwa", "mnuZrodloPlik"})
        QCOMPARE(menu->findChild<QAction*>(QLatin1String(n)) &&
                     menu->findChild<QAction*>(QLatin1String(n))->isEnabled(),
                 edycja);
    menu->close();

    // Called all the same (the main window's pop-up menu reaches them by name).
    f.desktop.fileOpenAnswers << tmp + QStringLiteral("/inny/Umowa.pdf")
                              << tmp + QStringLiteral("/inny/Umowa.pdf");
    f.desktop.msgAnswers << MsgAnswer::Yes << MsgAnswer::Yes;
    f.karta()->ZrodloPlik();
    f.karta()->ZrodloNowy();
    // fileOpens counts the dialogs actually shown, which is none on a locked card.
    QCOMPARE(f.desktop.fileOpens.size(), edycja ? 2 : 0);
    // Copies land in dok only when the card may be changed.
    QCOMPARE(QDir(tmp + QStringLiteral("/dok")).isEmpty(), !edycja);
    // ZrodloPlik changes the current row without adding one, and ZrodloNowy adds one, so an
    // editable card ends with two rows.
    QCOMPARE(lista->topLevelItemCount(), edycja ? 2 : 1);
    lista->setCurrentItem(lista->topLevelItem(0));
    // The removal takes effect only when editable: two rows drop to one, leaving "Umowa (2)".
    // Otherwise "Faktura" stays.
    f.karta()->ZrodloUsun();
    QCOMPARE(lista->topLevelItemCount(), 1);
    QCOMPARE(lista->topLevelItem(0)->text(0),
             edycja ? QStringLiteral("Umowa (2)") : QStringLiteral("Faktura"));
    QVERIFY(f.bledy.isEmpty());
    FolderDokumenty.clear();
}

void TestDokKVKAR::polaTylkoZPrawem_data()
{
    QTest::addColumn<QString>("prawo"); // what keeps the user from changing the item; "" nothing
    QTest::newRow("may edit") << "";
    QTest::newRow("view only") << "podglad";
    QTest::newRow("another user's item") << "wlasne";
}

// On a card the user may not change, no input takes typing or a choice (text boxes read-only, selectors
// and the check box locked), so Anuluj has nothing to drop; the same card showing an item he may change
// has its inputs open again, the key box staying locked.
void TestDokKVKAR::polaTylkoZPrawem()
{
    QFETCH(QString, prawo);
    KartaFixture f;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 0);
    const qint32 b = f.przedmiot(QStringLiteral("B"), 0);
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE Indkvi = ?"), {a});
    // B belongs to the current user, so the "wlasne" rule does not lock it.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = ? WHERE Indkvi = ?"), {UzytIndoso, b});
    if (prawo == u"podglad")
        PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    else if (prawo == u"wlasne")
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    const bool edycja = prawo.isEmpty();
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), a);
    dokKVKAR* k = f.karta();
    int pola = 0;
    // Only line edits, plain-text edits, combo boxes and check boxes are counted. An input counts
    // as open when it is enabled and, for text boxes, not read-only.
    for (QWidget* w : FormControls(k)) {
        const QByteArray nazwa = w->objectName().toUtf8();
        bool otwarte = w->isEnabled();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            otwarte = otwarte && !e->isReadOnly();
        else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            otwarte = otwarte && !e->isReadOnly();
        else if (!qobject_cast<QComboBox*>(w) && !qobject_cast<QCheckBox*>(w))
            continue;
        ++pola;
        // The key box and the number the register numbers itself are never typed into.
        const bool zawsze = nazwa == "txtIndkvi" || nazwa == "txtNumkvi";
        QVERIFY2(otwarte == (edycja && !zawsze), nazwa.constData());
    }
    // Exactly 16 such inputs, so adding or removing an input on the card changes this count.
    QCOMPARE(pola, 16);
    f.c<QPlainTextEdit>("txtNazwa")->moveCursor(QTextCursor::End);
    // Typing into the name and the serial number shows whether the locks hold against real key
    // presses.
    QTest::keyClicks(f.c<QPlainTextEdit>("txtNazwa"), QStringLiteral("x"));
    QTest::keyClicks(f.c<QLineEdit>("txtNumser"), QStringLiteral("x"));
    QCOMPARE(f.c<QPlainTextEdit>("txtNazwa")->toPlainText(), edycja ? QStringLiteral("Ax") : QStringLiteral("A"));
    // Only typing that took effect marks the card as changed.
    QCOMPARE(FormDataChanged(k), edycja);
    f.desktop.msgAnswers << MsgAnswer::No;
    // Anuluj asks its question only when there are edits, so a single box is shown when editable
    // and none otherwise.
    k->Anuluj();
    QCOMPARE(f.desktop.msgBoxes.size(), edycja ? 1 : 0);

    // The user's own item on the same card: open again, unless he may only view.
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Popraw"), b);
    // On B, a card locked by "wlasne" opens again; only "podglad" keeps it locked.
    QCOMPARE(f.c<QLineEdit>("txtNumser")->isReadOnly(), prawo == u"podglad");
    QCOMPARE(f.c<QComboBox>("cmbStan")->isEnabled(), prawo != u"podglad");
    // The key box stays disabled for every item.
    QVERIFY(!f.c<QLineEdit>("txtIndkvi")->isEnabled());
    QVERIFY(f.bledy.isEmpty());
}

// The text boxes take as many characters as their fields hold, typed or pasted.
void TestDokKVKAR::dlugoscPol()
{
    KartaFixture f;
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0);
    // The 12-character piece repeated 30 times gives 360 characters, more than any of these fields
    // holds.
    const QString dlugi = QStringLiteral("Monitor 24\" ").repeated(30);
    for (const auto& [nazwa, rozmiar] : {std::pair{"txtNumser", 30}, std::pair{"txtNumkat", 30}}) {
        auto* e = f.c<QLineEdit>(nazwa);
        // 33 characters are typed into a 30-character box, and only the first 30 remain.
        Pisz(e, dlugi.left(rozmiar + 3));
        QCOMPARE(e->text(), dlugi.left(rozmiar));
    }
    for (const char* nazwa : {"txtNazwa", "txtUwagi"}) {
        auto* e = f.c<QPlainTextEdit>(nazwa);
        e->clear();
        // Pasting all 360 characters leaves the first 255.
        e->insertPlainText(dlugi);
        QCOMPARE(e->toPlainText(), dlugi.left(255));
    }
}

// Tab and Shift+Tab go round each page of the card in the order its fields stand on screen, the
// dictionary lists included.
void TestDokKVKAR::kolejnoscTab()
{
    KartaFixture f;
    PrzedmiotKartaPokaz(&f.lista, QStringLiteral("Nowy"), 0, nullptr, 0);
    dokKVKAR* k = f.karta();
    QVERIFY(k);
    // Returns a description of each place where the tab order differs from the on-screen order,
    // and nothing when every page matches.
    const QString rozbieznosc = KolejnoscTabNaZakladkach(k);
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));
}

QTEST_MAIN(TestDokKVKAR)
#include "tst_dokKVKAR.moc"
