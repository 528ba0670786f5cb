#include "DialogLook.h"
#include "ModSysForm.h"
#include "dlgError.h"
#include "frmInCmb.h"
#include "frmInput.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Centres may differ by one pixel when a size is odd.
bool near(const QPoint& a, const QPoint& b)
{
    return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1;
}

QPoint centre(const QWidget* w)
{
    const QRect r = w->frameGeometry();
    return r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
}

// A small dialog with a layout of one label, as the forms are built.
std::unique_ptr<QDialog> smallDialog(QWidget* owner, const QString& title)
{
    auto dialog = std::make_unique<QDialog>(owner);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(QStringLiteral("Hasło"), dialog.get()));
    dialog->setWindowTitle(title);
    DialogLookSet(dialog.get());
    return dialog;
}

} // namespace

class TestDialogLook : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fixedDialogsHaveNoMinimiseOrMaximiseAndKeepTheirSize_data();
    void fixedDialogsHaveNoMinimiseOrMaximiseAndKeepTheirSize();
    void centredOnTheOwnerAndKeptOnTheScreen_data();
    void centredOnTheOwnerAndKeptOnTheScreen();
    void withoutParentCentredOnTheActiveWindow();
    void aPlaceGivenByTheCallerStays();
    void titleIsNeverCut();
    void tabsKeepOneHeight();
    void formShownModallyCentredOnItsOwner();

private:
    std::unique_ptr<QWidget> m_owner;
};

void TestDialogLook::init()
{
    // The owner is away from the screen's centre, so that centring on it and on the screen differ.
    m_owner = std::make_unique<QWidget>();
    m_owner->setGeometry(40, 30, 460, 340);
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
}

void TestDialogLook::cleanup()
{
    m_owner.reset();
}

void TestDialogLook::fixedDialogsHaveNoMinimiseOrMaximiseAndKeepTheirSize_data()
{
    QTest::addColumn<std::function<QDialog*(QWidget*)>>("make");
    QTest::newRow("frmInput") << std::function<QDialog*(QWidget*)>(
        [](QWidget* o) { return new frmInput(o); });
    QTest::newRow("frmInCmb") << std::function<QDialog*(QWidget*)>(
        [](QWidget* o) { return new frmInCmb(o); });
    QTest::newRow("dlgError") << std::function<QDialog*(QWidget*)>(
        [](QWidget* o) { return new dlgError(o); });
    QTest::newRow("form with a layout") << std::function<QDialog*(QWidget*)>(
        [](QWidget* o) { return smallDialog(o, QStringLiteral("Hasło")).release(); });
}

