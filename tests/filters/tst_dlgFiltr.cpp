/*
 * Exercises the filter editor (dlgFiltrEdycja) and the filter list (dlgFiltrUstaw) against a
 * karSWPRA employee list seeded with five staff. Filters are kept in the settings registry under
 * one key per filter and one numbered subkey per condition. The helpers read and write those
 * values directly, to check what the editor stores and to plant tampered entries. The editor
 * builds conditions through Nowy, column, operator, value and Dodaj, then Zapisz writes them. The
 * list applies a stored filter to the window, whose query binds the values.
 */
#include "../registers/RejestryFixture.h"
#include "DataGrid.h"
#include "FiltrZapisany.h"
#include "ModSysRegistry.h"
#include "ModalDriver.h"
#include "SettingsStore.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "VorList.h"
#include "VorNumber.h"
#include "dlgFiltrEdycja.h"
#include "dlgFiltrUstaw.h"
#include "karSWPRA.h"

#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

// The filter list and the filter editor on the employee list: a filter defined in the editor, stored and
// applied with bound values; tampered stored conditions refused; the editor's value forms, deletion,
// renaming and replacing.
class TestDlgFiltr : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void filtrKowalscyAktywni();
    void zmienioneWarunkiOdrzucone_data();
    void zmienioneWarunkiOdrzucone();
    void blednySqlPorzucony();
    void wartosciEdytora_data();
    void wartosciEdytora();
    void usuwanieZmianaNazwyIPusty();
    void tenSamFiltrZastapionyPoPytaniu();
    void nieudanyZapisNicNieZmienia();
    void listaFiltrow();
};

namespace {

// Section name passed to every filter call here; the filters the employee list offers are stored
// under it.
const QString Sekcja = QStringLiteral("Pracownicy");

// Inserts one employee and returns its indpra key, read right after AddNew and before Update, so
// the caller gets the number the new row is stored under.
qint32 pracownik(const QString& nazwisko, const jet::Value& imie, bool aktywny)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("swpra"), jet::dbOpenTable);
    rs.AddNew();
    const qint32 klucz = rs.Fields(QStringLiteral("indpra")).Value().toInt();
    rs.Fields(QStringLiteral("Nazwisko")) = nazwisko;
    rs.Fields(QStringLiteral("Imie")) = imie;
    rs.Fields(QStringLiteral("Aktywny")) = aktywny;
    rs.Update();
    rs.Close();
    return klucz;
}

// Five employees, created in this order when a Kadra is constructed. Three are active, one of them
// (Kowalczyk) with a Null first name. Two are inactive, one of which has an unbalanced '[' in its
// surname. Tests use the keys to name expected rows.
struct Kadra
{
    qint32 kowalski = pracownik(QStringLiteral("Kowalski"), QStringLiteral("Jan"), true);
    qint32 kowalczyk = pracownik(QStringLiteral("Kowalczyk"), jet::Value::null(), true);
    qint32 nowak = pracownik(QStringLiteral("Nowak"), QStringLiteral("Anna"), true);
    qint32 kowal = pracownik(QStringLiteral("Kowal"), QStringLiteral("Piotr"), false);
    qint32 nawias = pracownik(QStringLiteral("Test[x"), QStringLiteral("Ewa"), false);
};

// Collects column 0, the key, of every row the window's recordset holds, sorted so comparisons do
// not depend on the list's order.
QList<qint32> klucze(karSWPRA& okno)
{
    QList<qint32> k;
    DataRecordset* rs = okno.DataSource()->Recordset();
    const int n = rs->FullCount();
    for (int i = 0; i < n; ++i)
        k << rs->ValueAt(i, 0).toInt();
    std::sort(k.begin(), k.end());
    return k;
}

QString wartosc(const QString& filtr, int nr, const QString& nazwa)
{
    // The '?' default tells a missing value apart from an empty one.
    return RegRead(FiltrKlucz(Sekcja, filtr) + QLatin1Char('\\') + QString::number(nr), nazwa,
                   QStringLiteral("?"));
}

