#include "../../support/BazaUcieta.h"
#include "BazyFixture.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazy.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The known databases at start and opening a database file, driven through the selector double, the
// scripted desktop and the real creator tool.
class TestModSysBazy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startTrzyBazy();
    void startReplikaDuplikatyNieaktywna();
    void startBrakPlikuZostaje();

    void otworzAnulowane();
    void otworzNowa();
    void otworzZnanaNoweLogowanie();
    void otworzReplika();
    void otworzUszkodzona_data();
    void otworzUszkodzona();
    void otworzNierozpoznana_data();
    void otworzNierozpoznana();

    void listaWypelniona();
    void selektorVorCombo();

private:
    QString sciezka(const QString& nazwa) const { return m_dir->filePath(nazwa); }
    void znana(const QString& nazwa, const QString& plik, const QString& aktywna = QStringLiteral("1"));
    QStringList klucze() const;
    QStringList teksty() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
    SelektorTest m_cmb;
};

void TestModSysBazy::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestModSysBazy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    FolderPakiet = QStringLiteral(DZ_STRUKTON_DIR);
    FolderBaza = m_dir->path();
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegKeyCreate(BazyDanychKlucz());
    RegParProgSave(QStringLiteral("Baza"), QString());
    BazaLista.clear();
    BazaKlucze.clear();
    m_cmb = SelektorTest();
    UzytIndoso.clear();
}

void TestModSysBazy::cleanup()
{
    // Testing and opening never make anybody the current user: the switch to a database does.
    QVERIFY(UzytIndoso.isEmpty());
    QVERIFY(!MousePointerIsBusy());
    QCOMPARE(m_okno->StatusPanelText(1), QString());
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

void TestModSysBazy::znana(const QString& nazwa, const QString& plik, const QString& aktywna)
{
    RegBaseKeySave(nazwa, plik);
    RegSave(RegBaseKeyPath(nazwa), QStringLiteral("Aktywna"), aktywna);
}

QStringList TestModSysBazy::klucze() const
{
    QStringList nazwy;
    RegEnumKeys(BazyDanychKlucz(), nazwy);
    if (!nazwy.isEmpty())
        nazwy.removeLast();
    return nazwy;
}

QStringList TestModSysBazy::teksty() const
{
    QStringList t;
    for (const auto& m : m_desktop->msgBoxes)
        t << m.text;
    return t;
}

// Start with three known databases besides the usual one: a missing file (its entry removed on the
// user's answer), a file protected by a password (asked for and kept for the connection) and a file of
// an older structure (upgraded by the creator tool). Each database that passes runs its due maintenance;
// the database used last is selected.
void TestModSysBazy::startTrzyBazy()
{
    const QString brak = sciezka(QStringLiteral("Brak.mdb"));
    const QString firma = BazaUtworz(sciezka(QStringLiteral("Firma.mdb")));
    const QString stara = BazaUtworz(sciezka(QStringLiteral("Stara.mdb")), {2, 2});
    const QString tajna =
        BazaUtworz(sciezka(QStringLiteral("Tajna.mdb")), SchemaWersjaProgramu, QStringLiteral("tajne"));
    for (const QString& p : {brak, firma, stara, tajna})
        znana(QFileInfo(p).completeBaseName(), p);
    RegEnumKeys(BazyDanychKlucz(), BazaKlucze);
    RegParProgSave(QStringLiteral("Baza"), QStringLiteral("Firma"));

    KonserwacjaTest konserwacja;
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {QStringLiteral("tajne")};
    // The selector shows the database whose password is asked.
    QStringList pokazane;
    skrypt.przyPytaniu = [&] { pokazane << m_cmb.Pokazana(); };
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes}; // remove Brak, upgrade Stara

    QVERIFY(BaseListRead(m_cmb));
    QCOMPARE(pokazane, QStringList(QStringLiteral("Tajna")));
    QVERIFY(m_cmb.sprawdzana.isEmpty());

    QCOMPARE(teksty().size(), 2);
    QCOMPARE(teksty().at(0),
             QStringLiteral("Brak dostępu do pliku bazy: ") + brak +
                 QStringLiteral(". Sprawdź plik, dysk lub połączenie sieciowe. Usunąć wskazanie "
                                "do bazy?"));
    QCOMPARE(m_desktop->msgBoxes.at(0).style, Msg::YesNo | Msg::Question | Msg::Default2);
    QVERIFY(
        teksty().at(1).startsWith(QStringLiteral("Baza: Stara.mdb posiada strukturę danych w wersji: 2.2.")));
    QCOMPARE(klucze(),
             QStringList({QStringLiteral("Firma"), QStringLiteral("Stara"), QStringLiteral("Tajna")}));
    QCOMPARE(BazaWersja(stara), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(skrypt.opisy, QStringList(QStringLiteral("Tajna")));

    QCOMPARE(m_cmb.teksty(),
             QStringList({QStringLiteral("Firma"), QStringLiteral("Stara"), QStringLiteral("Tajna")}));
    QCOMPARE(BazaLista.size(), 3);
    const QStringList sciezki{firma, stara, tajna};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_cmb.ItemValue(i), sciezki.at(i));
        QCOMPARE(BazaLista.at(i).Sciezka, sciezki.at(i));
        QCOMPARE(BazaLista.at(i).Nazwa, QFileInfo(sciezki.at(i)).fileName());
        QCOMPARE(BazaLista.at(i).Uzytkownik, QStringLiteral("AD"));
        QVERIFY(!BazaLista.at(i).Replika);
        QVERIFY(!BazaLista.at(i).TylkoOdczyt);
    }
    QCOMPARE(BazaLista.at(0).Haslo, QString());
    QCOMPARE(BazaLista.at(2).Haslo, QStringLiteral("tajne"));
    QCOMPARE(m_cmb.Text(), QStringLiteral("Firma"));
    QCOMPARE(konserwacja.wywolania,
             QStringList({QStringLiteral("Defrag|%1|").arg(firma), QStringLiteral("Archiw|%1|").arg(firma),
                          QStringLiteral("Defrag|%1|").arg(stara), QStringLiteral("Archiw|%1|").arg(stara),
                          QStringLiteral("Defrag|%1|tajne").arg(tajna),
                          QStringLiteral("Archiw|%1|tajne").arg(tajna)}));
    QVERIFY(!BazaPolaczona);
    QVERIFY(m_bledy.isEmpty());
}

