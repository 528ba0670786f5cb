/*
 * Qt Test cases for the register parameters dialog dlgParRejKvi, each built on its own
 * RejestryFixture database holding registers made by f.rejestr. Most tests build the dialog
 * directly, call SetNumRejestr and then RejestrChange to load the row, and then edit child widgets
 * found by object name. They judge the outcome from three things: the result of Zapisz, the
 * message boxes recorded in f.desktop.msgBoxes, and text snapshots of swrkv taken with f.stan
 * before and after. Answers to questions are queued in f.desktop.msgAnswers before the call that
 * asks them. Globals such as UzytPoziom, UzytBezUprawnien and RejestrBiezacy are set directly to
 * model the user and the current register.
 */
#include "FakeMainWindow.h"
#include "KolejnoscTab.h"
#include "ModPrgRejestr.h"
#include "ModSysForm.h"
#include "RejestrZapis.h"
#include "RejestryFixture.h"
#include "RejestryOkna.h"
#include "VorCombo.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "dlgParRejKvi.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Finds a child widget by type and object name. A missing control stops the whole run through
// qFatal, so a renamed control fails with its name instead of a null dereference later in the
// test.
template <class T> T* c(QWidget* w, const char* nazwa)
{
    T* k = w->findChild<T*>(QLatin1String(nazwa));
    if (!k)
        qFatal("brak kontrolki %s", nazwa);
    return k;
}

// Shorthand for the VorCombo lookups that make up most of the dialog's inputs.
VorCombo* combo(QWidget* w, const char* nazwa)
{
    return c<VorCombo>(w, nazwa);
}

} // namespace

// The register parameters dialog over a database with one register.
class TestDlgParRejKvi : public QObject
{
    Q_OBJECT
private slots:
    void wczytanieIZapisBezZmian();
    // QTest runs each slot once per row added by the matching _data slot, and QFETCH reads that
    // row; the same pairing holds for zmianaRodzaju.
    void sprawdzenia_data();
    void sprawdzenia();
    void zmianaRodzaju_data();
    void zmianaRodzaju();
    void zastosujIPrzyklady();
    void odmowaZachowujeEdycje();
    void brakWiersza();
    void tylkoPodglad();
    void odwolanyZListaDostepu();
    void menuOtwieraIPrzeladowuje();
    void kolejnoscTab();
};

// Loads a register with a template, monthly continuity, a start unit and a start quantity. It
// checks that the controls show these values and that an unedited save leaves every swrkv column
// exactly as it was.
void TestDlgParRejKvi::wczytanieIZapisBezZmian()
{
    RejestryFixture f;
    const qint32 r =
        f.rejestr(QStringLiteral("Sprzęt"), QStringLiteral("S"), QStringLiteral("Rok[2]-Miesiąc-Numer-AB"));
    // Has no WHERE clause, so it sets these columns on every swrkv row, which here is only the
    // register created above.
    BazaDatabase.Execute(
        QStringLiteral("UPDATE swrkv SET NumMiesieczna = True, Startjed = 'szt', Startilosc = 5"));
    // Adds the unit that Startjed refers to, so the start-unit combo can hold 'szt' as its value.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
    const QString przed = f.stan(QStringLiteral("SELECT * FROM swrkv"));
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    d.RejestrChange();
    QVERIFY(c<QCheckBox>(&d, "cbNumkat")->isChecked());
    QVERIFY(!c<QCheckBox>(&d, "cbNumser")->isChecked());
    QVERIFY(c<QRadioButton>(&d, "obNumMiesieczna")->isChecked());
    // The template Rok[2]-Miesiąc-Numer-AB splits into components joined by '-', and its trailing
    // AB lands in txtNumPo.
    QCOMPARE(combo(&d, "cmbNumSeparator")->Value().toString(), QStringLiteral("-"));
    QCOMPARE(c<QLineEdit>(&d, "txtNumPo")->text(), QStringLiteral("AB"));
    QCOMPARE(combo(&d, "cmbStartjed")->Value().toString(), QStringLiteral("szt"));
    // Loading alone must not mark the dialog as changed.
    QVERIFY(!d.cmdZastosuj()->isEnabled());
    QVERIFY(d.Zapisz());
    // An unedited save must rewrite nothing; the full-row snapshot catches any column the dialog
    // would alter.
    QCOMPARE(f.stan(QStringLiteral("SELECT * FROM swrkv")), przed);
    QVERIFY(f.bledy.isEmpty());
}

