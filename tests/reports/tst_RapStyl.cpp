#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "RapStyl.h"
#include "Strukton.h"

#include "jet/dao/DBEngine.h"
#include "jet/dao/Recordset.h"

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QMap<QString, QString> zapisane(jet::Database& db)
{
    QMap<QString, QString> m;
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Indpar, Wartosc FROM dbpar WHERE Indpar LIKE 'Rap*'"),
                         QList<jet::Value>{}, jet::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        m.insert(rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString());
    rs.Close();
    return m;
}

// A user style that differs from the defaults in every field.
RapStylRec wlasny()
{
    RapStylRec s;
    s.RapStandard = QStringLiteral("0");
    s.RapRamStyl = 3;
    s.RapRamGrub = 40;
    s.RapRamKolLini = 255;
    s.RapRamKolTla = -2147483642; // a system colour
    s.RapRamCien = 1;
    s.RapLogoMiejsce = QStringLiteral("Prawy");
    s.RapLogoRamka = 1;
    s.RapLogoCien = 1;
    s.RapLogoKolRamki = 65280;
    s.RapLinieStyl = 4;
    s.RapLinieKolor = 16711680;
    for (const RapStylElement& e : RapStylElementy())
        s.*e.pole = QStringLiteral("1,0,1,%1").arg(e.klucz.size());
    return s;
}

} // namespace

class tst_RapStyl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ErrorHandler m_poprzedni;
    QStringList m_bledy;

    jet::Database baza(const QString& nazwa, bool tylkoOdczyt = false)
    {
        const QString sciezka = m_dir.filePath(nazwa);
        if (!QFile::exists(sciezka))
            StruktonUtworz(sciezka);
        return jet::DBEngine::CreateWorkspace().OpenDatabase(sciezka, false, tylkoOdczyt, QString());
    }