// A missing file with a replica that may be opened: the replica is listed, without maintenance and
// without any question; a replica that may not be opened asks nothing either. Two entries that point
// to one file give one selector entry, and the maintenance runs for each. An inactive entry is left
// alone. A remembered name that matches nothing leaves the last database added selected.
void TestModSysBazy::startReplikaDuplikatyNieaktywna()
{
    QTemporaryDir replikaFolder;
    const QString replika = BazaUtworz(replikaFolder.filePath(QStringLiteral("Replika Zdalna.mdb")));
    const QString zdalna = QDir(m_dir->path()).filePath(QStringLiteral("siec/Zdalna.mdb"));
    znana(QStringLiteral("Zdalna"), zdalna);
    RegSave(RegBaseKeyPath(QStringLiteral("Zdalna")), QStringLiteral("Replika"), QStringLiteral("1"));
    RegSave(RegBaseKeyPath(QStringLiteral("Zdalna")), QStringLiteral("Replika otworz"), QStringLiteral("1"));
    RegSave(RegBaseKeyPath(QStringLiteral("Zdalna")), QStringLiteral("Replika folder"), replikaFolder.path());
    znana(QStringLiteral("Druga"), QDir(m_dir->path()).filePath(QStringLiteral("siec/Druga.mdb")));
    RegSave(RegBaseKeyPath(QStringLiteral("Druga")), QStringLiteral("Replika"), QStringLiteral("1"));

    const QString firma = BazaUtworz(sciezka(QStringLiteral("Firma.mdb")));
    znana(QStringLiteral("Firma"), firma);
    znana(QStringLiteral("Firma kopia"), firma);
    // Inactive and protected: testing it would ask for its password.
    znana(QStringLiteral("Nieaktywna"),
          BazaUtworz(sciezka(QStringLiteral("Nieaktywna.mdb")), SchemaWersjaProgramu, QStringLiteral("x")),
          QStringLiteral("0"));
    RegEnumKeys(BazyDanychKlucz(), BazaKlucze);
    RegParProgSave(QStringLiteral("Baza"), QStringLiteral("Nieznana"));

    KonserwacjaTest konserwacja;
    HasloSkrypt skrypt;
    QVERIFY(BaseListRead(m_cmb));

    QVERIFY(m_desktop->msgBoxes.isEmpty());
    QVERIFY(skrypt.opisy.isEmpty());
    QVERIFY(skrypt.nieoczekiwane.isEmpty());
    QCOMPARE(m_cmb.teksty(), QStringList({QStringLiteral("Firma"), QStringLiteral("Replika Zdalna")}));
    QCOMPARE(BazaLista.size(), 2);
    QCOMPARE(BazaLista.at(1).Nazwa, QStringLiteral("Replika Zdalna.mdb"));
    QCOMPARE(BazaLista.at(1).Sciezka, replika);
    QVERIFY(BazaLista.at(1).Replika);
    QCOMPARE(m_cmb.Text(), QStringLiteral("Replika Zdalna"));
    QCOMPARE(konserwacja.wywolania,
             QStringList({QStringLiteral("Defrag|%1|").arg(firma), QStringLiteral("Archiw|%1|").arg(firma),
                          QStringLiteral("Defrag|%1|").arg(firma), QStringLiteral("Archiw|%1|").arg(firma)}));
    QCOMPARE(klucze().size(), 5);
}