void TestDlgParRejKvi::sprawdzenia_data()
{
    QTest::addColumn<QStringList>("skladniki"); // values of components 1 to 3
    QTest::addColumn<QString>("ciaglosc");
    QTest::addColumn<QString>("komunikat"); // start of the refusal, empty when stored
    // Each row gives the values of components 1 to 3, the object name of the continuity radio
    // button, and the expected refusal. The first four rows break a rule: no Numer component,
    // Miesiąc only in component 1 under monthly continuity, a monthly register with components 2
    // and 3 empty, and group continuity without Grupa. The last two rows are valid.
    QTest::newRow("bez numeru") << QStringList{"/Miesiąc", "/Rok[2]", ""} << "obNumRoczna"
                                << "Przynajmniej";
    QTest::newRow("miesiac tylko w pierwszym") << QStringList{"/Miesiąc", "/Numer", ""} << "obNumMiesieczna"
                                               << "Jeżeli ustawiona jest miesięczna";
    QTest::newRow("miesieczna bez skladnikow 2 i 3") << QStringList{"/Numer", "", ""} << "obNumMiesieczna"
                                                     << "Jeżeli ustawiona jest miesięczna";
    QTest::newRow("grupa bez grupy") << QStringList{"/Numer", "/Rok[4]", ""} << "obNumGrupa"
                                     << "Jeżeli ustawiona jest numeracja w ramach grupy";
    QTest::newRow("miesieczna") << QStringList{"/Numer", "", "/Miesiąc"} << "obNumMiesieczna"
                                << "";
    QTest::newRow("w grupie") << QStringList{"/Numer", "/Grupa", "/Rok[2]"} << "obNumGrupa"
                              << "";
}

// Applies the row's components and continuity, then saves from tab 0. A refusal must show exactly
// one message with the expected start, switch to tab 1 and leave swrkv untouched. A valid row must
// show no message and change the stored row.
void TestDlgParRejKvi::sprawdzenia()
{
    QFETCH(QStringList, skladniki);
    QFETCH(QString, ciaglosc);
    QFETCH(QString, komunikat);
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    const QString przed = f.stan(QStringLiteral("SELECT * FROM swrkv"));
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    d.RejestrChange();
    combo(&d, "cmbNumS1")->SetValue(skladniki[0]);
    // An empty string becomes a null QVariant, which clears the component instead of looking up an
    // empty entry.
    combo(&d, "cmbNumS2")->SetValue(skladniki[1].isEmpty() ? QVariant() : QVariant(skladniki[1]));
    combo(&d, "cmbNumS3")->SetValue(skladniki[2].isEmpty() ? QVariant() : QVariant(skladniki[2]));
    d.findChild<QRadioButton*>(ciaglosc)->setChecked(true);
    // Starting on tab 0 lets the refusal branch prove that the dialog moved to tab 1.
    d.tabRej()->setCurrentIndex(0);
    QCOMPARE(d.Zapisz(), komunikat.isEmpty());
    if (komunikat.isEmpty()) {
        QVERIFY(f.desktop.msgBoxes.isEmpty());
        QVERIFY(f.stan(QStringLiteral("SELECT * FROM swrkv")) != przed);
    } else {
        QCOMPARE(f.desktop.msgBoxes.size(), 1);
        QVERIFY2(f.desktop.msgBoxes[0].text.startsWith(komunikat), qPrintable(f.desktop.msgBoxes[0].text));
        QCOMPARE(d.tabRej()->currentIndex(), 1);
        QCOMPARE(f.stan(QStringLiteral("SELECT * FROM swrkv")), przed);
    }
}

