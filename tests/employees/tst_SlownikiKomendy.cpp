/*
 * Runs each dictionary command installed by SlownikiKomendyInstaluj twice through mdiMenu. Exactly
 * one window of the expected name must then be found among the "slo" windows. Message boxes
 * recorded by the ShellFixture desktop must not report the command as unavailable. The windows are
 * unloaded before the main window is closed.
 */
#include "ShellFixture.h"
#include "SlownikiOkna.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

#include <QtTest>

// The main window's Słownik commands open the dictionary windows, modeless, once each.
class TestSlownikiKomendy : public QObject
{
    Q_OBJECT
private slots:
    void komendyOtwierajaSlowniki();
};

void TestSlownikiKomendy::komendyOtwierajaSlowniki()
{
    ShellFixture fx;
    SlownikiKomendyInstaluj();
    auto* m = new mdiMenu;
    const QList<std::pair<QString, QString>> komendy = {{"mnuSloGrupyPra", "sloSWGPC"},
                                                        {"mnuSloDzialy", "sloSWKOM"},
                                                        {"mnuSloJednostki", "sloSWJED"},
                                                        {"mnuSloGrupyPrzed", "sloSWGKV"},
                                                        {"mnuSloStanyPrzed", "sloSWSKV"}};
    for (const auto& [komenda, okno] : komendy) {
        // The second run must bring back the existing window rather than open another, which is
        // why the count must be 1.
        m->RunCommand(komenda);
        m->RunCommand(komenda);
        int ile = 0;
        for (QWidget* w : WindowRegistry::FormsOfKind(QStringLiteral("slo")))
            if (WindowRegistry::FormName(w) == okno) {
                ++ile;
                QVERIFY(!w->isModal());
            }
        QVERIFY2(ile == 1, qPrintable(komenda));
    }
    for (const auto& box : fx.desktop.msgBoxes)
        QVERIFY2(!box.text.contains(QStringLiteral("nie jest jeszcze dostępne")), qPrintable(box.text));
    for (QWidget* w : WindowRegistry::FormsOfKind(QStringLiteral("slo")))
        WindowRegistry::Unload(w);
    ShellFixture::zamknijOkno();
}

QTEST_MAIN(TestSlownikiKomendy)
#include "tst_SlownikiKomendy.moc"
