#include "ModSysBazaStrony.h"
#include "PlikBazyFixture.h"
#include "PrzerwanaZmiana.h"
#include "ZabitaSesja.h"

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Napraw on the open database: what is saved and counted, where the original stays, journals beside it.
namespace {

// A count plain SQLite reads from the file alone, read-only (-1 where it cannot be read).
qint64 zwyklaLiczba(const QString& plik, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(plik).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

} // namespace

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
    void naprawaPrzerwanejZmiany_data();
    void naprawaPrzerwanejZmiany();
    void naprawaBezWidoku();
    void naprawaNieWykonana_data();
    void naprawaNieWykonana();
    void defragUszkodzonejProponujeNaprawe();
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

// The file, as the repair finds it, with rows left in its own log (a killed session of the program's
// connection) and damaged since as a disk damages it: the one kept copy, beside the database, is the
// file byte for byte with its log and shared memory under matching names.
void TestModSysNaprawa::naprawaPlikuZDziennikiem()
{
    BaseDisconnect();
    const QByteArray nazwa = QFile::encodeName(m_baza);
    QVERIFY(ZabitaSesja(m_baza, "INSERT INTO kvtest (tekst) VALUES ('w dzienniku')"));
    struct stat przed;
    QCOMPARE(::stat(nazwa.constData(), &przed), 0);
    KonserwacjaUszkodz(m_baza, "wiersz 1000 ");
    const struct timespec czasy[2] = {przed.st_atim, przed.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, nazwa.constData(), czasy, 0), 0);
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
    // Beside it, its lock file: the record that makes the log copied with it its own.
    const QStringList kopia =
        QDir(sciezka(QStringLiteral("Firma"))).entryList({QStringLiteral("Firma przed naprawą *")});
    QCOMPARE(kopia.size(), 4);
    QCOMPARE(kopia.filter(QRegularExpression(QStringLiteral("\\.lck$"))).size(), 1);
    BaseDisconnect();
    // The row of the log is saved.
    QCOMPARE(zwyklaLiczba(m_baza, "SELECT count(*) FROM kvtest WHERE tekst = 'w dzienniku'"), 1);
}

// Another program's log copied beside the database (a pair restored by hand): Napraw neither applies it
// nor reads the file through it; the file keeps its rows and the message names where the log was set
// aside, as found, and that the repair did not read it.
void TestModSysNaprawa::naprawaZObcymDziennikiem()
{
    BaseDisconnect();
    QVERIFY(KonserwacjaDziennikObcy(m_baza, sciezka(QStringLiteral("notatki.db"))));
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
            QStringLiteral(
                ". Obok bazy Firma.mdb leżał dziennik zmian (Firma.mdb-wal), o którym nie wiadomo, skąd "
                "pochodzi. Bazy nie da się odczytać razem z nim, więc zmiany z niego nie zostały przyjęte. "
                "Został odłożony bez zmian jako: ") +
            obcy +
            QStringLiteral(
                ". Naprawa nie odczytała bazy razem z tym dziennikiem: nie wiadomo, czy należy on do "
                "bazy w jej obecnej postaci."));
    QCOMPARE(KonserwacjaSkrot(obcy), dziennik);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

void TestModSysNaprawa::naprawaPrzerwanejZmiany_data()
{
    QTest::addColumn<bool>("pytanie");
    QTest::newRow("nie ma kogo zapytać") << false;
    QTest::newRow("pytanie z domyślną odpowiedzią") << true;
}

