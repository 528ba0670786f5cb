// Every dialog of the program and of the creator tool: one that keeps its size offers no minimise or
// maximise button, and each opens centred on its owner.
#include "ShellFixture.h"

#include "KolejnoscTab.h"

#include "ProgramWaitWindow.h"
#include "ProgramRunner.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"
#include "dlgBazaDostep.h"
#include "dlgBazaFirma.h"
#include "dlgBazaHaslo.h"
#include "dlgBazaRejestr.h"
#include "dlgBazaUzyt.h"
#include "dlgBazaWlas.h"
#include "dlgError.h"
#include "dlgFiltrEdycja.h"
#include "dlgFiltrUstaw.h"
#include "dlgImport.h"
#include "dlgParPakiet.h"
#include "dlgParRejKvi.h"
#include "dlgUserHaslo.h"
#include "dlgUserLista.h"
#include "dlgZnajdz.h"
#include "dokKVKAR.h"
#include "dokSWPRA.h"
#include "frmAbout.h"
#include "frmInCmb.h"
#include "frmInput.h"
#include "frmPodziel.h"
#include "frmRichBox.h"
#include "frmStrukton.h"
#include "kreRejkvi.h"
#include "rapExport.h"
#include "rapExppar.h"
#include "rapIdent.h"
#include "rapParMargin.h"
#include "rapParStyl.h"
#include "rapPrint.h"
#include "rapView.h"
#include "sloSlownik.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using Tworca = std::function<QWidget*(QWidget* owner)>;
// Registering the function type lets a QTest data column hold it: each row carries a maker that
// builds one dialog with the given widget as its owner.
Q_DECLARE_METATYPE(Tworca)

class TestDialogiOkna : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogBezStalegoRozmiaruPrzyciskow_data();
    void dialogBezStalegoRozmiaruPrzyciskow();
    void opcjeTabemNaWybranej_data();
    void opcjeTabemNaWybranej();

private:
    // Made fresh in init for each row and reset in cleanup only after the owner, so widgets
    // parented to the owner go while the fixture still exists.
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<QWidget> owner;
    // The combo, selector and runner are members because dlgBazaWlas and ProgramWaitWindow take
    // them by reference: they must outlive the lambda that makes them and are reset only after the
    // dialog is deleted.
    std::unique_ptr<VorCombo> combo;
    std::unique_ptr<VorComboBazaSelektor> selektor;
    std::unique_ptr<ProgramRunner> runner;
    // Set by the rapExport and rapView rows, which need a rapPrint as owner; a QPointer turns null
    // if that window is destroyed elsewhere, so the delete at the end of the test is then a no-op.
    QPointer<rapPrint> druk;
};

void TestDialogiOkna::init()
{
    fx = std::make_unique<ShellFixture>();
    // The owner away from the screen's centre, so that centring on it and on the screen differ.
    owner = std::make_unique<QWidget>();
    owner->setGeometry(60, 40, 700, 520);
    owner->show();
    // Waiting for exposure gives the owner a real frame geometry before any dialog centres on it.
    QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
}

void TestDialogiOkna::cleanup()
{
    owner.reset();
    fx.reset();
}