// Stores a filter as raw values, as another program might have left it.
void zapiszSurowo(const QString& filtr, const QList<QStringList>& warunki)
{
    // Conditions are numbered from 1, as the editor numbers them. Each row is column, field,
    // comparison operator, value and logical operator, and the descriptive operator gets the
    // comparison operator's text.
    for (int i = 0; i < warunki.size(); ++i) {
        const QString k = FiltrKlucz(Sekcja, filtr) + QLatin1Char('\\') + QString::number(i + 1);
        const QStringList& w = warunki.at(i);
        RegSave(k, QStringLiteral("Kolumna"), w.at(0));
        RegSave(k, QStringLiteral("Pole"), w.at(1));
        RegSave(k, QStringLiteral("Operator porownania"), w.at(2));
        RegSave(k, QStringLiteral("Wartosc"), w.at(3));
        RegSave(k, QStringLiteral("Operator logiczny"), w.at(4));
        RegSave(k, QStringLiteral("Operator opisowy"), w.at(2));
    }
}

// Adds a condition in the editor as a user does: Nowy, column, operator, value, Zapisz.
void warunek(dlgFiltrEdycja& ed, int kolumna, const QString& op, const std::function<void()>& wartosc = {})
{
    // Nowy starts a fresh condition. The value callback runs after the operator is set, so it
    // fills whichever value box that operator leaves enabled, and Dodaj adds the condition to the
    // list.
    ed.cmdNowy()->click();
    ed.cmbKolumna()->SetValue(kolumna);
    ed.cmbOperpor()->SetValue(op);
    if (wartosc)
        wartosc();
    ed.cmdDodaj()->click();
}

} // namespace

void TestDlgFiltr::init()
{
    // Removes every filter stored for the section before each test, so names saved by one test
    // never appear in another's list.
    RegKeyDeleteTree(SuiteKey + QStringLiteral("\\Filtry"), Sekcja);
}

void TestDlgFiltr::filtrKowalscyAktywni()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    {
        dlgFiltrEdycja ed;
        ed.Odczyt(QStringLiteral("Nowy"), &okno, QString());
        // Nothing has changed yet, so Zapisz starts disabled.
        QVERIFY(!ed.cmdZapisz()->isEnabled());
        ed.txtNazwa()->setText(QStringLiteral("Kowalscy"));
        // Column 4 is the combined surname and first name; the LIKE value is stored as '*kow*' but
        // listed as typed.
        warunek(ed, 4, QStringLiteral("LIKE"), [&] { ed.txtWartosc()->setText(QStringLiteral("kow")); });
        warunek(ed, 1, QStringLiteral("="), [&] { ed.cmbWartosc()->SetValue(QStringLiteral("True")); });
        // The second condition joins with 'i' and shows the boolean True as Tak.
        QCOMPARE(ed.lstWarunek()->ItemText(1), QStringLiteral("2.\ti Kolumna[Aktywny] = Tak"));
        QCOMPARE(ed.lstWarunek()->ItemText(0),
                 QStringLiteral("1.\ti Kolumna[Nazwisko, imię] podobna do 'kow'"));
        ed.cmdZapisz()->click();
        QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
    // Value names written under each condition's subkey, in the order the expected rows list them.
    const QStringList nazwy = {"Kolumna",          "Pole",    "Operator porownania",
                               "Operator opisowy", "Wartosc", "Operator logiczny"};
    const QList<QStringList> oczekiwane = {
        {"Nazwisko, imię", "swpra.nazwisko & ' ' & swpra.imie", "LIKE", "podobna do", "'*kow*'", "And"},
        {"Aktywny", "swpra.aktywny", "=", "=", "True", "And"}};
    for (int nr = 1; nr <= 2; ++nr) {
        for (int i = 0; i < nazwy.size(); ++i)
            QCOMPARE(wartosc(QStringLiteral("Kowalscy"), nr, nazwy.at(i)), oczekiwane.at(nr - 1).at(i));
    }

    // Opened on the window, the list selects the only stored filter.
    dlgFiltrUstaw u(nullptr, &okno);
    QCOMPARE(u.lstFiltr()->SelectedText(), QStringLiteral("Kowalscy"));
    u.cmdZastosuj()->click();
    // The applied conditions are wrapped in parentheses after ' And ' so they join the list's own
    // query.
    QCOMPARE(
        okno.FiltrQueryTekst(),
        QStringLiteral(" And ( swpra.nazwisko & ' ' & swpra.imie LIKE '*kow*' And swpra.aktywny = True )"));
    QCOMPARE(okno.FiltrNazwaTekst(), QStringLiteral("Kowalscy"));
    QCOMPARE(okno.FiltrOpis(), QStringLiteral("Nazwisko, imię podobna do '*kow*'; Aktywny = Tak; "));
    // The employee without a first name is found too; the inactive Kowal is not.
    QCOMPARE(klucze(okno), (QList<qint32>{k.kowalski, k.kowalczyk}));
    // The LIKE value is bound as a parameter: the record source holds a placeholder and never the
    // typed text.
    QVERIFY(okno.DataSource()->RecordSource().contains(QStringLiteral("LIKE ?")));
    QVERIFY(!okno.DataSource()->RecordSource().contains(QStringLiteral("kow")));

    // An unbalanced "[" in a LIKE value is a plain character.
    okno.KarRefresh(true, QStringLiteral(" And ( swpra.nazwisko & ' ' & swpra.imie LIKE '*[x*' )"), QString(),
                    QStringLiteral("opis"), QStringLiteral("Nawias"));
    // KarRefresh applies the given query directly, so only the inactive Test[x row matches and no
    // stored filter is involved.
    QCOMPARE(klucze(okno), QList<qint32>{k.nawias});
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
    QVERIFY(f.desktop.msgBoxes.isEmpty());
}