private slots:
    void init()
    {
        m_bledy.clear();
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    }
    void cleanup() { ErrorShowSetHandler(m_poprzedni); }

    // The first reading stores all 25 keys with their defaults and gives the standard style.
    void firstReadStoresDefaults()
    {
        jet::Database db = baza(QStringLiteral("nowa.mdb"));
        RapStylRec s;
        RepStyleRead(s, db);
        const QMap<QString, QString> k = zapisane(db);
        QCOMPARE(k.size(), 25);
        QCOMPARE(k.value(QStringLiteral("RapStandard")), QStringLiteral("1"));
        QCOMPARE(k.value(QStringLiteral("RapRamKolTla")), QStringLiteral("16777215"));
        QCOMPARE(k.value(QStringLiteral("RapLogoMiejsce")), QStringLiteral("Lewy"));
        QCOMPARE(k.value(QStringLiteral("RapElePoleInne")), QString());
        QVERIFY(!s.uzytkownika());
        QCOMPARE(s.RapRamKolTla, 16777215);
        QVERIFY(m_bledy.isEmpty());
        db.Close();
    }

    // Saved and read back field for field; under the standard style only RapStandard is written and the
    // user style saved before comes back when the user returns to it.
    void roundTrip()
    {
        jet::Database db = baza(QStringLiteral("styl.mdb"));
        const RapStylRec zapis = wlasny();
        QVERIFY(RepStyleSave(zapis, db));
        QCOMPARE(zapisane(db).value(QStringLiteral("RapRamKolTla")), QStringLiteral("-2147483642"));
        RapStylRec odczyt;
        RepStyleRead(odczyt, db);
        QVERIFY(odczyt == zapis);

        RapStylRec standard = zapis;
        standard.RapStandard = QStringLiteral("1");
        standard.RapLinieStyl = 0;
        QVERIFY(RepStyleSave(standard, db));
        QCOMPARE(zapisane(db).value(QStringLiteral("RapLinieStyl")), QStringLiteral("4"));
        RepStyleRead(odczyt, db);
        QCOMPARE(odczyt.RapStandard, QStringLiteral("1"));
        QCOMPARE(odczyt.RapLinieStyl, qint16(4));
        QVERIFY(m_bledy.isEmpty());
        db.Close();
    }

    // A value that does not convert, or does not fit its field, leaves the field as it was.
    void badValuesKeepField()
    {
        jet::Database db = baza(QStringLiteral("zle.mdb"));
        RapStylRec s;
        RepStyleRead(s, db);
        db.Execute(QStringLiteral("UPDATE dbpar SET Wartosc = 'abc' WHERE Indpar = 'RapRamStyl'"));
        db.Execute(QStringLiteral("UPDATE dbpar SET Wartosc = '70000' WHERE Indpar = 'RapRamGrub'"));
        db.Execute(QStringLiteral("UPDATE dbpar SET Wartosc = ' 2.5' WHERE Indpar = 'RapLinieStyl'"));
        s.RapRamStyl = 4;
        s.RapRamGrub = 30;
        RepStyleRead(s, db);
        QCOMPARE(s.RapRamStyl, qint16(4));
        QCOMPARE(s.RapRamGrub, qint16(30));
        QCOMPARE(s.RapLinieStyl, qint16(2)); // halves to even
        db.Close();
    }

    // The style in force follows the database: another database's style is never kept.
    void reloadedOnDatabaseChange()
    {
        jet::Database a = baza(QStringLiteral("a.mdb"));
        jet::Database b = baza(QStringLiteral("b.mdb"));
        RepStyleSave(wlasny(), a);
        RapStylRec s;
        RepStyleZapewnij(s, a);
        QVERIFY(s.uzytkownika());
        s.RapLinieStyl = 1; // a change in memory stays while the database stays
        RepStyleZapewnij(s, a);
        QCOMPARE(s.RapLinieStyl, qint16(1));
        RepStyleZapewnij(s, b);
        QVERIFY(!s.uzytkownika());
        a.Close();
        a = baza(QStringLiteral("a.mdb")); // the same file opened again is read again
        RepStyleZapewnij(s, a);
        QVERIFY(s.uzytkownika());
        QCOMPARE(s.RapLinieStyl, qint16(4));
        a.Close();
        b.Close();
    }

    // A key that cannot be written fails the save, reported, and on the connection nothing of it stays.
    void saveFailureWritesNothing()
    {
        const QString sciezka = m_dir.filePath(QStringLiteral("awaria.mdb"));
        StruktonUtworz(sciezka);
        QVERIFY(BaseConnect(sciezka, QString()));
        RapStylRec s;
        RepStyleRead(s, BazaDatabase);
        const QMap<QString, QString> przed = zapisane(BazaDatabase);
        sqlite3* obcy = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(sciezka).constData(), &obcy), SQLITE_OK);
        QCOMPARE(sqlite3_exec(obcy,
                              "CREATE TRIGGER awaria BEFORE UPDATE ON dbpar WHEN NEW.Indpar = 'RapLinieStyl' "
                              "BEGIN SELECT RAISE(ABORT, 'awaria'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(obcy);
        QVERIFY(!RepStyleSave(wlasny(), BazaDatabase));
        QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseParSave")});
        QCOMPARE(zapisane(BazaDatabase), przed);
        BaseDisconnect();
    }

    // A read-only database: the defaults are used without storing them and nothing is saved.
    void readOnlyDatabase()
    {
        baza(QStringLiteral("ro.mdb")).Close();
        jet::Database db = baza(QStringLiteral("ro.mdb"), true);
        RapStylRec s;
        RepStyleRead(s, db);
        QCOMPARE(s.RapStandard, QStringLiteral("1"));
        QCOMPARE(s.RapLogoMiejsce, QStringLiteral("Lewy"));
        QVERIFY(!RepStyleSave(wlasny(), db));
        QVERIFY(zapisane(db).isEmpty());
        QVERIFY(m_bledy.isEmpty());
        db.Close();
    }
};

QTEST_GUILESS_MAIN(tst_RapStyl)
#include "tst_RapStyl.moc"
