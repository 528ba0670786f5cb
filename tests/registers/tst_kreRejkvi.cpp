/*
 * Qt Test cases for the register wizard. The page state machine KreatorPlansze is tested alone,
 * following a path of letters. The kreRejkvi widget built on it is driven through DalejClick over
 * a RejestryFixture database. The widget tests check each page's validation messages, the example
 * numbers, the summary text, and what creating or deleting does to swrkv, kvkar, RejestrBiezacy,
 * the main window's selector and an open parameters dialog. Questions are answered by answers
 * queued in f.desktop.msgAnswers before the click that asks them. User limits come from
 * BaseParSave entries and UzytPoziom.
 */
#include "FakeMainWindow.h"
#include "KreatorPlansze.h"
#include "ModPrgRejestr.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "RejestrZapis.h"
#include "RejestryFixture.h"
#include "VorCombo.h"
#include "VorList.h"
#include "WindowRegistry.h"
#include "dlgParRejKvi.h"
#include "kreRejkvi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Finds a child widget by type and object name. A missing control stops the run with its name
// rather than crashing on a null pointer.
template <class T> T* c(QWidget* w, const char* nazwa)
{
    T* k = w->findChild<T*>(QLatin1String(nazwa));
    if (!k)
        qFatal("brak kontrolki %s", nazwa);
    return k;
}

// Runs the steps: N, M, U Dalej from "Start" with that option; D Dalej; W Wstecz; K the final page.
void kroki(KreatorPlansze& p, const QString& kroki)
{
    // Any other character is skipped, and an empty string leaves the machine on its first page.
    for (const QChar k : kroki) {
        if (k == u'N')
            p.Dalej(KreatorPlansze::Opcja::Nowy);
        else if (k == u'M')
            p.Dalej(KreatorPlansze::Opcja::Modyfikuj);
        else if (k == u'U')
            p.Dalej(KreatorPlansze::Opcja::Usun);
        else if (k == u'D')
            p.Dalej();
        else if (k == u'W')
            p.Wstecz();
        else if (k == u'K')
            p.Zakoncz();
    }
}

} // namespace

// The register wizard: its page sequence, its checks, creating and deleting through it.
class TestKreRejkvi : public QObject
{
    Q_OBJECT
private slots:
    void plansze_data();
    void plansze();
    void tworzenie();
    void numSklad_data();
    void numSklad();
    void przyklady_data();
    void przyklady();
    void podsumowanieBezNumeracji();
    void usuwanie();
    void usuwanieCudzychOdmowa();
    void listyUzytkownika();
    void modyfikujPrzekazuje();
};

