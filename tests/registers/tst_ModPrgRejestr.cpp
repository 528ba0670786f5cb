/*
 * Tests the current-register module against a temporary database holding three registers: one with
 * a number template, one with none, and one on the exclusion list while user JK is current.
 * initTestCase builds the database and a main window holding the register selector and the
 * register-creator action. It also routes every error report into m_bledy. init clears those
 * reports and reconnects when a test left the database closed. Test windows join WindowRegistry
 * and write each notification into a shared string list, so the order and content of the calls can
 * be compared as one list.
 */
#include "../database/FakeMainWindowUser.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "IKarRefresh.h"
#include "INumRejestr.h"
#include "IRejestrChange.h"
#include "ModPrgFun.h"
#include "ModPrgRejestr.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "ModSysUzytkownik.h"
#include "NumerSzablonKontrolkiGui.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A loaded window that records what the registers tell it.
class OknoTestowe : public QWidget, public IRejestrChange, public INumRejestr, public IKarRefresh
{
public:
    // Logs into the caller's list, which must outlive the window.
    OknoTestowe(const QString& nazwa, QStringList* dziennik) : m_dziennik(dziennik)
    {
        setObjectName(nazwa);
        // Joining the registry lets the module's notifiers reach this window. The destructor's
        // Forget removes it before the stack object dies, so a later test never meets a window
        // that is gone.
        WindowRegistry::Load(this);
    }
    ~OknoTestowe() override { WindowRegistry::Forget(this); }
    // Writes an entry such as "dlgParRejKvi:12" after SetNumRejestr(12), or "karKVPAN:-1" when no
    // register was ever handed over.
    void RejestrChange() override { *m_dziennik << objectName() + QStringLiteral(":%1").arg(m_num); }
    qint32 NumRejestr() const override { return m_num; }
    void SetNumRejestr(qint32 r) override { m_num = r; }
    // Only the filter flag is logged: ":filtr" when it is true, ":bez" when it is false. The four
    // strings are ignored.
    void KarRefresh(bool useFilter, const QString&, const QString&, const QString&, const QString&) override
    {
        *m_dziennik << objectName() + (useFilter ? QStringLiteral(":filtr") : QStringLiteral(":bez"));
    }

private:
    QStringList* m_dziennik;
    // -1 is the value a window keeps until it is handed a register.
    qint32 m_num = -1;
};

// A window that keeps the previous register while it holds work prepared for it.
class OknoZPraca : public OknoTestowe
{
public:
    using OknoTestowe::OknoTestowe;
    // Returning false vetoes the change, which zmianaWstrzymanaPrzezOkno relies on.
    bool RejestrZmianaPrzed() override { return false; }
};

} // namespace

// The current register on a database with three registers, the program's hooks and the parent check.
class TestModPrgRejestr : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void biezacyRejestr_data();
    void biezacyRejestr();
    void listaBezZdarzen();
    void bladOdczytuNieZmieniaBiezacego();
    void zmianaPowiadamiaOkna();
    void zmianaWstrzymanaPrzezOkno();
    void rejestrWymagany();
    void menuUprawnienia();
    void odswiezenia();
    void startOknoLista();
    void szablonWKontrolkach();
    void parentCheck_data();
    void parentCheck();

private:
    qint32 rejestr(const QString& nazwa, const QString& szablon);
    qint32 przedmiot(qint32 rejestr, qint32 wlasciciel, qint32 parent);

    // Owns the directory holding the database file, which is deleted when the test object goes.
    QTemporaryDir m_dir;
    QString m_sciezka;
    FakeMainWindow* m_okno = nullptr;
    VorCombo* m_combo = nullptr;
    // Procedure names reported through the error handler, cleared before every test.
    QStringList m_bledy;
    // Restored in cleanupTestCase so the handler does not outlive this object.
    ErrorHandler m_poprzedni;
    // Keys of the register with a template, the one without, and the excluded one.
    qint32 m_a = 0, m_pusty = 0, m_wykluczony = 0;
};

// Returns the key before Update, read right after AddNew, so the generated key is captured. An
// empty template is stored as null, which is how the register without a template is made.
qint32 TestModPrgRejestr::rejestr(const QString& nazwa, const QString& szablon)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("swrkv"), jet::dbOpenTable);
    rs.AddNew();
    const qint32 klucz = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
    rs.Fields(QStringLiteral("nazwa")) = nazwa;
    rs.Fields(QStringLiteral("Rodzaj")) = QStringLiteral("S");
    rs.Fields(QStringLiteral("NumSzablon")) = szablon.isEmpty() ? jet::Value::null() : jet::Value(szablon);
    rs.Fields(QStringLiteral("WysCena")) = true;
    rs.Fields(QStringLiteral("NumEdycja")) = true;
    rs.Update();
    rs.Close();
    return klucz;
}