void TestDialogLook::fixedDialogsHaveNoMinimiseOrMaximiseAndKeepTheirSize()
{
    QFETCH(std::function<QDialog*(QWidget*)>, make);
    std::unique_ptr<QDialog> dialog(make(m_owner.get()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    const Qt::WindowFlags flags = dialog->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    // Without the customize hint the desktop puts its own default buttons on the title bar.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->size(), dialog->minimumSize());
    // Everything the layout asks for fits.
    if (dialog->layout())
        QVERIFY(dialog->width() >= dialog->layout()->totalMinimumSize().width() &&
                dialog->height() >= dialog->layout()->totalMinimumSize().height());
}

void TestDialogLook::centredOnTheOwnerAndKeptOnTheScreen_data()
{
    fixedDialogsHaveNoMinimiseOrMaximiseAndKeepTheirSize_data();
}

void TestDialogLook::centredOnTheOwnerAndKeptOnTheScreen()
{
    QFETCH(std::function<QDialog*(QWidget*)>, make);
    std::unique_ptr<QDialog> dialog(make(m_owner.get()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY2(near(centre(dialog.get()), centre(m_owner.get())),
             qPrintable(QStringLiteral("dialog at %1,%2")
                            .arg(dialog->frameGeometry().x())
                            .arg(dialog->frameGeometry().y())));

    // Shown again after the owner moved: centred on it again.
    dialog->hide();
    m_owner->move(120, 90);
    dialog->show();
    QVERIFY(near(centre(dialog.get()), centre(m_owner.get())));

    // An owner partly off the screen: the dialog stays whole on the screen.
    dialog->hide();
    const QRect area = m_owner->screen()->availableGeometry();
    m_owner->move(area.left() - 300, area.top() - 250);
    dialog->show();
    QVERIFY(area.contains(dialog->frameGeometry()));
}

void TestDialogLook::aPlaceGivenByTheCallerStays()
{
    // InputText puts frmInput where its caller asks.
    std::unique_ptr<QDialog> dialog(new frmInput(m_owner.get()));
    dialog->move(13, 17);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->pos(), QPoint(13, 17));
}

void TestDialogLook::titleIsNeverCut()
{
    const QString longTitle = QStringLiteral("Logowanie do: Ewidencja sprzętu biurowego oddziału w Gdańsku");
    std::unique_ptr<QDialog> dialog(new frmInput(m_owner.get()));
    dialog->setWindowTitle(longTitle);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(dialog->width() >= DialogTitleWidth(dialog.get()));
    QVERIFY(near(centre(dialog.get()), centre(m_owner.get())));

    // A longer title set while it is shown widens it too.
    dialog->setWindowTitle(longTitle + QStringLiteral(" (kopia archiwalna z grudnia)"));
    QCoreApplication::processEvents();
    QVERIFY(dialog->width() >= DialogTitleWidth(dialog.get()));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());

    // A short title leaves the size the form asks for.
    std::unique_ptr<QDialog> small(new frmInput(m_owner.get()));
    small->setWindowTitle(QStringLiteral("Zmiana nazwy bazy danych"));
    small->show();
    QVERIFY(QTest::qWaitForWindowExposed(small.get()));
    QVERIFY(small->width() < dialog->width());
}

// A fixed dialog with tabs keeps one size whichever tab is shown, also when one tab holds a wrapped label.
void TestDialogLook::tabsKeepOneHeight()
{
    QDialog dialog(m_owner.get());
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    layout->addWidget(tabs);
    auto* pierwsza = new QWidget;
    auto* l1 = new QVBoxLayout(pierwsza);
    l1->addWidget(new QPlainTextEdit(pierwsza));
    l1->addWidget(new QPlainTextEdit(pierwsza));
    tabs->addTab(pierwsza, QStringLiteral("Ogólne"));
    auto* druga = new QWidget;
    auto* l2 = new QVBoxLayout(druga);
    auto* opis = new QLabel(QStringLiteral("Hasło jest sprawdzane, gdy ten program otwiera bazę; sam plik bazy nie "
                                           "jest szyfrowany i inny program może go odczytać."),
                            druga);
    opis->setWordWrap(true);
    l2->addWidget(opis);
    tabs->addTab(druga, QStringLiteral("Zabezpieczenia"));
    dialog.setWindowTitle(QStringLiteral("Właściwości"));
    DialogLookSet(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize size = dialog.size();
    for (int tab : {1, 0, 1}) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QCOMPARE(dialog.size(), size);
    }
}

void TestDialogLook::withoutParentCentredOnTheActiveWindow()
{
    // InputText makes frmInput without a parent.
    m_owner->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    std::unique_ptr<QDialog> dialog(new frmInput);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(near(centre(dialog.get()), centre(m_owner.get())));
}

void TestDialogLook::formShownModallyCentredOnItsOwner()
{
    // A form that is no QDialog, shown as a modal dialog.
    auto* form = new QWidget;
    form->resize(200, 120);
    QPoint seen;
    QTimer::singleShot(0, form, [&] {
        seen = centre(form);
        form->close();
    });
    FormShowModal(form, m_owner.get());
    QVERIFY(near(seen, centre(m_owner.get())));
    delete form;
}

QTEST_MAIN(TestDialogLook)
#include "tst_DialogLook.moc"