void TestDlgFiltr::zmienioneWarunkiOdrzucone_data()
{
    QTest::addColumn<QStringList>("warunek");
    // Each row is a second condition planted beside a valid one; any one of them must make the
    // whole stored filter refused.
    QTest::newRow("UNION in the value")
        << QStringList{"Nr pokoju", "swpra.numpok", "=", "'1' UNION SELECT haslo, 1 FROM dbuzy", "And"};
    QTest::newRow("unknown field") << QStringList{"Hasło", "dbuzy.haslo", "=", "'x'", "And"};
    QTest::newRow("unknown operator") << QStringList{"Nr pokoju", "swpra.numpok", "IN", "('1')", "And"};
    QTest::newRow("field with a condition of its own")
        << QStringList{"Nr pokoju", "swpra.numpok Is Null Or swpra.numpok", "=", "'1'", "And"};
}

void TestDlgFiltr::zmienioneWarunkiOdrzucone()
{
    QFETCH(QStringList, warunek);
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    zapiszSurowo(QStringLiteral("Zepsuty"), {{"Aktywny", "swpra.aktywny", "=", "True", "And"}, warunek});
    dlgFiltrUstaw u(nullptr, &okno);
    // Zastosuj fails with a single message naming the filter, applies no filter name and leaves
    // all five employees listed.
    QVERIFY(!u.Zastosuj());
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY(f.desktop.msgBoxes.last().text.contains(QStringLiteral("Zepsuty")));
    QVERIFY(okno.FiltrNazwaTekst().isEmpty());
    QCOMPARE(klucze(okno).size(), 5);
    QVERIFY(f.bledy.isEmpty());
}