// A parent of 0 stores a null Parent, making the new item a root.
qint32 TestModPrgRejestr::przedmiot(qint32 rej, qint32 wlasciciel, qint32 parent)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("kvkar"), jet::dbOpenTable);
    rs.AddNew();
    const qint32 klucz = rs.Fields(QStringLiteral("Indkvi")).Value().toInt();
    rs.Fields(QStringLiteral("Indrkv")) = rej;
    rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Zestaw");
    rs.Fields(QStringLiteral("Indpra")) = wlasciciel;
    rs.Fields(QStringLiteral("Parent")) = parent ? jet::Value(parent) : jet::Value::null();
    rs.Update();
    rs.Close();
    return klucz;
}

void TestModPrgRejestr::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    // The database lives in the temporary directory, so every run starts from a new file.
    m_sciezka = m_dir.filePath(QStringLiteral("rejestry.mdb"));
    StruktonUtworz(m_sciezka);
    QVERIFY(BaseConnect(m_sciezka, QString()));
    m_a = rejestr(QStringLiteral("Sprzęt biurowy"), QStringLiteral("Numer/Rok[4]"));
    m_pusty = rejestr(QStringLiteral("Bez szablonu"), QString());
    m_wykluczony = rejestr(QStringLiteral("Zastrzeżony"), QStringLiteral("Numer"));
    // The user is set before the exclusion is saved. The selector and the current register must
    // then never show m_wykluczony.
    UzytIndoso = QStringLiteral("JK");
    QVERIFY(BaseParSave(BazaDatabase, WykluczeniaKlucz(QStringLiteral("swrkv")),
                        QString::number(m_wykluczony) + ","));

    // rejestrWymagany finds the creator action by its object name, so the names given here must
    // stay as they are.
    m_okno = new FakeMainWindow;
    m_combo = new VorCombo(m_okno);
    m_combo->setObjectName(QStringLiteral("cmbKviRejestr"));
    m_combo->SetSql(QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));
    m_combo->SetSlownik(QStringLiteral("SWRKV"));
    auto* kreator = new QAction(m_okno);
    kreator->setObjectName(QStringLiteral("mnuNarzKreRejestr"));
    // Only the procedure name is kept, so a test can check which procedure reported and that
    // nothing else did.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
}

