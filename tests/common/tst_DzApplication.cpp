#include "DataControl.h"
#include "DataGrid.h"
#include "DzApplication.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "GridRowSource.h"
#include "RecordsetModel.h"
#include "SondaStartu.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/sql/TableDef.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <cstdlib>

// No error leaves an event handler: it is reported and the program goes on.
class TestDzApplication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bladWObsludzeZdarzenia();
    void listaZBlednymWierszem_data();
    void listaZBlednymWierszem();
    void listaPoZamknieciuBazy();
    void skokNaKoniecZBlednymWierszem_data();
    void skokNaKoniecZBlednymWierszem();
    void odbiorcaUsunietyWObsludze();
    void lokalizacja();
    void lokalizacjaStartuProgramu();

private:
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
};

// Deletes itself in its handler, then fails.
class Samousuwajacy : public QObject
{
    Q_OBJECT
protected:
    void customEvent(QEvent*) override
    {
        delete this;
        throw DzError(5, QStringLiteral("Okno zamknięte w obsłudze zdarzenia."));
    }
};

namespace {

// Numbered rows read in chunks; reading row 300 fails with the error number given.
class ZrodloZBledem : public GridRowSource
{
public:
    explicit ZrodloZBledem(long numer) : m_numer(numer) {}
    int FieldCount() const override { return 1; }
    QString FieldName(int) const override { return QStringLiteral("indkvi"); }
    int RowsRead() const override { return m_read; }
    bool AllRead() const override { return m_read >= 10000; }
    void ReadMore(int count) override
    {
        const int cel = count < 0 ? 10000 : std::min(10000, m_read + count);
        m_read = std::min(cel, 300);
        ++m_odczyty;
        if (cel > 300)
            throw DzError(m_numer, QStringLiteral("Wiersz 300 jest uszkodzony."));
    }
    QVariant Value(int row, int) const override { return row + 1; }

    int m_odczyty = 0;

private:
    long m_numer;
    int m_read = 0;
};

} // namespace

void TestDzApplication::init()
{
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo& e) {
        m_bledy << proc + QLatin1Char('|') + e.Description;
    });
}

void TestDzApplication::cleanup()
{
    ErrorShowSetHandler(m_poprzedni);
}

// A handler that throws (a settings write in a tick handler, say) is reported once; the next event is
// handled as usual.
void TestDzApplication::bladWObsludzeZdarzenia()
{
    QCheckBox pole;
    int klikniecia = 0;
    connect(&pole, &QCheckBox::toggled, &pole, [&klikniecia] {
        if (++klikniecia == 1)
            throw DzError(-2147467259, QStringLiteral("Nie można zapisać ustawień."));
    });
    pole.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pole));
    QTest::mouseClick(&pole, Qt::LeftButton, {}, pole.rect().center());
    QCOMPARE(m_bledy.size(), 1);
    QVERIFY2(m_bledy.first().endsWith(QStringLiteral("|Nie można zapisać ustawień.")),
             qPrintable(m_bledy.first()));
    QTest::mouseClick(&pole, Qt::LeftButton, {}, pole.rect().center());
    QCOMPARE(klikniecia, 2);
    QCOMPARE(m_bledy.size(), 1);
}

void TestDzApplication::listaZBlednymWierszem_data()
{
    QTest::addColumn<long>("numer");
    QTest::addColumn<int>("wiersze"); // the rows the grid shows after the failure
    QTest::newRow("a read error: the rows read stay") << long(3043) << 300;
    QTest::newRow("the file is damaged: nothing is shown") << long(3049) << 0;
    QTest::newRow("no database file: nothing is shown") << long(3343) << 0;
}

