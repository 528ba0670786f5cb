/*
 * Tests the rapParMargin margin dialog against two fake printers and a settings store kept in a
 * temporary directory, so no real printer or earlier setting affects a run. init installs the
 * printers and makes Biurowa current before each test. Each test builds a fresh dialog, finds its
 * controls by object name through kontrolka, drives them, and checks the values shown or what
 * RapMarginesyOdczyt reads back. For the A4 template on Biurowa the left and right margins always
 * add up to 40, so a left margin of 25 leaves 15 on the right.
 */
#include "ModSysRegKeys.h"
#include "RapMarginesy.h"
#include "RapPapierRysunek.h"
#include "SettingsStore.h"
#include "VorCombo.h"
#include "VorUpDown.h"
#include "rapParMargin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a child widget of type W by object name and aborts the whole run with qFatal if it is
// missing, so a renamed control fails loudly instead of being used as null.
template <class W> W* kontrolka(QWidget& okno, const char* nazwa)
{
    W* w = okno.findChild<W*>(QString::fromLatin1(nazwa));
    if (!w)
        qFatal("no control %s", nazwa);
    return w;
}

// Only Biurowa has nonzero unprintable margins; init passes both printers to the dialog in this
// order, so index 1 of the printer box is Szeroka.
const RapDrukarka A4{QStringLiteral("Biurowa"), QSizeF(11906, 16838), QMarginsF(240, 200, 260, 300)};
const RapDrukarka Letter{QStringLiteral("Szeroka"), QSizeF(12240, 15840), QMarginsF(0, 0, 0, 0)};

// Reads the four margin boxes in the order top, bottom, left, right, which is the order every
// expected list here uses.
QList<int> pola(QWidget& d)
{
    QList<int> v;
    for (const char* n : {"upGorny", "upDolny", "upLewy", "upPrawy"})
        v << kontrolka<VorUpDown>(d, n)->Value();
    return v;
}

} // namespace

class tst_rapParMargin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir; // the settings of this run only

