// A reason to check a register whole goes with the register: through the database menu's commands that
// copy, restore or rename it, and through a rename, a hard link or a copy made outside the program. The
// opening of the file it reached checks it, and the check that passes ends the reason there.
#include "ModSysBazaStrony.h"
#include "ModSysUzytkownik.h"
#include "PlikBazyFixture.h"

#include <unistd.h>

class TestModSysBazaPowod : public PlikBazyFixture
{
    Q_OBJECT

    // The main window, with every status text it showed.
    class Okno : public FakeMainWindow
    {
    public:
        void StatusPanelSetText(int panel, const QString& text) override
        {
            teksty << text;
            FakeMainWindow::StatusPanelSetText(panel, text);
        }
        QStringList teksty;
    };

    Okno* okno() const { return static_cast<Okno*>(m_okno); }

private slots:
    void initTestCase() { pakiet(); }
    void init()
    {
        ustaw();
        delete m_okno;
        m_okno = new Okno;
        // The opening logs the administrator in without his dialog.
        RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        UzytIndoso = QStringLiteral("XX");
    }
    void cleanup()
    {
        BazaUszkodzonaUstaw(QString());
        sprzataj();
    }

    void powodIdzieZBaza_data();
    void powodIdzieZBaza();
    void plikBezZapisu();
};

void TestModSysBazaPowod::powodIdzieZBaza_data()
{
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("wynik"); // the file the register reached
    QTest::newRow("Zmień nazwę") << QStringLiteral("Zmień nazwę") << QStringLiteral("Firma/Nowa.mdb");
    QTest::newRow("Zapisz jako") << QStringLiteral("Zapisz jako") << QStringLiteral("zapis/Nowa.mdb");
    QTest::newRow("Utwórz kopię") << QStringLiteral("Utwórz kopię")
                                  << QStringLiteral("archiwum/Kopia Firma.mdb");
    QTest::newRow("Otwórz kopię") << QStringLiteral("Otwórz kopię") << QStringLiteral("Firma/Firma.mdb");
    QTest::newRow("zmiana nazwy poza programem")
        << QStringLiteral("rename") << QStringLiteral("Firma/Inna.mdb");
    QTest::newRow("przeniesienie poza programem")
        << QStringLiteral("rename") << QStringLiteral("zapis/Inna.mdb");
    QTest::newRow("dowiązanie twarde") << QStringLiteral("link") << QStringLiteral("zapis/Dowiazana.mdb");
    QTest::newRow("kopia poza programem") << QStringLiteral("copy") << QStringLiteral("zapis/Skopiowana.mdb");
}

void TestModSysBazaPowod::powodIdzieZBaza()
{
    QFETCH(QString, droga);
    QFETCH(QString, wynik);
    QDir().mkpath(sciezka(QStringLiteral("zapis")));
    const QString kopia = QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"));
    // Damage met at work in the register (in the copy that is to be restored).
    const QString zrodlo = droga == QStringLiteral("Otwórz kopię") ? KonserwacjaBaza(kopia, 10) : m_baza;
    BazaUszkodzonaUstaw(zrodlo);
    BazaUszkodzonaUstaw(QString());
    QCOMPARE(BazaStronyPowod(zrodlo), BazaStronyPowody::Uszkodzenie);

    const QString cel = sciezka(wynik);
    if (droga == QStringLiteral("rename") || droga == QStringLiteral("link") ||
        droga == QStringLiteral("copy")) {
        BaseDisconnect();
        if (droga == QStringLiteral("rename"))
            QVERIFY(QFile::rename(m_baza, cel));
        else if (droga == QStringLiteral("link"))
            QVERIFY(::link(QFile::encodeName(m_baza).constData(), QFile::encodeName(cel).constData()) == 0);
        else
            QVERIFY(QFile::copy(m_baza, cel));
    } else {
        // The copy is made of a register no one has open (as at the start of the program).
        if (droga == QStringLiteral("Utwórz kopię"))
            BaseDisconnect();
        ::polecenie(droga, m_cmb, *m_desktop, m_baza,
                    droga == QStringLiteral("Otwórz kopię") ? m_archiwum : sciezka(QStringLiteral("zapis")));
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ') + QLatin1Char(' ') + teksty().join('|')));
        BaseDisconnect();
    }
    QVERIFY2(QFileInfo::exists(cel), qPrintable(teksty().join('|')));

    // The opening of the file the register reached checks it (unless the command's own opening did).
    const QString tekst = QStringLiteral("Sprawdzanie bazy: ") + QFileInfo(cel).fileName() +
                          QStringLiteral("... (proszę czekać)");
    QString haslo;
    bool tylkoOdczyt = false;
    QString uzytkownik;
    QVERIFY(BaseCheck(cel, haslo, tylkoOdczyt, uzytkownik, false, true, true));
    QVERIFY2(okno()->teksty.contains(tekst), qPrintable(okno()->teksty.join('|')));
    // It passed: the reason is gone with the file's mark.
    QCOMPARE(BazaStronyPowod(cel), QString());
    QCOMPARE(jet::DBEngine::CheckMark(cel), 0);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
}

// A register that cannot take the mark (the user may only read it) keeps its reason in the settings store
// under its identity too: a rename or a hard link made outside still finds it; the end of the reason at
// one name ends it at every name.
void TestModSysBazaPowod::plikBezZapisu()
{
    BaseDisconnect();
    QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0444) == 0);
    RunAsAnotherUser(m_dir->path(), [&] { BazaStronyPowodUstaw(m_baza, BazaStronyPowody::Uszkodzenie); });
    QCOMPARE(jet::DBEngine::CheckMark(m_baza), 0);
    const QString dowiazana = sciezka(QStringLiteral("Firma/Dowiazana.mdb"));
    const QString inna = sciezka(QStringLiteral("Inna.mdb"));
    QVERIFY(::link(QFile::encodeName(m_baza).constData(), QFile::encodeName(dowiazana).constData()) == 0);
    QVERIFY(QFile::rename(m_baza, inna));
    QCOMPARE(BazaStronyPowod(inna), BazaStronyPowody::Uszkodzenie);
    QCOMPARE(BazaStronyPowod(dowiazana), BazaStronyPowody::Uszkodzenie);
    RunAsAnotherUser(m_dir->path(), [&] { BazaStronyPowodUstaw(inna, QString()); });
    QCOMPARE(BazaStronyPowod(dowiazana), QString());
    // A new file at the old name is not the one that had the reason.
    QVERIFY(QFile::copy(inna, m_baza));
    QCOMPARE(BazaStronyPowod(m_baza), QString());
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
}

QTEST_MAIN(TestModSysBazaPowod)
#include "tst_ModSysBazaPowod.moc"