// No keeps the entry of a missing file for the next start; nothing passed, nothing is selected.
void TestModSysBazy::startBrakPlikuZostaje()
{
    znana(QStringLiteral("Brak"), sciezka(QStringLiteral("Brak.mdb")));
    RegEnumKeys(BazyDanychKlucz(), BazaKlucze);
    m_desktop->msgAnswers = {MsgAnswer::No};

    QVERIFY(!BaseListRead(m_cmb));
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(klucze(), QStringList(QStringLiteral("Brak")));
    QCOMPARE(m_cmb.ListCount(), 0);
    QVERIFY(BazaLista.isEmpty());
}

void TestModSysBazy::otworzAnulowane()
{
    bool menu = false;
    BaseOpenSetMenuBazaEnable([&menu](bool) { menu = true; });
    const QString folder = QDir::currentPath();

    QVERIFY(!BaseOpen(m_cmb));
    QCOMPARE(m_desktop->fileOpens.size(), 1);
    const FileDialogOptions& o = m_desktop->fileOpens.first();
    QCOMPARE(o.title, QStringLiteral("Wskaż bazę danych programu Deruroraz"));
    QCOMPARE(o.initDir, FolderBaza);
    QCOMPARE(o.fileName, QStringLiteral("*.mdb"));
    QCOMPARE(o.filter, QStringLiteral("Baza danych MS Access (*.mdb)|*.mdb"));
    QCOMPARE(m_cmb.ListCount(), 0);
    QVERIFY(BazaLista.isEmpty());
    QVERIFY(!menu);
    QCOMPARE(QDir::currentPath(), folder);
    BaseOpenSetMenuBazaEnable({});
}