void TestDialogiOkna::dialogBezStalegoRozmiaruPrzyciskow_data()
{
    QTest::addColumn<Tworca>("tworca");
    const auto dodaj = [](const char* nazwa, Tworca t) { QTest::newRow(nazwa) << t; };
    dodaj("dlgError", [](QWidget* o) { return new dlgError(o); });
    dodaj("frmInCmb", [](QWidget* o) { return new frmInCmb(o); });
    dodaj("frmInput", [](QWidget* o) { return new frmInput(o); });
    dodaj("dlgBazaDostep", [](QWidget* o) { return new dlgBazaDostep(o); });
    dodaj("dlgBazaHaslo", [](QWidget* o) { return new dlgBazaHaslo(o); });
    dodaj("dlgBazaRejestr", [](QWidget* o) { return new dlgBazaRejestr(o); });
    dodaj("dlgBazaUzyt", [](QWidget* o) { return new dlgBazaUzyt(o); });
    // Captures this so that the combo and the selector built here stay alive in the members after
    // the lambda returns.
    dodaj("dlgBazaWlas", [this](QWidget* o) {
        combo = std::make_unique<VorCombo>();
        selektor = std::make_unique<VorComboBazaSelektor>(combo.get());
        return new dlgBazaWlas(*selektor, o);
    });
    dodaj("dlgUserHaslo", [](QWidget* o) { return new dlgUserHaslo(o); });
    dodaj("dlgUserLista", [](QWidget* o) { return new dlgUserLista(o); });
    dodaj("frmRichBox", [](QWidget* o) { return new frmRichBox(o); });
    dodaj("dlgImport", [](QWidget* o) { return new dlgImport(o); });
    dodaj("dokSWPRA", [](QWidget* o) { return new dokSWPRA(o); });
    dodaj("sloSlownik", [](QWidget* o) { return new sloSlownik(SlownikKonfigi().first(), o); });
    dodaj("dlgFiltrEdycja", [](QWidget* o) { return new dlgFiltrEdycja(o); });
    dodaj("dlgFiltrUstaw", [](QWidget* o) { return new dlgFiltrUstaw(o); });
    dodaj("dlgZnajdz", [](QWidget* o) { return new dlgZnajdz(o); });
    dodaj("dokKVKAR", [](QWidget* o) { return new dokKVKAR(o); });
    dodaj("frmPodziel", [](QWidget* o) { return new frmPodziel(o); });
    dodaj("dlgParRejKvi", [](QWidget* o) { return new dlgParRejKvi(o); });
    dodaj("kreRejkvi", [](QWidget* o) { return new kreRejkvi(o); });
    dodaj("rapPrint", [](QWidget* o) { return new rapPrint(o); });
    // The print window is shown before the export dialog is made on top of it; the centring check
    // below still measures against the test's owner.
    dodaj("rapExport", [this](QWidget* o) {
        druk = new rapPrint(o);
        druk->show();
        return new rapExport(druk);
    });
    dodaj("rapExppar", [](QWidget* o) { return new rapExppar(o); });
    dodaj("rapIdent", [](QWidget* o) { return new rapIdent(o); });
    dodaj("rapParMargin", [](QWidget* o) { return new rapParMargin(o); });
    dodaj("rapParStyl", [](QWidget* o) { return new rapParStyl(o); });
    dodaj("rapView", [this](QWidget* o) {
        druk = new rapPrint(o);
        return new rapView(report::PageModel(), druk);
    });
    dodaj("dlgBazaFirma", [](QWidget* o) { return new dlgBazaFirma(o); });
    dodaj("dlgParPakiet", [](QWidget* o) { return new dlgParPakiet(o); });
    dodaj("frmAbout", [](QWidget* o) { return new frmAbout(o); });
    dodaj("ProgramWaitWindow", [this](QWidget* o) {
        // Runs the command true with empty remaining settings; the runner lives in a member
        // because the wait window keeps a reference to it.
        runner = std::make_unique<ProgramRunner>(ProgramRun{QStringLiteral("true"), {}, {}, {}, {}});
        return new ProgramWaitWindow(QStringLiteral("Trwa praca programu."), *runner, o);
    });
    dodaj("frmStrukton", [](QWidget* o) { return new frmStrukton(o); });
}