// Scrolling a list whose row 300 cannot be read: the error is reported once, the grid keeps the rows it
// read (or, when the file is damaged, shows nothing) and asks for no more.
void TestDzApplication::listaZBlednymWierszem()
{
    QFETCH(long, numer);
    QFETCH(int, wiersze);
    DataControl dane;
    DataGrid siatka;
    siatka.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    siatka.setDataSource(&dane);
    auto zrodlo = std::make_unique<ZrodloZBledem>(numer);
    ZrodloZBledem* z = zrodlo.get();
    dane.setSource(std::move(zrodlo));
    siatka.resize(300, 200);
    siatka.show();
    QVERIFY(QTest::qWaitForWindowExposed(&siatka));
    for (int i = 0; i < 5 && dane.source() == z; ++i) {
        siatka.verticalScrollBar()->setValue(siatka.verticalScrollBar()->maximum());
        QTest::qWait(20);
    }
    QTRY_COMPARE(m_bledy.size(), 1);
    QVERIFY2(m_bledy.first().endsWith(QStringLiteral("|Wiersz 300 jest uszkodzony.")),
             qPrintable(m_bledy.first()));
    QTRY_COMPARE(siatka.recordsetModel()->rowCount(), wiersze);
    QVERIFY(!siatka.recordsetModel()->canFetchMore(QModelIndex()));
    if (wiersze > 0) {
        const int odczyty = z->m_odczyty;
        siatka.verticalScrollBar()->setValue(siatka.verticalScrollBar()->maximum());
        QTest::qWait(50);
        QCOMPARE(z->m_odczyty, odczyty);
        QCOMPARE(siatka.recordsetModel()->data(siatka.recordsetModel()->index(299, 0)).toInt(), 300);
    } else {
        QVERIFY(!dane.source());
        siatka.viewport()->repaint();
        QTest::qWait(50);
    }
    QCOMPARE(m_bledy.size(), 1);
}

// The connection of a list's rows is closed (the working database was switched) and reading them again
// fails: the list shows nothing, and painting it reports nothing.
void TestDzApplication::listaPoZamknieciuBazy()
{
    QTemporaryDir dir;
    jet::Database db = jet::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("lista.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("kvkar");
    t.Fields << jet::FieldDef::AutoNumber(QStringLiteral("indkvi"))
             << jet::FieldDef::Text(QStringLiteral("Nazwa"), 50);
    db.CreateTable(t);
    for (int i = 1; i <= 50; ++i)
        db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES (?)"), {QStringLiteral("N%1").arg(i)});
    DataControl dane;
    dane.setDatabase(db);
    DataGrid siatka;
    siatka.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    siatka.addColumn(QStringLiteral("Nazwa"), QStringLiteral("Nazwa"), 1200);
    siatka.setDataSource(&dane);
    dane.setRecordSource(QStringLiteral("SELECT indkvi, Nazwa FROM kvkar"), QStringLiteral("1"), {});
    dane.Refresh();
    siatka.resize(400, 300);
    siatka.show();
    QVERIFY(QTest::qWaitForWindowExposed(&siatka));
    QCOMPARE(siatka.recordsetModel()->rowCount(), 50);

    db.Close();
    siatka.viewport()->repaint();
    QTest::qWait(20);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(u'\n')));
    QVERIFY_THROWS_EXCEPTION(DzError, dane.Refresh());
    QCOMPARE(siatka.recordsetModel()->rowCount(), 0);
    for (int i = 0; i < 3; ++i) {
        siatka.viewport()->repaint();
        QTest::qWait(20);
    }
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(u'\n')));
}

void TestDzApplication::skokNaKoniecZBlednymWierszem_data()
{
    QTest::addColumn<int>("zepsuty");  // the row (its key) whose value cannot be read
    QTest::addColumn<bool>("wSrodku"); // the grid goes to the middle after the jump
    QTest::newRow("among the last rows") << 995 << false;
    QTest::newRow("between the two read parts") << 505 << true;
}

