/*
 * Exercises the connection functions and the dbpar parameter store against fresh databases that
 * StruktonUtworz builds in a temporary directory. init swaps the ErrorShow handler for one that
 * records each reporting procedure name and its ErrInfo instead of showing it. That lets every
 * test assert exactly which procedures reported. cleanup disconnects and restores the earlier
 * handler, so no connection or handler leaks into the next test. Connection state lives in globals
 * that BaseConnect and BaseDisconnect set, and the parameter tests go through BaseParRead,
 * BaseParSave and BaseParFind on BazaDatabase.
 */
#include "DzError.h"
#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "Strukton.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QTemporaryDir>
#include <QtTest>

// The connection and the parameters table on databases made by the creator.
class TestModSysBaza : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rozlaczenieBezPolaczenia();
    void polaczenieIRozlaczenie();
    void nieudanePolaczenieZamykaPoprzednie();
    void zleHasloNiePokazujeHasla();
    void wylacznieGdyOtwartaGdzieIndziej();

    void odczytBrakujacegoKlucza();
    void kluczJestWartoscia_data();
    void kluczJestWartoscia();
    void obcinanie();
    void zapisIstniejacego();
    void wartoscNull();
    void bazaTylkoDoOdczytu();

private:
    QString nowaBaza(const QString& nazwa = QStringLiteral("baza.mdb"));
    int wierszeDbpar(jet::Database& db);

    // One directory serves every test; QTemporaryDir deletes it with its files when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QStringList m_bledy; // procedure names reported through ErrorShow
    // Kept in step with m_bledy: entry i of each belongs to the same report, so tests read Number
    // and Description from here.
    QList<ErrInfo> m_info;
    // The handler in place before init, put back in cleanup so the capturing lambda, which holds
    // this, never outlives a test.
    ErrorHandler m_poprzedni;
};

void TestModSysBaza::init()
{
    m_bledy.clear();
    m_info.clear();
    // Errors are collected, not shown: a test expecting none checks m_bledy is empty, and one
    // expecting a report compares the exact list of procedure names.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo& e) {
        m_bledy << proc;
        m_info << e;
    });
}