void TestModPrgRejestr::cleanupTestCase()
{
    delete m_okno;
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

void TestModPrgRejestr::init()
{
    m_bledy.clear();
    // bladOdczytuNieZmieniaBiezacego leaves the database closed. This reconnects before the next
    // test.
    if (!BazaPolaczona)
        QVERIFY(BaseConnect(m_sciezka, QString()));
}

void TestModPrgRejestr::biezacyRejestr_data()
{
    QTest::addColumn<QString>("zapamietany");
    QTest::addColumn<bool>("jest");
    // Only the remembered register that has a template becomes current. A register without a
    // template, the excluded one, an unknown key and an empty setting all leave Indrkv at 0 and
    // the selector null.
    QTest::newRow("zapamietany") << "A" << true;
    QTest::newRow("pusty szablon") << "P" << false;
    QTest::newRow("wykluczony dla uzytkownika") << "W" << false;
    QTest::newRow("usuniety") << "999" << false;
    QTest::newRow("pierwszy start") << "" << false;
}

void TestModPrgRejestr::biezacyRejestr()
{
    QFETCH(QString, zapamietany);
    QFETCH(bool, jest);
    // Maps the row's letter to a real key. Any other value is saved unchanged, so "999" and "" go
    // through as written.
    const QString klucz = zapamietany == u"A"   ? QString::number(m_a)
                          : zapamietany == u"P" ? QString::number(m_pusty)
                          : zapamietany == u"W" ? QString::number(m_wykluczony)
                                                : zapamietany;
    RegParProgSave(QStringLiteral("Rejestr"), klucz);
    // Cleared so a previous row's current register cannot satisfy this row.
    RejestrBiezacy = {};
    BazaOdczyt();
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QCOMPARE(RejestrBiezacy.Indrkv, jest ? m_a : 0);
    QCOMPARE(m_combo->Value().isNull(), !jest); // the selector shows what is current
    if (jest) {
        QCOMPARE(RejestrBiezacy.Nazwa, QStringLiteral("Sprzęt biurowy"));
        QCOMPARE(RejestrBiezacy.Rodzaj, QStringLiteral("S"));
        QVERIFY(RejestrBiezacy.WysCena && RejestrBiezacy.NumEdycja && !RejestrBiezacy.NumAuto);
    }
    // The excluded register must never be listed, whatever the row.
    for (int i = 0; i < m_combo->ListCount(); ++i)
        QVERIFY(m_combo->ItemValue(i).toInt() != m_wykluczony);
    QCOMPARE(OkresMiesiac, qint16(0));
}

void TestModPrgRejestr::listaBezZdarzen()
{
    RegParProgSave(QStringLiteral("Rejestr"), QString::number(m_a));
    // Refilling the list must not emit ValueChanged, and it must leave NoEvents off so that later
    // changes made by the user still fire.
    QSignalSpy zdarzenia(m_combo, &VorCombo::ValueChanged);
    RejestrLista();
    QCOMPARE(zdarzenia.count(), 0);
    QVERIFY(!m_combo->NoEvents());
}

void TestModPrgRejestr::bladOdczytuNieZmieniaBiezacego()
{
    RegParProgSave(QStringLiteral("Rejestr"), QString::number(m_a));
    BazaOdczyt();
    QCOMPARE(RejestrBiezacy.Indrkv, m_a);
    // With the database closed, re-reading reports exactly one error, under OdczytKviRejestr. The
    // current register and the selector value stay as they were.
    BaseDisconnect();
    OdczytKviRejestr();
    QCOMPARE(m_bledy, QStringList{QStringLiteral("OdczytKviRejestr")});
    QCOMPARE(RejestrBiezacy.Indrkv, m_a);
    QCOMPARE(m_combo->Value().toInt(), m_a);
}

void TestModPrgRejestr::zmianaPowiadamiaOkna()
{
    // An empty setting leaves no register current, so the change below goes from none to m_a.
    RegParProgSave(QStringLiteral("Rejestr"), QString());
    BazaOdczyt();
    QStringList dziennik;
    OknoTestowe panel(QStringLiteral("karKVPAN"), &dziennik);
    OknoTestowe pracownicy(QStringLiteral("karSWPRA"), &dziennik);
    OknoTestowe parametry(QStringLiteral("dlgParRejKvi"), &dziennik);
    OknoTestowe lista(QStringLiteral("karKVKAR"), &dziennik);
    // The value is set with events off, so only the explicit RejestrZmiana call drives the change.
    m_combo->SetNoEvents(true);
    m_combo->SetValue(m_a);
    m_combo->SetNoEvents(false);
    RejestrZmiana();
    QCOMPARE(RejestrBiezacy.Indrkv, m_a);
    // In load order; the dialog has its register before it reloads; the employee list is not told.
    QCOMPARE(dziennik, (QStringList{QStringLiteral("karKVPAN:-1"), QStringLiteral("dlgParRejKvi:%1").arg(m_a),
                                    QStringLiteral("karKVKAR:-1")}));
}

// A window that refuses to let go of its work keeps the previous register: nothing is re-read, nobody is
// told, the selector shows the previous register again.
void TestModPrgRejestr::zmianaWstrzymanaPrzezOkno()
{
    RegParProgSave(QStringLiteral("Rejestr"), QString::number(m_a));
    BazaOdczyt();
    QCOMPARE(RejestrBiezacy.Indrkv, m_a);
    QStringList dziennik;
    // The panel vetoes the change. The list window, loaded after it, must then hear nothing
    // either.
    OknoZPraca panel(QStringLiteral("karKVPAN"), &dziennik);
    OknoTestowe lista(QStringLiteral("karKVKAR"), &dziennik);
    m_combo->SetNoEvents(true);
    m_combo->SetValue(m_pusty);
    m_combo->SetNoEvents(false);
    RejestrZmiana();
    QCOMPARE(RejestrBiezacy.Indrkv, m_a);
    // The selector is put back to the register that stayed current.
    QCOMPARE(m_combo->Value().toInt(), m_a);
    QVERIFY(dziennik.isEmpty());
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
}

void TestModPrgRejestr::rejestrWymagany()
{
    // FakeDesktop answers message boxes from msgAnswers in order and records every box shown.
    FakeDesktop desktop;
    auto* kreator = m_okno->findChild<QAction*>(QStringLiteral("mnuNarzKreRejestr"));
    QSignalSpy uruchomienia(kreator, &QAction::triggered);
    RejestrBiezacy = {};
    desktop.msgAnswers = {MsgAnswer::No, MsgAnswer::Yes};
    // With no register current, the first question is answered No and nothing is launched. The
    // second is answered Yes and triggers the creator action once. Both calls still return false.
    QVERIFY(!RejestrWymagany());
    QCOMPARE(uruchomienia.count(), 0);
    QVERIFY(!RejestrWymagany());
    QCOMPARE(uruchomienia.count(), 1);
    QCOMPARE(desktop.msgBoxes.size(), 2);
    QVERIFY(desktop.msgBoxes[0].text.startsWith(QStringLiteral("Dla wykonania operacji niezbędne")));
    QCOMPARE(desktop.msgBoxes[0].style, Msg::Information | Msg::YesNo);

    // With a register current, the call returns true and shows no box, so the count stays at 2.
    RejestrBiezacy.Indrkv = m_a;
    QVERIFY(RejestrWymagany());
    QCOMPARE(desktop.msgBoxes.size(), 2);
}

void TestModPrgRejestr::menuUprawnienia()
{
    FakeMainWindowUser okno;
    // Under level "EDW" all six commands are expected disabled. Under "E+W" all six are expected
    // enabled.
    UzytPoziom = QStringLiteral("EDW");
    MenuUprawnienia();
    QCOMPARE(okno.commands.size(), 6);
    for (auto it = okno.commands.cbegin(); it != okno.commands.cend(); ++it)
        QVERIFY2(!it.value(), qPrintable(it.key()));
    QVERIFY(!MenuUprawnieniaDozwolone(QStringLiteral("mnuParRejestr")));
    QVERIFY(MenuUprawnieniaDozwolone(QStringLiteral("mnuSloPracownicy")));
    UzytPoziom = QStringLiteral("E+W");
    MenuUprawnienia();
    for (auto it = okno.commands.cbegin(); it != okno.commands.cend(); ++it)
        QVERIFY2(it.value(), qPrintable(it.key()));
}

void TestModPrgRejestr::odswiezenia()
{
    QStringList dziennik;
    PanelRefresh(QStringLiteral("Nowy")); // nothing is open: nothing happens
    QVERIFY(dziennik.isEmpty());
    OknoTestowe panel(QStringLiteral("karKVPAN"), &dziennik);
    OknoTestowe lista(QStringLiteral("karKVKAR"), &dziennik);
    OknoTestowe pracownicy(QStringLiteral("karSWPRA"), &dziennik);
    // Only the panel is refreshed with the filter flag set. The two lists are refreshed without
    // it.
    PanelRefresh(QStringLiteral("Usun"));
    KarPrzedmiotyRefresh();
    KarPracownicyRefresh();
    QCOMPARE(dziennik, (QStringList{QStringLiteral("karKVPAN:filtr"), QStringLiteral("karKVKAR:bez"),
                                    QStringLiteral("karSWPRA:bez")}));
    bool flaga = true;
    // Expected to return false and leave the passed flag true.
    QVERIFY(!PrgReplikaZapisz(QStringLiteral("zapisz"), flaga, QString(), QString(), QString()));
    QVERIFY(flaga);
}

void TestModPrgRejestr::startOknoLista()
{
    // The existing entry "stare" must be dropped. The list must hold exactly these four entries,
    // headed by an empty value shown as "(brak)".
    VorCombo combo;
    combo.AddEntry(QStringLiteral("stare"), QStringLiteral("Stare"));
    StartOknoLista(combo);
    QStringList pozycje;
    for (int i = 0; i < combo.ListCount(); ++i)
        pozycje << combo.ItemValue(i).toString() + QLatin1Char('=') + combo.ItemText(i);
    QCOMPARE(pozycje, (QStringList{QStringLiteral("=(brak)"), QStringLiteral("Panel=Panel operacyjny"),
                                   QStringLiteral("Przedmioty=Kartoteka przedmiotów"),
                                   QStringLiteral("Pracownicy=Pracownicy")}));
}

// The dialogs' selectors show a template and give it back.
void TestModPrgRejestr::szablonWKontrolkach()
{
    // Each component selector holds an empty "(brak)" entry and "/"-prefixed token values, the
    // form the split writes into them.
    VorCombo k[3];
    VorCombo sep;
    QLineEdit tekst;
    for (VorCombo& c : k) {
        c.AddEntry(QString(), QStringLiteral("(brak)"));
        for (const QString& t :
             {QStringLiteral("Numer"), QStringLiteral("Miesiąc"), QStringLiteral("Rok[2]")})
            c.AddEntry(QStringLiteral("/") + t, t);
    }
    for (const QChar s : {u'/', u'-'})
        sep.AddEntry(QString(s), QString(s));
    const NumerSzablonPola pola{{&k[0], &k[1], &k[2]}, &tekst, &sep};
    // Splitting picks "-" as the separator and puts "/Numer" into the third selector.
    NumerSzablonRozloz(QStringLiteral("Rok[2]-Miesiąc-Numer"), pola);
    QCOMPARE(sep.Value().toString(), QStringLiteral("-"));
    QCOMPARE(k[2].Value().toString(), QStringLiteral("/Numer"));
    QCOMPARE(NumerSzablonZloz(pola, sep.Value().toString()), QStringLiteral("Rok[2]-Miesiąc-Numer"));
    // With the middle selector emptied and text AB, the join skips the gap and appends the text.
    // It uses the separator passed to it, "/", not the selector's "-".
    tekst.setText(QStringLiteral("AB"));
    k[1].SetValue(QString());
    QCOMPARE(NumerSzablonZloz(pola, QStringLiteral("/")), QStringLiteral("Rok[2]/Numer/AB"));
}

void TestModPrgRejestr::parentCheck_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<bool>("wynik");
    // Each row asks whether a candidate can become the parent of item, a root owned by pracownik
    // in register m_a. A root or a component of another set is accepted. Item's own component,
    // item itself, another owner's item, another register's item, a member of a cycle and a
    // missing key are refused.
    QTest::newRow("bez rodzica") << "zero" << true;
    QTest::newRow("korzen zestawu") << "korzen" << true;
    QTest::newRow("skladnik zestawu") << "skladnik" << true;
    QTest::newRow("wlasny skladnik") << "wlasny" << false;
    QTest::newRow("samo siebie") << "siebie" << false;
    QTest::newRow("inny wlasciciel") << "wlasciciel" << false;
    QTest::newRow("inny rejestr") << "rejestr" << false;
    QTest::newRow("petla dwoch") << "petla" << false;
    QTest::newRow("brak rodzica") << "brak" << false;
    QTest::newRow("pusty zbior") << "pusty" << false;
    QTest::newRow("pusty zbior bez rodzica") << "pusty0" << true;
}

