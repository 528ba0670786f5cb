#include "BazaKomendy.h"
#include "DzError.h"
#include "ModPrgBazy.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysKonserwacja.h"
#include "ModSysRegistry.h"
#include "ModSysUzytkownik.h"
#include "ShellFixture.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

namespace {

const QString Program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

void zepsuj(const QString& path)
{
    QFile::remove(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
}

} // namespace

// Switching the working database in the selector: the broadcast to the open windows, the fall-back to
// the previous database, and a window that stays consistent when no database can be opened.
class TstBazaZmien : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    QString a, b;
    QStringList log;

    mdiMenu* m() const { return mdiMenu::Instance(); }
    VorCombo* cmb() const { return m()->cmbBaza(); }
    bool on(const char* name) const { return m()->Command(QLatin1String(name))->isEnabled(); }

    // The user picks a database in the selector.
    void wybierz(const QString& tekst) { cmb()->SetText(tekst); }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        log.clear();
        a = fx->nowaBaza(QStringLiteral("Alfa.mdb"));
        b = fx->nowaBaza(QStringLiteral("Beta.mdb"));
        fx->znanaBaza(QStringLiteral("Alfa"), a);
        fx->znanaBaza(QStringLiteral("Beta"), b);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Alfa"));
        QVERIFY(Main());
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), a);
        QCOMPARE(cmb()->ListCount(), 2);
    }
    void cleanup() { fx.reset(); }

    void switchBroadcastsInLoadOrder()
    {
        RejestryTestowe rejestry(&log, 7);
        oknoTestowe(QStringLiteral("karKVKAR"), &log);
        oknoTestowe(QStringLiteral("frmInput"), &log);
        oknoTestowe(QStringLiteral("dlgParRejKvi"), &log);
        oknoTestowe(QStringLiteral("dokKVKAR"), &log);
        oknoTestowe(QStringLiteral("dlgZnajdz"), &log);
        oknoTestowe(QStringLiteral("sloSWGKV"), &log);
        oknoTestowe(QStringLiteral("KarInny"), &log);

        wybierz(QStringLiteral("Beta"));
        QCOMPARE(BazaDatabase.Name(), b);
        // Registers re-read first, then the windows, then the user with his commands.
        QCOMPARE(log, QStringList({"BazaOdczyt", "karKVKAR", "dlgParRejKvi:7", "dokKVKAR", "sloSWGKV",
                                   "MenuUprawnienia"}));
        QCOMPARE(UzytIndoso, QStringLiteral("AD"));
        QVERIFY(on("mnuKartoteka"));
        QVERIFY(fx->errors.isEmpty());
    }

    void choosingTheOpenDatabaseDoesNothing()
    {
        oknoTestowe(QStringLiteral("karKVKAR"), &log);
        const jet::Database przed = BazaDatabase;
        emit cmb()->ValueChanged();
        QVERIFY(log.isEmpty());
        QVERIFY(BazaDatabase == przed);
    }

    void unreadableDatabaseFallsBackToThePreviousOne()
    {
        oknoTestowe(QStringLiteral("karKVKAR"), &log);
        zepsuj(b);
        wybierz(QStringLiteral("Beta"));
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), a);
        QCOMPARE(cmb()->Text(), QStringLiteral("Alfa"));
        QCOMPARE(log, QStringList{"karKVKAR"});
        QVERIFY(on("mnuKartoteka"));
        QVERIFY(!fx->errors.isEmpty());
    }

    void noDatabaseLeftKeepsTheSelectorUsable()
    {
        zepsuj(b);
        BaseDisconnect();
        QFile::remove(a);
        // Alfa is gone and Beta unreadable: nothing can be connected.
        BazaPolaczona = false;
        m()->BazaBrak();
        oknoTestowe(QStringLiteral("karKVKAR"), &log);
        wybierz(QStringLiteral("Beta"));
        QVERIFY(!BazaPolaczona);
        QCOMPARE(log, QStringList{"karKVKAR"});
        QVERIFY(!on("mnuKartoteka"));
        QVERIFY(!on("mnuBazaDrukuj"));
        QVERIFY(on("mnuBazaOtworz"));
        QVERIFY(cmb()->isEnabled());

        // Once the file is good again the selector brings the program back.
        QFile::remove(b);
        fx->nowaBaza(QStringLiteral("Beta.mdb"));
        wybierz(QStringLiteral("Alfa"));
        wybierz(QStringLiteral("Beta"));
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), b);
        QVERIFY(on("mnuKartoteka"));
        QVERIFY(cmb()->isEnabled());
    }

    void failedReopenAfterMaintenanceDisablesTheCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("step");
        QTest::newRow("repair") << QStringLiteral("mnuNarzNapraw") << QStringLiteral("naprawa");
        QTest::newRow("save as") << QStringLiteral("mnuNarzZapisz") << QStringLiteral("zapis");
    }

    // The file is spoilt during the run, so the reopen fails: the window ends without a database, as
    // after a failed compaction, with the selector usable.
    void failedReopenAfterMaintenanceDisablesTheCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, step);
        BazaKomendyInstaluj();
        fx->desktop.msgAnswers = {MsgAnswer::Yes};
        fx->desktop.fileSaveAnswers = {fx->nowaBaza(QStringLiteral("Kopia.mdb"))};
        QFile::remove(fx->desktop.fileSaveAnswers.first());
        KonserwacjaHookSet([this, step](const QString& krok) {
            if (krok == step) {
                zepsuj(a);
                throw DzError(3049, QStringLiteral("Plik uszkodzony w trakcie."));
            }
        });
        m()->Command(command)->trigger();
        KonserwacjaHookSet(nullptr);
        QVERIFY(!BazaPolaczona);
        QVERIFY(fx->desktop.msgBoxes.last().title == QStringLiteral("Błąd otwarcia bazy"));
        QVERIFY(!on("mnuKartoteka"));
        QVERIFY(!on("mnuNarzNapraw"));
        QVERIFY(on("mnuBazaOtworz"));
        QVERIFY(cmb()->isEnabled());
    }

    void failedSwitchWithoutFallbackDisablesTheCommands()
    {
        // The open database disappears while another one is chosen that cannot be read either.
        zepsuj(b);
        QFile::remove(a);
        wybierz(QStringLiteral("Beta"));
        QVERIFY(!BazaPolaczona);
        QVERIFY(!on("mnuKartoteka"));
        QVERIFY(cmb()->isEnabled());
    }
};

QTEST_MAIN(TstBazaZmien)
#include "tst_BazaZmien.moc"