void TestDlgFiltr::blednySqlPorzucony()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    // DateValue of an impossible date makes the query fail when run. The window reports it under
    // its own procedure name and names the filter in the message. It drops the failed filter and
    // keeps all five rows.
    okno.KarRefresh(true, QStringLiteral(" And ( swpra.wzrost = DateValue('99.99.9999') )"), QString(),
                    QStringLiteral("opis"), QStringLiteral("Zły"));
    QCOMPARE(f.bledy, QStringList{QStringLiteral("Pracownicy:KarRefresh")});
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY(f.desktop.msgBoxes.last().text.contains(QStringLiteral("Zły")));
    QVERIFY(okno.FiltrQueryTekst().isEmpty());
    QVERIFY(okno.FiltrNazwaTekst().isEmpty());
    QCOMPARE(klucze(okno).size(), 5);
}

void TestDlgFiltr::wartosciEdytora_data()
{
    QTest::addColumn<int>("kolumna");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("wpis");
    QTest::addColumn<QString>("zapisane");
    QTest::addColumn<QString>("linia");
    // Column 5 is Nr pokoju and column 8 is Wzrost. LIKE adds a star at each end of 'abc', keeps
    // 'abc*' that already ends in one, and still wraps '*abc' into '**abc*'. The list line drops
    // the added stars again.
    QTest::newRow("like wraps") << 5 << "LIKE"
                                << "abc"
                                << "'*abc*'"
                                << "1.\ti Kolumna[Nr pokoju] podobna do 'abc'";
    QTest::newRow("like prefix") << 5 << "LIKE"
                                 << "abc*"
                                 << "'abc*'"
                                 << "1.\ti Kolumna[Nr pokoju] podobna do 'abc'";
    QTest::newRow("like leading star") << 5 << "NOT LIKE"
                                       << "*abc"
                                       << "'**abc*'"
                                       << "1.\ti Kolumna[Nr pokoju] niepodobna do '*abc'";
    // Empty text is stored as '' and an apostrophe is doubled inside the quotes.
    QTest::newRow("empty text") << 5 << "="
                                << ""
                                << "''"
                                << "1.\ti Kolumna[Nr pokoju] = ''";
    QTest::newRow("apostrophe doubled") << 5 << "="
                                        << "a'b"
                                        << "'a''b'"
                                        << "1.\ti Kolumna[Nr pokoju] = 'a''b'";
    // Is Null stores no value, since its value box is disabled and nothing gets typed.
    QTest::newRow("empty for pusta") << 5 << "Is Null"
                                     << "x"
                                     << ""
                                     << "1.\ti Kolumna[Nr pokoju] pusta ";
    // For Wzrost a decimal comma is stored as a point and an empty number as 0.
    QTest::newRow("decimal comma") << 8 << ">="
                                   << "12,5"
                                   << "12.5"
                                   << "1.\ti Kolumna[Wzrost] >= 12.5";
    QTest::newRow("empty number") << 8 << "<"
                                  << ""
                                  << "0"
                                  << "1.\ti Kolumna[Wzrost] < 0";
}

void TestDlgFiltr::wartosciEdytora()
{
    QFETCH(int, kolumna);
    QFETCH(QString, op);
    QFETCH(QString, wpis);
    QFETCH(QString, zapisane);
    QFETCH(QString, linia);
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    dlgFiltrEdycja ed;
    ed.Odczyt(QStringLiteral("Nowy"), &okno, QString());
    // Wzrost takes its value in the number box; other columns get text only when the text box is
    // enabled, which skips the Is Null row.
    warunek(ed, kolumna, op, [&] {
        if (kolumna == 8)
            ed.numWartosc()->SetText(wpis);
        else if (ed.txtWartosc()->isEnabled())
            ed.txtWartosc()->setText(wpis);
    });
    QCOMPARE(ed.Warunki().size(), 1);
    QCOMPARE(ed.Warunki().first().Wartosc, zapisane);
    QCOMPARE(ed.lstWarunek()->ItemText(0), linia);
    // Dodaj is disabled once the condition is added, and Zapisz becomes enabled.
    QVERIFY(!ed.cmdDodaj()->isEnabled());
    QVERIFY(ed.cmdZapisz()->isEnabled());
    // Loaded again, the edit box shows the text single-quoted and without the added asterisks.
    ed.cmdNowy()->click();
    ed.lstWarunek()->SetListIndex(0);
    // The 'abc*' row reloads as 'abc', the same text the plain 'abc' row reloads as.
    if (kolumna == 5 && op != QLatin1String("Is Null")) {
        QCOMPARE(ed.txtWartosc()->text(), wpis == QLatin1String("abc*") ? QStringLiteral("abc") : wpis);
    }
    if (op == QLatin1String("Is Null"))
        QVERIFY(!ed.txtWartosc()->isEnabled() && !ed.numWartosc()->isEnabled() &&
                !ed.datWartosc()->isEnabled());
    QVERIFY(f.desktop.msgBoxes.isEmpty());
}