void TestKreRejkvi::plansze_data()
{
    // Each row is a path in the letters of kroki. It gives the page name expected at the end of
    // the path, the visible panel's object name, the title's beginning, the Dalej caption and
    // whether Wstecz shows.
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("plansza");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("tytul"); // its beginning
    QTest::addColumn<QString>("dalej");
    QTest::addColumn<bool>("wstecz");
    const QString start = QStringLiteral("Ten kreator pomoże Ci");
    // The first page has nowhere to go back to, so Wstecz is hidden.
    QTest::newRow("start") << ""
                           << "Start"
                           << "pboxStart" << start << "Dalej >" << false;
    QTest::newRow("nowy") << "N"
                          << "Nowy"
                          << "pboxNowy"
                          << "Wprowadź nazwę nowego"
                          << "Dalej >" << true;
    QTest::newRow("modyfikuj") << "M"
                               << "Modyfikuj"
                               << "pboxModyfikuj"
                               << "Wybierz rejestr, którego"
                               << "Dalej >" << true;
    QTest::newRow("usun") << "U"
                          << "Usun"
                          << "pboxUsun"
                          << "Wybierz rejestr, który"
                          << "Dalej >" << true;
    QTest::newRow("dokumenty") << "ND"
                               << "Dokumenty"
                               << "pboxDokumenty"
                               << "Ustaw rodzaj rejestru"
                               << "Dalej >" << true;
    QTest::newRow("ciaglosc") << "NDD"
                              << "NumCiaglosc"
                              << "pboxNumCiaglosc"
                              << "Określ sposób"
                              << "Dalej >" << true;
    QTest::newRow("sklad") << "NDDD"
                           << "NumSklad"
                           << "pboxNumSklad"
                           << "Określ budowę"
                           << "Dalej >" << true;
    QTest::newRow("vat") << "NDDDD"
                         << "VAT"
                         << "pboxVAT"
                         << "Ustaw parametry początkowe okna edycji danych"
                         << "Dalej >" << true;
    // On the summary of a new register, Dalej becomes Utwórz.
    QTest::newRow("sprawdz") << "NDDDDD"
                             << "Sprawdz"
                             << "pboxSprawdz"
                             << "Sprawdź ustawione parametry kreatora. "
                                "Kliknij Utwórz"
                             << "Utwórz" << true;
    QTest::newRow("sprawdz wstecz") << "NDDDDDW"
                                    << "VAT"
                                    << "pboxVAT"
                                    << "Ustaw parametry początkowe okna edycji przedmiotu"
                                    << "Dalej>" << true;
    QTest::newRow("sprawdz wstecz dalej") << "NDDDDDWD"
                                          << "Sprawdz"
                                          << "pboxSprawdz"
                                          << "Sprawdź"
                                          << "Utwórz" << true;
    // The delete path reuses the pboxSprawdz panel under its own page name, with Dalej captioned
    // Usuń.
    QTest::newRow("sprawdz usun") << "UD"
                                  << "SprawdzUsun"
                                  << "pboxSprawdz"
                                  << "Sprawdź ustawione parametry "
                                     "kreatora. Kliknij Usuń"
                                  << "Usuń" << true;
    QTest::newRow("sprawdz usun wstecz") << "UDW"
                                         << "Usun"
                                         << "pboxUsun"
                                         << "Wybierz rejestr, który"
                                         << "Dalej>" << true;
    QTest::newRow("dokumenty wstecz") << "NDW"
                                      << "Nowy"
                                      << "pboxNowy"
                                      << "Wprowadź nazwę"
                                      << "Dalej >" << true;
    QTest::newRow("dokumenty wstecz wstecz") << "NDWW"
                                             << "Start"
                                             << "pboxStart" << start << "Dalej >" << false;
    QTest::newRow("ciaglosc wstecz") << "NDDW"
                                     << "Dokumenty"
                                     << "pboxDokumenty"
                                     << "Wybierz rodzaj rejestru"
                                     << "Dalej >" << true;
    // Finishing from the summary keeps the page name but shows pboxKoniec and hides Wstecz; the
    // checks in plansze also require Dalej hidden.
    QTest::newRow("koniec") << "NDDDDDK"
                            << "Sprawdz"
                            << "pboxKoniec"
                            << "Kliknij Zamknij"
                            << "Utwórz" << false;
    QTest::newRow("koniec usuwania") << "UDK"
                                     << "SprawdzUsun"
                                     << "pboxKoniec"
                                     << "Kliknij Zamknij"
                                     << "Usuń" << false;
    // Zakoncz is ignored away from a summary page.
    QTest::newRow("koniec tylko z podsumowania") << "NK"
                                                 << "Nowy"
                                                 << "pboxNowy"
                                                 << "Wprowadź"
                                                 << "Dalej >" << true;
    // On the pure machine, Dalej from Modyfikuj stays put. The widget instead hands the chosen
    // register to the parameters dialog, as modyfikujPrzekazuje shows.
    QTest::newRow("modyfikuj nie idzie dalej") << "MD"
                                               << "Modyfikuj"
                                               << "pboxModyfikuj"
                                               << "Wybierz"
                                               << "Dalej >" << true;
}