void TestModSysBaza::cleanup()
{
    // Disconnecting here means a test that fails while connected still leaves the next test
    // starting with BazaPolaczona false.
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

QString TestModSysBaza::nowaBaza(const QString& nazwa)
{
    // A random number before the name gives each call its own file in the shared directory, e.g.
    // "3141592baza.mdb", so tests that make several databases never reopen an old one.
    const QString sciezka = m_dir.filePath(QString::number(QRandomGenerator::global()->generate()) + nazwa);
    StruktonUtworz(sciezka);
    return sciezka;
}

int TestModSysBaza::wierszeDbpar(jet::Database& db)
{
    // Counting rows lets tests tell whether a read added a dbpar row or found an existing one.
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM dbpar"), jet::dbOpenSnapshot);
    const int n = rs.Fields(0).Value().toInt();
    rs.Close();
    return n;
}

void TestModSysBaza::rozlaczenieBezPolaczenia()
{
    QVERIFY(!BazaPolaczona);
    BaseDisconnect();
    QVERIFY(!BazaPolaczona);
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBaza::polaczenieIRozlaczenie()
{
    const QString sciezka = nowaBaza();
    QVERIFY(BaseConnect(sciezka, QString()));
    QVERIFY(BazaPolaczona);
    QVERIFY(!BazaTylkoOdczyt);
    QVERIFY(BazaHaslo.isEmpty());
    QCOMPARE(BazaDatabase.Name(), sciezka);
    // The global recordset is opened so the disconnect below can be shown to close it as well as
    // the database.
    BazaRecordset = BazaDatabase.OpenRecordset(QStringLiteral("dbpar"), jet::dbOpenSnapshot);

    BaseDisconnect();
    QVERIFY(!BazaPolaczona);
    QVERIFY(!BazaRecordset.IsOpen());
    QVERIFY(!BazaDatabase.isNothing()); // the closed database object stays
    QVERIFY(!BazaDatabase.IsOpen());

    // The third argument asks for a read-only connection, which both BazaTylkoOdczyt and the
    // database object report.
    QVERIFY(BaseConnect(sciezka, QString(), true));
    QVERIFY(BazaTylkoOdczyt);
    QVERIFY(BazaDatabase.ReadOnly());
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBaza::nieudanePolaczenieZamykaPoprzednie()
{
    QVERIFY(BaseConnect(nowaBaza(), QString()));
    const jet::Database poprzednia = BazaDatabase;

    // A connect that fails must first close the open database, report once under "BaseConnect",
    // keep the workspace with no databases and leave BazaDatabase holding the old, now closed,
    // object.
    QVERIFY(!BaseConnect(m_dir.filePath(QStringLiteral("brak.mdb")), QString()));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseConnect")});
    QVERIFY(!BazaPolaczona);
    QVERIFY(!poprzednia.IsOpen());
    QVERIFY(!BazaWorkspace.isNothing());
    QVERIFY(BazaWorkspace.Databases().isEmpty());
    QVERIFY(BazaDatabase == poprzednia);
}

void TestModSysBaza::zleHasloNiePokazujeHasla()
{
    const QString sciezka = nowaBaza();
    {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.OpenDatabase(sciezka, true);
        // The password is set through a separate workspace so that BaseConnect meets a protected
        // file it did not open itself.
        db.NewPassword(QString(), QStringLiteral("Tajne-Źródło"));
        db.Close();
        ws.Close();
    }
    const QString zle = QStringLiteral("Złe-Hasło-123");
    QVERIFY(!BaseConnect(sciezka, zle));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseConnect")});
    QCOMPARE(m_info.first().Number, jet::ErrWrongPassword);
    // The wrong password text must appear in neither the description nor the source of the
    // reported error.
    QVERIFY(!m_info.first().Description.contains(zle));
    QVERIFY(!m_info.first().Source.contains(zle));
    QVERIFY(!BazaPolaczona);

    // With the right password the connection succeeds and the password is kept in BazaHaslo.
    QVERIFY(BaseConnect(sciezka, QStringLiteral("Tajne-Źródło")));
    QCOMPARE(BazaHaslo, QStringLiteral("Tajne-Źródło"));
}

void TestModSysBaza::wylacznieGdyOtwartaGdzieIndziej()
{
    const QString sciezka = nowaBaza();
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    // A second workspace holds the file open, so an exclusive connect (fourth argument true) fails
    // with ErrFileInUse; once that workspace closes, the same call succeeds.
    jet::Database inna = ws.OpenDatabase(sciezka);
    QVERIFY(!BaseConnect(sciezka, QString(), false, true));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseConnect")});
    QCOMPARE(m_info.first().Number, jet::ErrFileInUse);
    inna.Close();
    ws.Close();
    QVERIFY(BaseConnect(sciezka, QString(), false, true));
    QVERIFY(BazaDatabase.Exclusive());
}

void TestModSysBaza::odczytBrakujacegoKlucza()
{
    QVERIFY(BaseConnect(nowaBaza(), QString()));
    const int przed = wierszeDbpar(BazaDatabase);

    // A missing key is written with its default and that default returned, so the row count grows
    // by exactly one.
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("BaseReadOnly"), QStringLiteral("0")),
             QStringLiteral("0"));
    QCOMPARE(wierszeDbpar(BazaDatabase), przed + 1);
    // The stored value answers now, whatever the default; keys ignore letter case.
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("basereadonly"), QStringLiteral("1")),
             QStringLiteral("0"));
    // The count stays the same: the lower-case read found the row stored under "BaseReadOnly"
    // instead of adding a second one.
    QCOMPARE(wierszeDbpar(BazaDatabase), przed + 1);

    // An empty default is stored as empty text.
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("SYGOPLATY"), QString()), QString());
    // The stored value must be empty text, not Null, because a Null value makes BaseParRead report
    // an error (see wartoscNull).
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = ?"),
                                   {QStringLiteral("SYGOPLATY")}, jet::dbOpenSnapshot);
    QVERIFY(!rs.Eof());
    QCOMPARE(rs.Fields(0).Value().kind(), jet::Value::Kind::Text);
    rs.Close();
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBaza::kluczJestWartoscia_data()
{
    QTest::addColumn<QString>("klucz");
    // Each key holds characters that mean something in quoted SQL, Jet Like patterns, SQL
    // wildcards or bracket ranges; the test shows each is matched as plain text.
    QTest::newRow("apostrof") << QStringLiteral("UPRO'Brien");
    QTest::newRow("wzorzec Jet") << QStringLiteral("WYK*");
    QTest::newRow("wzorzec SQL") << QStringLiteral("WYK%_");
    QTest::newRow("polskie litery") << QStringLiteral("Żółw");
    QTest::newRow("nawias") << QStringLiteral("[rap]1");
}

