#include "../../support/BazaUcieta.h"
#include "BazyFixture.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "KonserwacjaFixture.h"
#include "ModSysBaza.h"
#include "ModSysBazyLista.h"
#include "ModSysForm.h"
#include "ModSysKonserwacja.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "jet/DBEngine.h"
#include "jet/JetErrorNumbers.h"

#include <QCloseEvent>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// A list window that keeps itself open when asked to close (its own question answered Anuluj).
class OknoUparte : public QWidget
{
public:
    OknoUparte() { setObjectName(QStringLiteral("karTest")); }

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

} // namespace

// Restoring from a copy, save as, rename and repair of the open database, through the selector double
// and the scripted desktop.
class TestModSysPlikBazy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void odtworzZZapisanejWersji();
    void odtworzOdmowy_data();
    void odtworzOdmowy();
    void odtworzStarszaStruktura();
    void odtworzBladKroku_data();
    void odtworzBladKroku();

    void zapiszJako();
    void zapiszJakoIstniejacy();

    void zmienNazwe();
    void zmienNazweOdmowy();
    void zmienNazweNaIstniejaca();

    void oknoNieZamkniete_data();
    void oknoNieZamkniete();

    void naprawUszkodzona();
    void naprawZHaslem();
    void naprawaTejSamejNazwy();
    void naprawaPlikuZDziennikiem();
    void naprawaZObcymDziennikiem();
    void naprawaBezWidoku();

    void sprzatanieTylkoNaszych();

private:
    QString sciezka(const QString& nazwa) const { return m_dir->filePath(nazwa); }
    QStringList teksty() const;
    // The one untouched copy a repair of the database left, beside it; empty unless there is exactly
    // one there and none in the work folder.
    QString jedynaKopia(const QString& baza) const;
    void otworz(const QString& plik, const QString& haslo = QString());

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
    SelektorTest m_cmb;
    QString m_baza;
    QString m_robocze;
    QString m_archiwum;
};

void TestModSysPlikBazy::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    FolderPakiet = QStringLiteral(DZ_STRUKTON_DIR);
}

void TestModSysPlikBazy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    m_robocze = sciezka(QStringLiteral("robocze"));
    m_archiwum = sciezka(QStringLiteral("archiwum"));
    QDir().mkpath(m_robocze);
    QDir().mkpath(m_archiwum);
    QDir().mkpath(sciezka(QStringLiteral("Firma")));
    FolderRoboczy = m_robocze;
    FolderArchiwum = m_archiwum;
    // The folder bears the database's name: a rename changes only the file name.
    m_baza = KonserwacjaBaza(sciezka(QStringLiteral("Firma/Firma.mdb")));
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegBaseKeySave(QStringLiteral("Firma"), m_baza);
    otworz(m_baza);
}

void TestModSysPlikBazy::otworz(const QString& plik, const QString& haslo)
{
    BazaLista.clear();
    BazaLista.append(KonserwacjaWpis(plik, haslo));
    m_cmb = SelektorTest();
    m_cmb.pozycje = {{QFileInfo(plik).completeBaseName(), plik}};
    m_cmb.indeks = 0;
    QVERIFY(BaseConnect(plik, haslo));
}

void TestModSysPlikBazy::cleanup()
{
    KonserwacjaHookSet(nullptr);
    QVERIFY(!MousePointerIsBusy());
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

QStringList TestModSysPlikBazy::teksty() const
{
    QStringList t;
    for (const auto& m : m_desktop->msgBoxes)
        t << m.text;
    return t;
}

QString TestModSysPlikBazy::jedynaKopia(const QString& baza) const
{
    const QFileInfo fi(baza);
    const QString wzor = fi.completeBaseName() + QStringLiteral(" przed naprawą *.mdb");
    const QStringList obok = fi.absoluteDir().entryList({wzor}, QDir::Files);
    if (obok.size() != 1 || !QDir(m_robocze).entryList({QStringLiteral("*przed naprawą*")}).isEmpty())
        return QString();
    return fi.absoluteDir().filePath(obok.first());
}

// Restoring keeps the chosen copy, saves the current file into the work folder and reopens; restoring
// then from that saved file (the one the chosen copy would have been written over) brings it back.
void TestModSysPlikBazy::odtworzZZapisanejWersji()
{
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    const QByteArray skrotKopii = KonserwacjaSkrot(kopia);
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QCOMPARE(m_desktop->fileOpens.first().title, QStringLiteral("Odtwórz z kopii: Firma"));
    QCOMPARE(m_desktop->fileOpens.first().fileName, QStringLiteral("Kopia Firma.mdb"));
    QVERIFY(teksty().first().startsWith(QStringLiteral("Aktualna wersja bazy: ") + m_baza +
                                        QStringLiteral(" zostanie zastąpiona kopią: ") + kopia +
                                        QStringLiteral(" z dnia ")));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), m_baza);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 100);
    const QString zapisana = QDir(m_robocze).filePath(QStringLiteral("Firma.mdb"));
    QCOMPARE(KonserwacjaWiersze(zapisana), 2000);
    QCOMPARE(KonserwacjaSkrot(kopia), skrotKopii);

    QVERIFY(BaseConnect(m_baza, QString()));
    m_desktop->fileOpenAnswers = {zapisana};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(KonserwacjaWiersze(zapisana), 100);
    QCOMPARE(teksty().size(), 2);
    // Nothing is left beside the database.
    QCOMPARE(QDir(sciezka(QStringLiteral("Firma")))
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QStringLiteral("odtw")),
             QStringList());
}