void TestDlgFiltr::usuwanieZmianaNazwyIPusty()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    // Three conditions on room numbers 1, 2 and 3, joined And, Or, Or.
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Trzy"),
                       {WarunekFiltra{"Nr pokoju", "swpra.numpok", "=", "=", "'1'", "And"},
                        WarunekFiltra{"Nr pokoju", "swpra.numpok", "=", "=", "'2'", "Or"},
                        WarunekFiltra{"Nr pokoju", "swpra.numpok", "=", "=", "'3'", "Or"}});
    {
        dlgFiltrEdycja ed;
        ed.Odczyt(QStringLiteral("Popraw"), &okno, QStringLiteral("Trzy"));
        QCOMPARE(ed.txtNazwa()->text(), QStringLiteral("Trzy"));
        QCOMPARE(ed.lstWarunek()->ListCount(), 3);
        QVERIFY(!ed.cmdZapisz()->isEnabled());
        ed.lstWarunek()->SetListIndex(1);
        ed.cmdUsun()->click();
        QVERIFY(ed.cmdZapisz()->isEnabled()); // a deletion is a change to write
        QCOMPARE(ed.lstWarunek()->ItemText(1), QStringLiteral("2.\tlub Kolumna[Nr pokoju] = '3'"));
        ed.txtNazwa()->setText(QStringLiteral("Dwa"));
        ed.cmdZapisz()->click();
        QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
    // Saving under a new name leaves only the new name stored; the old key does not survive the
    // rename.
    QCOMPARE(FiltryNazwy(Sekcja), QStringList{QStringLiteral("Dwa")});
    QCOMPARE(wartosc(QStringLiteral("Dwa"), 2, QStringLiteral("Wartosc")), QStringLiteral("'3'"));
    QCOMPARE(FiltrWarunki(Sekcja, QStringLiteral("Dwa")).size(), 2);

    // Emptied: the stored filter goes, nothing is written, the editor stays; Anuluj asks, Tak keeps it
    // open, Nie closes it.
    dlgFiltrEdycja ed;
    ed.Odczyt(QStringLiteral("Popraw"), &okno, QStringLiteral("Dwa"));
    // Two deletions empty the list. With nothing left, Usun and the column box are disabled and
    // FiltrZapisz refuses to write.
    ed.cmdUsun()->click();
    ed.cmdUsun()->click();
    QVERIFY(!ed.cmdUsun()->isEnabled());
    QVERIFY(!ed.cmbKolumna()->isEnabled());
    QVERIFY(!ed.FiltrZapisz());
    QVERIFY(FiltryNazwy(Sekcja).isEmpty());
    // Answers are consumed in order: Yes for the first Anuluj question, No for the second.
    f.desktop.msgAnswers << MsgAnswer::Yes << MsgAnswer::No;
    ed.show();
    ed.cmdAnuluj()->click();
    QVERIFY(ed.isVisible());
    ed.cmdAnuluj()->click();
    QVERIFY(!ed.isVisible());
    QCOMPARE(f.desktop.msgBoxes.size(), 2);
    QCOMPARE(f.desktop.msgBoxes.first().text,
             QStringLiteral("Dane filtra: Dwa zostały zmienione. Zapisać zmiany?"));
    QVERIFY(FiltryNazwy(Sekcja).isEmpty());

    // No name, and Nowy with no column chosen, are refused with their messages.
    dlgFiltrEdycja nowy;
    nowy.Odczyt(QStringLiteral("Nowy"), &okno, QString());
    // Two Nowy clicks leave one line in the list, the second refused with the column message.
    nowy.cmdNowy()->click();
    nowy.cmdNowy()->click();
    QCOMPARE(nowy.lstWarunek()->ListCount(), 1);
    QCOMPARE(f.desktop.msgBoxes.last().text, QStringLiteral("Wybierz kolumnę warunku filtru."));
    QCOMPARE(f.desktop.msgBoxes.last().title, QStringLiteral("Błąd definicji warunku filtra"));
    // With no name typed, saving fails and says so.
    QVERIFY(!nowy.FiltrZapisz());
    QCOMPARE(f.desktop.msgBoxes.last().text, QStringLiteral("Wprowadź nazwę filtra."));
    QVERIFY(f.bledy.isEmpty());
}

