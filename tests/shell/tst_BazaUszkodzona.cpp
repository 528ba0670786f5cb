#include "../support/BazaUcieta.h"
#include "BazaKomendy.h"
#include "DataGrid.h"
#include "DzApplication.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "PrzedmiotyKomendy.h"
#include "RecordsetModel.h"
#include "RejestrBiezacy.h"
#include "ShellFixture.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "karKVKAR.h"
#include "mdiMenu.h"

#include <QAction>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

const QString Program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz");

} // namespace

// Damage met at work is named as damage: once, with the offer of the repair, and the window whose rows
// failed shows nothing instead of an error at every repaint.
class TstBazaUszkodzona : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    QString alfa;

    mdiMenu* m() const { return mdiMenu::Instance(); }
    bool on(const char* name) const { return m()->Command(QLatin1String(name))->isEnabled(); }

    // The messages that name the database as damaged.
    QStringList uszkodzenia() const
    {
        QStringList t;
        for (const auto& k : fx->desktop.msgBoxes)
            if (k.text.contains(QStringLiteral(" jest uszkodzona")))
                t << k.text;
        return t;
    }

    // The item list of the register the items belong to, opened from the menu.
    karKVKAR* lista()
    {
        RejestrBiezacy.Indrkv = 1;
        m()->Command(QStringLiteral("mnuKarPrzedmioty"))->trigger();
        karKVKAR* okno = nullptr;
        for (QWidget* w : WindowRegistry::Forms())
            if (auto* k = qobject_cast<karKVKAR*>(w))
                okno = k;
        if (okno) {
            okno->show();
            QTest::qWait(20);
        }
        return okno;
    }

    // Paints the list again and again: nothing may be reported.
    void odmaluj(karKVKAR* okno)
    {
        for (int i = 0; i < 3; ++i) {
            okno->grid()->viewport()->repaint();
            QTest::qWait(20);
        }
    }

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        PrzedmiotyKomendyInstaluj();
        BazaKomendyInstaluj();
    }

    void init()
    {
        fx = std::make_unique<ShellFixture>();
        FolderRoboczy = fx->path(QStringLiteral("robocze"));
        QVERIFY(QDir().mkpath(FolderRoboczy));
        alfa = fx->path(QStringLiteral("Alfa.mdb"));
        QVERIFY(BazaPrzedmiotyUtworz(alfa, 2000));
        fx->znanaBaza(QStringLiteral("Alfa"), alfa);
        RegSave(Program, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        RegSave(Program, QStringLiteral("Baza"), QStringLiteral("Alfa"));
        QVERIFY(Main());
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), alfa);
    }

    void cleanup()
    {
        fx.reset();
        RejestrBiezacy = {};
    }

    void otwarcieZUszkodzonymSlownikiem_data()
    {
        QTest::addColumn<bool>("naprawic");
        QTest::newRow("repair declined") << false;
        QTest::newRow("repair accepted") << true;
    }

    // Baza > Otwórz of a register left open by a killed program, whose departments table has one zeroed leaf,
    // while the item list is open: the check finds it before the register opens as if sound and offers the
    // repair once; no error box.
    void otwarcieZUszkodzonymSlownikiem()
    {
        QFETCH(bool, naprawic);
        const QString gamma = fx->nowaBaza(QStringLiteral("Gamma.mdb"));
        {
            jet::Database db = jet::DBEngine::OpenDatabase(gamma);
            for (const char* dzial : {"Księgowość", "Kadry", "Magazyn"})
                db.Execute(QStringLiteral("INSERT INTO swkom (Nazwa) VALUES (?)"),
                           {QString::fromUtf8(dzial)});
            db.Close();
        }
        // A program killed while it had the register open left it damaged: the next opening reads every page.
        QVERIFY(BazaPorzuc(gamma));
        QVERIFY(LiscWyzeruj(gamma, QStringLiteral("swkom")));
        const QPointer<karKVKAR> okno = lista();
        QVERIFY(okno);
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));

        fx->desktop.fileOpenAnswers = {gamma};
        fx->desktop.onMsgBox = [naprawic](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
            if (k.text.contains(QStringLiteral(" jest uszkodzona")))
                return naprawic ? MsgAnswer::Yes : MsgAnswer::No;
            return std::nullopt;
        };
        m()->Command(QStringLiteral("mnuBazaOtworz"))->trigger();
        QTest::qWait(50);
        if (okno)
            odmaluj(okno);

        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        const QStringList powiedziane = uszkodzenia();
        QCOMPARE(powiedziane.size(), 1);
        QVERIFY2(powiedziane.first().startsWith(QStringLiteral("Baza: ") + QDir::toNativeSeparators(gamma)),
                 qPrintable(powiedziane.first()));
        QVERIFY(powiedziane.first().contains(QStringLiteral("Naprawić bazę teraz?")));
        if (naprawic) {
            // Repaired and opened with what survived.
            QVERIFY(BazaUszkodzona().isEmpty());
            QCOMPARE(BazaDatabase.Name(), gamma);
        } else {
            // The program stays on its database; Napraw acts on the damaged file.
            QCOMPARE(BazaDatabase.Name(), alfa);
            QCOMPARE(BazaUszkodzona(), gamma);
            QVERIFY(on("mnuNarzNapraw"));
        }
    }

    void listaNadUszkodzonymLisciem_data()
    {
        QTest::addColumn<int>("lisc");         // the zeroed leaf of the items table, in key order
        QTest::addColumn<bool>("przewijanie"); // reached by scrolling, not by the first rows read
        QTest::addColumn<bool>("naprawic");    // the offer of the repair accepted
        QTest::newRow("the first rows read") << 0 << false << false;
        QTest::newRow("rows read on scrolling") << 40 << true << false;
        QTest::newRow("repair accepted") << 40 << true << true;
        QTest::newRow("repair accepted on opening") << 0 << false << true;
    }

    // The item list read over a zeroed leaf of the items table of the working database, damaged after its
    // test: one damage message with the offer of the repair, the list shows nothing, and no error at any
    // repaint or later reading. Accepted, the offer repairs the open database, and a list still open shows
    // what the repaired file holds.
    void listaNadUszkodzonymLisciem()
    {
        QFETCH(int, lisc);
        QFETCH(bool, przewijanie);
        QFETCH(bool, naprawic);
        fx->desktop.onMsgBox = [naprawic](const FakeDesktop::MsgBoxCall& k) -> std::optional<MsgAnswer> {
            if (k.text.contains(QStringLiteral(" jest uszkodzona")))
                return naprawic ? MsgAnswer::Yes : MsgAnswer::No;
            if (k.text.startsWith(QStringLiteral("Przed wykonaniem naprawy bazy")))
                return MsgAnswer::Yes;
            return std::nullopt;
        };
        // The connection is made again with nothing read: it reads the leaf from the file.
        BaseDisconnect();
        if (!przewijanie)
            QVERIFY(LiscWyzeruj(alfa, QStringLiteral("kvkar"), lisc));
        QVERIFY(BaseConnect(alfa, QString()));
        const QPointer<karKVKAR> okno = lista();
        QVERIFY(okno);
        const auto czytaj = [&] {
            for (int i = 0; i < 20 && okno && okno->grid()->recordsetModel()->canFetchMore(QModelIndex());
                 ++i) {
                okno->grid()->verticalScrollBar()->setValue(okno->grid()->verticalScrollBar()->maximum());
                QTest::qWait(20);
            }
            QTest::qWait(50);
        };
        if (przewijanie) {
            QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
            QVERIFY(okno->grid()->recordsetModel()->rowCount() > 0);
            QVERIFY(LiscWyzeruj(alfa, QStringLiteral("kvkar"), lisc));
            czytaj();
        }
        QTest::qWait(50);
        if (okno)
            odmaluj(okno);

        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        const QStringList powiedziane = uszkodzenia();
        QCOMPARE(powiedziane.size(), 1);
        QVERIFY2(powiedziane.first().startsWith(
                     QStringLiteral("Baza: ") + QDir::toNativeSeparators(alfa) +
                     QStringLiteral(" jest uszkodzona i części jej danych nie można odczytać.")),
                 qPrintable(powiedziane.first()));
        if (naprawic) {
            // The repair of the open database ran once the failing reading had returned.
            QTRY_VERIFY(BazaUszkodzona().isEmpty());
            QVERIFY(BazaPolaczona);
            QCOMPARE(BazaDatabase.Name(), alfa);
            QVERIFY(!fx->desktop.msgBoxes.last().text.contains(QStringLiteral("Naprawić bazę")));
            // The rows of the zeroed leaf are lost: the repair says so.
            QVERIFY2(fx->desktop.msgBoxes.last().text.startsWith(QStringLiteral("Naprawa bazy: Alfa.mdb")),
                     qPrintable(fx->desktop.msgBoxes.last().text));
            // Offered while the list opened, the repair left it open: it reads the repaired file.
            if (!przewijanie) {
                QVERIFY(okno);
                const qint64 zachowane = BazaPrzedmiotow(alfa);
                QVERIFY(zachowane > 0 && zachowane < 2000);
                czytaj();
                QCOMPARE(qint64(okno->grid()->recordsetModel()->rowCount()), zachowane);
                QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
            }
            return;
        }
        QCOMPARE(okno->grid()->recordsetModel()->rowCount(), 0);
        QCOMPARE(BazaUszkodzona(), alfa);
        QVERIFY(on("mnuNarzNapraw"));

        // Reading it again meets the same damage: it is not told again.
        okno->KarRefresh(false);
        czytaj();
        odmaluj(okno);
        QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
        QCOMPARE(uszkodzenia().size(), 1);
        QCOMPARE(okno->grid()->recordsetModel()->rowCount(), 0);
    }
};

int main(int argc, char** argv)
{
    DzApplication app(argc, argv);
    TstBazaUszkodzona t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_BazaUszkodzona.moc"