// Another program's change of the database interrupted inside its transaction, the file torn but whole,
// its journal of unknown origin: Napraw rolls the change back as SQLite would (the default, asked or not),
// keeping every row as it was before the change and nothing of it, and says so.
void TestModSysNaprawa::naprawaPrzerwanejZmiany()
{
    QFETCH(bool, pytanie);
    BaseDisconnect();
    QVERIFY(PrzerwanaZmiana(m_baza, "UPDATE kvtest SET tekst = 'zmiana ' || id;"));
    QString pytanieTekst;
    if (pytanie) {
        BazaStronyDziennikiUstaw();
        m_desktop->onMsgBox = [&pytanieTekst](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
            if (k.title != QLatin1String("Dziennik zmian"))
                return MsgAnswer::Yes;
            pytanieTekst = k.text;
            // The default button is Tak: the interrupted change rolled back.
            return (k.style & Msg::Default2) ? MsgAnswer::No : MsgAnswer::Yes;
        };
    } else {
        jet::DBEngine::SetLogQuestion({});
        jet::DBEngine::SetLogCheck({});
        m_desktop->msgAnswers = {MsgAnswer::Yes};
    }
    BaseReapir(m_cmb);
    jet::DBEngine::SetLogQuestion({});
    jet::DBEngine::SetLogCheck({});
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    // Asked, the user is told why Tak is the default though the file alone reads whole.
    if (pytanie)
        QVERIFY2(
            pytanieTekst.contains(QStringLiteral("Oba odczyty są całe, a baza odczytana bez dziennika może "
                                                 "zawierać część przerwanej zmiany, więc domyślna "
                                                 "odpowiedź (Tak) cofa tę zmianę.")),
            qPrintable(pytanieTekst));
    QVERIFY(!QFileInfo::exists(m_baza + QStringLiteral("-journal")));
    const QString tekst = teksty().last();
    QVERIFY2(tekst.contains(
                 QStringLiteral("Obok bazy Firma.mdb leżał dziennik zmian (Firma.mdb-journal), o którym "
                                "nie wiadomo, skąd pochodzi. ")) &&
                 tekst.contains(pytanie
                                    ? QStringLiteral("wybrano odpowiedź Tak, więc przerwana zmiana bazy "
                                                     "została według niego cofnięta.")
                                    : QStringLiteral("Nie było kogo zapytać; baza odczytana bez niego może "
                                                     "zawierać część przerwanej zmiany, a razem z nim jest "
                                                     "cała, więc przerwana zmiana bazy została według niego "
                                                     "cofnięta.")),
             qPrintable(tekst));
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(zwyklaLiczba(m_baza, "SELECT count(*) FROM kvtest WHERE tekst LIKE 'zmiana%'"), 0);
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

void TestModSysNaprawa::naprawaNieWykonana_data()
{
    QTest::addColumn<QString>("powod");
    QTest::newRow("plik innego użytkownika") << "właściciel";
    QTest::newRow("baza otwarta gdzie indziej") << "otwarta";
}

// A repair that does not run leaves the file as it was, and nothing says the database was reopened after
// a repair: another user's file is refused naming its owner (it stays his), a file open elsewhere is
// refused as in use and its reopening fails as a plain reopening.
void TestModSysNaprawa::naprawaNieWykonana()
{
    QFETCH(QString, powod);
    BaseDisconnect();
    const QByteArray plik = QFile::encodeName(m_baza);
    jet::Database gdzieIndziej;
    if (powod == QStringLiteral("właściciel"))
        QVERIFY(::chown(plik.constData(), 65534, gid_t(-1)) == 0);
    else
        gdzieIndziej = jet::DBEngine::OpenDatabase(m_baza, true);
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseReapir(m_cmb);
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QStringLiteral("po naprawie")) && !t.contains(QStringLiteral("sukces")),
                 qPrintable(t));
    if (gdzieIndziej) {
        QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseConnect")}); // the reopening's own error
        QCOMPARE(
            teksty().last(),
            QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."));
        gdzieIndziej.Close();
    } else {
        QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseReapir")});
        QCOMPARE(m_numery, QList<long>{jet::ErrNotOwner});
        QVERIFY(BazaPolaczona);
        BaseDisconnect();
        struct stat st;
        QVERIFY(::stat(plik.constData(), &st) == 0 && st.st_uid == 65534);
    }
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QCOMPARE(QDir(sciezka(QStringLiteral("Firma"))).entryList({QStringLiteral("*przed naprawą*")}),
             QStringList());
}

// Compacting a register whose catalogue names a table's type "Table" (its copy would lose that table or
// fail on its indexes) tells the user the register is damaged and offers the repair, which makes the
// table again with every row; no error names the compaction's own tables.
void TestModSysNaprawa::defragUszkodzonejProponujeNaprawe()
{
    BaseDisconnect();
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_baza).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'Table' WHERE "
                              "name IN ('kvkar', 'kvtest'); PRAGMA writable_schema = OFF;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::OK};
    BaseDefrag(m_baza, QString(), true);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QCOMPARE(teksty().size(), 3);
    QCOMPARE(
        teksty().at(1),
        QStringLiteral("Baza: ") + m_baza +
            QStringLiteral(" jest uszkodzona i nie może zostać zdefragmentowana. Naprawa odczyta z pliku "
                           "wszystkie dane, które się zachowały; oryginał pliku zostanie zachowany w "
                           "kopii. Naprawić bazę teraz? Bazę można też naprawić później (menu Baza, "
                           "polecenie Napraw)."));
    QVERIFY(!jedynaKopia(m_baza).isEmpty());
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_baza).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db,
                                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kvkar'",
                                -1, &st, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const int tabele = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QCOMPARE(tabele, 1);
}

QTEST_MAIN(TestModSysNaprawa)
#include "tst_ModSysNaprawa.moc"