void TestModSysPlikBazy::odtworzOdmowy_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("otwarta baza") << "otwarta"
                                  << "Baza archiwalna nie może być aktualną wersją bazy: ";
    QTest::newRow("nie baza") << "tekst"
                              << "nie jest kopią bazy programu";
    QTest::newRow("obca baza") << "obca"
                               << "nie jest kopią bazy programu";
    QTest::newRow("inne hasło") << "haslo"
                                << "nie jest kopią bazy programu";
    QTest::newRow("nowsza struktura") << "nowsza"
                                      << "nie jest kopią bazy programu";
}

// A chosen file that cannot replace the database changes nothing: the database keeps its rows, stays
// open, and the chosen file is untouched.
void TestModSysPlikBazy::odtworzOdmowy()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, komunikat);
    QString wybrana = QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"));
    if (rodzaj == QLatin1String("otwarta")) {
        wybrana = sciezka(QStringLiteral("Firma/../Firma/Firma.MDB"));
    } else if (rodzaj == QLatin1String("tekst")) {
        QFile f(wybrana);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("to nie jest baza");
    } else if (rodzaj == QLatin1String("obca")) {
        jet::DBEngine::CreateDatabase(wybrana).Close();
    } else if (rodzaj == QLatin1String("haslo")) {
        KonserwacjaBaza(wybrana, 10, QStringLiteral("inne"));
    } else {
        KonserwacjaBaza(wybrana, 10);
        BazaWersjaUstaw(wybrana, {SchemaWersjaProgramu.Major + 1, 0});
    }
    const QByteArray skrot = KonserwacjaSkrot(wybrana);
    m_desktop->fileOpenAnswers = {wybrana};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(teksty().last().contains(komunikat), qPrintable(teksty().join('\n')));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    if (rodzaj != QLatin1String("otwarta"))
        QCOMPARE(KonserwacjaSkrot(wybrana), skrot);
    QVERIFY(!QFile::exists(QDir(m_robocze).filePath(QStringLiteral("Firma.mdb"))));
    QVERIFY(m_bledy.isEmpty());
}

// A copy of an older structure is upgraded on its way in; the chosen file keeps its old structure.
void TestModSysPlikBazy::odtworzStarszaStruktura()
{
    const QString wybrana = QDir(m_archiwum).filePath(QStringLiteral("Stara.mdb"));
    BazaUtworz(wybrana, SchemaWersje().front());
    m_desktop->fileOpenAnswers = {wybrana};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(*BazaWersja(m_baza), SchemaWersjaProgramu);
    QCOMPARE(*BazaWersja(wybrana), SchemaWersje().front());
}

void TestModSysPlikBazy::odtworzBladKroku_data()
{
    QTest::addColumn<QString>("krok");
    QTest::newRow("odtworzenie") << "odtworzenie";
    QTest::newRow("zapis") << "zapis";
    QTest::newRow("zamiana") << "zamiana";
}

void TestModSysPlikBazy::odtworzBladKroku()
{
    QFETCH(QString, krok);
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    KonserwacjaHookSet([krok](const QString& k) {
        if (k == krok)
            throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
    });
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QCOMPARE(teksty().size(), 2);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(KonserwacjaWiersze(kopia), 100);
}

