#include "PlikBazyFixture.h"

// Napraw on the open database: what is saved and counted, where the original stays, journals beside it.
class TestModSysNaprawa : public PlikBazyFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { pakiet(); }
    void init() { ustaw(); }
    void cleanup() { sprzataj(); }
    void naprawUszkodzona();
    void naprawZHaslem();
    void naprawaTejSamejNazwy();
    void naprawaPlikuZDziennikiem();
    void naprawaZObcymDziennikiem();
    void naprawaBezWidoku();
};

// A damaged file is repaired: every row that can still be read is saved, the rows that cannot are
// counted in the message (without an index only their bounds are known: at least the lost page's one
// row, at most every key of its range), and the original stays once, byte for byte, beside the database
// (nothing in the work folder); the database is open again afterwards. A missing file: nothing at all.
void TestModSysNaprawa::naprawUszkodzona()
{
    BaseDisconnect();
    KonserwacjaUszkodz(m_baza, "wiersz 1000 ");
    QCOMPARE(KonserwacjaWiersze(m_baza), -1);
    const qint64 czytelne = KonserwacjaCzytelne(m_baza, 2000);
    QVERIFY2(czytelne > 1900 && czytelne < 2000, qPrintable(QString::number(czytelne)));
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseReapir(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    const QString oryginal = jedynaKopia(m_baza);
    QVERIFY(!oryginal.isEmpty());
    QCOMPARE(teksty().last(),
             QStringLiteral("Naprawa bazy: Firma.mdb nie odzyskała wszystkich danych. Wiersze, których nie "
                            "udało się odzyskać (tabela: liczba wierszy): kvtest: od 1 do ") +
                 QString::number(2000 - czytelne) +
                 QStringLiteral(". Nienaruszona kopia bazy sprzed naprawy znajduje się w pliku: ") +
                 oryginal + QLatin1Char('.'));
    QCOMPARE(m_desktop->msgBoxes.last().style, Msg::OK | Msg::Exclamation);
    QCOMPARE(KonserwacjaSkrot(oryginal), skrot);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), czytelne);

    m_cmb.pozycje = {{QStringLiteral("Brak"), sciezka(QStringLiteral("Brak.mdb"))}};
    const int przed = m_desktop->msgBoxes.size();
    BaseReapir(m_cmb);
    QCOMPARE(m_desktop->msgBoxes.size(), przed);
}

// A protected database keeps its password through the repair and is reopened with it.
void TestModSysNaprawa::naprawZHaslem()
{
    BaseDisconnect();
    const QString tajna =
        KonserwacjaBaza(sciezka(QStringLiteral("Firma/Tajna.mdb")), 50, QStringLiteral("tajne"));
    otworz(tajna, QStringLiteral("tajne"));
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseReapir(m_cmb);
    // The message names the untouched copy of the file, as the message after a loss does.
    const QString oryginal = jedynaKopia(tajna);
    QVERIFY(!oryginal.isEmpty());
    QCOMPARE(
        teksty().last(),
        QStringLiteral("Operacja naprawy bazy: Tajna.mdb zakończyła się sukcesem. Nienaruszona kopia bazy "
                       "sprzed naprawy znajduje się w pliku: ") +
            oryginal + QLatin1Char('.'));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(tajna), 50);
    try {
        jet::DBEngine::OpenDatabase(tajna, false, true, QStringLiteral("złe")).Close();
        QFAIL("opened with a wrong password");
    } catch (const DzError& e) {
        QCOMPARE(e.number(), jet::ErrWrongPassword);
    }
    jet::DBEngine::OpenDatabase(tajna, false, true, QStringLiteral("tajne")).Close();
}

// Two databases of one name in two folders, each repaired: each message names its own kept original, and
// the later repair leaves the earlier one's as it was.
void TestModSysNaprawa::naprawaTejSamejNazwy()
{
    BaseDisconnect();
    QDir().mkpath(sciezka(QStringLiteral("Druga")));
    const QString druga = KonserwacjaBaza(sciezka(QStringLiteral("Druga/Firma.mdb")));
    const QString znacznik = QStringLiteral("znajduje się w pliku: ");
    QStringList oryginaly;
    QList<QByteArray> skroty;
    for (const QString& plik : {m_baza, druga}) {
        KonserwacjaUszkodz(plik, "wiersz 1000 ");
        skroty << KonserwacjaSkrot(plik);
        otworz(plik);
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        BaseReapir(m_cmb);
        BaseDisconnect();
        const QString tekst = teksty().last();
        QVERIFY2(tekst.contains(znacznik) && tekst.endsWith(QLatin1Char('.')), qPrintable(tekst));
        oryginaly << tekst.mid(tekst.indexOf(znacznik) + znacznik.size()).chopped(1);
    }
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(oryginaly.at(0) != oryginaly.at(1));
    QCOMPARE(KonserwacjaSkrot(oryginaly.at(0)), skroty.at(0));
    QCOMPARE(KonserwacjaSkrot(oryginaly.at(1)), skroty.at(1));
}

