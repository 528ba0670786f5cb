#include "../support/BazaUcieta.h"
#include "BazaKomendy.h"
#include "DzError.h"
#include "ModPrgBazy.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysKonserwacja.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ShellFixture.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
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

    void repairOfTheFileThatFailedToOpen_data()
    {
        QTest::addColumn<bool>("innaOtwarta"); // a sound database is known besides the damaged one
        QTest::newRow("no database open") << false;
        QTest::newRow("another database open") << true;
    }

    // A known database cut short fails at start; the user declines the repair offered there. Napraw is then
    // enabled, with or without a database open, and acts on that file: its question names it, the file is
    // repaired and opened with the rows that survived, and the program switches to it.
    void repairOfTheFileThatFailedToOpen()
    {
        QFETCH(bool, innaOtwarta);
        // A start of its own: the fixture of init goes first.
        fx.reset();
        fx = std::make_unique<ShellFixture>();
        BazaKomendyInstaluj();
        FolderRoboczy = fx->path(QStringLiteral("robocze"));
        QVERIFY(QDir().mkpath(FolderRoboczy));
        const QString c = BazaUcietaUtworz(fx->path(QStringLiteral("Gamma.mdb")));
        QVERIFY(!c.isEmpty());
        fx->znanaBaza(QStringLiteral("Gamma"), c);
        if (innaOtwarta)
            fx->znanaBaza(QStringLiteral("Alfa"), fx->nowaBaza(QStringLiteral("Alfa.mdb")));
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        fx->desktop.onMsgBox = [](const FakeDesktop::MsgBoxCall& m) -> std::optional<MsgAnswer> {
            if (m.text.contains(QStringLiteral("jest uszkodzona")))
                return MsgAnswer::No;
            return std::nullopt;
        };
        Main();
        QVERIFY(m());
        QCOMPARE(BazaPolaczona, innaOtwarta);
        QCOMPARE(BazaUszkodzona(), c);
        QCOMPARE(on("mnuKartoteka"), innaOtwarta);
        QVERIFY(on("mnuNarzNapraw"));

        fx->desktop.onMsgBox = [](const FakeDesktop::MsgBoxCall& m) -> std::optional<MsgAnswer> {
            if (m.text.startsWith(QStringLiteral("Wykonana zostanie próba naprawy")))
                return MsgAnswer::Yes;
            return std::nullopt;
        };
        const qsizetype przed = fx->desktop.msgBoxes.size();
        m()->Command(QStringLiteral("mnuNarzNapraw"))->trigger();
        QVERIFY(fx->desktop.msgBoxes.size() > przed);
        QCOMPARE(fx->desktop.msgBoxes.at(przed).text,
                 QStringLiteral("Wykonana zostanie próba naprawy bazy danych ") + QDir::toNativeSeparators(c) +
                     QStringLiteral(". Naprawić bazę danych?"));
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u' ')));
        QVERIFY(BazaUszkodzona().isEmpty());
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), c);
        QCOMPARE(cmb()->Text(), QStringLiteral("Gamma"));
        QVERIFY(on("mnuKartoteka"));
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), jet::dbOpenSnapshot);
        const qint64 przedmioty = rs.Fields(0).Value().toLongLong();
        rs.Close();
        QVERIFY2(przedmioty > 3000 * 8 / 10 && przedmioty < 3000, qPrintable(QString::number(przedmioty)));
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