// Save as: a name without extension gets ".mdb", the program stays on its database, the copy has every
// row; the own path is refused.
void TestModSysPlikBazy::zapiszJako()
{
    m_desktop->fileSaveAnswers = {QDir(m_archiwum).filePath(QStringLiteral("Nowa"))};
    BaseSaveAs(m_cmb);
    QCOMPARE(m_desktop->fileSaves.first().title, QStringLiteral("Zapisz bazę: Firma jako..."));
    QVERIFY(!m_desktop->fileSaves.first().confirmOverwrite);
    QVERIFY(teksty().isEmpty());
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), m_baza);
    QCOMPARE(KonserwacjaWiersze(QDir(m_archiwum).filePath(QStringLiteral("Nowa.mdb"))), 2000);

    m_desktop->fileSaveAnswers = {QDir(m_archiwum).filePath(QStringLiteral("Druga.MDB"))};
    BaseSaveAs(m_cmb);
    QVERIFY(QFile::exists(QDir(m_archiwum).filePath(QStringLiteral("Druga.mdb"))));

    m_desktop->fileSaveAnswers = {sciezka(QStringLiteral("Firma/./Firma"))};
    BaseSaveAs(m_cmb);
    QCOMPARE(teksty(),
             QStringList{QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + m_baza});
    QVERIFY(m_bledy.isEmpty());
}

// An existing target: the question preselects "Nie"; No leaves it; a target open elsewhere is refused.
void TestModSysPlikBazy::zapiszJakoIstniejacy()
{
    const QString cel = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Cel.mdb")), 10);
    m_desktop->fileSaveAnswers = {cel};
    BaseSaveAs(m_cmb);
    QCOMPARE(m_desktop->msgBoxes.first().text,
             QStringLiteral("Plik o nazwie ") + cel +
                 QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Question | Msg::Default2);
    QCOMPARE(KonserwacjaWiersze(cel), 10);

    jet::Database inne = jet::DBEngine::OpenDatabase(cel);
    m_desktop->fileSaveAnswers = {cel};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseSaveAs(m_cmb);
    QCOMPARE(m_desktop->msgBoxes.last().text,
             QStringLiteral("Aby wykonać kopię bazy wymagane jest zamknięcie "
                            "innych aplikacji korzystających z bazy."));
    inne.Close();
    QCOMPARE(KonserwacjaWiersze(cel), 10);
    m_desktop->fileSaveAnswers = {cel};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseSaveAs(m_cmb);
    QCOMPARE(KonserwacjaWiersze(cel), 2000);
    QVERIFY(BazaPolaczona);
}

// A rename moves the file within its folder (whose name holds the old name), renames the settings key
// with every value, updates the quick list and the selector and reopens the database under its new name.
void TestModSysPlikBazy::zmienNazwe()
{
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    RegSave(klucz, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    RegSave(klucz, QStringLiteral("Kopia data"), QStringLiteral("12.12.2026 10:00:00"));
    QVERIFY(BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Firma")));
    QVERIFY(teksty().isEmpty());

    QVERIFY(BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Zakład 2027")));
    const QString nowa = sciezka(QStringLiteral("Firma/Zakład 2027.mdb"));
    QVERIFY(!QFile::exists(m_baza));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), nowa);
    QCOMPARE(BazaLista.first().Sciezka, nowa);
    QCOMPARE(BazaLista.first().Nazwa, QStringLiteral("Zakład 2027.mdb"));
    QCOMPARE(m_cmb.Value(), nowa);
    QCOMPARE(m_cmb.wybory.last().blokada, true);
    const QString nowyKlucz = RegBaseKeyPath(QStringLiteral("Zakład 2027"));
    QCOMPARE(RegRead(nowyKlucz, QStringLiteral("Kopia dzienna"), QString()), QStringLiteral("1"));
    QCOMPARE(RegRead(nowyKlucz, QStringLiteral("Kopia data"), QString()),
             QStringLiteral("12.12.2026 10:00:00"));
    QCOMPARE(RegRead(nowyKlucz, QStringLiteral("Folder"), QString()), nowa);
    QVERIFY(!RegKeyExists(klucz));
    QCOMPARE(KonserwacjaWiersze(QDir(m_robocze).filePath(QStringLiteral("Firma przed zmianą nazwy.mdb"))),
             2000);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(nowa), 2000);

    // Only the letter case changes.
    QVERIFY(BaseConnect(nowa, QString()));
    QVERIFY(BaseRename(m_cmb, nowa, QStringLiteral("Zakład 2027"), QStringLiteral("ZAKŁAD 2027")));
    QCOMPARE(
        RegRead(RegBaseKeyPath(QStringLiteral("ZAKŁAD 2027")), QStringLiteral("Kopia dzienna"), QString()),
        QStringLiteral("1"));
    QVERIFY(BazaPolaczona);
    QVERIFY(m_bledy.isEmpty());
}