// The file, as the repair finds it, with rows left in its log: the one kept copy, beside the database,
// is the file byte for byte with its log and shared memory under matching names.
void TestModSysNaprawa::naprawaPlikuZDziennikiem()
{
    BaseDisconnect();
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_baza).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(
            sqlite3_exec(db, "INSERT INTO kvtest (tekst) VALUES ('w dzienniku')", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    KonserwacjaUszkodz(m_baza, "wiersz 1000 ");
    const auto zDziennikami = [](const QString& plik) {
        QMap<QString, QByteArray> m;
        for (const char* j : {"", "-wal", "-shm", "-journal"})
            if (QFile::exists(plik + QLatin1String(j)))
                m.insert(QLatin1String(j), KonserwacjaSkrot(plik + QLatin1String(j)));
        return m;
    };
    const QMap<QString, QByteArray> zastany = zDziennikami(m_baza);
    QCOMPARE(zastany.size(), 3);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseReapir(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    const QString oryginal = jedynaKopia(m_baza);
    QVERIFY(!oryginal.isEmpty());
    QVERIFY(zDziennikami(oryginal) == zastany);
    QCOMPARE(
        QDir(sciezka(QStringLiteral("Firma"))).entryList({QStringLiteral("Firma przed naprawą *")}).size(),
        3);
    BaseDisconnect();
    // The row of the log is saved.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_baza).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM kvtest WHERE tekst = 'w dzienniku'", -1, &st, nullptr),
        SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const int zDziennika = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QCOMPARE(zDziennika, 1);
}

// Another program's log copied beside the database (a pair restored by hand): Napraw does not apply it;
// the file keeps its rows and the message names where the log was set aside, as found.
void TestModSysNaprawa::naprawaZObcymDziennikiem()
{
    BaseDisconnect();
    const QString inna = sciezka(QStringLiteral("notatki.db"));
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(inna).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(
            sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                         "INSERT INTO notes (body) VALUES ('notatka');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    QVERIFY(QFile::copy(inna + QStringLiteral("-wal"), m_baza + QStringLiteral("-wal")));
    const QByteArray dziennik = KonserwacjaSkrot(m_baza + QStringLiteral("-wal"));
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseReapir(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    const QString oryginal = jedynaKopia(m_baza);
    QVERIFY(!oryginal.isEmpty());
    // The log is kept under a name that says it is another file's.
    const QFileInfo fi(m_baza);
    const QStringList obce =
        fi.dir().entryList({fi.completeBaseName() + QStringLiteral(" dziennik obcy *.mdb-wal")}, QDir::Files);
    QCOMPARE(obce.size(), 1);
    const QString obcy = QDir::toNativeSeparators(fi.dir().filePath(obce.first()));
    QCOMPARE(
        teksty().last(),
        QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem. Nienaruszona kopia bazy "
                       "sprzed naprawy znajduje się w pliku: ") +
            oryginal +
            QStringLiteral(". Plik Firma.mdb-wal znaleziony obok bazy nie należy do niej i nie został "
                           "użyty; zachowano go w pliku: ") +
            obcy + QLatin1Char('.'));
    QCOMPARE(KonserwacjaSkrot(obcy), dziennik);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

// A repair that saves every row but cannot make a view again is no success: the message names the view.
void TestModSysNaprawa::naprawaBezWidoku()
{
    BaseDisconnect();
    QVERIFY(WidokZepsuj(m_baza));
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseReapir(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    const QString tekst = teksty().last();
    QVERIFY2(tekst.startsWith(QStringLiteral("Naprawa bazy: Firma.mdb odzyskała wszystkie wiersze. Nie "
                                             "odtworzono elementów bazy, których opis był uszkodzony: "
                                             "widok „Zestawienie”.")) &&
                 !tekst.contains(QStringLiteral("sukces")),
             qPrintable(tekst));
    QCOMPARE(m_desktop->msgBoxes.last().style, Msg::OK | Msg::Exclamation);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

QTEST_MAIN(TestModSysNaprawa)
#include "tst_ModSysNaprawa.moc"