void TestDlgParRejKvi::zmianaRodzaju_data()
{
    QTest::addColumn<int>("odpowiedz");
    QTest::addColumn<bool>("pozniejOdmowa"); // monthly continuity without a month
    QTest::addColumn<bool>("cudzy");         // the component was saved by another user, and the user may
                                             // change only his own records
    QTest::addColumn<QString>("stan");       // kind, name, items still in sets
    // The stan column reads kind|name|items with Parent > 0. Cancel stores nothing, and No stores
    // the new name but keeps kind S and the item in its set. Yes stores kind L and takes the item
    // out of its set. Yes followed by a refused check, or Yes when another user's item is
    // involved, stores nothing. No with another user's item still stores the name.
    QTest::newRow("Anuluj") << int(MsgAnswer::Cancel) << false << false << "S|Sprzęt|1";
    QTest::newRow("Nie") << int(MsgAnswer::No) << false << false << "S|Nowa|1";
    QTest::newRow("Tak") << int(MsgAnswer::Yes) << false << false << "L|Nowa|0";
    QTest::newRow("Tak i pozniejsza odmowa") << int(MsgAnswer::Yes) << true << false << "S|Sprzęt|1";
    QTest::newRow("Tak, cudzy skladnik") << int(MsgAnswer::Yes) << false << true << "S|Sprzęt|1";
    QTest::newRow("Nie, cudzy skladnik") << int(MsgAnswer::No) << false << true << "S|Nowa|1";
}

void TestDlgParRejKvi::zmianaRodzaju()
{
    QFETCH(int, odpowiedz);
    QFETCH(bool, pozniejOdmowa);
    QFETCH(bool, cudzy);
    QFETCH(QString, stan);
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    // The inner call's result is passed as the outer call's third argument, and the expected
    // counts show exactly one kvkar row with Parent > 0.
    f.przedmiot(r, 7, f.przedmiot(r, 7));
    // The row with a null Parent always belongs to JK. The other row belongs to AB when cudzy is
    // set and to JK otherwise, with the value bound to the ? placeholder.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = IIf(Parent Is Null, 'JK', ?)"),
                         {cudzy ? QStringLiteral("AB") : QStringLiteral("JK")});
    // Sets USEREDJK to 1, which limits JK to his own records; the cudzy rows rely on this.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    d.RejestrChange();
    // Switching the kind to L on a register whose items sit in sets is what triggers the Kartoteka
    // posiada przedmioty question.
    combo(&d, "cmbRodzaj")->SetValue(QStringLiteral("L"));
    c<QLineEdit>(&d, "txtNazdzial")->setText(QStringLiteral("Nowa"));
    // Monthly continuity without a Miesiąc component makes the numbering check refuse after the
    // user has already answered Yes.
    if (pozniejOdmowa)
        c<QRadioButton>(&d, "obNumMiesieczna")->setChecked(true);
    f.desktop.msgAnswers = {MsgAnswer(odpowiedz)};
    d.Zapisz();
    QVERIFY(f.desktop.msgBoxes[0].text.startsWith(QStringLiteral("Kartoteka posiada przedmioty")));
    // The kind question is always the first box, asked with Yes, No and Cancel, whatever comes
    // after it.
    QCOMPARE(f.desktop.msgBoxes[0].style, Msg::Question | Msg::YesNoCancel);
    // The refusal says why.
    if (cudzy && odpowiedz == int(MsgAnswer::Yes))
        QCOMPARE(f.desktop.msgBoxes.last().text, RejestrRodzajWlasneTekst);
    else
        QCOMPARE(f.desktop.msgBoxes.size(), pozniejOdmowa ? 2 : 1);
    // Builds one line from the single swrkv row using Access concatenation with &, so kind, name
    // and item count are compared in one string.
    QCOMPARE(f.stan(QStringLiteral("SELECT Rodzaj & '|' & nazwa & '|' & (SELECT Count(*) FROM kvkar WHERE "
                                   "Parent > 0) FROM swrkv")),
             stan);
}