// A new file (its extension in capitals) joins the selector and BazaLista and, on Yes, the quick list;
// it is selected without the change handler and connected because nothing was open.
void TestModSysBazy::otworzNowa()
{
    QList<bool> menu;
    BaseOpenSetMenuBazaEnable([&menu](bool on) { menu << on; });
    const QString nowa = BazaUtworz(sciezka(QStringLiteral("Nowa.MDB")));
    m_desktop->fileOpenAnswers = {nowa};
    m_desktop->msgAnswers = {MsgAnswer::Yes};

    QVERIFY(BaseOpen(m_cmb));
    QCOMPARE(teksty(), QStringList(QStringLiteral("Dodać bazę: Nowa do podręcznej listy baz?")));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Question);
    QCOMPARE(RegRead(RegBaseKeyPath(QStringLiteral("Nowa")), QStringLiteral("Folder"), QString()), nowa);
    QCOMPARE(m_cmb.teksty(), QStringList(QStringLiteral("Nowa")));
    QCOMPARE(m_cmb.Value(), nowa);
    QCOMPARE(m_cmb.wybory.size(), 1);
    QVERIFY(m_cmb.wybory.first().blokada);
    QVERIFY(!m_cmb.BlockClick());
    QCOMPARE(BazaLista.size(), 1);
    QCOMPARE(BazaLista.first().Nazwa, QStringLiteral("Nowa.MDB"));
    QCOMPARE(BazaLista.first().Uzytkownik, QStringLiteral("AD"));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), nowa);
    QCOMPARE(menu, QList<bool>({true}));
    BaseOpenSetMenuBazaEnable({});
}

// Opening a file that is listed already adds nothing and asks nothing; its entry takes the new login
// (here the password asked for again), and an open connection is left to the switch.
void TestModSysBazy::otworzZnanaNoweLogowanie()
{
    const QString firma = BazaUtworz(sciezka(QStringLiteral("Firma.mdb")));
    const QString tajna =
        BazaUtworz(sciezka(QStringLiteral("Tajna.mdb")), SchemaWersjaProgramu, QStringLiteral("nowe"));
    m_cmb.AddItem(QStringLiteral("Firma"), firma);
    m_cmb.AddItem(QStringLiteral("Tajna"), tajna);
    BazaLista = {BazaInfo{QStringLiteral("Firma.mdb"), firma, QString(), false, QStringLiteral("AD"), false},
                 BazaInfo{QStringLiteral("Tajna.mdb"), tajna, QStringLiteral("stare"), true,
                          QStringLiteral("JK"), false}};
    m_cmb.indeks = 0;
    QVERIFY(BaseConnect(firma, QString()));
    m_desktop->fileOpenAnswers = {tajna};
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {QStringLiteral("nowe")};
    QStringList pokazane;
    skrypt.przyPytaniu = [&] { pokazane << m_cmb.Pokazana(); };

    QVERIFY(BaseOpen(m_cmb));
    QCOMPARE(pokazane, QStringList(QStringLiteral("Tajna")));
    QVERIFY(m_desktop->msgBoxes.isEmpty());
    QCOMPARE(m_cmb.ListCount(), 2);
    QCOMPARE(m_cmb.ListIndex(), 1);
    QCOMPARE(BazaLista.size(), 2);
    QCOMPARE(BazaLista.at(1).Haslo, QStringLiteral("nowe"));
    QCOMPARE(BazaLista.at(1).Uzytkownik, QStringLiteral("AD"));
    QVERIFY(!BazaLista.at(1).TylkoOdczyt);
    QCOMPARE(BazaDatabase.Name(), firma);
    QCOMPARE(BazaHaslo, QString());
}

void TestModSysBazy::otworzReplika()
{
    const QString replika = BazaUtworz(sciezka(QStringLiteral("Replika Firma.mdb")));
    m_desktop->fileOpenAnswers = {replika};

    QVERIFY(BaseOpen(m_cmb));
    QVERIFY(m_desktop->msgBoxes.isEmpty());
    QCOMPARE(m_cmb.teksty(), QStringList(QStringLiteral("Replika Firma")));
    QCOMPARE(klucze(), QStringList());
    QVERIFY(!BazaLista.first().Replika);
}

void TestModSysBazy::otworzUszkodzona_data()
{
    QTest::addColumn<bool>("naprawic"); // the answer to the offered repair
    QTest::addColumn<bool>("ucieta");   // its last tenth cut, else its header's read version 0
    QTest::newRow("Tak: naprawiona i otwarta") << true << true;
    QTest::newRow("Nie: bez zmian, do naprawy poleceniem Napraw") << false << true;
    QTest::newRow("wersja odczytu 0, Tak: kopia taka, jak plik") << true << false;
}