void TestDlgFiltr::tenSamFiltrZastapionyPoPytaniu()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    const WarunekFiltra w{"Nr pokoju", "swpra.numpok", "=", "=", "'1'", "And"};
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Biuro"), {w, w, w});
    dlgFiltrEdycja ed;
    ed.Odczyt(QStringLiteral("Nowy"), &okno, QString());
    // The new name differs from the stored Biuro only in case, which the save treats as the same
    // filter and asks before replacing.
    ed.txtNazwa()->setText(QStringLiteral("BIURO"));
    warunek(ed, 1, QStringLiteral("="), [&] { ed.cmbWartosc()->SetValue(QStringLiteral("False")); });
    // No to the replace question keeps the three stored conditions; Yes then replaces them.
    f.desktop.msgAnswers << MsgAnswer::No << MsgAnswer::Yes;
    QVERIFY(!ed.FiltrZapisz());
    QCOMPARE(FiltrWarunki(Sekcja, QStringLiteral("Biuro")).size(), 3);
    QVERIFY(ed.FiltrZapisz());
    QCOMPARE(f.desktop.msgBoxes.size(), 2);
    QVERIFY(f.desktop.msgBoxes.first().text.contains(QStringLiteral("Biuro")));
    // The replacement is stored under the newly typed case, yet is still read back by the old
    // spelling, with its single condition False.
    QCOMPARE(FiltryNazwy(Sekcja), QStringList{QStringLiteral("BIURO")});
    const QList<WarunekFiltra> odczyt = FiltrWarunki(Sekcja, QStringLiteral("Biuro"));
    QCOMPARE(odczyt.size(), 1);
    QCOMPARE(odczyt.first().Wartosc, QStringLiteral("False"));
}

void TestDlgFiltr::nieudanyZapisNicNieZmienia()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    const WarunekFiltra w{"Nr pokoju", "swpra.numpok", "=", "=", "'1'", "And"};
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Stary"), {w, w});
    // The store refuses one value half-way through the save.
    sqlite3* db = nullptr;
    // Opens the settings store's SQLite file directly, so a trigger can abort the insert of
    // exactly the value 'zly', quotes included, as the editor stores text.
    QCOMPARE(sqlite3_open(QFile::encodeName(SettingsStore::instance().path()).constData(), &db), SQLITE_OK);
    const auto sql = [db](const char* text) { return sqlite3_exec(db, text, nullptr, nullptr, nullptr); };
    QCOMPARE(sql("CREATE TRIGGER zepsuj BEFORE INSERT ON regvalue WHEN NEW.data = '''zly''' "
                 "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"),
             SQLITE_OK);

    dlgFiltrEdycja ed;
    ed.Odczyt(QStringLiteral("Popraw"), &okno, QStringLiteral("Stary"));
    ed.txtNazwa()->setText(QStringLiteral("Nowy"));
    warunek(ed, 5, QStringLiteral("="), [&] { ed.txtWartosc()->setText(QStringLiteral("zly")); });
    // The save writes the new name and conditions and fails at the added condition's value; the
    // trigger is dropped straight after, so later saves are unaffected.
    ed.cmdZapisz()->click();
    QCOMPARE(sql("DROP TRIGGER zepsuj"), SQLITE_OK);
    sqlite3_close(db);

    // A failed save rejects the editor and reports under the editor's procedure. It leaves Stary
    // with its two conditions, so nothing of the half-written save remains.
    QCOMPARE(ed.result(), int(QDialog::Rejected));
    QCOMPARE(f.bledy, QStringList{QStringLiteral("Definicja filtra:FiltrZapisz")});
    QCOMPARE(FiltryNazwy(Sekcja), QStringList{QStringLiteral("Stary")});
    QCOMPARE(FiltrWarunki(Sekcja, QStringLiteral("Stary")).size(), 2);
}

