// A register in a shared folder with the sticky bit (as /tmp) where another login left his files beside
// it, which its owner may not move or remove. A log the program would move aside opens the register
// read-only as it stands, naming the log, and nothing claims another cause; after his crash, once his log
// is applied, later openings read only what they need. Work is counted in bytes the process reads
// (/proc/self/io), not timed. The owner is the test's root without his power over others' files.
#include "BazaUcieta.h"
#include "BazyFixture.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazaStrony.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "PrzerwanaZmiana.h"
#include "TestFileSystem.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

class TestModSysLepkiFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jegoDziennik_data();
    void jegoDziennik();

private:
    QTemporaryDir m_wzor; // the register, made once
    QString m_wzorBaza;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_baza;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QList<long> m_bledy;
    QStringList m_opisy; // the errors' descriptions
    ErrorHandler m_poprzedni;
    uid_t m_on = 0;
    gid_t m_jegoGrupa = 0;
};

namespace {

constexpr int Przedmioty = 40000;

qint64 liczba(const QString& baza, const QString& sql)
{
    jet::Database db = jet::DBEngine::OpenDatabase(baza, false, true);
    return db.OpenRecordset(sql, jet::dbOpenSnapshot).Fields(0).Value().toLongLong();
}

QByteArray zawartosc(const QString& plik)
{
    QFile f(plik);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestModSysLepkiFolder::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QVERIFY(ProcessIo("rchar") >= 0);
    m_wzorBaza = m_wzor.filePath(QStringLiteral("Firma.mdb"));
    BazaUtworz(m_wzorBaza);
    jet::Database db = jet::DBEngine::OpenDatabase(m_wzorBaza);
    db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Grupa')"));
    db.Execute(
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < ?) "
                       "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Cenazak, Numkvi, "
                       "Numser, Miesiac, Rok) SELECT 1, 'Przedmiot ' & i, 1, 1, 0, 1, 10, i & '/2024', "
                       "'S' & i, 0, 0 FROM c"),
        {Przedmioty});
    db.Close();
    QVERIFY2(QFileInfo(m_wzorBaza).size() > 4 * 1024 * 1024, "the register is too small to tell reads apart");
}

void TestModSysLepkiFolder::init()
{
    if (!OtherLogin(m_on, m_jegoGrupa))
        QSKIP("no second login on this machine (not root, or useradd refused): another login's files "
              "cannot be made");
    m_dir = std::make_unique<QTemporaryDir>();
    if (!OthersReach(m_dir->path()))
        QSKIP("the test folder lies under a folder other logins cannot search (a private checkout): "
              "another login cannot work there");
    // The shared folder is his, open to everyone, with the sticky bit; the register is the owner's, and
    // everyone may write it.
    const QByteArray folder = QFile::encodeName(m_dir->path());
    QVERIFY(::chmod(folder.constData(), 01777) == 0);
    QVERIFY(::chown(folder.constData(), m_on, m_jegoGrupa) == 0);
    m_baza = m_dir->filePath(QStringLiteral("Firma.mdb"));
    QVERIFY(QFile::copy(m_wzorBaza, m_baza));
    QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0666) == 0);
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_opisy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString&, const ErrInfo& e) {
        m_bledy << e.Number;
        m_opisy << e.Description;
    });
    RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    RegSave(ProgramKey, BazaStronyLimitNazwa, QString::number(BazaStronyLimitDomyslny));
    UzytIndoso = QStringLiteral("XX");
}

void TestModSysLepkiFolder::cleanup()
{
    if (!m_okno)
        return;
    QVERIFY(!MousePointerIsBusy());
    BaseDisconnect();
    BazaUszkodzonaUstaw(QString());
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
    m_desktop = nullptr;
    m_okno = nullptr;
}

void TestModSysLepkiFolder::jegoDziennik_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::newRow("jego dziennik innej bazy") << QStringLiteral("obcy");
    QTest::newRow("jego awaria") << QStringLiteral("awaria");
    QTest::newRow("jego przerwana zmiana innym programem") << QStringLiteral("przerwana");
}