// Edits of the name, component 1 and the start values enable Zastosuj and refresh the examples.
void TestDlgParRejKvi::zastosujIPrzyklady()
{
    RejestryFixture f;
    // The fixed clock makes the examples predictable: Numer/Miesiąc/Rok[2] on 15 March 2019 gives
    // 123/03/19, 124/03/19, 125/03/19.
    f.desktop.now = QDateTime(QDate(2019, 3, 15), QTime(10, 0));
    // One group and one state give the start combos an entry at list index 1.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Meble')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES ('Nowy')"));
    const qint32 r =
        f.rejestr(QStringLiteral("Sprzęt"), QStringLiteral("S"), QStringLiteral("Numer/Miesiąc/Rok[2]"));
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    const QString przyklad = QStringLiteral("Przykładowe numery: 123/03/19, 124/03/19, 125/03/19");
    // Each edit alone must enable Zastosuj. RejestrChange runs before every edit, reloading the
    // row, so every pass starts from a disabled button and the original examples.
    const QList<std::function<void()>> edycje = {
        [&] { c<QLineEdit>(&d, "txtNazdzial")->setText(QStringLiteral("Inna")); },
        [&] { combo(&d, "cmbNumS1")->SetValue(QStringLiteral("/Rok[4]")); },
        [&] { combo(&d, "cmbStartgkv")->SetListIndex(1); },
        [&] { combo(&d, "cmbStartskv")->SetListIndex(1); },
    };
    for (const auto& edycja : edycje) {
        d.RejestrChange();
        QCOMPARE(d.labNumery()->text(), przyklad);
        QVERIFY(!d.cmdZastosuj()->isEnabled());
        edycja();
        QVERIFY(d.cmdZastosuj()->isEnabled());
    }
    // With /Rok[4] first the template holds no Numer, so all three examples read 2019/03/19.
    combo(&d, "cmbNumS1")->SetValue(QStringLiteral("/Rok[4]"));
    QCOMPARE(d.labNumery()->text(), QStringLiteral("Przykładowe numery: 2019/03/19, 2019/03/19, 2019/03/19"));
    // Numer is put back so that the save passes the rule requiring a Numer component.
    combo(&d, "cmbNumS1")->SetValue(QStringLiteral("/Numer"));
    d.cmdZastosuj()->click();
    QVERIFY(!d.cmdZastosuj()->isEnabled());
    // Only the state of the reloaded dialog is stored. The name and group are back to their loaded
    // values, and the state at list index 1 is stored as 1.
    QCOMPARE(f.stan(QStringLiteral("SELECT nazwa, Startgkv, Startskv FROM swrkv")),
             QStringLiteral("Sprzęt||1"));
}

// A refused save of the current register keeps the edits; a stored one reloads the dialog.
void TestDlgParRejKvi::odmowaZachowujeEdycje()
{
    RejestryFixture f;
    FakeMainWindow okno;
    // The main window's register selector, which must follow the new name after a save.
    VorCombo* selektor = f.selektor(okno);
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    selektor->Refresh();
    selektor->SetValue(r);
    // Makes r the current register, so the save below also updates RejestrBiezacy and the
    // selector.
    OdczytKviRejestr();
    QCOMPARE(RejestrBiezacy.Indrkv, r);
    auto* d = new dlgParRejKvi(&okno);
    // The dialog is registered as an open form; it is forgotten before being deleted at the end.
    WindowRegistry::Load(d);
    d->SetNumRejestr(r);
    d->RejestrChange();
    c<QLineEdit>(d, "txtNazdzial")->setText(QString()); // RstCheck refuses an empty name
    QVERIFY(!d->Zapisz());
    // A refused save must not reload the row, or the user's edit would be lost.
    QCOMPARE(c<QLineEdit>(d, "txtNazdzial")->text(), QString());
    c<QLineEdit>(d, "txtNazdzial")->setText(QStringLiteral("Sprzęt IT"));
    QVERIFY(d->Zapisz());
    QCOMPARE(RejestrBiezacy.Nazwa, QStringLiteral("Sprzęt IT"));
    QCOMPARE(selektor->Text(), QStringLiteral("Sprzęt IT"));
    QVERIFY(!d->cmdZastosuj()->isEnabled());
    WindowRegistry::Forget(d);
    delete d;
}