void TestModSysBaza::kluczJestWartoscia()
{
    QFETCH(QString, klucz);
    QVERIFY(BaseConnect(nowaBaza(), QString()));
    // This row is stored first so that a lookup treating "WYK*" or "WYK%_" as a pattern would find
    // it and return "7,9," instead of the key's own value.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKADswrkv"), QStringLiteral("7,9,")));
    QVERIFY(BaseParSave(BazaDatabase, klucz, QStringLiteral("własny")));
    QCOMPARE(BaseParRead(BazaDatabase, klucz, QStringLiteral("x")), QStringLiteral("własny"));
    QCOMPARE(BaseParRead(BazaDatabase, klucz.toUpper(), QStringLiteral("x")), QStringLiteral("własny"));
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("WYKADswrkv"), QString()), QStringLiteral("7,9,"));
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBaza::obcinanie()
{
    QVERIFY(BaseConnect(nowaBaza(), QString()));
    // A 60-character key and a 300-character value; the store keeps 50 characters of the key and
    // 255 of the value.
    const QString klucz60 = QStringLiteral("K") + QString(59, u'ą');
    const QString wartosc300 = QString(300, u'ś');

    QVERIFY(BaseParSave(BazaDatabase, klucz60, wartosc300));
    QCOMPARE(BaseParRead(BazaDatabase, klucz60.left(50), QString()), wartosc300.left(255));
    // Reading with the long key finds the row stored under its first 50 characters.
    QCOMPARE(BaseParRead(BazaDatabase, klucz60, QString()), wartosc300.left(255));

    // A missing long key is stored under its first 50 characters.
    const QString inny60 = QStringLiteral("N") + QString(59, u'ż');
    QCOMPARE(BaseParRead(BazaDatabase, inny60, QStringLiteral("d")), QStringLiteral("d"));
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT Indpar FROM dbpar WHERE Indpar Like 'N*'"), jet::dbOpenSnapshot);
    QVERIFY(!rs.Eof());
    QCOMPARE(rs.Fields(0).Value().toString(), inny60.left(50));
    rs.Close();

    // A character made of two UTF-16 units is never cut in half.
    QCOMPARE(BaseTekstObetnij(QString(49, u'a') + QStringLiteral("\U0001F600"), 50), QString(49, u'a'));
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBaza::zapisIstniejacego()
{
    QVERIFY(BaseConnect(nowaBaza(), QString()));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("FAOZNACZ"), QStringLiteral("A")));
    const int po = wierszeDbpar(BazaDatabase);
    // Saving under the same key in another letter case updates the existing row instead of
    // inserting, and CR LF inside the value is kept as written.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("faoznacz"), QStringLiteral("B\r\nC")));
    QCOMPARE(wierszeDbpar(BazaDatabase), po);
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("FAOZNACZ"), QString()), QStringLiteral("B\r\nC"));
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBaza::wartoscNull()
{
    QVERIFY(BaseConnect(nowaBaza(), QString()));
    // Null is written directly with SQL, because BaseParSave itself would store text.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dbpar (Indpar, Wartosc) VALUES ('PUSTY', Null)"));
    // A Null value yields an empty string rather than the default, and BaseParRead reports it.
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("PUSTY"), QStringLiteral("x")), QString());
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseParRead")});
}

void TestModSysBaza::bazaTylkoDoOdczytu()
{
    const QString sciezka = nowaBaza();
    QVERIFY(BaseConnect(sciezka, QString()));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("JEST"), QStringLiteral("1")));
    // Connecting again read-only, with no disconnect in between, replaces the writable connection.
    QVERIFY(BaseConnect(sciezka, QString(), true));

    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("JEST"), QStringLiteral("0")), QStringLiteral("1"));
    QVERIFY(m_bledy.isEmpty());
    // A key the program would store is not written into a register open read-only, and nothing is told:
    // its default is taken.
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("BRAK"), QStringLiteral("0")), QStringLiteral("0"));
    QVERIFY(m_bledy.isEmpty());
    // The user's own save is refused, and told.
    QVERIFY(!BaseParSave(BazaDatabase, QStringLiteral("JEST"), QStringLiteral("2")));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseParSave")});
    // After the refused save the database still opens recordsets, so the refusal did not close the
    // connection.
    QVERIFY(!BazaDatabase.OpenRecordset(QStringLiteral("dbpar"), jet::dbOpenSnapshot).isNothing());

    // Reopened writable, "JEST" still holds "1" and "BRAK" is absent, proving that neither the
    // refused save nor the read-only read wrote anything.
    QVERIFY(BaseConnect(sciezka, QString()));
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("JEST"), QString()), QStringLiteral("1"));
    QCOMPARE(BaseParFind(BazaDatabase, QStringLiteral("BRAK")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestModSysBaza)
#include "tst_ModSysBaza.moc"
