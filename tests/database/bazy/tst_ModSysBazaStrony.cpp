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
#include "jet/dao/Workspace.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <sqlite3.h>

// The full read of a register's pages on its opening: only with a reason, bounded, with its progress.
// Work is counted in bytes the process reads (/proc/self/io), not timed.
class TestModSysBazaStrony : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void odczytNaOtwarciu_data();
    void odczytNaOtwarciu();
    void niedokonczone_data();
    void niedokonczone();
    void uszkodzenieZnalezione_data();
    void uszkodzenieZnalezione();
    void uszkodzenieCalegoPliku_data();
    void uszkodzenieCalegoPliku();
    void limitPrzerywaSprawdzanieTabeli();
    void naprawaZOdlozonymDziennikiem();
    void uszkodzonaZachowanaJakZastana_data();
    void uszkodzonaZachowanaJakZastana();
    void pytanieODziennikPoOknieOdczytu_data();
    void pytanieODziennikPoOknieOdczytu();
    void dziennikKopiiNieCaly_data();
    void dziennikKopiiNieCaly();
    void przerwanyOdczytDziennika_data();
    void przerwanyOdczytDziennika();

private:
    // The main window's progress bar, every value it showed.
    class Okno : public FakeMainWindow
    {
    public:
        void ProgressSetValue(int value) override
        {
            wartosci << value;
            teksty << StatusPanelText(1);
            FakeMainWindow::ProgressSetValue(value);
        }
        QList<int> wartosci;
        QStringList teksty; // the status text at each value
    };

    // A copy of the large register with the reason the case names made beside it or in the settings.
    QString przygotuj(const QString& powod);
    bool sprawdz(const QString& plik)
    {
        return BaseCheck(plik, m_haslo, m_tylkoOdczyt, m_uzytkownik, true, true, true);
    }
    // Checks plik answering the offer of the repair with naprawic (other messages with OK); gives the
    // check's result and how often the repair was offered.
    std::pair<bool, int> sprawdzZOferta(const QString& plik, bool naprawic)
    {
        m_desktop->onMsgBox = [naprawic](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
            if (k.text.contains(QStringLiteral(" jest uszkodzona ")))
                return naprawic ? MsgAnswer::Yes : MsgAnswer::No;
            return MsgAnswer::OK;
        };
        const bool wynik = sprawdz(plik);
        int oferty = 0;
        for (const auto& k : m_desktop->msgBoxes)
            oferty += k.text.contains(QStringLiteral(" jest uszkodzona ")) ? 1 : 0;
        return {wynik, oferty};
    }

    QTemporaryDir m_wzor; // the large register, made once
    QString m_duza;
    std::unique_ptr<QTemporaryDir> m_dir;
    Okno* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
    QString m_haslo;
    bool m_tylkoOdczyt = false;
    QString m_uzytkownik;
};

namespace {

constexpr int Przedmioty = 40000;

void wypelnij(const QString& sciezka, int przedmioty)
{
    jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
    db.Execute(QStringLiteral("INSERT INTO swrkv (Nazwa, Rodzaj) VALUES ('Sprzęt', 'L')"));
    db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Grupa')"));
    db.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES ('Stan')"));
    db.Execute(
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < ?) "
                       "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Cenazak, "
                       "Numkvi, Numser, Miesiac, Rok) SELECT 1, 'Przedmiot ' & i, 1, 1, 0, 1, 10, "
                       "i & '/2024', 'S' & i, 0, 0 FROM c"),
        {przedmioty});
    db.Close();
}

} // namespace

void TestModSysBazaStrony::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QVERIFY(ProcessIo("rchar") >= 0);
    m_duza = m_wzor.filePath(QStringLiteral("Duza.mdb"));
    BazaUtworz(m_duza);
    wypelnij(m_duza, Przedmioty);
    QVERIFY(!QFileInfo::exists(m_duza + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(m_duza + QStringLiteral(".lck")));
    QVERIFY2(QFileInfo(m_duza).size() > 4 * 1024 * 1024, "the register is too small to tell reads apart");
}