void TestModSysLepkiFolder::jegoDziennik()
{
    QFETCH(QString, rodzaj);
    const qint64 rozmiar = QFileInfo(m_baza).size();
    const QString wal = m_baza + (rodzaj == QStringLiteral("przerwana") ? QStringLiteral("-journal")
                                                                        : QStringLiteral("-wal"));
    RunAsOtherLogin(m_on, m_jegoGrupa, [&] {
        if (rodzaj == QStringLiteral("przerwana")) {
            // His plain SQLite change of her prices, interrupted with pages of it in the register.
            QVERIFY(PrzerwanaZmiana(m_baza, "UPDATE kvkar SET Cenazak = 11 WHERE Indkvi < 3000;"));
        } else if (rodzaj == QStringLiteral("obcy")) {
            // His notes, in WAL mode, their log never written into them, copied beside the register.
            const QString notatki = m_dir->filePath(QStringLiteral("notatki.db"));
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(notatki).constData(), &db), SQLITE_OK);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            QCOMPARE(sqlite3_exec(db,
                                  "PRAGMA journal_mode = WAL; CREATE TABLE notes (body TEXT);"
                                  "INSERT INTO notes VALUES ('notatka');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
            QVERIFY(QFile::copy(notatki + QStringLiteral("-wal"), wal));
        } else {
            // His session on the register, killed after its last commit.
            QVERIFY(BazaZabitaSesja(m_baza, QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Jego praca')")));
        }
    });
    QVERIFY(QFileInfo(wal).size() > 0);
    const QByteArray jego = zawartosc(wal);

    RunAsOwnerOnly([&] {
        QString haslo;
        bool tylkoOdczyt = false;
        QString uzytkownik;
        const qint64 przed = ProcessIo("rchar");
        QVERIFY(BaseCheck(m_baza, haslo, tylkoOdczyt, uzytkownik, false, true, true));
        const qint64 odczyt = ProcessIo("rchar") - przed;
        if (rodzaj == QStringLiteral("przerwana")) {
            // Opened to be read as SQLite reads it, his change rolled back in the reading; the one error
            // told says the register holds his interrupted change and who can finish it. Again at the next
            // opening: nothing of the torn file is ever shown.
            QVERIFY(tylkoOdczyt);
            QCOMPARE(m_bledy, QList<long>{jet::ErrForeignLogKept});
            QVERIFY2(
                m_opisy.first().contains(QStringLiteral("To dziennik wycofania przerwanej zmiany bazy")) &&
                    m_opisy.first().contains(QStringLiteral("poproś użytkownika ") +
                                             QString::fromLocal8Bit(::getpwuid(m_on)->pw_name) +
                                             QStringLiteral(" (właściciela dziennika) lub administratora "
                                                            "o otwarcie bazy w programie")),
                qPrintable(m_opisy.first()));
            QVERIFY(m_desktop->msgBoxes.isEmpty());
            QCOMPARE(zawartosc(wal), jego);
            for (int i = 0; i < 2; ++i) {
                QVERIFY(BaseConnect(m_baza, QString(), true));
                for (const auto& [sql, n] :
                     {std::pair{QStringLiteral("SELECT count(*) FROM kvkar"), qint64(Przedmioty)},
                      {QStringLiteral("SELECT count(*) FROM kvkar WHERE Cenazak = 11"), qint64(0)}})
                    QCOMPARE(
                        BazaDatabase.OpenRecordset(sql, jet::dbOpenSnapshot).Fields(0).Value().toLongLong(),
                        n);
                BaseDisconnect();
            }
            QCOMPARE(zawartosc(wal), jego);
            return;
        }
        if (rodzaj == QStringLiteral("obcy")) {
            // Opened to be read, as it stands: the one error told names the log that stays; no other
            // cause is claimed.
            QVERIFY(tylkoOdczyt);
            QCOMPARE(m_bledy, QList<long>{jet::ErrForeignLogKept});
            QVERIFY(m_desktop->msgBoxes.isEmpty());
            QCOMPARE(zawartosc(wal), jego);
            QVERIFY(BaseConnect(m_baza, QString(), true));
            QCOMPARE(BazaDatabase.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), jet::dbOpenSnapshot)
                         .Fields(0)
                         .Value()
                         .toLongLong(),
                     qint64(Przedmioty));
            BaseDisconnect();
            return;
        }
        // His crash is a reason to read the whole register once; his log is applied.
        QVERIFY(!tylkoOdczyt);
        QVERIFY2(m_bledy.isEmpty(), qPrintable(QString::number(m_bledy.value(0))));
        QVERIFY2(odczyt >= rozmiar, qPrintable(QStringLiteral("%1 of %2 bytes").arg(odczyt).arg(rozmiar)));
        QCOMPARE(liczba(m_baza, QStringLiteral("SELECT count(*) FROM swgkv WHERE Nazwa = 'Jego praca'")), 1);
        // The owner's work, saved and closed cleanly.
        QVERIFY(BaseConnect(m_baza, QString(), false));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Moja praca')"));
        BaseDisconnect();
        // What he left the owner cannot remove; it no longer looks like a register left open.
        QVERIFY(QFileInfo::exists(wal));
        QVERIFY(QFileInfo::exists(m_baza + QStringLiteral(".lck")));
        for (int i = 0; i < 2; ++i) {
            const qint64 znowu = ProcessIo("rchar");
            QVERIFY(BaseCheck(m_baza, haslo, tylkoOdczyt, uzytkownik, false, true, true));
            const qint64 potem = ProcessIo("rchar") - znowu;
            QVERIFY2(potem < rozmiar / 10, qPrintable(QStringLiteral("%1 of %2 bytes").arg(potem).arg(rozmiar)));
            QCOMPARE(BazaStronyPowod(m_baza), QString());
        }
        QVERIFY(m_desktop->msgBoxes.isEmpty());
        QCOMPARE(liczba(m_baza, QStringLiteral("SELECT count(*) FROM swgkv WHERE Nazwa LIKE '* praca'")), 2);
    });
}

QTEST_MAIN(TestModSysLepkiFolder)
#include "tst_ModSysLepkiFolder.moc"
