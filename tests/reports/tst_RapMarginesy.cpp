#include "ModSysRegKeys.h"
#include "RapMarginesy.h"
#include "RapUstaw.h"
#include "ReportLayouter.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace report;

class tst_RapMarginesy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir; // the settings of this run only

private slots:
    void initTestCase()
    {
        SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db")));
        DrukarkaBiezacaUstaw(QStringLiteral("Testowa"));
    }

    // Stored left margins on portrait and landscape layouts and papers: the right margin is never negative,
    // the layout keeps its width and the printed width stays on the paper; the window shows the same right
    // margin that printing uses.
    void storedMargins_data()
    {
        QTest::addColumn<QString>("uklad");
        QTest::addColumn<QString>("papier");
        QTest::addColumn<int>("lewy");
        for (const char* uklad : {"rapKVKAR1", "rapKVKAR3"})
            for (const char* papier : {"A4", "A4<->"})
                for (int lewy : {10, 25, 40, 300})
                    QTest::addRow("%s %s %d", uklad, papier, lewy)
                        << QString::fromLatin1(uklad) << QString::fromLatin1(papier) << lewy;
    }
    void storedMargins()
    {
        QFETCH(QString, uklad);
        QFETCH(QString, papier);
        QFETCH(int, lewy);
        RegPrintKeySave(QStringLiteral("Testowa"), papier, 0, 12, 18, qint16(lewy));
        LayoutReport r = reportLayout(uklad);
        const bool ukladPoziomy = r.paperOrientation == PaperOrientation::Landscape;
        const int szerokosc = RapSzerokoscUkladu(r);
        RapStylRec s;
        s.RapStandard = QStringLiteral("1");
        RepSetStyle(r, s, {QString(), QStringLiteral("Firma")}, QString(), QString(), papier, QString(), true,
                    jet::Database());
        QCOMPARE(r.paperOrientation == PaperOrientation::Landscape, ukladPoziomy || RapPapierPoziomy(papier));
        const int strona = int(r.pageSize().width());
        QVERIFY(r.RightMargin >= 0);
        QVERIFY(r.LeftMargin >= 0);
        QCOMPARE(r.LeftMargin + szerokosc + r.RightMargin, strona);
        if (lewy * TwipsNaMm + szerokosc <= strona)
            QCOMPARE(r.LeftMargin, qRound(lewy * TwipsNaMm));
        QCOMPARE(r.TopMargin, qRound(12 * TwipsNaMm));
        QCOMPARE(r.BottomMargin, qRound(18 * TwipsNaMm));
        const PageModel m = layoutReport(r);
        QVERIFY(!m.pages.isEmpty());
        for (const PageItem& i : m.pages.first().items)
            QVERIFY2(i.rect.left() >= 0 && i.rect.left() + i.rect.width() <= strona,
                     qPrintable(i.objectName));
        // The window shows this right margin for a template of the layout's width on this paper.
        if (lewy <= RapMarginesLewyMaxMm(strona, szerokosc))
            QCOMPARE(RapMarginesPrawyMm(strona, szerokosc, lewy), qRound(r.RightMargin / TwipsNaMm));
        else
            QCOMPARE(r.RightMargin, 0);
    }

    // "Standard" keeps the layout's margins; the standard margins are the store's defaults.
    void standardKeepsLayout()
    {
        RegPrintKeySave(QStringLiteral("Testowa"), QStringLiteral("A4"), 1, 5, 5, 5);
        LayoutReport r = reportLayout(QStringLiteral("rapKVKAR1"));
        LayoutReport wzor = reportLayout(QStringLiteral("rapKVKAR1"));
        RapStylRec s;
        s.RapStandard = QStringLiteral("1");
        RepSetStyle(r, s, {}, QString(), QString(), QStringLiteral("A4"), QString(), true, jet::Database());
        QCOMPARE(r.LeftMargin, wzor.LeftMargin);
        QCOMPARE(r.RightMargin, wzor.RightMargin);
        QCOMPARE(r.TopMargin, wzor.TopMargin);

        const RapMarginesy brak = RapMarginesyOdczyt(QStringLiteral("Nieznana"), QStringLiteral("A4"));
        const RapMarginesy standard = RapMarginesyStandard();
        QVERIFY(brak.standard && standard.standard);
        QCOMPARE(standard.gorny, brak.gorny);
        QCOMPARE(standard.dolny, brak.dolny);
        QCOMPARE(standard.lewy, brak.lewy);
    }

    void templateWidths()
    {
        QCOMPARE(RapSzablonSzerokosc(QStringLiteral("A4")),
                 RapSzerokoscUkladu(reportLayout(QStringLiteral("rapKVKAR1"))));
        QCOMPARE(RapSzablonSzerokosc(QStringLiteral("A4<->")),
                 RapSzerokoscUkladu(reportLayout(QStringLiteral("rapKVKAR3"))));
        // A 210 mm page: left 15 leaves 25 mm beside a 170 mm layout; too large a left margin gives 0.
        QCOMPARE(RapMarginesPrawyMm(11906, RapSzablonSzerokosc(QStringLiteral("A4")), 15), 25);
        QCOMPARE(RapMarginesPrawyMm(11906, RapSzablonSzerokosc(QStringLiteral("A4")), 60), 0);
    }
};

QTEST_MAIN(tst_RapMarginesy)
#include "tst_RapMarginesy.moc"