// Bad names, a failing safety copy and a failing rename leave the file under its old name, reopened.
void TestModSysPlikBazy::zmienNazweOdmowy()
{
    for (const char* zla : {"", "../Firma", "a/b", "..", "Firma?"}) {
        QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QString::fromUtf8(zla)));
        QVERIFY(teksty().last().contains(QStringLiteral("jest nieprawidłowa")));
    }
    for (const char* krok : {"kopia", "zmiana nazwy"}) {
        KonserwacjaHookSet([krok](const QString& k) {
            if (k == QLatin1String(krok))
                throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
        });
        QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Nowa")));
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), m_baza);
    }
    QCOMPARE(teksty().at(teksty().size() - 2).left(22), QStringLiteral("Błąd kopiowania pliku:"));
    QVERIFY(teksty().last().startsWith(QStringLiteral("Błąd zmiany nazwy bazy: Firma.")));
    QVERIFY(!QFile::exists(sciezka(QStringLiteral("Firma/Nowa.mdb"))));
    QVERIFY(RegKeyExists(RegBaseKeyPath(QStringLiteral("Firma"))));
    QCOMPARE(m_cmb.Value(), m_baza);
}

// Onto an existing file: No keeps both; a target open elsewhere is refused; Yes replaces it.
void TestModSysPlikBazy::zmienNazweNaIstniejaca()
{
    const QString cel = KonserwacjaBaza(sciezka(QStringLiteral("Firma/Stara.mdb")), 10);
    m_desktop->msgAnswers = {MsgAnswer::No};
    QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Stara")));
    QCOMPARE(m_desktop->msgBoxes.last().style, Msg::YesNo | Msg::Question | Msg::Default2);
    {
        jet::Database inne = jet::DBEngine::OpenDatabase(cel);
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Stara")));
        QVERIFY(teksty().last().contains(QStringLiteral("jest otwarta przez innego użytkownika")));
    }
    QCOMPARE(KonserwacjaWiersze(cel), 10);
    QVERIFY(BazaPolaczona);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    QVERIFY(BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Stara")));
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(cel), 2000);
    QVERIFY(!QFile::exists(m_baza));
}

void TestModSysPlikBazy::oknoNieZamkniete_data()
{
    QTest::addColumn<QString>("operacja");
    QTest::newRow("odtwórz") << QStringLiteral("odtwórz");
    QTest::newRow("zapisz jako") << QStringLiteral("zapisz jako");
    QTest::newRow("napraw") << QStringLiteral("napraw");
}

// A window that refuses to close stops the operation after the windows question: nothing is swapped,
// written or closed, and the program stays on its database.
void TestModSysPlikBazy::oknoNieZamkniete()
{
    QFETCH(QString, operacja);
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    const QString cel = sciezka(QStringLiteral("Nowa.mdb"));
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    QPointer<OknoUparte> okno = new OknoUparte;
    FormLoad(okno);
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->fileSaveAnswers = {cel};
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::Yes};
    if (operacja == QStringLiteral("odtwórz"))
        BaseFromArchiw(m_cmb);
    else if (operacja == QLatin1String("zapisz jako"))
        BaseSaveAs(m_cmb);
    else
        BaseReapir(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(teksty().last().contains(QStringLiteral("wymagane jest zamknięcie wszystkich okien programu")));
    QVERIFY(okno);
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), m_baza);
    BaseDisconnect();
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QVERIFY(!QFile::exists(cel));
    QCOMPARE(QDir(m_robocze).entryList({QStringLiteral("Firma przed naprawą*")}, QDir::Files), QStringList());
    FormUnload(okno);
    delete okno;
}