// Ctrl+End over a list read from both ends, a row of which cannot be read: the reading happens outside
// painting, the error is reported once, the rows read stay and nothing is painted half-way.
void TestDzApplication::skokNaKoniecZBlednymWierszem()
{
    QFETCH(int, zepsuty);
    QFETCH(bool, wSrodku);
    QTemporaryDir dir;
    jet::Database db = jet::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("lista.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("kvkar");
    t.Fields << jet::FieldDef::AutoNumber(QStringLiteral("indkvi"))
             << jet::FieldDef::Text(QStringLiteral("Numkvi"), 20);
    db.CreateTable(t);
    jet::Workspace ws = jet::DBEngine::DefaultWorkspace();
    ws.BeginTrans();
    for (int i = 1; i <= 1000; ++i)
        db.Execute(QStringLiteral("INSERT INTO kvkar (Numkvi) VALUES (?)"),
                   {i == zepsuty ? QStringLiteral("x") : QString::number(i)});
    ws.CommitTrans();

    static QStringList ostrzezenia;
    ostrzezenia.clear();
    const QtMessageHandler poprzedni =
        qInstallMessageHandler([](QtMsgType typ, const QMessageLogContext&, const QString& tekst) {
            if (typ != QtDebugMsg)
                ostrzezenia << tekst;
        });
    {
        DataControl dane;
        dane.setDatabase(db);
        DataGrid siatka;
        siatka.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
        siatka.addColumn(QStringLiteral("Numer"), QStringLiteral("Numer"), 1200);
        siatka.setDataSource(&dane);
        // CLng fails on the damaged row.
        dane.setRecordSource(QStringLiteral("SELECT indkvi, CLng(Numkvi) AS Numer FROM kvkar"),
                             QStringLiteral("1"), {});
        dane.Refresh();
        siatka.resize(400, 300);
        siatka.show();
        QVERIFY(QTest::qWaitForWindowExposed(&siatka));
        QTest::keyClick(&siatka, Qt::Key_End, Qt::ControlModifier);
        if (wSrodku) {
            QTest::qWait(50);
            static_cast<QAbstractItemView&>(siatka).scrollTo(siatka.recordsetModel()->index(zepsuty - 1, 0));
        }
        QTRY_COMPARE(m_bledy.size(), 1);
        QTest::qWait(100);
        siatka.viewport()->repaint();
        QTest::qWait(50);
        QCOMPARE(m_bledy.size(), 1);
        QVERIFY2(m_bledy.first().contains(QStringLiteral(":notify|")), qPrintable(m_bledy.first()));
        // The rows read before the failure are shown with their values.
        const RecordsetModel* model = siatka.recordsetModel();
        QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("1"));
        if (wSrodku)
            QCOMPARE(model->data(model->index(999, 1)).toString(), QStringLiteral("1000"));
        else
            QCOMPARE(model->rowCount(), DataControl::ReadChunk);
    }
    qInstallMessageHandler(poprzedni);
    QVERIFY2(ostrzezenia.filter(QStringLiteral("paint"), Qt::CaseInsensitive).isEmpty(),
             qPrintable(ostrzezenia.join(u'\n')));
}

// A handler that deletes its receiver before it throws: the report still names the receiver's class and
// nothing reads the deleted object (the sanitizer build stops on such a read).
void TestDzApplication::odbiorcaUsunietyWObsludze()
{
    auto* odbiorca = new Samousuwajacy;
    QEvent zdarzenie(QEvent::User);
    QCoreApplication::sendEvent(odbiorca, &zdarzenie);
    QCOMPARE(m_bledy,
             QStringList{QStringLiteral("Samousuwajacy:notify|Okno zamknięte w obsłudze zdarzenia.")});
}

// Under any system locale the C library writes and reads numbers with a point while its other categories
// follow the system, and the user sees Polish numbers.
void TestDzApplication::lokalizacja()
{
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    char tekst[32];
    std::snprintf(tekst, sizeof tekst, "%.2f %g", 2245.98, 8.7109375);
    QCOMPARE(QByteArray(tekst), QByteArray("2245.98 8.71094"));
    QCOMPARE(std::strtod("898.39", nullptr), 898.39);
    if (qEnvironmentVariable("LANG").startsWith(QLatin1String("pl_PL")))
        QVERIFY(QByteArray(std::setlocale(LC_CTYPE, nullptr)).startsWith("pl_PL"));
    QCOMPARE(QLocale().toString(22472.32, 'f', 2), QString::fromUtf8("22\u00a0472,32"));
}

// The program's own start-up, in a process without this test's locale set-up, under a Polish system locale.
void TestDzApplication::lokalizacjaStartuProgramu()
{
    QCOMPARE(SondaLcNumeric({QStringLiteral("kontrola")}), QByteArray("pl_PL.UTF-8"));
    QCOMPARE(SondaLcNumeric({QStringLiteral("program")}), QByteArray("C"));
}

int main(int argc, char** argv)
{
    DzApplication app(argc, argv);
    TestDzApplication t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_DzApplication.moc"