void TestModSysBazaStrony::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new Okno;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    RegSave(ProgramKey, BazaStronyLimitNazwa, QString::number(BazaStronyLimitDomyslny));
    UzytIndoso = QStringLiteral("XX");
    m_haslo.clear();
}

void TestModSysBazaStrony::cleanup()
{
    QVERIFY(!MousePointerIsBusy());
    QCOMPARE(m_bledy, QStringList());
    BazaUszkodzonaUstaw(QString());
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

QString TestModSysBazaStrony::przygotuj(const QString& powod)
{
    const QString p = m_dir->filePath(QStringLiteral("Firma.mdb"));
    // The program's own copy: a register it wrote whole, whose content it knows.
    try {
        jet::DBEngine::CopyFile(m_duza, p);
    } catch (const DzError&) {
        return QString();
    }
    if (powod == QStringLiteral("blokada po przerwanym programie")) {
        if (!BazaPorzuc(p))
            return QString();
    } else if (powod == QStringLiteral("własny dziennik -wal")) {
        // The file and its log as the program killed after its last commit left them.
        if (!BazaZabitaSesja(p, QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Ostatnia praca')")))
            return QString();
    } else if (powod == QStringLiteral("uszkodzenie spotkane w pracy")) {
        // Damage met by an earlier run: its memory outlives that run.
        BazaUszkodzonaUstaw(p);
        BazaUszkodzonaUstaw(QString());
    } else if (powod == QStringLiteral("niedokończone sprawdzanie")) {
        BazaStronyPowodUstaw(p, BazaStronyPowody::Niedokonczone);
    }
    return p;
}

void TestModSysBazaStrony::odczytNaOtwarciu_data()
{
    QTest::addColumn<QString>("powod");
    QTest::addColumn<bool>("calosc");
    QTest::newRow("zamknięta poprawnie") << QString() << false;
    QTest::newRow("blokada po przerwanym programie")
        << QStringLiteral("blokada po przerwanym programie") << true;
    QTest::newRow("uszkodzenie spotkane w pracy") << QStringLiteral("uszkodzenie spotkane w pracy") << true;
    QTest::newRow("niedokończone sprawdzanie") << QStringLiteral("niedokończone sprawdzanie") << true;
}

// A register closed cleanly is read only as far as its opening needs, whatever its size; with a reason
// every page is read once, its progress shown, and a check that passes forgets the reason.
void TestModSysBazaStrony::odczytNaOtwarciu()
{
    QFETCH(QString, powod);
    QFETCH(bool, calosc);
    const QString p = przygotuj(powod);
    QVERIFY(!p.isEmpty());
    const qint64 rozmiar = QFileInfo(p).size();

    const qint64 przed = ProcessIo("rchar");
    QVERIFY(sprawdz(p));
    const qint64 odczyt = ProcessIo("rchar") - przed;

    QVERIFY(m_desktop->msgBoxes.isEmpty());
    QCOMPARE(BazaStronyPowod(p), QString());
    if (calosc) {
        QVERIFY2(odczyt >= rozmiar, qPrintable(QStringLiteral("%1 of %2 bytes").arg(odczyt).arg(rozmiar)));
        // The bar counts the file's pages, up to the last, with the check's text beside it.
        QCOMPARE(m_okno->ProgressMaximum(), int(rozmiar / 4096));
        QVERIFY(m_okno->wartosci.contains(m_okno->ProgressMaximum()));
        for (const QString& tekst : std::as_const(m_okno->teksty))
            QCOMPARE(tekst, QStringLiteral("Sprawdzanie bazy: Firma.mdb... (proszę czekać)"));
        // Once passed, the next opening reads as a clean one.
        const qint64 znowu = ProcessIo("rchar");
        QVERIFY(sprawdz(p));
        QVERIFY(ProcessIo("rchar") - znowu < rozmiar / 10);
    } else {
        QVERIFY2(odczyt < rozmiar / 10,
                 qPrintable(QStringLiteral("%1 of %2 bytes").arg(odczyt).arg(rozmiar)));
        QVERIFY(m_okno->wartosci.isEmpty());
    }
}

void TestModSysBazaStrony::niedokonczone_data()
{
    QTest::addColumn<QString>("powod");
    QTest::addColumn<bool>("sprawdzana");
    QTest::newRow("zamknięta poprawnie") << QString() << false;
    QTest::newRow("blokada po przerwanym programie")
        << QStringLiteral("blokada po przerwanym programie") << true;
    QTest::newRow("własny dziennik -wal") << QStringLiteral("własny dziennik -wal") << true;
    QTest::newRow("uszkodzenie spotkane w pracy") << QStringLiteral("uszkodzenie spotkane w pracy") << true;
}

// A check that cannot finish within its limit calls the file neither sound nor damaged: the register
// opens, the user is told, and the reason stays for the next opening. Without a reason nothing is read.
void TestModSysBazaStrony::niedokonczone()
{
    QFETCH(QString, powod);
    QFETCH(bool, sprawdzana);
    const QString p = przygotuj(powod);
    QVERIFY(!p.isEmpty());
    RegSave(ProgramKey, BazaStronyLimitNazwa, QStringLiteral("1"));

    QVERIFY(sprawdz(p));
    QCOMPARE(BazaUszkodzona(), QString());
    if (!sprawdzana) {
        QVERIFY(m_desktop->msgBoxes.isEmpty());
        QCOMPARE(BazaStronyPowod(p), QString());
        return;
    }
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QVERIFY(m_desktop->msgBoxes.first().text.contains(QStringLiteral(" nie zostało ukończone ")));
    QVERIFY(
        m_desktop->msgBoxes.first().text.contains(QStringLiteral("nie wiadomo, czy baza jest uszkodzona")));
    QCOMPARE(BazaStronyPowod(p), BazaStronyPowody::Niedokonczone);
    // The next opening, with time enough, finishes it.
    RegSave(ProgramKey, BazaStronyLimitNazwa, QString::number(BazaStronyLimitDomyslny));
    QVERIFY(sprawdz(p));
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(BazaStronyPowod(p), QString());
}

void TestModSysBazaStrony::uszkodzenieZnalezione_data()
{
    QTest::addColumn<bool>("naprawic");
    QTest::newRow("naprawa odrzucona") << false;
    QTest::newRow("naprawa przyjęta") << true;
}

// With a reason, a damaged page of the items table that the opening itself never reads is found before
// the register is taken and the repair is offered once. Declined, the file is refused and remembered;
// repaired, it opens, and the reason goes with the damage.
void TestModSysBazaStrony::uszkodzenieZnalezione()
{
    QFETCH(bool, naprawic);
    const QString p = przygotuj(QStringLiteral("blokada po przerwanym programie"));
    QVERIFY(!p.isEmpty());
    // A leaf of the items table: none of its rows is read by the opening itself.
    QVERIFY(LiscWyzeruj(p, QStringLiteral("kvkar"), 10));
    const auto [wynik, oferty] = sprawdzZOferta(p, naprawic);
    QCOMPARE(wynik, naprawic);
    QCOMPARE(oferty, 1);
    QCOMPARE(BazaUszkodzona(), naprawic ? QString() : p);
    QCOMPARE(BazaStronyPowod(p), naprawic ? QString() : BazaStronyPowody::Uszkodzenie);
}

void TestModSysBazaStrony::uszkodzenieCalegoPliku_data()
{
    QTest::addColumn<QString>("uszkodzenie");
    QTest::addColumn<bool>("naprawic");
    QTest::newRow("wolna lista wskazuje żywy liść") << QStringLiteral("wolna lista") << false;
    QTest::newRow("liść w dwóch tabelach") << QStringLiteral("dwie tabele") << false;
    QTest::newRow("wolna lista, naprawa przyjęta") << QStringLiteral("wolna lista") << true;
}

// Damage that no tree read alone shows (a free page that is a live leaf, a leaf of two tables) is found by
// the check run for damage met at work: the reason stays and the repair is offered; a repair ends it.
void TestModSysBazaStrony::uszkodzenieCalegoPliku()
{
    QFETCH(QString, uszkodzenie);
    QFETCH(bool, naprawic);
    const QString p = przygotuj(QStringLiteral("uszkodzenie spotkane w pracy"));
    QVERIFY(!p.isEmpty());
    if (uszkodzenie == QStringLiteral("wolna lista")) {
        QVERIFY(WolnaListaZywaStrona(p, QStringLiteral("kvkar")));
    } else {
        jet::Database db = jet::DBEngine::OpenDatabase(p);
        // Two dictionaries of one shape: each reads the other's rows as its own.
        for (const QString& slownik : {QStringLiteral("swgkv"), QStringLiteral("swskv")})
            db.Execute(
                QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < "
                               "3000) INSERT INTO %1 (Nazwa) SELECT 'N' & i FROM c")
                    .arg(slownik));
        db.Close();
        QVERIFY(LiscDwochTabel(p, QStringLiteral("swgkv"), QStringLiteral("swskv")));
    }
    QCOMPARE(BazaStronyPowod(p), BazaStronyPowody::Uszkodzenie);
    const auto [wynik, oferty] = sprawdzZOferta(p, naprawic);
    QCOMPARE(wynik, naprawic);
    QCOMPARE(oferty, 1);
    QCOMPARE(BazaStronyPowod(p), naprawic ? QString() : BazaStronyPowody::Uszkodzenie);
    if (naprawic)
        QCOMPARE(jet::DBEngine::CheckMark(p), 0);
}

// The limit stops the check inside one table's tree, where SQLite's check calls no progress handler: a
// check on a new connection reads the whole file, one stopped at its limit reads a part of it.
void TestModSysBazaStrony::limitPrzerywaSprawdzanieTabeli()
{
    const QString p = m_dir->filePath(QStringLiteral("jedna tabela.db"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE t(a INTEGER PRIMARY KEY, b BLOB); CREATE INDEX ib ON t(b);"
                          "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300000) "
                          "INSERT INTO t SELECT i, printf('%060d', i) FROM c;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    const qint64 rozmiar = QFileInfo(p).size();

    struct Wynik
    {
        bool cala;
        qint64 odczyt;
        qint64 ms;
    };
    const auto sprawdzPlik = [&](int limit, QList<int>* postep) {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database plik = ws.InspectDatabase(p);
        QElapsedTimer t;
        t.start();
        const qint64 przed = ProcessIo("rchar");
        Wynik w{};
        w.cala = plik.CheckPages(limit, [postep](int gotowe, int) {
            if (postep)
                *postep << gotowe;
        });
        w.odczyt = ProcessIo("rchar") - przed;
        w.ms = t.elapsed();
        plik.Close();
        ws.Close();
        return w;
    };
    QList<int> postep;
    const Wynik caly = sprawdzPlik(-1, &postep);
    QVERIFY(caly.cala);
    // The progress moves with the pages read, inside the one table's tree too: from none to every page
    // of the file, never back.
    QVERIFY2(postep.size() > 2,
             qPrintable(QStringLiteral("%1 values in %2 ms").arg(postep.size()).arg(caly.ms)));
    QCOMPARE(postep.first(), 0);
    QCOMPARE(postep.last(), int(rozmiar / 4096));
    QVERIFY(std::is_sorted(postep.begin(), postep.end()));
    QVERIFY(postep.at(postep.size() - 2) > 0);
    QVERIFY2(
        caly.odczyt >= rozmiar * 9 / 10,
        qPrintable(QStringLiteral("%1 of %2 bytes in %3 ms").arg(caly.odczyt).arg(rozmiar).arg(caly.ms)));

    // A tenth of the whole check's time; the pages it reads then are in memory and read faster, so the part
    // read is bounded loosely: a check the limit does not stop reads the whole file.
    const Wynik przerwany = sprawdzPlik(int(std::max<qint64>(1, caly.ms / 10)), nullptr);
    QVERIFY(!przerwany.cala);
    QVERIFY2(przerwany.odczyt < rozmiar * 3 / 4, qPrintable(QStringLiteral("%1 of %2 bytes in %3 ms of %4 ms")
                                                                .arg(przerwany.odczyt)
                                                                .arg(rozmiar)
                                                                .arg(przerwany.ms)
                                                                .arg(caly.ms)));
}

// The register's own log beside a register damaged after the crash (in a leaf the log does not give and in
// the last leaf of the items, which the log wrote): the file is no longer the content the log was written
// for, so the opening sets the log aside; the repair offered reads the register with it all the same (the
// record names it as the register's current log, and damage does not make it another's) and keeps that
// reading, which loses fewer rows, saying so: the work the log holds comes in.
void TestModSysBazaStrony::naprawaZOdlozonymDziennikiem()
{
    const QString p = m_dir->filePath(QStringLiteral("Firma.mdb"));
    QVERIFY(QFile::copy(m_duza, p));
    QVERIFY(BazaZabitaSesja(p, QStringLiteral("UPDATE kvkar SET Nazwa = 'Ostatnia praca' WHERE Indkvi = "
                                              "(SELECT Max(Indkvi) FROM kvkar)")));
    QVERIFY(LiscWyzeruj(p, QStringLiteral("kvkar"), 10));
    QVERIFY(LiscWyzeruj(p, QStringLiteral("kvkar"), -1));
    const auto [wynik, oferty] = sprawdzZOferta(p, true);
    QVERIFY(wynik);
    QCOMPARE(oferty, 1);
    const QFileInfo fi(p);
    const QStringList odlozone =
        fi.dir().entryList({fi.completeBaseName() + QStringLiteral(" dziennik obcy *.mdb-wal")}, QDir::Files);
    QCOMPARE(odlozone.size(), 1);
    const QString odlozony = QDir::toNativeSeparators(fi.dir().filePath(odlozone.first()));
    bool powiedziane = false;
    for (const auto& k : m_desktop->msgBoxes)
        powiedziane =
            powiedziane ||
            k.text.contains(QStringLiteral("Został odłożony bez zmian jako: ") + odlozony +
                            QStringLiteral(". Naprawa odczytała bazę także razem z tym dziennikiem, "
                                           "zapisanym przez program dla tej bazy. Odczyt razem z "
                                           "nim traci mniej wierszy"));
    QVERIFY2(powiedziane, qPrintable(m_desktop->msgBoxes.last().text));
    jet::Database db = jet::DBEngine::OpenDatabase(p, false, true);
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Count(*) FROM kvkar WHERE Nazwa = 'Ostatnia praca'"), jet::dbOpenSnapshot);
    QCOMPARE(rs.Fields(0).Value().toInt(), 1);
}

void TestModSysBazaStrony::uszkodzonaZachowanaJakZastana_data()
{
    QTest::addColumn<bool>("naprawic");
    QTest::newRow("naprawa od razu") << true;
    QTest::newRow("naprawa odłożona") << false;
}

// Damage found on opening (read whole as the register was left open): the repair offered at once keeps
// the register as found, byte for byte, before anything marks it; declined, the reason goes into the file
// and goes with it.
void TestModSysBazaStrony::uszkodzonaZachowanaJakZastana()
{
    QFETCH(bool, naprawic);
    const QString p = przygotuj(QStringLiteral("blokada po przerwanym programie"));
    QVERIFY(!p.isEmpty());
    QVERIFY(LiscWyzeruj(p, QStringLiteral("kvkar"), 10));
    const auto skrot = [](const QString& plik) {
        QFile f(plik);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QByteArray zastana = skrot(p);
    const auto [wynik, oferty] = sprawdzZOferta(p, naprawic);
    QCOMPARE(oferty, 1);
    const QFileInfo fi(p);
    const QStringList kopie =
        fi.dir().entryList({fi.completeBaseName() + QStringLiteral(" przed naprawą *.mdb")}, QDir::Files);
    if (naprawic) {
        QVERIFY(wynik);
        QCOMPARE(kopie.size(), 1);
        QCOMPARE(skrot(fi.dir().filePath(kopie.first())), zastana);
        QCOMPARE(BazaStronyPowod(p), QString());
    } else {
        QVERIFY(!wynik);
        QVERIFY(kopie.isEmpty());
        QCOMPARE(jet::DBEngine::CheckMark(p), 1);
        QCOMPARE(BazaStronyPowod(p), BazaStronyPowody::Uszkodzenie);
    }
}

void TestModSysBazaStrony::pytanieODziennikPoOknieOdczytu_data()
{
    QTest::addColumn<QString>("przebieg");
    QTest::newRow("odczyt skończony przed pytaniem") << QStringLiteral("skończony");
    QTest::newRow("pytanie w trakcie odczytu") << QStringLiteral("w trakcie");
    QTest::newRow("otwarcie bazy z dziennikiem nieznanego pochodzenia") << QStringLiteral("otwarcie");
}

// The question about a log of unknown origin after the reading's progress window was really shown: the
// window is closed and deleted before the question is shown, and nothing is deleted inside the question's
// own event loop; the program's own dialog code, then the whole way from the opening of a register.
void TestModSysBazaStrony::pytanieODziennikPoOknieOdczytu()
{
    QFETCH(QString, przebieg);
    // The windows shown, by name.
    struct Pokazane : QObject
    {
        QStringList nazwy;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                nazwy << o->objectName();
            return false;
        }
    } pokazane;
    qApp->installEventFilter(&pokazane);
    const auto oknoOdczytu = [] {
        QList<QWidget*> okna;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("frmDziennikOdczyt"))
                okna << w;
        return okna;
    };
    int pytania = 0;
    bool oknoPrzyPytaniu = false;
    m_desktop->onMsgBox = [&](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
        if (k.title != QLatin1String("Dziennik zmian"))
            return MsgAnswer::OK;
        ++pytania;
        oknoPrzyPytaniu = !oknoOdczytu().isEmpty();
        // The question's window runs an event loop of its own: what is deferred happens inside it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
        return MsgAnswer::No;
    };
    if (przebieg == QLatin1String("otwarcie")) {
        const QString p = m_dir->filePath(QStringLiteral("Firma.mdb"));
        QVERIFY(QFile::copy(m_duza, p));
        // Work left by a session killed after its commit, its origin no longer known (no lock file).
        QVERIFY(
            BazaZabitaSesja(p, QStringLiteral("UPDATE kvkar SET Numser = 'Z' & Indkvi WHERE Indkvi < 2000")));
        QVERIFY(QFile::remove(p + QStringLiteral(".lck")));
        BazaStronyDziennikiUstaw();
        jet::DBEngine::OpenDatabase(p, false, true).Close();
        QCOMPARE(jet::DBEngine::TakeSetAsideLogs().size(), 1);
    } else {
        QVERIFY(BazaStronyDziennikPostep(0, 1000));
        // Past the window's delay, the reading far from its end: the window is shown.
        QTest::qWait(600);
        QVERIFY(BazaStronyDziennikPostep(10, 1000));
        QVERIFY2(pokazane.nazwy.contains(QStringLiteral("frmDziennikOdczyt")),
                 qPrintable(pokazane.nazwy.join(',')));
        if (przebieg == QStringLiteral("skończony"))
            BazaStronyDziennikPostep(1000, 1000);
        jet::LogChanges zmiany;
        zmiany.file = m_dir->filePath(QStringLiteral("Firma.mdb"));
        zmiany.log = zmiany.file + QStringLiteral("-wal");
        zmiany.aloneWhole = zmiany.withWhole = true;
        QCOMPARE(BazaStronyDziennikPytanie(zmiany), jet::LogReading::Alone);
    }
    qApp->removeEventFilter(&pokazane);
    QCOMPARE(pytania, 1);
    QVERIFY(!oknoPrzyPytaniu);
    QTest::qWait(20);
    QVERIFY(oknoOdczytu().isEmpty());
    QCOMPARE(m_okno->StatusPanelText(1), QString());
}

void TestModSysBazaStrony::dziennikKopiiNieCaly_data()
{
    QTest::addColumn<bool>("naprawic");
    QTest::newRow("naprawa od razu") << true;
    QTest::newRow("naprawa odłożona") << false;
}

// Tak to a log of unknown origin whose reading with the register is not whole (the -wal of a copy used on
// after the register itself changed): the question says so and makes Nie the default; taken anyway, the
// repair is offered at once; declined, the reason is kept, so that the next opening checks the register.
void TestModSysBazaStrony::dziennikKopiiNieCaly()
{
    QFETCH(bool, naprawic);
    const QString p = m_dir->filePath(QStringLiteral("Firma.mdb"));
    const QString kopia = m_dir->filePath(QStringLiteral("Kopia.mdb"));
    QVERIFY(QFile::copy(m_duza, p));
    QVERIFY(QFile::copy(m_duza, kopia));
    jet::DBEngine::OpenDatabase(p).Execute(
        QStringLiteral("UPDATE kvkar SET Nazwa = 'R' & Indkvi WHERE Indkvi <= 20000"));
    QVERIFY(BazaZabitaSesja(kopia,
                            QStringLiteral("UPDATE kvkar SET Nazwa = 'T' & Indkvi WHERE Indkvi BETWEEN 19000 "
                                           "AND 19600")));
    QVERIFY(QFile::copy(kopia + QStringLiteral("-wal"), p + QStringLiteral("-wal")));
    int pytania = 0;
    int oferty = 0;
    m_desktop->onMsgBox = [&](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
        if (k.title == QLatin1String("Dziennik zmian")) {
            ++pytania;
            return MsgAnswer::Yes;
        }
        if (k.text.contains(QStringLiteral(" jest uszkodzona "))) {
            ++oferty;
            return naprawic ? MsgAnswer::Yes : MsgAnswer::No;
        }
        return MsgAnswer::OK;
    };
    const bool wynik = sprawdz(p);
    QCOMPARE(pytania, 1);
    const auto& pytanie = m_desktop->msgBoxes.first();
    QCOMPARE(pytanie.style, Msg::YesNo | Msg::Question | Msg::Default2);
    QVERIFY2(pytanie.text.contains(QStringLiteral("\nBaza odczytana bez dziennika jest cała")) &&
                 pytanie.text.contains(QStringLiteral("\nBaza odczytana razem z dziennikiem NIE jest cała")),
             qPrintable(pytanie.text));
    QCOMPARE(oferty, 1);
    QCOMPARE(wynik, naprawic);
    if (!naprawic)
        QCOMPARE(BazaStronyPowod(p), BazaStronyPowody::Uszkodzenie);
}

void TestModSysBazaStrony::przerwanyOdczytDziennika_data()
{
    QTest::addColumn<QString>("dziennik");
    QTest::addColumn<int>("chwila");     // the progress (of 1000) at which Przerwij is pressed
    QTest::addColumn<bool>("doOdczytu"); // stopped before the default reading is known
    // The reading with the question: both readings checked where the log touches them in its first quarter,
    // both verdicts known at its end, then both compared. Once they are known the default is.
    for (const auto& [chwila, wal, journal] :
         {std::tuple{0, true, true}, {100, true, true}, {350, false, false}, {700, false, false}}) {
        QTest::newRow(qPrintable(QStringLiteral("-wal nieznanego pochodzenia, Przerwij przy %1").arg(chwila)))
            << QStringLiteral("-wal") << chwila << wal;
        QTest::newRow(
            qPrintable(QStringLiteral("przerwana zmiana innego programu, Przerwij przy %1").arg(chwila)))
            << QStringLiteral("-journal") << chwila << journal;
    }
}

// Przerwij pressed at any moment of the reading of a log of unknown origin: the register is taken as the
// default reading would take it, or, where that is not known yet, it opens read-only as it stands, the
// one error told saying the reading was stopped; the log stays untouched for the next opening, and the
// register's items are all there to be read.
void TestModSysBazaStrony::przerwanyOdczytDziennika()
{
    QFETCH(QString, dziennik);
    QFETCH(int, chwila);
    QFETCH(bool, doOdczytu);
    const QString p = m_dir->filePath(QStringLiteral("Firma.mdb"));
    QVERIFY(QFile::copy(m_duza, p));
    if (dziennik == QLatin1String("-wal")) {
        // The program's own work, its lock file gone: of unknown origin.
        QVERIFY(
            BazaZabitaSesja(p, QStringLiteral("UPDATE kvkar SET Numser = 'Z' & Indkvi WHERE Indkvi < 2000")));
        QVERIFY(QFile::remove(p + QStringLiteral(".lck")));
    } else {
        // Prices changed in place: the torn register passes SQLite's check.
        QVERIFY(PrzerwanaZmiana(p, "UPDATE kvkar SET Cenazak = 11 WHERE Indkvi < 3000;"));
    }
    const QString log = p + dziennik;
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bajty = f.readAll();
    f.close();
    QList<ErrInfo> bledy;
    ErrorShowSetHandler([&bledy](const QString&, const ErrInfo& e) { bledy << e; });
    // Przerwij in the window of the reading, once its bar reaches the moment.
    int przerwane = 0;
    QTimer przerwij;
    przerwij.setInterval(0);
    connect(&przerwij, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* okno = qobject_cast<QProgressDialog*>(w);
            if (okno && okno->objectName() == QLatin1String("frmDziennikOdczyt") && !przerwane &&
                okno->value() >= chwila) {
                okno->cancel();
                ++przerwane;
            }
        }
    });
    przerwij.start();
    m_desktop->onMsgBox = [](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
        return k.title == QLatin1String("Dziennik zmian") ? MsgAnswer::Yes : MsgAnswer::OK;
    };
    const bool wynik = sprawdz(p);
    przerwij.stop();
    QCOMPARE(przerwane, 1);
    QVERIFY(wynik);
    QCOMPARE(m_tylkoOdczyt, doOdczytu);
    for (const auto& k : m_desktop->msgBoxes)
        QVERIFY2(k.title != QLatin1String("Dziennik zmian"), "nothing is asked once the reading was stopped");
    QStringList teksty;
    for (const auto& k : m_desktop->msgBoxes)
        teksty << k.text;
    if (doOdczytu) {
        // The one error: the log stays, the reading was stopped; the register as it stands.
        QCOMPARE(bledy.size(), 1);
        QCOMPARE(bledy.first().Number, jet::ErrForeignLogKept);
        QVERIFY2(bledy.first().Description.contains(QStringLiteral("Odczyt bazy razem z nim przerwano")) &&
                     !bledy.first().Description.contains(QStringLiteral("folderze")),
                 qPrintable(bledy.first().Description));
        QFile po(log);
        QVERIFY(po.open(QIODevice::ReadOnly));
        QCOMPARE(po.readAll(), bajty);
        QVERIFY(BaseConnect(p, m_haslo, true));
    } else {
        QVERIFY2(bledy.isEmpty(), qPrintable(bledy.value(0).Description));
        QVERIFY(!QFileInfo::exists(log));
        QCOMPARE(teksty.size(), 1);
        QVERIFY2(teksty.first().contains(QStringLiteral("Odczyt bazy razem z nim przerwano")),
                 qPrintable(teksty.first()));
        QVERIFY(BaseConnect(p, m_haslo, false));
        // A hot journal's interrupted change is rolled back; a -wal's changes are not taken.
        QCOMPARE(BazaDatabase
                     .OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar WHERE Numser LIKE 'Z*' OR "
                                                   "Cenazak = 11"),
                                    jet::dbOpenSnapshot)
                     .Fields(0)
                     .Value()
                     .toLongLong(),
                 0LL);
    }
    // Every item there to be read.
    QCOMPARE(BazaDatabase.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), jet::dbOpenSnapshot)
                 .Fields(0)
                 .Value()
                 .toLongLong(),
             qint64(Przedmioty));
    BaseDisconnect();
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
}

QTEST_MAIN(TestModSysBazaStrony)
#include "tst_ModSysBazaStrony.moc"