void TestDlgFiltr::listaFiltrow()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    dlgFiltrUstaw u(nullptr, &okno);
    // With no filters stored, OK, Usun and Popraw are disabled and Zastosuj has nothing to apply.
    QCOMPARE(u.lstFiltr()->ListCount(), 0);
    QVERIFY(!u.cmdOK()->isEnabled() && !u.cmdUsun()->isEnabled() && !u.cmdPopraw()->isEnabled());
    QVERIFY(!u.Zastosuj());

    // Nowy opens the editor modally; the filter written there is listed and selected.
    // The editor is centred on the filter list.
    u.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u));
    ModalDriver driver;
    driver.expect(QStringLiteral("dlgFiltrEdycja"), [&u](QWidget* w) {
        QVERIFY((w->frameGeometry().center() - u.frameGeometry().center()).manhattanLength() <= 2);
        auto* ed = static_cast<dlgFiltrEdycja*>(w);
        ed->txtNazwa()->setText(QStringLiteral("Nieaktywni"));
        warunek(*ed, 1, QStringLiteral("="), [ed] { ed->cmbWartosc()->SetValue(QStringLiteral("False")); });
        ed->cmdZapisz()->click();
    });
    // Aaa is stored before Nowy, so the list, reread after the editor closes, holds two filters
    // yet selects the one just written.
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Aaa"),
                       {WarunekFiltra{"Nr pokoju", "swpra.numpok", "Is Null", "pusta", "", "And"}});
    u.cmdNowy()->click();
    QVERIFY(driver.done());
    QCOMPARE(u.lstFiltr()->ListCount(), 2);
    QCOMPARE(u.lstFiltr()->SelectedText(), QStringLiteral("Nieaktywni"));
    QVERIFY(u.cmdOK()->isEnabled());
    u.cmdZastosuj()->click();
    // Aktywny = False leaves only the two inactive employees.
    QCOMPARE(klucze(okno), (QList<qint32>{k.kowal, k.nawias}));

    // Deleting asks; the filter in force stays in force in the window.
    f.desktop.msgAnswers << MsgAnswer::No << MsgAnswer::Yes;
    // No to the delete question keeps both filters; the second click, answered Yes, deletes
    // Nieaktywni and selects Aaa.
    u.cmdUsun()->click();
    QCOMPARE(u.lstFiltr()->ListCount(), 2);
    u.cmdUsun()->click();
    QCOMPARE(f.desktop.msgBoxes.last().text,
             QStringLiteral("Filtr: Nieaktywni zostanie usunięty z listy. Usunąć filtr?"));
    QCOMPARE(u.lstFiltr()->ListCount(), 1);
    QCOMPARE(u.lstFiltr()->SelectedText(), QStringLiteral("Aaa"));
    QCOMPARE(okno.FiltrNazwaTekst(), QStringLiteral("Nieaktywni"));
    // No modal window opened besides the expected editor.
    QVERIFY(driver.unexpected.isEmpty());
    QVERIFY(f.bledy.isEmpty());
}

QTEST_MAIN(TestDlgFiltr)
#include "tst_dlgFiltr.moc"
