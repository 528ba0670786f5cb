/*
 * Builds each test's world inside a temporary directory. The constructor creates and connects a
 * database file, sets the global user to "JK" with level "E+W", routes reported errors into bledy,
 * and makes a new register current. The destructor undoes these in reverse. The helpers write
 * registers, items, attachments and workers straight into the tables, bypassing the code under
 * test. stan and liczba read any query back as text or a number for comparison. awaria must always
 * be paired with awariaKoniec, because both share the single raw connection m_obcy.
 */
#pragma once

#include "../database/FakeMainWindowUser.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"

#include <sqlite3.h>

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

// A fresh database with the program's tables, a user who may edit, a current register of kind "S", a
// scripted desktop and a recorder of reported errors.
class PrzedmiotyFixture
{
public:
    PrzedmiotyFixture()
    {
        RegPakietKeyCreate();
        RegPakietKeyOpen();
        m_sciezka = m_dir.filePath(QStringLiteral("przedmioty.mdb"));
        // The file is built at the temporary path before BaseConnect opens it. The destructor
        // disconnects before the members are destroyed, and m_dir is declared first so it is
        // destroyed last, which means the file is closed before its directory is removed.
        StruktonUtworz(m_sciezka);
        BaseConnect(m_sciezka, QString());
        // Items saved through the card record these initials; tst_PrzedmiotDane expects "JK" in
        // Indoso.
        UzytIndoso = QStringLiteral("JK");
        UzytPoziom = QStringLiteral("E+W");
        // Only the procedure name is kept, so tests can require bledy to stay empty. The handler
        // that was in place before is stored and restored by the destructor.
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { bledy << proc; });
        rejestrBiezacy(rejestr(QStringLiteral("S")));
    }
    ~PrzedmiotyFixture()
    {
        BaseDisconnect();
        // Clears the global current register so that nothing left over points into the database
        // that was just closed.
        RejestrBiezacy = {};
        ErrorShowSetHandler(m_poprzedni);
    }

    // A register with automatic numbers by the template; yearly unless told otherwise.
    qint32 rejestr(const QString& rodzaj, const QString& szablon = QStringLiteral("Numer/Rok[4]"),
                   bool miesieczna = false, bool grupa = false, bool automat = true)
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("swrkv"), jet::dbOpenTable);
        rs.AddNew();
        // The key is read after AddNew but before Update, so the name can include it, e.g.
        // "Rejestr 3" for key 3.
        const qint32 klucz = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
        rs.Fields(QStringLiteral("nazwa")) = QStringLiteral("Rejestr %1").arg(klucz);
        rs.Fields(QStringLiteral("Rodzaj")) = rodzaj;
        rs.Fields(QStringLiteral("NumSzablon")) = szablon;
        rs.Fields(QStringLiteral("NumAuto")) = automat;
        rs.Fields(QStringLiteral("NumMiesieczna")) = miesieczna;
        rs.Fields(QStringLiteral("NumGrupa")) = grupa;
        rs.Update();
        rs.Close();
        return klucz;
    }

    // Rebuilds the global current register from defaults, filling in only the key and the kind
    // read from swrkv. The register must already exist.
    static void rejestrBiezacy(qint32 indrkv)
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT Rodzaj FROM swrkv WHERE Indrkv = ?"), {indrkv}, jet::dbOpenSnapshot);
        RejestrBiezacy = {};
        RejestrBiezacy.Indrkv = indrkv;
        RejestrBiezacy.Rodzaj = rs.Fields(0).Value().toString();
        rs.Close();
    }

    // Defaults describe a plain item: named "Przedmiot", owner 0, no parent, the current register,
    // a Null number, no purchase date, no group and a quantity of 1.
    struct Item
    {
        QString nazwa = QStringLiteral("Przedmiot");
        qint32 wlasciciel = 0;
        qint32 parent = 0;
        qint32 rejestr = 0; // 0: the current one
        jet::Value numkvi = jet::Value::null();
        QDate datazak;
        qint32 grupa = 0;
        double ilosc = 1;
    };

    qint32 przedmiot(const Item& p)
    {
        jet::Recordset rs =
            BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = 0"));
        rs.AddNew();
        const qint32 klucz = rs.Fields(QStringLiteral("Indkvi")).Value().toInt();
        rs.Fields(QStringLiteral("Indrkv")) = p.rejestr ? p.rejestr : RejestrBiezacy.Indrkv;
        rs.Fields(QStringLiteral("Nazwa")) = p.nazwa;
        rs.Fields(QStringLiteral("Indpra")) = p.wlasciciel;
        // A value of 0 is stored as Null, so tests can check for "Parent Is Null".
        rs.Fields(QStringLiteral("Parent")) = p.parent ? jet::Value(p.parent) : jet::Value::null();
        rs.Fields(QStringLiteral("Numkvi")) = p.numkvi;
        // The serial number is unique per key, e.g. "S-12" for key 12.
        rs.Fields(QStringLiteral("Numser")) = QStringLiteral("S-%1").arg(klucz);
        rs.Fields(QStringLiteral("Ilosc")) = p.ilosc;
        rs.Fields(QStringLiteral("Indgkv")) = p.grupa ? jet::Value(p.grupa) : jet::Value::null();
        // Month and year mirror the purchase date. Without a date both are 0, and the numbering
        // tests rely on year 0 never matching a yearly scope.
        if (p.datazak.isValid()) {
            rs.Fields(QStringLiteral("Datazak")) = p.datazak;
            rs.Fields(QStringLiteral("Miesiac")) = p.datazak.month();
            rs.Fields(QStringLiteral("Rok")) = p.datazak.year();
        } else {
            rs.Fields(QStringLiteral("Miesiac")) = 0;
            rs.Fields(QStringLiteral("Rok")) = 0;
        }
        rs.Update();
        rs.Close();
        return klucz;
    }

    qint32 przedmiot(const QString& nazwa, qint32 wlasciciel, qint32 parent = 0)
    {
        Item p;
        p.nazwa = nazwa;
        p.wlasciciel = wlasciciel;
        p.parent = parent;
        return przedmiot(p);
    }

    void zalacznik(qint32 item, qint32 rej = 0)
    {
        // The attachment is tied to the item by its register and by its key written as text, e.g.
        // item 12 gives Numer '12'.
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dblnk (Kartoteka, Tablica, Rejestr, Numer, Pozycja, "
                           "Nazwa, Plik) VALUES ('R', 'KVKAR', ?, ?, 0, 'plik', '/tmp/plik')"),
            {rej ? rej : RejestrBiezacy.Indrkv, QString::number(item)});
    }

    qint32 pracownik(const QString& nazwisko)
    {
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES (?, 'Jan')"),
                             {nazwisko});
        // The new worker is taken to be the one with the highest key.
        return qint32(liczba(QStringLiteral("SELECT Max(indpra) FROM swpra")));
    }

    // The user may only view the register.
    static void tylkoPodglad(qint32 indrkv)
    {
        // The parameter name includes the fixture user's initials "JK". For register 3 the value
        // saved is "3p,".
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString::number(indrkv) + "p,"));
    }

    // Owner and parent of an item: "owner/parent" (parent "" for Null).
    static QString gdzie(qint32 item)
    {
        // In the query, & joins values as text and treats Null as empty. An item of owner 5 with
        // no parent gives "5/", and one under item 12 gives "5/12".
        return stan(QStringLiteral("SELECT indpra & '/' & parent FROM kvkar WHERE indkvi = %1").arg(item));
    }

    // Every row of items and attachments as text, for comparing states.
    static QString wszystko()
    {
        // Rows are sorted by key, so two snapshots of unchanged tables produce identical text.
        return stan(QStringLiteral("SELECT * FROM kvkar ORDER BY indkvi")) + u'\n' +
               stan(QStringLiteral("SELECT * FROM dblnk ORDER BY Serial")) + u'\n' +
               stan(QStringLiteral("SELECT * FROM swpra ORDER BY indpra"));
    }

    static QString stan(const QString& sql)
    {
        QStringList wiersze;
        // Fields are joined with '|' and rows with a newline, e.g. "A|7\nB|7". An empty result
        // gives "".
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, QList<jet::Value>{}, jet::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList pola;
            for (int i = 0; i < rs.FieldCount(); ++i)
                pola << rs.Fields(i).Value().toString();
            wiersze << pola.join(u'|');
        }
        rs.Close();
        return wiersze.join(u'\n');
    }

    static qint64 liczba(const QString& sql, const QList<jet::Value>& p = {})
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, p, jet::dbOpenSnapshot);
        // Only the first column of the first row is read.
        const qint64 n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        return n;
    }

    // Makes every write of the statement kind ("INSERT", "UPDATE", "DELETE") on the table fail when the
    // condition on the row holds, through a second connection, as another program could.
    void awaria(const char* rodzaj, const char* tabela, const QString& warunek)
    {
        const QByteArray plik = m_sciezka.toUtf8();
        // This raw SQLite handle works outside the jet layer. It stays open until awariaKoniec,
        // and the fixed trigger name means only one failure can be armed at a time. A condition of
        // "1" makes every such write fail.
        QCOMPARE(sqlite3_open(plik.constData(), &m_obcy), SQLITE_OK);
        const QByteArray sql = QStringLiteral("CREATE TRIGGER awaria BEFORE %1 ON %2 WHEN %3 BEGIN "
                                              "SELECT RAISE(ABORT, 'awaria'); END")
                                   .arg(QLatin1String(rodzaj), QLatin1String(tabela), warunek)
                                   .toUtf8();
        QCOMPARE(sqlite3_exec(m_obcy, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void awariaKoniec()
    {
        // Drops the trigger and closes the second connection, so the writes that follow succeed
        // again.
        QCOMPARE(sqlite3_exec(m_obcy, "DROP TRIGGER awaria", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(m_obcy);
        m_obcy = nullptr;
    }

    QString sciezka() const { return m_sciezka; }

    FakeDesktop desktop;
    FakeMainWindowUser uzytkownik;
    QStringList bledy;

private:
    QTemporaryDir m_dir;
    QString m_sciezka;
    ErrorHandler m_poprzedni;
    sqlite3* m_obcy = nullptr;
};