// Deletes the row after loading, so the save must report the missing register instead of inserting
// it or writing nothing silently.
void TestDlgParRejKvi::brakWiersza()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    d.RejestrChange();
    BazaDatabase.Execute(QStringLiteral("DELETE FROM swrkv"));
    QVERIFY(!d.Zapisz());
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY(f.desktop.msgBoxes[0].text.startsWith(QStringLiteral("Rejestr nie istnieje w bazie.")));
    d.RejestrChange(); // loading a register that is gone says so
    QCOMPARE(f.desktop.msgBoxes.size(), 2);
    // After a failed load the dialog reports that nothing is loaded.
    QVERIFY(!d.Wczytany());
}

void TestDlgParRejKvi::tylkoPodglad()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    const QString przed = f.stan(QStringLiteral("SELECT * FROM swrkv"));
    for (const QString& poziom : {QStringLiteral("P+W"), QStringLiteral("EDW")}) {
        // Both levels are set before the dialog is built and loaded, and each pass uses a new
        // dialog.
        UzytPoziom = poziom;
        dlgParRejKvi d;
        d.SetNumRejestr(r);
        d.RejestrChange();
        // Read-only: nothing editable, OK and Zastosuj disabled.
        for (const char* n : {"txtNazdzial", "cmbRodzaj", "cbNumkvi", "obNumRoczna", "cmbNumS1", "txtNumPo",
                              "cmbStartgkv", "txtStartIlosc"})
            QVERIFY2(!c<QWidget>(&d, n)->isEnabled(), n);
        QVERIFY(!c<QPushButton>(&d, "cmdZapisz")->isEnabled());
        // Even if a control is changed through code, Zastosuj stays off and Zapisz refuses.
        c<QLineEdit>(&d, "txtNazdzial")->setText(QStringLiteral("Zmiana"));
        QVERIFY(!d.cmdZastosuj()->isEnabled());
        QVERIFY(!d.Zapisz());
        QCOMPARE(f.desktop.msgBoxes.last().text, QStringLiteral("Nie masz uprawnień do zmiany rejestrów."));
    }
    QCOMPARE(f.stan(QStringLiteral("SELECT * FROM swrkv")), przed);
}

// A user the level makes view only (removed from the program, inactive) gets no edit from the access list
// he kept: the register stays read-only and a save is refused. An active "P" user's entry still counts.
void TestDlgParRejKvi::odwolanyZListaDostepu()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    // Stores an access-list entry for r. The second half shows that with UzytBezUprawnien false
    // this entry leaves the register editable for a P user.
    QVERIFY(
        BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString::number(r) + QStringLiteral("e,")));
    const QString przed = f.stan(QStringLiteral("SELECT * FROM swrkv"));
    UzytPoziom = QStringLiteral("P");
    // Marks the user as one the level makes view only, while the access-list entry stays in place.
    UzytBezUprawnien = true;
    {
        dlgParRejKvi d;
        d.SetNumRejestr(r);
        d.RejestrChange();
        QVERIFY(!c<QLineEdit>(&d, "txtNazdzial")->isEnabled());
        QVERIFY(!c<QPushButton>(&d, "cmdZapisz")->isEnabled());
        c<QLineEdit>(&d, "txtNazdzial")->setText(QStringLiteral("Zmiana"));
        QVERIFY(!d.Zapisz());
        QCOMPARE(f.desktop.msgBoxes.last().text, QStringLiteral("Nie masz uprawnień do zmiany rejestrów."));
    }
    QCOMPARE(f.stan(QStringLiteral("SELECT * FROM swrkv")), przed);

    UzytBezUprawnien = false;
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    d.RejestrChange();
    QVERIFY(c<QLineEdit>(&d, "txtNazdzial")->isEnabled());
    QVERIFY(c<QPushButton>(&d, "cmdZapisz")->isEnabled());
}

