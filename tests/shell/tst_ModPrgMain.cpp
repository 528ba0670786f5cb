#include "DesktopGui.h"
#include "ModPrgBazy.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysBazy.h"
#include "ModSysForm.h"
#include "ModSysLayout.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "ShellFixture.h"
#include "StatusPanels.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "frmSplash.h"
#include "mdiMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QString Program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

QString pierwszaBaza()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Deruroraz.mdb"));
}

void zepsuj(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
}

} // namespace

// The start-up: first use, one known database, a failing one; the start window; closing.
class TstModPrgMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    QStringList run;

    mdiMenu* m() const { return mdiMenu::Instance(); }
    bool on(const char* name) const { return m()->Command(QLatin1String(name))->isEnabled(); }

    void bezBazy()
    {
        QVERIFY(!BazaPolaczona);
        for (const char* name : {"mnuKartoteka", "mnuSlownik", "mnuParametry", "mnuRaport", "mnuBazaNazwa",
                                 "mnuBazaDrukuj", "mnuNarzZmienUzyt"})
            QVERIFY2(!on(name), name);
        for (const char* name : {"mnuBazaOtworz", "mnuZakoncz", "mnuPomoc"})
            QVERIFY2(on(name), name);
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        QFile::remove(pierwszaBaza());
        RegSave(Program, QStringLiteral("Folder pakiet"), QStringLiteral(STRUKTON_DIR));
        run.clear();
        mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarDeruroraz"), [this](mdiMenu&) { run << "panel"; });
    }
    void cleanup()
    {
        mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarDeruroraz"), {});
        fx.reset();
    }

    void firstUseMakesAndOpensADatabase()
    {
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
        QVERIFY(Main());
        QVERIFY(m());
        QVERIFY(m()->isVisible());
        QVERIFY(BazaPolaczona);
        QCOMPARE(QDir::cleanPath(BazaDatabase.Name()), QDir::cleanPath(pierwszaBaza()));
        QCOMPARE(m()->cmbBaza()->Text(), QStringLiteral("Deruroraz"));
        QCOMPARE(RegRead(RegBaseKeyPath(QStringLiteral("Deruroraz")), QStringLiteral("Folder"), QString()),
                 BazaDatabase.Name());
        QCOMPARE(UzytIndoso, QStringLiteral("AD"));
        QCOMPARE(m()->StatusMenu()->text(2).trimmed(), QStringLiteral("Programu Administrator"));
        QVERIFY(on("mnuKartoteka"));
        QVERIFY(!on("mnuBazaDrukuj")); // no list window is active
        QCOMPARE(run, QStringList{"panel"});
        // The settings keys and options were read on the way.
        QCOMPARE(ProgramKey, Program);
        QCOMPARE(KolorTla, KolorTlaDomyslny);
        QCOMPARE(RegRead(Program, QStringLiteral("Kolor tla"), QString()), KolorTlaDomyslny);
        QVERIFY(AppHelpFile.endsWith(QStringLiteral("Deruroraz.html")));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmSplash*>(w) || !w->isVisible());
        QVERIFY(fx->errors.isEmpty());
    }

    void firstUseWithoutTheCreatorLeavesOnlyOpening()
    {
        RegSave(Program, QStringLiteral("Folder pakiet"), fx->dir());
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
        QVERIFY(Main());
        bezBazy();
        QVERIFY(!m()->cmbBaza()->isEnabled());
        QVERIFY(run.isEmpty());
        QVERIFY(!m()->mdiTimer()->isActive());
    }

    void oneKnownDatabase()
    {
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Auto Refresh"), QStringLiteral("5"));
        QVERIFY(Main());
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), p);
        QCOMPARE(m()->cmbBaza()->Text(), QStringLiteral("Firma"));
        QCOMPARE(BazaLista.size(), 1);
        QCOMPARE(BazaLista.at(0).Uzytkownik, QStringLiteral("AD"));
        QVERIFY(on("mnuSlownik"));
        QVERIFY(m()->mdiTimer()->isActive());
        QCOMPARE(m()->mdiTimer()->interval(), 60000);
        QVERIFY(!QFile::exists(pierwszaBaza()));
        QVERIFY(run.isEmpty()); // no "Okno start"
        QVERIFY(fx->errors.isEmpty());
    }

    // Every known database was removed by the user: no first database is made again, only opening one
    // is offered.
    void noFirstDatabaseAfterTheListWasEmptied()
    {
        BazyListaZnanaZapisz();
        QVERIFY(Main());
        bezBazy();
        QVERIFY(!QFile::exists(pierwszaBaza()));
        QVERIFY(fx->desktop.programRuns.isEmpty());
    }

    // The first database is tested like any other file: an older one left by an earlier first start is
    // offered the upgrade.
    void firstDatabaseGoesThroughTheCheck()
    {
        QDir().mkpath(QFileInfo(pierwszaBaza()).path());
        StruktonUtworz(pierwszaBaza(), {2, 2});
        fx->desktop.msgAnswers = {MsgAnswer::No};
        QVERIFY(Main());
        bezBazy();
        QCOMPARE(fx->desktop.msgBoxes.size(), 1);
        QVERIFY(fx->desktop.msgBoxes.first().text.contains(
            QStringLiteral("posiada strukturę danych w wersji: 2.2")));
        // The file is known now: the next start makes nothing.
        QVERIFY(BazyListaZnana());
    }

    // The user closes the main window while the start-up waits for the structure upgrade: the start-up
    // stops and the program ends with the window.
    void closingTheWindowDuringTheUpgradeStopsTheStart()
    {
        const QString p = fx->path(QStringLiteral("Stara.mdb"));
        StruktonUtworz(p, {2, 2});
        fx->znanaBaza(QStringLiteral("Stara"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Stara"));
        fx->desktop.msgAnswers = {MsgAnswer::Yes};
        fx->desktop.onRunProgram = [this](const ProgramRun&) -> std::optional<ProgramResult> {
            m()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return std::nullopt; // the tool runs on
        };
        QVERIFY(!Main());
        QVERIFY(!m());
        QCOMPARE(fx->desktop.programResults.size(), 1);
        QVERIFY(fx->desktop.programResults.first().Ok());
        QVERIFY(!BazaPolaczona);
        QVERIFY(run.isEmpty());
    }

    // The splash steps aside for any window that shows (a message, a login), real ones included.
    void splashNeverCoversAMessage()
    {
        auto* s = new frmSplash;
        QPointer<frmSplash> guard(s);
        s->show();
        QVERIFY(s->isVisible());
        bool splashSeen = true;
        QTimer::singleShot(0, [&splashSeen] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    splashSeen = false;
                    for (QWidget* o : QApplication::topLevelWidgets())
                        splashSeen = splashSeen || (qobject_cast<frmSplash*>(o) && o->isVisible());
                    box->buttons().first()->click();
                }
            }
        });
        DesktopGui().MsgBox(QStringLiteral("Komunikat"));
        QVERIFY(!splashSeen);
        QVERIFY(guard);
        QVERIFY(!s->isVisible());
        delete s;

        s = new frmSplash;
        s->show();
        QDialog logowanie;
        logowanie.show();
        QVERIFY(!s->isVisible());
        delete s;
    }

    void failingKnownDatabase()
    {
        const QString p = fx->path(QStringLiteral("Zepsuta.mdb"));
        zepsuj(p);
        fx->znanaBaza(QStringLiteral("Zepsuta"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Okno start"), QStringLiteral("Panel"));
        QVERIFY(Main());
        bezBazy();
        QVERIFY(run.isEmpty());
        // A file in which no database of the program can be found is told as such, naming it.
        const auto powiedziano =
            std::any_of(fx->desktop.msgBoxes.begin(), fx->desktop.msgBoxes.end(), [&](const auto& m) {
                return m.text.startsWith(QStringLiteral("Plik: ") + QDir::toNativeSeparators(p) +
                                         QStringLiteral(" nie jest bazą"));
            });
        QVERIFY(powiedziano);
        QVERIFY(!QFile::exists(pierwszaBaza())); // a known database is no first use
    }

    void closing_data()
    {
        QTest::addColumn<QString>("zapisz");
        QTest::newRow("not saved") << "0";
        QTest::newRow("saved") << "1";
    }
    void closing()
    {
        QFETCH(QString, zapisz);
        const QString p = fx->nowaBaza(QStringLiteral("Firma.mdb"));
        fx->znanaBaza(QStringLiteral("Firma"), p);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Zapisz przy wyjsciu"), zapisz);
        QVERIFY(Main());
        RegParProgSave(QStringLiteral("Okno testu"), QStringLiteral("x"));
        QStringList log;
        RejestryTestowe rejestry(&log, 3, 11, 2024);
        m()->RunCommand(QStringLiteral("mnuZakoncz"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m());
        // The connection ended with the window: the register closed, nothing left beside it.
        QVERIFY(!BazaPolaczona);
        for (const char* obok : {".lck", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(p + QLatin1String(obok)), obok);
        const bool saved = zapisz == QLatin1String("1");
        QCOMPARE(RegRead(Program, QStringLiteral("Baza"), QStringLiteral("?")),
                 saved ? QStringLiteral("Firma") : QString());
        const auto wartosc = [](const char* name) {
            return RegValueGet(Program, QLatin1String(name)).toString();
        };
        QCOMPARE(wartosc("Rejestr"), saved ? QStringLiteral("3") : QString());
        QCOMPARE(wartosc("Miesiac"), saved ? QStringLiteral("11") : QString());
        QCOMPARE(wartosc("Rok"), saved ? QStringLiteral("2024") : QString());
        QCOMPARE(RegValueGet(Program, QStringLiteral("Okno testu")).isValid(), saved);
        // The band widths are saved either way, under the caption and the screen width.
        const QString bar = Program + QStringLiteral("\\Bar Deruroraz\\") + QString::number(ScreenWidth());
        for (int i = 1; i <= 4; ++i)
            QVERIFY(RegValueGet(bar, QStringLiteral("Bar %1 Width").arg(i)).isValid());
    }

    void helpFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("plik");
        QTest::newRow("program folder")
            << "" << QCoreApplication::applicationDirPath() + "/Help/Deruroraz.html";
        QTest::newRow("help folder") << "/srv/Pomoc"
                                     << "/srv/Pomoc/Deruroraz.html";
    }
    void helpFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, plik);
        FolderPomoc = folder;
        HelpFileUstaw();
        QCOMPARE(AppHelpFile, QDir::toNativeSeparators(plik));
        FolderPomoc.clear();
    }

    void splashClosesOnAClickAndShowsTheVersion()
    {
        auto* s = new frmSplash;
        s->show();
        QVERIFY(s->lblWersja()->text().startsWith(QStringLiteral("Wersja ")));
        QCOMPARE(s->lblWersja()->text().count(QLatin1Char('.')), 2);
        QPointer<frmSplash> guard(s);
        QTest::keyClick(s, Qt::Key_Escape);
        QVERIFY(s->isVisible());
        QTest::mouseClick(s, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }
};

QTEST_MAIN(TstModPrgMain)
#include "tst_ModPrgMain.moc"