void TestDialogiOkna::dialogBezStalegoRozmiaruPrzyciskow()
{
    QFETCH(Tworca, tworca);
    // A QPointer notices if the dialog deletes itself; the attribute turned off next keeps hide or
    // close from deleting it before the explicit delete at the end.
    QPointer<QWidget> okno = tworca(owner.get());
    QVERIFY(okno);
    okno->setAttribute(Qt::WA_DeleteOnClose, false);
    okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(okno.data()));
    // A dialog counts as fixed when its minimum and maximum sizes are equal; only then are the
    // button hints checked.
    const bool staly = okno->minimumSize() == okno->maximumSize();
    const Qt::WindowFlags flagi = okno->windowFlags();
    if (staly) {
        QVERIFY2(!(flagi & Qt::WindowMinimizeButtonHint), "a dialog of fixed size offers minimise");
        QVERIFY2(!(flagi & Qt::WindowMaximizeButtonHint), "a dialog of fixed size offers maximise");
        // On an X server: what the window manager is told (Motif hints: flags, functions, decorations).
        if (QGuiApplication::platformName() == QLatin1String("xcb") &&
            !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(okno->winId()),
                                                  QStringLiteral("_MOTIF_WM_HINTS")});
            QVERIFY(xprop.waitForFinished());
            const QString hinty = QString::fromLatin1(xprop.readAllStandardOutput());
            const QStringList pola = hinty.section(QLatin1Char('='), 1).split(QLatin1Char(','));
            QVERIFY2(pola.size() >= 3, qPrintable(hinty));
            bool ok = true;
            // Base 0 lets toUInt read the 0x-prefixed values that xprop prints.
            const uint flagiMwm = pola.at(0).trimmed().toUInt(&ok, 0);
            const uint funkcje = pola.at(1).trimmed().toUInt(&ok, 0);
            const uint dekoracje = pola.at(2).trimmed().toUInt(&ok, 0);
            // In the Motif hints, flags bit 1 marks the functions field as used and bit 2 the
            // decorations field; functions 1, 8 and 16 are all, minimise and maximise, decorations
            // 1, 32 and 64 are all, minimise and maximise, so none may be granted when its field
            // is in use.
            QVERIFY2(!(flagiMwm & 1) || !(funkcje & (1 | 8 | 16)), qPrintable(hinty));
            QVERIFY2(!(flagiMwm & 2) || !(dekoracje & (1 | 32 | 64)), qPrintable(hinty));
        }
    }
    // Centred on its owner (a pixel either way for odd sizes), as long as it fits the screen.
    const QPoint srodek = okno->frameGeometry().center();
    const QPoint srodekWlasciciela = owner->frameGeometry().center();
    // The check runs only if the frame is smaller than the available screen and a frame placed on
    // the owner's centre would fit on it; for a 300 by 200 dialog rect().center() is (149,99), so
    // the tested rectangle starts at the owner's centre minus that.
    if (okno->frameGeometry().width() < owner->screen()->availableGeometry().width() &&
        okno->frameGeometry().height() < owner->screen()->availableGeometry().height() &&
        owner->screen()->availableGeometry().contains(
            QRect(QPoint(), okno->frameGeometry().size()).translated(srodekWlasciciela - okno->rect().center())))
        QVERIFY2((srodek - srodekWlasciciela).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 against %3,%4")
                                .arg(srodek.x())
                                .arg(srodek.y())
                                .arg(srodekWlasciciela.x())
                                .arg(srodekWlasciciela.y())));
    // Pictures to look at: DZ_ZRZUTY names a folder.
    if (const QString zrzuty = qEnvironmentVariable("DZ_ZRZUTY"); !zrzuty.isEmpty())
        okno->grab().save(zrzuty + QLatin1Char('/') + QLatin1String(QTest::currentDataTag()) +
                          QStringLiteral(".png"));
    // Nothing cut: every push button, check box and one-line label shows its whole text.
    QStringList uciete;
    // findChildren walks every descendant, not only direct children.
    for (QWidget* w : okno->findChildren<QWidget*>()) {
        // Widgets hidden within the dialog or with no width cannot show cut text and are skipped.
        if (!w->isVisibleTo(okno.data()) || w->width() <= 0)
            continue;
        int potrzeba = 0;
        // Only buttons without an icon are measured; the ampersand marks a shortcut and is not
        // drawn, so it is removed, and 4 pixels are added for the frame: a button reading &Zapisz
        // whose text measures 40 needs 44, so a 42-pixel button is reported as name 42<44.
        if (const auto* przycisk = qobject_cast<QPushButton*>(w); przycisk && przycisk->icon().isNull())
            potrzeba = w->fontMetrics().horizontalAdvance(QString(przycisk->text()).remove(QLatin1Char('&'))) + 4;
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            potrzeba = w->sizeHint().width() - 4;
        else if (const auto* etykieta = qobject_cast<QLabel*>(w);
                 etykieta && !etykieta->wordWrap() && etykieta->pixmap().isNull() && !etykieta->text().isEmpty() &&
                 etykieta->textFormat() != Qt::RichText)
            potrzeba = w->fontMetrics().horizontalAdvance(QString(etykieta->text()).remove(QLatin1Char('&')));
        // A check box or radio button may be up to 4 pixels narrower than its size hint; labels
        // are measured only when they are single-line, plain text and without a picture.
        if (w->width() < potrzeba)
            uciete << QStringLiteral("%1 %2<%3").arg(w->objectName()).arg(w->width()).arg(potrzeba);
    }
    QVERIFY2(uciete.isEmpty(), qPrintable(uciete.join(QLatin1String(", "))));
    // The dialog goes first, then the print window that owns the export or view dialog, then the
    // selector before the combo it was built on, then the runner once the wait window is gone.
    okno->hide();
    delete okno.data();
    delete druk.data();
    selektor.reset();
    combo.reset();
    runner.reset();
}

void TestDialogiOkna::opcjeTabemNaWybranej_data()
{
    QTest::addColumn<Tworca>("tworca");
    const auto dodaj = [](const char* nazwa, Tworca t) { QTest::newRow(nazwa) << t; };
    dodaj("dlgImport", [](QWidget* o) { return new dlgImport(o); });
    dodaj("dlgBazaFirma", [](QWidget* o) { return new dlgBazaFirma(o); });
    dodaj("dlgParRejKvi", [](QWidget* o) { return new dlgParRejKvi(o); });
    dodaj("kreRejkvi", [](QWidget* o) { return new kreRejkvi(o); });
    dodaj("rapExppar", [](QWidget* o) { return new rapExppar(o); });
}

// Every dialog with options: Tab and Shift+Tab enter a group of options at its chosen one, whichever it is.
void TestDialogiOkna::opcjeTabemNaWybranej()
{
    QFETCH(Tworca, tworca);
    // The unique_ptr deletes the dialog when the test returns, which also removes it from the
    // owner's children.
    std::unique_ptr<QWidget> okno(tworca(owner.get()));
    QVERIFY(okno);
    okno->setAttribute(Qt::WA_DeleteOnClose, false);
    // Each row must have at least one radio button, so that the Tab check below has a group to
    // work on.
    QVERIFY(!okno->findChildren<QRadioButton*>().isEmpty());
    // The row passes only when OpcjeTabRozbieznosc returns an empty string; any text it returns is
    // printed as the failure message.
    const QString rozbieznosc = OpcjeTabRozbieznosc(okno.get());
    QVERIFY2(rozbieznosc.isEmpty(), qPrintable(rozbieznosc));
    okno->hide();
}

// QTEST_MAIN creates the application and runs every private slot, calling init before and cleanup
// after each test and each data row.
QTEST_MAIN(TestDialogiOkna)
#include "tst_DialogiOkna.moc"