void TestKreRejkvi::plansze()
{
    QFETCH(QString, droga);
    KreatorPlansze p;
    kroki(p, droga);
    QTEST(p.Plansza(), "plansza");
    QTEST(p.Panel(), "panel");
    QFETCH(QString, tytul);
    QVERIFY2(p.Tytul().startsWith(tytul), qPrintable(p.Tytul()));
    QTEST(p.DalejTekst(), "dalej");
    QTEST(p.WsteczWidoczny(), "wstecz");
    // On every row, Dalej is hidden and Anuluj reads Zamknij exactly on the final page.
    QCOMPARE(p.DalejWidoczny(), !p.Koniec());
    QCOMPARE(p.AnulujTekst(), p.Koniec() ? QStringLiteral("Zamknij") : QStringLiteral("Anuluj"));
}

// A new register through the pages; the same name again is refused on the summary.
void TestKreRejkvi::tworzenie()
{
    // Goes through the wizard twice. The first pass creates Narzędzia. The second pass uses the
    // same name in capitals and is refused on the summary, so the existing-name check ignores
    // case.
    RejestryFixture f;
    FakeMainWindow okno;
    VorCombo* selektor = f.selektor(okno);
    const qint32 istniejacy = f.rejestr(QStringLiteral("Meble"));
    selektor->Refresh();
    selektor->SetValue(istniejacy);
    OdczytKviRejestr();
    for (const QString& nazwa : {QStringLiteral("Narzędzia"), QStringLiteral("NARZĘDZIA")}) {
        kreRejkvi k;
        // The register list is filled again for each wizard, so the second wizard also sees the
        // register made by the first.
        QCOMPARE(c<VorList>(&k, "lstRejestry")->ListCount(), nazwa == u"Narzędzia" ? 1 : 2);
        // From Start to Nowy; the second click tries to leave Nowy with no name.
        k.DalejClick();
        k.DalejClick(); // no name
        // takeLast removes the message, so the later last() check sees only messages from the
        // summary.
        QCOMPARE(f.desktop.msgBoxes.takeLast().text,
                 QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        c<QLineEdit>(&k, "txtNazwa")->setText(nazwa);
        k.DalejClick();
        c<VorCombo>(&k, "cmbRodzaj")->SetValue(QStringLiteral("L"));
        c<QCheckBox>(&k, "cbCena")->setChecked(true);
        // Leaves Dokumenty with kind L and price shown, then leaves NumCiaglosc with automatic
        // numbering on, passing NumSklad and VAT to reach Sprawdz.
        k.DalejClick();
        c<QCheckBox>(&k, "cbNumAuto")->setChecked(true);
        k.DalejClick();
        k.DalejClick();
        k.DalejClick();
        QCOMPARE(k.Plansze().Plansza(), QStringLiteral("Sprawdz"));
        // The sixth summary line shows the default template with a space before [2], while the
        // stored NumSzablon has none.
        QCOMPARE(c<QPlainTextEdit>(&k, "txtParam")->toPlainText().split(u'\n').value(5),
                 QStringLiteral("Postać numeru: Numer/Miesiąc/Rok [2]"));
        // Dalej on the summary either creates the register and moves to the final page, or refuses
        // and stays on Sprawdz with Wstecz still offered.
        k.DalejClick();
        if (nazwa == u"Narzędzia") {
            QVERIFY(k.Plansze().Koniec());
            QVERIFY(
                c<QPlainTextEdit>(&k, "txtKoniec")
                    ->toPlainText()
                    .startsWith(QStringLiteral("Rejestr o nazwie: Narzędzia został poprawnie utworzony.")));
            QVERIFY(!k.cmdDalej()->isVisibleTo(&k) && !k.cmdWstecz()->isVisibleTo(&k));
            QCOMPARE(k.cmdAnuluj()->text(), QStringLiteral("Zamknij"));
        } else {
            QCOMPARE(
                f.desktop.msgBoxes.last().text,
                QStringLiteral("Rejestr o nazwie: NARZĘDZIA istnieje w bazie. Zmień nazwę rejestru i spróbuj "
                               "ponownie."));
            QCOMPARE(k.Plansze().Plansza(), QStringLiteral("Sprawdz"));
            QVERIFY(!k.Plansze().Koniec() && k.cmdWstecz()->isVisibleTo(&k));
        }
    }
    // The existing register is excluded, so exactly one new row, from the first pass, must remain.
    QCOMPARE(
        f.stan(QStringLiteral("SELECT nazwa, Rodzaj, WysCena, NumAuto, NumSzablon, NumMiesieczna, NumGrupa "
                              "FROM swrkv WHERE Indrkv <> ") +
               QString::number(istniejacy)),
        QStringLiteral("Narzędzia|L|True|True|Numer/Miesiąc/Rok[2]|False|False"));
    // Creating a register leaves the current one alone, while the main window's selector gains the
    // new entry.
    QCOMPARE(RejestrBiezacy.Indrkv, istniejacy);
    QCOMPARE(selektor->ListCount(), 2);
    QVERIFY(f.bledy.isEmpty());
}

void TestKreRejkvi::numSklad_data()
{
    QTest::addColumn<QStringList>("skladniki");
    QTest::addColumn<QString>("ciaglosc");
    QTest::addColumn<bool>("automat");
    QTest::addColumn<int>("odpowiedz"); // to the year question; 0 when none is asked
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<QString>("plansza");
    // Rows cover several rules. Monthly continuity without Miesiąc is refused, and so is a
    // template with no Numer or group continuity without Grupa. A template without a year asks a
    // question: with automatic numbering, No moves on to VAT; with manual numbering, Yes stays on
    // NumSklad. The default template passes silently.
    QTest::newRow("miesieczna bez miesiaca") << QStringList{"Numer", "/Rok[2]", ""} << "obNumMiesieczna"
                                             << true << 0 << "Jeżeli ustawiłeś numerację miesięczną"
                                             << "NumSklad";
    QTest::newRow("bez roku Nie") << QStringList{"Numer", "/Miesiąc", ""} << "obNumRoczna" << true
                                  << int(MsgAnswer::No) << "Numer nie zawiera roku."
                                  << "VAT";
    QTest::newRow("bez roku Tak, numeracja reczna")
        << QStringList{"Numer", "/Miesiąc", ""} << "obNumRoczna" << false << int(MsgAnswer::Yes)
        << "Numer nie zawiera roku."
        << "NumSklad";
    QTest::newRow("bez numeru") << QStringList{"/Rok[4]", "/Miesiąc", ""} << "obNumMiesieczna" << true << 0
                                << "Przynajmniej jeden"
                                << "NumSklad";
    QTest::newRow("grupa bez grupy") << QStringList{"Numer", "/Rok[4]", ""} << "obNumGrupa" << true << 0
                                     << "Jeżeli ustawiona jest numeracja w ramach grupy"
                                     << "NumSklad";
    QTest::newRow("domyslne") << QStringList{"Numer", "/Miesiąc", "/Rok[2]"} << "obNumMiesieczna" << true << 0
                              << ""
                              << "VAT";
}

void TestKreRejkvi::numSklad()
{
    QFETCH(QStringList, skladniki);
    QFETCH(QString, ciaglosc);
    QFETCH(bool, automat);
    QFETCH(int, odpowiedz);
    QFETCH(QString, komunikat);
    RejestryFixture f;
    kreRejkvi k;
    c<QLineEdit>(&k, "txtNazwa")->setText(QStringLiteral("R"));
    // Four clicks go from Start through Nowy, Dokumenty and NumCiaglosc to NumSklad.
    for (int i = 0; i < 4; ++i)
        k.DalejClick();
    QCOMPARE(k.Plansze().Plansza(), QStringLiteral("NumSklad"));
    k.findChild<QRadioButton*>(ciaglosc)->setChecked(true);
    c<QCheckBox>(&k, "cbNumAuto")->setChecked(automat);
    const char* nazwy[] = {"cmbNumS1", "cmbNumS2", "cmbNumS3"};
    for (int i = 0; i < 3; ++i)
        c<VorCombo>(&k, nazwy[i])->SetValue(skladniki[i].isEmpty() ? QVariant() : QVariant(skladniki[i]));
    // An answer is queued only for rows where the year question is expected.
    if (odpowiedz)
        f.desktop.msgAnswers = {MsgAnswer(odpowiedz)};
    k.DalejClick();
    QTEST(k.Plansze().Plansza(), "plansza");
    // Each row yields either no message or exactly one: the refusal or the year question.
    QCOMPARE(f.desktop.msgBoxes.size(), komunikat.isEmpty() ? 0 : 1);
    if (!komunikat.isEmpty())
        QVERIFY2(f.desktop.msgBoxes[0].text.startsWith(komunikat), qPrintable(f.desktop.msgBoxes[0].text));
}

void TestKreRejkvi::przyklady_data()
{
    QTest::addColumn<QDate>("dzis");
    QTest::addColumn<QString>("ciaglosc");
    QTest::addColumn<QString>("numery");
    // The default Numer/Miesiąc/Rok[2] shows two numbers in today's month and two in the next.
    // Monthly continuity restarts at 1, so 31 January gives 1/01/19, 2/01/19, 1/02/19, 2/02/19.
    // Yearly continuity keeps counting, so 10 December gives 3 and 4 in January 2020.
    QTest::newRow("31 stycznia, miesieczna") << QDate(2019, 1, 31) << "obNumMiesieczna"
                                             << "1/01/19; 2/01/19; 1/02/19; 2/02/19";
    QTest::newRow("1 marca, miesieczna") << QDate(2019, 3, 1) << "obNumMiesieczna"
                                         << "1/03/19; 2/03/19; 1/04/19; 2/04/19";
    QTest::newRow("grudzien, roczna") << QDate(2019, 12, 10) << "obNumRoczna"
                                      << "1/12/19; 2/12/19; 3/01/20; 4/01/20";
}

void TestKreRejkvi::przyklady()
{
    QFETCH(QDate, dzis);
    QFETCH(QString, ciaglosc);
    QFETCH(QString, numery);
    RejestryFixture f;
    f.desktop.now = QDateTime(dzis, QTime(12, 0));
    kreRejkvi k;
    // Continuity is chosen before the pages are walked, and the example label on NumSklad must
    // already reflect it.
    k.findChild<QRadioButton*>(ciaglosc)->setChecked(true);
    c<QLineEdit>(&k, "txtNazwa")->setText(QStringLiteral("R"));
    for (int i = 0; i < 4; ++i)
        k.DalejClick();
    auto* przyklad = c<QLabel>(&k, "labPrzykNum");
    QCOMPARE(przyklad->text(), QStringLiteral("Przykładowe numery:\n") + numery);
    // Component 1 alone changes nothing; the separator does.
    c<VorCombo>(&k, "cmbNumS1")->SetValue(QStringLiteral("/Rok[4]"));
    QCOMPARE(przyklad->text(), QStringLiteral("Przykładowe numery:\n") + numery);
    c<VorCombo>(&k, "cmbNumSeparator")->SetValue(QStringLiteral("-"));
    // Only the presence of the new separator is checked, not the full numbers.
    QVERIFY(przyklad->text().contains(QStringLiteral("-")));
}

// With automatic numbering left off, the summary has no template line, the kind is empty, and
// group and state read (brak).
void TestKreRejkvi::podsumowanieBezNumeracji()
{
    RejestryFixture f;
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
    kreRejkvi k;
    c<QLineEdit>(&k, "txtNazwa")->setText(QStringLiteral("Sprzęt"));
    // Five clicks reach VAT, where the start unit is set; the sixth reaches the summary.
    for (int i = 0; i < 5; ++i)
        k.DalejClick();
    c<VorCombo>(&k, "cmbStartjed")->SetValue(QStringLiteral("szt"));
    k.DalejClick();
    QCOMPARE(c<QPlainTextEdit>(&k, "txtParam")->toPlainText(),
             QStringLiteral("Nazwa rejestru: Sprzęt\nRodzaj: \nNumeruj automatycznie: Nie\nPoczątkowa grupa: "
                            "(brak)\nPoczątkowy stan: (brak)\nPoczątkowa jm.: szt"));
}

// Deleting a register that holds items asks first; the current register, the lists and an open
// parameters dialog of it follow.
void TestKreRejkvi::usuwanie()
{
    // Both registers exist, and r holds two items made by the nested f.przedmiot calls, which the
    // summary counts.
    RejestryFixture f;
    FakeMainWindow okno;
    VorCombo* selektor = f.selektor(okno);
    const qint32 r = f.rejestr(QStringLiteral("Usuwany"));
    const qint32 inny = f.rejestr(QStringLiteral("Zostaje"));
    f.przedmiot(r, -1, f.przedmiot(r, 0));
    selektor->Refresh();
    selektor->SetValue(r);
    OdczytKviRejestr();
    // A parameters dialog for r is left open and registered. The QPointer shows whether deleting
    // the register closed or destroyed it.
    auto* parametry = new dlgParRejKvi(&okno);
    WindowRegistry::Load(parametry);
    parametry->SetNumRejestr(r);
    parametry->RejestrChange();
    QPointer<dlgParRejKvi> straz(parametry);

    kreRejkvi k;
    c<QRadioButton>(&k, "opUsun")->setChecked(true);
    k.DalejClick();
    // Dalej with no register chosen is refused with a message.
    k.DalejClick(); // nothing chosen
    QCOMPARE(f.desktop.msgBoxes.takeLast().text, QStringLiteral("Wybierz rejestr i spróbuj ponownie."));
    c<VorCombo>(&k, "cmbRejestrUsun")->SetValue(r);
    // No to the items question keeps the wizard on Usun, and the question offers Yes and No with
    // the second button as default.
    f.desktop.msgAnswers = {MsgAnswer::No};
    k.DalejClick();
    QCOMPARE(k.Plansze().Plansza(), QStringLiteral("Usun"));
    QCOMPARE(f.desktop.msgBoxes.last().style, Msg::Question | Msg::YesNo | Msg::Default2);
    f.desktop.msgAnswers = {MsgAnswer::Yes};
    k.DalejClick();
    QCOMPARE(c<QPlainTextEdit>(&k, "txtParam")->toPlainText(),
             QStringLiteral("Rejestr: Usuwany\nLiczba przedmiotów: 2\nOperacja: Usunięcie rejestru."));
    // Dalej on the summary performs the deletion.
    k.DalejClick();
    QVERIFY(k.Plansze().Koniec());
    QCOMPARE(c<QPlainTextEdit>(&k, "txtKoniec")->toPlainText(),
             QStringLiteral("Rejestr o nazwie: Usuwany został poprawnie usunięty. "));
    // The register's items go with it, the current register is cleared to 0 and the selector keeps
    // only the other register.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar")), 0);
    QCOMPARE(RejestrBiezacy.Indrkv, 0);
    QCOMPARE(selektor->ListCount(), 1);
    QCOMPARE(selektor->ItemValue(0).toInt(), inny);
    QVERIFY(!straz || !WindowRegistry::IsLoaded(straz));
    QVERIFY(f.bledy.isEmpty());
    // Deleting a null QPointer's value is a no-op, so this is correct whether or not the dialog
    // still exists.
    delete straz;
}

// A user who may change only his own records does not delete a register holding another user's item: he
// is told why, the wizard stays on its summary and nothing is deleted.
void TestKreRejkvi::usuwanieCudzychOdmowa()
{
    RejestryFixture f;
    FakeMainWindow okno;
    f.selektor(okno)->Refresh();
    const qint32 r = f.rejestr(QStringLiteral("Usuwany"));
    f.przedmiot(r, 0);
    // The item belongs to AB, and USEREDJK set to 1 limits JK to his own records.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB'"));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    kreRejkvi k;
    c<QRadioButton>(&k, "opUsun")->setChecked(true);
    k.DalejClick();
    c<VorCombo>(&k, "cmbRejestrUsun")->SetValue(r);
    f.desktop.msgAnswers = {MsgAnswer::Yes};
    k.DalejClick();
    QCOMPARE(k.Plansze().Plansza(), QStringLiteral("SprawdzUsun"));
    // The refusal comes only at the summary's Dalej, after the items question was answered Yes.
    k.DalejClick();
    QCOMPARE(k.Plansze().Plansza(), QStringLiteral("SprawdzUsun"));
    QVERIFY(!k.Plansze().Koniec());
    QCOMPARE(f.desktop.msgBoxes.last().text, RejestrUsunWlasneTekst);
    QCOMPARE(
        f.stan(QStringLiteral("SELECT (SELECT Count(*) FROM swrkv) & '/' & (SELECT Count(*) FROM kvkar)")),
        QStringLiteral("1/1"));
    QVERIFY(f.bledy.isEmpty());
}

// Excluded registers are listed nowhere; registers the user may only view cannot be changed or deleted.
void TestKreRejkvi::listyUzytkownika()
{
    RejestryFixture f;
    const qint32 a = f.rejestr(QStringLiteral("A"));
    const qint32 ukryty = f.rejestr(QStringLiteral("B"));
    const qint32 podglad = f.rejestr(QStringLiteral("C"));
    // Excludes B, and gives C an access-list entry that, as the combos below show, keeps it out of
    // the modify and delete lists.
    QVERIFY(
        BaseParSave(BazaDatabase, WykluczeniaKlucz(QStringLiteral("swrkv")), QString::number(ukryty) + ","));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString::number(podglad) + "p,"));
    kreRejkvi k;
    auto* lista = c<VorList>(&k, "lstRejestry");
    // The main list leaves out only the excluded B; the combos offer only A.
    QCOMPARE(lista->ListCount(), 2);
    for (const char* nazwa : {"cmbRejestrMod", "cmbRejestrUsun"}) {
        auto* combo = c<VorCombo>(&k, nazwa);
        QCOMPARE(combo->ListCount(), 1);
        QCOMPARE(combo->ItemValue(0).toInt(), a);
    }
    // A user with the "D" level is refused even if the wizard is reached.
    UzytPoziom = QStringLiteral("EDW");
    // Called directly, both actions refuse at the EDW level, and all three registers remain.
    QVERIFY(!k.UsunRejestr(a));
    QVERIFY(!k.Utworz());
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM swrkv")), 3);
}