void TestModPrgRejestr::parentCheck()
{
    QFETCH(QString, przypadek);
    QFETCH(bool, wynik);
    // QTest calls this function once per data row, so the tree is built on the first row only and
    // its keys are kept in statics.
    static qint32 korzen, skladnik, item, wlasnySkladnik, obcy, innyRejestr, p1, p2;
    static bool gotowe = false;
    const qint32 pracownik = 7;
    if (!gotowe) {
        // Emptying the table leaves only the items built here.
        BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar"));
        korzen = przedmiot(m_a, pracownik, 0);
        skladnik = przedmiot(m_a, pracownik, korzen);
        item = przedmiot(m_a, pracownik, 0);
        wlasnySkladnik = przedmiot(m_a, pracownik, item);
        obcy = przedmiot(m_a, 8, 0);
        innyRejestr = przedmiot(m_pusty, pracownik, 0);
        p1 = przedmiot(m_a, pracownik, 0);
        p2 = przedmiot(m_a, pracownik, p1);
        // p2's parent is already p1. Making p1's parent p2 closes a loop of two items.
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Parent = ? WHERE Indkvi = ?"), {p2, p1});
        gotowe = true;
    }
    // The current register must be m_a, so an item in m_pusty counts as belonging to another
    // register.
    RejestrBiezacy = {};
    RejestrBiezacy.Indrkv = m_a;
    const QHash<QString, std::pair<qint32, qint32>> przypadki = {
        {"zero", {item, 0}},
        {"korzen", {item, korzen}},
        {"skladnik", {item, skladnik}},
        {"wlasny", {item, wlasnySkladnik}},
        {"siebie", {item, item}},
        {"wlasciciel", {item, obcy}},
        {"rejestr", {item, innyRejestr}},
        {"petla", {item, p1}},
        {"brak", {item, 999999}},
    };
    bool r;
    // Owner 55 owns no item. Linking to korzen is refused, while parent 0 is still accepted.
    if (przypadek.startsWith(u"pusty"))
        r = KarParentCheck(item, 55, przypadek == u"pusty0" ? 0 : korzen);
    else
        r = KarParentCheck(przypadki[przypadek].first, pracownik, przypadki[przypadek].second);
    QCOMPARE(r, wynik);
}

QTEST_MAIN(TestModPrgRejestr)
#include "tst_ModPrgRejestr.moc"
