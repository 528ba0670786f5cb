#include "DataControl.h"
#include "DataGrid.h"
#include "DzApplication.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "GridRowSource.h"
#include "RecordsetModel.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QtTest>

// No error leaves an event handler: it is reported and the program goes on.
class TestDzApplication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bladWObsludzeZdarzenia();
    void listaZBlednymWierszem();

private:
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
};

namespace {

// Numbered rows read in chunks; reading row 300 fails.
class ZrodloZBledem : public GridRowSource
{
public:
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
            throw DzError(3049, QStringLiteral("Wiersz 300 jest uszkodzony."));
    }
    QVariant Value(int row, int) const override { return row + 1; }

    int m_odczyty = 0;

private:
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

// Scrolling a list whose row 300 cannot be read: the error is reported once, the grid keeps the rows it
// read and asks for no more.
void TestDzApplication::listaZBlednymWierszem()
{
    DataControl dane;
    DataGrid siatka;
    siatka.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    siatka.setDataSource(&dane);
    auto zrodlo = std::make_unique<ZrodloZBledem>();
    ZrodloZBledem* z = zrodlo.get();
    dane.setSource(std::move(zrodlo));
    siatka.resize(300, 200);
    siatka.show();
    QVERIFY(QTest::qWaitForWindowExposed(&siatka));
    for (int i = 0; i < 5; ++i) {
        siatka.verticalScrollBar()->setValue(siatka.verticalScrollBar()->maximum());
        QTest::qWait(20);
    }
    QTRY_COMPARE(m_bledy.size(), 1);
    QVERIFY2(m_bledy.first().endsWith(QStringLiteral("|Wiersz 300 jest uszkodzony.")),
             qPrintable(m_bledy.first()));
    QCOMPARE(siatka.recordsetModel()->rowCount(), 300);
    QVERIFY(!siatka.recordsetModel()->canFetchMore(QModelIndex()));
    const int odczyty = z->m_odczyty;
    siatka.verticalScrollBar()->setValue(siatka.verticalScrollBar()->maximum());
    QTest::qWait(50);
    QCOMPARE(z->m_odczyty, odczyty);
    QCOMPARE(m_bledy.size(), 1);
    QCOMPARE(siatka.recordsetModel()->data(siatka.recordsetModel()->index(299, 0)).toInt(), 300);
}

int main(int argc, char** argv)
{
    DzApplication app(argc, argv);
    TestDzApplication t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_DzApplication.moc"
