#include "BandBar.h"
#include "Twips.h"

#include <QLabel>
#include <QtTest>

class TestBandBar : public QObject
{
    Q_OBJECT
private slots:
    void bandsWrapAndTheLastOneStretches();
    void dragGripResizesThePreviousBand();
    void singleRowSqueezesFromTheRight();
};

void TestBandBar::bandsWrapAndTheLastOneStretches()
{
    BandBar bar;
    bar.resize(600, 40);
    BandBarBand* b1 = bar.addBand(new QLabel(QStringLiteral("Baza")), 1500, 1200, 600);
    BandBarBand* b2 = bar.addBand(new QLabel(QStringLiteral("Rejestr")), 1500, 900);
    BandBarBand* b3 = bar.addBand(new QLabel(QStringLiteral("Postęp")), 495);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.count(), 3);
    QCOMPARE(bar.Bands(1), b1);
    QCOMPARE(bar.Bands(4), nullptr);
    QCOMPARE(bar.RowCount(), 1);
    QCOMPARE(b3->geometry().right(), bar.width() - 1);
    QCOMPARE(b1->geometry().width(), TwipsToPixelsX(1500));
    QCOMPARE(bar.height(), TwipsToPixelsY(600));
    // A width below the minimum counts as the minimum
    b1->setWidth(0);
    QCOMPARE(b1->Width(), 1200);
    // Widths that do not fit beside each other wrap to a second row
    b2->setWidth(8000);
    QCOMPARE(bar.RowCount(), 2);
    QCOMPARE(b3->Row(), 1);
    QVERIFY(bar.height() > TwipsToPixelsY(600));
    // Back to the minimum widths: one row again
    for (int i = 1; i <= bar.count(); ++i)
        bar.Bands(i)->setWidth(bar.Bands(i)->MinWidth());
    QCOMPARE(bar.RowCount(), 1);
    // A hidden band takes no room
    b2->setVisible(false);
    QCOMPARE(b2->Row(), -1);
    QVERIFY(!b2->Child()->isVisible());
    QCOMPARE(b3->geometry().left(), b1->geometry().right() + 1);
}

void TestBandBar::dragGripResizesThePreviousBand()
{
    BandBar bar;
    bar.resize(600, 40);
    BandBarBand* b1 = bar.addBand(new QLabel(QStringLiteral("A")), 1500, 600);
    BandBarBand* b2 = bar.addBand(new QLabel(QStringLiteral("B")), 1500, 600);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QPoint grip(b2->geometry().left() + 2, b2->geometry().center().y());
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, grip + QPoint(30, 0));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + QPoint(30, 0));
    QCOMPARE(b1->Width(), 1500 + PixelsToTwipsX(30));
    QCOMPARE(b2->geometry().left(), TwipsToPixelsX(1500) + 30);
}

void TestBandBar::singleRowSqueezesFromTheRight()
{
    BandBar bar;
    bar.setSingleRow(true);
    bar.resize(TwipsToPixelsX(6000), 40);
    BandBarBand* b1 = bar.addBand(new QLabel(QStringLiteral("A")), 2000, 600);
    BandBarBand* b2 = bar.addBand(new QLabel(QStringLiteral("B")), 5000, 600);
    BandBarBand* b3 = bar.addBand(new QLabel(QStringLiteral("C")), 2000, 600);
    BandBarBand* b4 = bar.addBand(new QLabel(QStringLiteral("D")), 2000, 600);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Too wide for the bar: one row, the bands right of the wide one at their minimum, nothing past the edge.
    QCOMPARE(bar.RowCount(), 1);
    QCOMPARE(b3->geometry().width(), TwipsToPixelsX(600));
    QCOMPARE(b4->geometry().width(), TwipsToPixelsX(600));
    QCOMPARE(b1->geometry().width(), TwipsToPixelsX(2000));
    QCOMPARE(b4->geometry().right(), bar.width() - 1);
    QVERIFY(b2->geometry().width() < TwipsToPixelsX(5000));
    QCOMPARE(b2->Width(), 5000);
    // Wide again: the widths asked for come back.
    bar.resize(TwipsToPixelsX(20000), 40);
    QCOMPARE(b2->geometry().width(), TwipsToPixelsX(5000));
    QCOMPARE(b3->geometry().width(), TwipsToPixelsX(2000));
}

QTEST_MAIN(TestBandBar)
#include "tst_BandBar.moc"
