/*
 * Tests the about dialog in four ways: how it formats a version string, the texts it sets when
 * built, closing by Enter, Escape or OK, and what clicking the maker's link does. The version
 * checks are data-driven and call the static WersjaTekst with no dialog. The link test builds a
 * FakeDesktop before the dialog. The fake's openUrlResult decides whether a browser appears to
 * start, and the test reads the URLs and message boxes the fake recorded.
 */
#include "AppInfo.h"
#include "FakeDesktop.h"
#include "frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_frmAbout : public QObject
{
    Q_OBJECT
private slots:
    void wersja_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file version skips the third") << "2.3.0.7"
                                                      << "Wersja: 2.3.7";
        QTest::newRow("revision 0") << "2.3.0"
                                    << "Wersja: 2.3.0";
        QTest::newRow("major 10") << "10.3.0"
                                  << "Wersja: 10.3.0";
        // The parts are read as numbers, so "02.03.007" loses its leading zeros and becomes 2.3.7.
        QTest::newRow("leading zeros") << "02.03.007"
                                       << "Wersja: 2.3.7";
        // Parts that are absent count as 0, so "4" is shown as 4.0.0.
        QTest::newRow("missing numbers") << "4"
                                         << "Wersja: 4.0.0";
    }
    void wersja()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(frmAbout::WersjaTekst(version), expected);
    }

    void loadFillsTexts()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("O programie"));
        QCOMPARE(about.labTitle()->text(), QStringLiteral("Dembrix Deruroraz"));
        // The label is compared with the formatter applied to the running application's version,
        // not with a fixed string, so the check holds for any build version.
        QCOMPARE(about.lblVersion()->text(), frmAbout::WersjaTekst(AppVersion()));
        QCOMPARE(about.labVorko()->toolTip(), frmAbout::AdresProducenta());
        QVERIFY(about.cmdOK()->isDefault());
    }

    void closingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        // 0 is no key code; closingKeys reads it as a mouse click on the OK button.
        QTest::newRow("OK button") << 0;
    }
    void closingKeys()
    {
        QFETCH(int, key);
        auto* about = new frmAbout;
        // The spy is attached before the dialog is shown so that the single finished emission is
        // caught.
        QSignalSpy finished(about, &QDialog::finished);
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        if (key == 0)
            QTest::mouseClick(about->cmdOK(), Qt::LeftButton);
        else
            QTest::keyClick(about, Qt::Key(key));
        // Exactly one emission: any of the three ways closes the dialog once.
        QCOMPARE(finished.count(), 1);
    }

    void makerLinkOpensPage_data()
    {
        QTest::addColumn<bool>("browserStarts");
        QTest::newRow("opened") << true;
        QTest::newRow("no browser") << false;
    }
    void makerLinkOpensPage()
    {
        QFETCH(bool, browserStarts);
        FakeDesktop desktop;
        desktop.openUrlResult = browserStarts;
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.labVorko(), Qt::LeftButton);
        // The click must ask the desktop to open exactly one URL, the maker's address.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(frmAbout::AdresProducenta())});
        // The browser's helper is not waited for: its failure is told when it ends.
        QTRY_COMPARE(desktop.msgBoxes.size(), browserStarts ? 0 : 1);
        // The dialog stays open whether or not the page could be opened.
        QVERIFY(about.isVisible());
        // No override cursor is left set after the link is handled.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