// Baza > Otwórz of a database with its last tenth cut, or with a read version of 0 in its header: the
// failure names the file and offers its repair, nothing written to it. Tak repairs it (the message names
// the one untouched copy, beside it, byte for byte the file as made) and the file opens as asked, with
// the rows that survived; Nie leaves the file byte for byte as it was, remembered for Napraw.
void TestModSysBazy::otworzUszkodzona()
{
    QFETCH(bool, naprawic);
    QFETCH(bool, ucieta);
    const QString robocze = sciezka(QStringLiteral("robocze"));
    QDir().mkpath(robocze);
    FolderRoboczy = robocze;
    const QString plik = sciezka(QStringLiteral("Ucieta.mdb"));
    if (ucieta) {
        QVERIFY(!BazaUcietaUtworz(plik).isEmpty());
    } else {
        QVERIFY(BazaPrzedmiotyUtworz(plik));
        QFile h(plik);
        QVERIFY(h.open(QIODevice::ReadWrite) && h.seek(19) && h.putChar('\0'));
    }
    QCOMPARE(BazaPrzedmiotow(plik), -1);
    QFile f(plik);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray przed = f.readAll();
    f.close();

    m_desktop->fileOpenAnswers = {plik};
    m_desktop->onMsgBox = [&](const FakeDesktop::MsgBoxCall& m) -> std::optional<MsgAnswer> {
        if (m.text.contains(QStringLiteral("jest uszkodzona")))
            return naprawic ? MsgAnswer::Yes : MsgAnswer::No;
        if (m.text.startsWith(QStringLiteral("Dodać bazę")))
            return MsgAnswer::No;
        return std::nullopt;
    };
    const bool otwarta = BaseOpen(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(!teksty().isEmpty());
    QCOMPARE(
        teksty().first(),
        QStringLiteral("Baza: ") + QDir::toNativeSeparators(plik) +
            QStringLiteral(" jest uszkodzona i nie może zostać otwarta. Naprawa odczyta z pliku wszystkie "
                           "dane, które się zachowały; oryginał pliku zostanie zachowany w kopii. Naprawić "
                           "bazę teraz? Bazę można też naprawić później (menu Baza, polecenie Napraw)."));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Exclamation);
    if (!naprawic) {
        QVERIFY(!otwarta);
        QCOMPARE(teksty().size(), 1);
        QCOMPARE(BazaUszkodzona(), plik);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), przed);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ucieta.mdb")});
        QVERIFY(QDir(robocze).isEmpty());
        BazaUszkodzonaUstaw(QString());
        return;
    }
    QVERIFY(otwarta);
    QVERIFY(BazaUszkodzona().isEmpty());
    // The repair's message names the one untouched copy, beside the database; the work folder holds none.
    QVERIFY(QDir(robocze).isEmpty());
    const QStringList kopie =
        QDir(m_dir->path()).entryList({QStringLiteral("Ucieta przed naprawą *.mdb")}, QDir::Files);
    QCOMPARE(kopie.size(), 1);
    const QString kopia = QDir(m_dir->path()).filePath(kopie.first());
    QVERIFY2(teksty().at(1).endsWith(
                 QStringLiteral("Nienaruszona kopia bazy sprzed naprawy znajduje się w pliku: ") + kopia +
                 QLatin1Char('.')),
             qPrintable(teksty().at(1)));
    QFile k(kopia);
    QVERIFY(k.open(QIODevice::ReadOnly));
    QCOMPARE(k.readAll(), przed);
    QCOMPARE(m_cmb.Value(), plik);
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), plik);
    BaseDisconnect();
    const qint64 przedmioty = BazaPrzedmiotow(plik);
    QVERIFY2(ucieta ? przedmioty > 3000 * 8 / 10 && przedmioty < 3000 : przedmioty == 3000,
             qPrintable(QString::number(przedmioty)));
}

void TestModSysBazy::otworzNierozpoznana_data()
{
    QTest::addColumn<QByteArray>("tresc");
    QByteArray naglowek("SQLite format 3");
    naglowek.append('\0');
    QTest::newRow("nagłówek bazy, strony zniszczone") << naglowek + QByteArray(3 * 4096, '\x5a');
    QTest::newRow("bez nagłówka bazy") << QByteArray(3 * 4096, '\x5a');
}