void TestKreRejkvi::modyfikujPrzekazuje()
{
    RejestryFixture f;
    FakeMainWindow okno;
    const qint32 a = f.rejestr(QStringLiteral("A"));
    const qint32 b = f.rejestr(QStringLiteral("B"));
    // An open parameters dialog for A, watched through a QPointer, which must be gone once the
    // wizard opens the dialog for B.
    auto* stary = new dlgParRejKvi(&okno);
    WindowRegistry::Load(stary);
    stary->SetNumRejestr(a);
    stary->RejestrChange();
    QPointer<dlgParRejKvi> starystraz(stary);

    auto* k = new kreRejkvi(&okno);
    WindowRegistry::Load(k);
    QPointer<kreRejkvi> kstraz(k);
    c<QRadioButton>(k, "opModyfikuj")->setChecked(true);
    k->DalejClick();
    c<VorCombo>(k, "cmbRejestrMod")->SetValue(b);
    qint32 pokazany = 0;
    bool modalny = false;
    // The zero-delay timer fires inside the modal event loop started by the next DalejClick. The
    // lambda reads the active modal dialog's register and modality, then closes it. Without it
    // DalejClick would block. If no modal dialog is active, pokazany stays 0 and the check fails.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<dlgParRejKvi*>(QApplication::activeModalWidget());
        if (d) {
            pokazany = d->NumRejestr();
            modalny = d->isModal();
            d->findChild<QPushButton*>(QStringLiteral("cmdZamknij"))->click();
        }
    });
    k->DalejClick();
    QCOMPARE(pokazany, b);
    QVERIFY(modalny);
    // Runs pending deleteLater calls, so the QPointers below reflect forms deleted on close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!starystraz);
    QVERIFY(!kstraz || !kstraz->isVisible());
    QWidget* w = nullptr;
    // No parameters dialog stays registered after the hand-over.
    QVERIFY(!FormFind(QStringLiteral("dlgParRejKvi"), w));
    // The wizard is deleted here only if it survived, after being removed from the registry.
    if (kstraz) {
        WindowRegistry::Forget(kstraz);
        delete kstraz;
    }
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestKreRejkvi)
#include "tst_kreRejkvi.moc"