private slots:
    // Runs once, so all tests share one settings file; landscape compares against what is stored
    // at its start rather than against defaults.
    void initTestCase() { SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db"))); }
    void init()
    {
        // Restores both printers and makes Biurowa current before each test, undoing the empty
        // list from noPrinters and the switch to Szeroka from printerChoice.
        RapDrukarkiUstaw([] { return QList<RapDrukarka>{A4, Letter}; });
        DrukarkaBiezacaUstaw(A4.nazwa);
    }

    // Nothing stored: Standard ticked with the margins printing then uses, the store's defaults; the right
    // margin is what is left beside the template.
    void standardShown()
    {
        rapParMargin d;
        QCOMPARE(kontrolka<QComboBox>(d, "cmbPrinter")->currentText(), A4.nazwa);
        QVERIFY(kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
        QCOMPARE(pola(d),
                 (QList<int>{RegPrintGornyDomyslny, RegPrintDolnyDomyslny, RegPrintLewyDomyslny, 20}));
        // The right margin is derived from the left one, so its box stays disabled.
        QVERIFY(!kontrolka<VorUpDown>(d, "upPrawy")->isEnabled());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdZapisz")->isEnabled());
        const QRectF raport = kontrolka<RapPapierRysunek>(d, "picPapier")->Raport();
        QCOMPARE(raport.width(), double(RapSzablonSzerokosc(QStringLiteral("A4"))));
        // Only when DZ_GRAB is set is the dialog shown and a picture of it saved to that path.
        if (!qEnvironmentVariableIsEmpty("DZ_GRAB")) {
            d.show();
            d.grab().save(qEnvironmentVariable("DZ_GRAB"));
        }
    }

    // A changed margin clears Standard; the left margin cannot push the template off the page; OK stores the
    // margins, which printing then applies.
    void changeAndSave()
    {
        rapParMargin d;
        kontrolka<VorUpDown>(d, "upGorny")->SetValue(10);
        QVERIFY(!kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
        QVERIFY(kontrolka<QPushButton>(d, "cmdZapisz")->isEnabled());
        // A left margin of 300 is clamped to 40, the most that still fits the template, which
        // leaves 0 on the right.
        kontrolka<VorUpDown>(d, "upLewy")->SetValue(300);
        QCOMPARE(kontrolka<VorUpDown>(d, "upLewy")->Value(), 40);
        QCOMPARE(kontrolka<VorUpDown>(d, "upPrawy")->Value(), 0);
        // 25 on the left leaves 40 - 25 = 15 on the right.
        kontrolka<VorUpDown>(d, "upLewy")->SetValue(25);
        QCOMPARE(kontrolka<VorUpDown>(d, "upPrawy")->Value(), 15);
        kontrolka<QPushButton>(d, "cmdZapisz")->click();
        const RapMarginesy m = RapMarginesyOdczyt(A4.nazwa, QStringLiteral("A4"));
        QVERIFY(!m.standard);
        QCOMPARE(m.gorny, 10);
        // The bottom margin was never changed, so the value stored is the standard 15.
        QCOMPARE(m.dolny, 15);
        QCOMPARE(m.lewy, 25);

        // Ticking Standard shows the standard margins and stays ticked.
        rapParMargin e;
        QCOMPARE(pola(e), (QList<int>{10, 15, 25, 15}));
        kontrolka<QCheckBox>(e, "cbStandard")->click();
        QVERIFY(kontrolka<QCheckBox>(e, "cbStandard")->isChecked());
        QCOMPARE(pola(e), (QList<int>{15, 15, 20, 20}));
    }

    // Landscape templates have margins of their own, on a landscape page.
    void landscape()
    {
        // Read before any change, to prove that saving the landscape template leaves the portrait
        // A4 margins as they were.
        const RapMarginesy pionowe = RapMarginesyOdczyt(A4.nazwa, QStringLiteral("A4"));
        rapParMargin d;
        kontrolka<VorCombo>(d, "cmbSzerSzab")->SetValue(QStringLiteral("A4<->"));
        kontrolka<VorUpDown>(d, "upLewy")->SetValue(30);
        const int szablon = RapSzablonSzerokosc(QStringLiteral("A4<->"));
        // The expected value comes from the same helper, given 16838, the height of Biurowa's
        // portrait page, as the width of the landscape page.
        QCOMPARE(kontrolka<VorUpDown>(d, "upPrawy")->Value(), RapMarginesPrawyMm(16838, szablon, 30));
        QVERIFY(kontrolka<RapPapierRysunek>(d, "picPapier")->Papier().width() >
                kontrolka<RapPapierRysunek>(d, "picPapier")->Papier().height());
        kontrolka<QPushButton>(d, "cmdZapisz")->click();
        QCOMPARE(RapMarginesyOdczyt(A4.nazwa, QStringLiteral("A4<->")).lewy, 30);
        const RapMarginesy po = RapMarginesyOdczyt(A4.nazwa, QStringLiteral("A4"));
        QVERIFY(po.standard == pionowe.standard && po.lewy == pionowe.lewy);
    }

    // The printer chosen becomes the current one, also when the window is cancelled.
    void printerChoice()
    {
        rapParMargin d;
        kontrolka<QComboBox>(d, "cmbPrinter")->setCurrentIndex(1);
        QCOMPARE(DrukarkaBiezaca(), Letter.nazwa);
        // Cancelling does not bring back the printer that was current before.
        kontrolka<QPushButton>(d, "cmdAnuluj")->click();
        QCOMPARE(DrukarkaBiezaca(), Letter.nazwa);
        // Nothing was ever stored for Szeroka, so its A4 margins read as standard.
        QVERIFY(RapMarginesyOdczyt(Letter.nazwa, QStringLiteral("A4")).standard);
    }

    void noPrinters()
    {
        // Replaces the printers from init with an empty list, so the dialog has no page to read
        // margins from.
        RapDrukarkiUstaw([] { return QList<RapDrukarka>{}; });
        rapParMargin d;
        QCOMPARE(kontrolka<QComboBox>(d, "cmbPrinter")->count(), 0);
        for (const char* n : {"upGorny", "upDolny", "upLewy", "upPrawy"})
            QVERIFY(!kontrolka<VorUpDown>(d, n)->isEnabled());
        QVERIFY(kontrolka<RapPapierRysunek>(d, "picPapier")->Raport().isEmpty());
    }
};

QTEST_MAIN(tst_rapParMargin)
#include "tst_rapParMargin.moc"