// Baza > Otwórz of a damaged file in which no table of the program can be found: the message names the
// file and says it cannot be repaired; it never sends the user to Napraw, which cannot act on it. The file
// stays as it was and is not remembered for Napraw.
void TestModSysBazy::otworzNierozpoznana()
{
    QFETCH(QByteArray, tresc);
    const QString plik = sciezka(QStringLiteral("Obca.mdb"));
    QFile f(plik);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(tresc), qint64(tresc.size()));
    f.close();
    m_desktop->fileOpenAnswers = {plik};
    QVERIFY(!BaseOpen(m_cmb));
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QCOMPARE(teksty().size(), 1);
    QVERIFY2(teksty().first().startsWith(QStringLiteral("Plik: ") + QDir::toNativeSeparators(plik) +
                                         QStringLiteral(" nie jest bazą danych programu ")),
             qPrintable(teksty().first()));
    QVERIFY(!teksty().first().contains(QStringLiteral("Napraw")));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::OK | Msg::Exclamation);
    QVERIFY(BazaUszkodzona().isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), tresc);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Obca.mdb")});
}

void TestModSysBazy::listaWypelniona()
{
    BazaLista = {BazaInfo{QStringLiteral("Firma.mdb"), QStringLiteral("/d/Firma.mdb"), {}, false, {}, false},
                 BazaInfo{QStringLiteral("Replika Firma.mdb"),
                          QStringLiteral("/r/Replika Firma.mdb"),
                          {},
                          false,
                          {},
                          true}};
    m_cmb.AddItem(QStringLiteral("stara"), QStringLiteral("/x.mdb"));

    BaseListFill(m_cmb);
    QCOMPARE(m_cmb.pozycje, (QList<QPair<QString, QString>>{
                                {QStringLiteral("Firma"), QStringLiteral("/d/Firma.mdb")},
                                {QStringLiteral("Replika Firma"), QStringLiteral("/r/Replika Firma.mdb")}}));
}

// The main window's VorCombo behind the interface: BlockClick keeps the change event back.
void TestModSysBazy::selektorVorCombo()
{
    VorCombo combo;
    VorComboBazaSelektor cmb(&combo);
    QSignalSpy zmiany(&combo, &VorCombo::ValueChanged);
    cmb.AddItem(QStringLiteral("Firma"), QStringLiteral("/d/Firma.mdb"));
    cmb.AddItem(QStringLiteral("Kadry"), QStringLiteral("/d/Kadry.mdb"));
    zmiany.clear();

    cmb.SetBlockClick(true);
    cmb.SetValue(QStringLiteral("/d/Kadry.mdb"));
    cmb.SetBlockClick(false);
    QCOMPARE(zmiany.size(), 0);
    QCOMPARE(cmb.ListIndex(), 1);
    QCOMPARE(cmb.Text(), QStringLiteral("Kadry"));

    cmb.SetText(QStringLiteral("Firma"));
    QCOMPARE(zmiany.size(), 1);
    QCOMPARE(cmb.Value(), QStringLiteral("/d/Firma.mdb"));
    QCOMPARE(cmb.ItemText(1), QStringLiteral("Kadry"));
    QCOMPARE(cmb.ItemValue(1), QStringLiteral("/d/Kadry.mdb"));
    // A database being checked is shown without choosing it.
    cmb.Sprawdzana(QStringLiteral("Tajna"));
    QCOMPARE(combo.ShownText(), QStringLiteral("Tajna"));
    QCOMPARE(cmb.Text(), QStringLiteral("Firma"));
    cmb.Sprawdzana(QString());
    QCOMPARE(combo.ShownText(), QStringLiteral("Firma"));
    QCOMPARE(zmiany.size(), 1);
    cmb.Clear();
    QCOMPARE(cmb.ListCount(), 0);
    QCOMPARE(cmb.Value(), QString());
}

QTEST_MAIN(TestModSysBazy)
#include "tst_ModSysBazy.moc"