// ParRejestrPokaz opens the dialog without modality for RejestrBiezacy. A second call reuses that
// single open dialog and reloads it for the new current register. Zamknij unregisters it.
void TestDlgParRejKvi::menuOtwieraIPrzeladowuje()
{
    RejestryFixture f;
    FakeMainWindow okno;
    const qint32 a = f.rejestr(QStringLiteral("A"));
    const qint32 b = f.rejestr(QStringLiteral("B"));
    RejestrBiezacy.Indrkv = a;
    RejestrBiezacy.Nazwa = QStringLiteral("A");
    ParRejestrPokaz(&okno);
    QWidget* w = nullptr;
    QVERIFY(FormFind(QStringLiteral("dlgParRejKvi"), w));
    auto* d = FormAs<dlgParRejKvi>(w);
    QVERIFY(d->isVisible() && !d->isModal());
    QCOMPARE(d->NumRejestr(), a);
    // Changing the current register and calling again must reload the open dialog, not open a
    // second one.
    RejestrBiezacy.Indrkv = b;
    ParRejestrPokaz(&okno);
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("dlg")).size(), 1);
    QCOMPARE(d->NumRejestr(), b);
    QCOMPARE(c<QLineEdit>(d, "txtNazdzial")->text(), QStringLiteral("B"));
    c<QPushButton>(d, "cmdZamknij")->click();
    QVERIFY(!WindowRegistry::IsLoaded(d));

    // A user who may not change registers still opens the dialog, read-only, but not the wizard.
    for (const QString& poziom : {QStringLiteral("P"), QStringLiteral("EDW")}) {
        UzytPoziom = poziom;
        // The count taken first lets the test require exactly one new message across opening the
        // dialog and the refused wizard.
        const qsizetype komunikaty = f.desktop.msgBoxes.size();
        ParRejestrPokaz(&okno);
        QVERIFY(FormFind(QStringLiteral("dlgParRejKvi"), w));
        d = FormAs<dlgParRejKvi>(w);
        QCOMPARE(c<QLineEdit>(d, "txtNazdzial")->text(), QStringLiteral("B"));
        QVERIFY(!c<QLineEdit>(d, "txtNazdzial")->isEnabled());
        QVERIFY(!c<QPushButton>(d, "cmdZapisz")->isEnabled());
        QVERIFY(!d->cmdZastosuj()->isEnabled());
        c<QPushButton>(d, "cmdZamknij")->click();
        KreatorRejestrowPokaz(&okno);
        QVERIFY(!FormFind(QStringLiteral("kreRejkvi"), w));
        QCOMPARE(f.desktop.msgBoxes.size(), komunikaty + 1);
    }
}

// Tab and Shift+Tab go round each page of the dialog in the order its fields stand on screen.
void TestDlgParRejKvi::kolejnoscTab()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"), QStringLiteral("S"), QStringLiteral("Rok[2]-Numer"));
    dlgParRejKvi d;
    d.SetNumRejestr(r);
    d.RejestrChange();
    // Returns an empty string when the focus order matches the layout on every page, otherwise a
    // description printed as the failure message.
    const QString rozbieznosc = KolejnoscTabNaZakladkach(&d);
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));
    QVERIFY(f.bledy.isEmpty());
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestDlgParRejKvi)
#include "tst_dlgParRejKvi.moc"