// A damaged file is repaired: every row that can still be read is saved, the rows that cannot are
// counted in the message (without an index only their bounds are known: at least the lost page's one
// row, at most every key of its range), and the original stays once, byte for byte, beside the database
// (nothing in the work folder); the database is open again afterwards. A missing file: nothing at all.
void TestModSysPlikBazy::naprawUszkodzona()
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
void TestModSysPlikBazy::naprawZHaslem()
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
    QCOMPARE(teksty().last(),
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
void TestModSysPlikBazy::naprawaTejSamejNazwy()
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
void TestModSysPlikBazy::naprawaPlikuZDziennikiem()
{
    BaseDisconnect();
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_baza).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(sqlite3_exec(db, "INSERT INTO kvtest (tekst) VALUES ('w dzienniku')", nullptr, nullptr, nullptr),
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
    QCOMPARE(QDir(sciezka(QStringLiteral("Firma"))).entryList({QStringLiteral("Firma przed naprawą *")}).size(), 3);
    BaseDisconnect();
    // The row of the log is saved.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_baza).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT count(*) FROM kvtest WHERE tekst = 'w dzienniku'", -1, &st, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const int zDziennika = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QCOMPARE(zDziennika, 1);
}

// Another program's log copied beside the database (a pair restored by hand): Napraw does not apply it;
// the file keeps its rows and the message names where the log was set aside, as found.
void TestModSysPlikBazy::naprawaZObcymDziennikiem()
{
    BaseDisconnect();
    const QString inna = sciezka(QStringLiteral("notatki.db"));
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(inna).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(sqlite3_exec(db,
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
    QCOMPARE(teksty().last(),
             QStringLiteral("Operacja naprawy bazy: Firma.mdb zakończyła się sukcesem. Nienaruszona kopia bazy "
                            "sprzed naprawy znajduje się w pliku: ") +
                 oryginal +
                 QStringLiteral(". Plik Firma.mdb-wal znaleziony obok bazy nie należy do niej i nie został "
                                "użyty; zachowano go w pliku: ") +
                 oryginal + QStringLiteral("-wal."));
    QCOMPARE(KonserwacjaSkrot(oryginal + QStringLiteral("-wal")), dziennik);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

// A repair that saves every row but cannot make a view again is no success: the message names the view.
void TestModSysPlikBazy::naprawaBezWidoku()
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

// Every maintenance operation in turn (compacting, archive copy, save as, restore, repair): afterwards the
// folders hold exactly the files expected. The leftovers of a killed run that are this program's go, a
// user's look-alike files (a lock file of another program too) stay, and no temporary or lock file of
// ours is left.
void TestModSysPlikBazy::sprzatanieTylkoNaszych()
{
    const QString firma = sciezka(QStringLiteral("Firma"));
    const QString zapis = sciezka(QStringLiteral("zapis"));
    QDir().mkpath(zapis);
    const auto plik = [](const QString& folder, const QString& nazwa, const QByteArray& tresc) {
        QFile f(QDir(folder).filePath(nazwa));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tresc);
    };
    const auto naszaKopia = [&](const QString& folder, const QString& nazwa) {
        QVERIFY(QFile::copy(m_baza, QDir(folder).filePath(nazwa)));
    };
    for (const QString& folder : {firma, m_robocze, m_archiwum, zapis})
        plik(folder, QStringLiteral(".Firma.mdb.backup.tmp"), "kopia użytkownika");
    plik(firma, QStringLiteral(".Firma.mdb.~dz~Abc123.tmp"), "notatki");
    plik(firma, QStringLiteral("Firma.mdb.lck"), "inny program");
    BaseDisconnect();
    naszaKopia(firma, QStringLiteral("..Firma.mdb.~dz~Aa0001.odtwarzana.~dz~Bb0002.tmp"));
    naszaKopia(firma, QStringLiteral(".Firma.mdb.~dz~Aa0001.odtwarzana"));
    naszaKopia(zapis, QStringLiteral(".Nowa.mdb.~dz~Dd0004.tmp"));

    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseDefrag(m_baza, QString(), true);
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseArchiw(m_baza, QString(), true);
    QVERIFY(BaseConnect(m_baza, QString()));
    m_desktop->fileSaveAnswers = {QDir(zapis).filePath(QStringLiteral("Nowa"))};
    BaseSaveAs(m_cmb);
    m_desktop->fileOpenAnswers = {QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"))};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseReapir(m_cmb);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));

    const auto w = [](const QString& folder) {
        QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        l.sort();
        return l;
    };
    QStringList wFirmie = w(firma);
    QCOMPARE(wFirmie.size(), 5);
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(^Firma przed naprawą \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.mdb$)"))
            .match(wFirmie.takeAt(2))
            .hasMatch(),
        qPrintable(w(firma).join(QLatin1Char('|'))));
    QCOMPARE(wFirmie, QStringList({".Firma.mdb.backup.tmp", ".Firma.mdb.~dz~Abc123.tmp", "Firma.mdb", "Firma.mdb.lck"}));
    QCOMPARE(w(m_archiwum), QStringList({".Firma.mdb.backup.tmp", "Kopia Firma.mdb"}));
    QCOMPARE(w(zapis), QStringList({".Firma.mdb.backup.tmp", "Nowa.mdb"}));
    QCOMPARE(w(m_robocze), QStringList({".Firma.mdb.backup.tmp", "Firma.mdb"}));
    QFile obca(QDir(firma).filePath(QStringLiteral("Firma.mdb.lck")));
    QVERIFY(obca.open(QIODevice::ReadOnly));
    QCOMPARE(obca.readAll(), QByteArray("inny program"));
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

QTEST_MAIN(TestModSysPlikBazy)
#include "tst_ModSysPlikBazy.moc"
