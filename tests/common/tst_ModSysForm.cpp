/*
 * Tests window bookkeeping and control helpers: the WindowRegistry that FormLoad fills, closing
 * all windows, opening MDI children and dictionary dialogs, locking controls with ControlEnable,
 * clearing and change tracking of form controls, the busy pointer, and reloading every control
 * tied to a dictionary tag. TestForm is the program window and can refuse to close; load creates
 * and registers one. FormKind gives a window's kind from its name, e.g. "dok" for "dokKVKAR".
 * cleanup deletes every registered window and resets KolorTla and the pointer, so each test starts
 * with an empty registry.
 */
#include "ErrorShow.h"
#include "FakeMainWindow.h"
#include "FakeRegisterServices.h"
#include "IBaseChange.h"
#include "IListWindow.h"
#include "ModSysForm.h"
#include "ModalDriver.h"
#include "MousePointer.h"
#include "OleColor.h"
#include "VorClick.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "VorList.h"
#include "VorListCheck.h"
#include "VorNumber.h"
#include "VorParam.h"
#include "WindowRegistry.h"
#include "jet/dao/DBEngine.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window that may refuse to close, as a window with unsaved changes does when the user cancels.
class TestForm : public QWidget, public IBaseChange
{
public:
    // The object name is what the registry finds and groups windows by.
    explicit TestForm(const QString& name, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(name);
    }
    // While true, closeEvent ignores every close request. unloadAll clears it, so cleanup can
    // still remove the window.
    bool refuse = false;
    // Counts close requests, accepted or not, so a test can check that exactly one was made.
    int closeAsked = 0;
    int baseChanges = 0;
    // Implements IBaseChange, so FormAs<IBaseChange> has an interface to find.
    void BaseChange() override { ++baseChanges; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++closeAsked;
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

// Creates a TestForm and registers it through FormLoad. The form is not shown.
TestForm* load(const QString& name, QWidget* parent = nullptr)
{
    auto* f = new TestForm(name, parent);
    FormLoad(f);
    return f;
}

// Names of the registered windows in the registry's order, for comparing whole lists.
QStringList loadedNames()
{
    QStringList out;
    for (QWidget* w : WindowRegistry::Forms())
        out << w->objectName();
    return out;
}

} // namespace

class TestModSysForm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void registryKeepsLoadOrderAndFindsByExactName();
    void registryForgetsDestroyedWindows();
    void formCloseAllLeavesRefusingWindowAndMain();
    void formCloseAllKeepsEveryInstanceOfExcept();
    void formShowMdiOpensOnceAndTidiesSecondaryWindows();
    void activeFormIsTheActiveChildWindow();
    void formsVisibleByNamePart();
    void slownikShowReplacesOrGivesWayToRefusingWindow();
    void slownikShowKeepsAWindowThatRefusesToClose();
    void controlEnableColours_data();
    void controlEnableColours();
    void controlEnableCheckBoxOnlyDisabled();
    void formClearByClass();
    void formDataChangedFollowsEdits();
    void busyPointerIsOneValue();
    void comboRefreshBySlownikReloadsEveryWindow();
    void comboRefreshBySlownikReportsFailure();

private:
    void unloadAll();
};

// Tears down without close events. Refusal is lifted, each window is forgotten and its frame
// deleted, and pending deferred deletes are run, so nothing survives into the next test.
void TestModSysForm::unloadAll()
{
    for (QWidget* w : WindowRegistry::Forms()) {
        if (auto* f = dynamic_cast<TestForm*>(w))
            f->refuse = false;
        WindowRegistry::Forget(w);
        delete WindowRegistry::Frame(w);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestModSysForm::cleanup()
{
    unloadAll();
    // String form of the default background colour, the same value as the "default tool-tip" row
    // of controlEnableColours_data.
    KolorTla = QStringLiteral("-2147483624");
    MousePointerDefault();
}

void TestModSysForm::registryKeepsLoadOrderAndFindsByExactName()
{
    TestForm* a = load(QStringLiteral("karKVKAR"));
    load(QStringLiteral("sloSWGKV"));
    TestForm* c = load(QStringLiteral("dokKVKAR"));
    TestForm* d = load(QStringLiteral("karSWPRA"));
    // Loading a registered window again keeps its first place.
    FormLoad(a); // loading again keeps the first place
    QCOMPARE(loadedNames(), QStringList({"karKVKAR", "sloSWGKV", "dokKVKAR", "karSWPRA"}));
    // FormsOfKind keeps load order.
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("kar")), QList<QWidget*>({a, d}));
    QCOMPARE(WindowRegistry::FormKind(c), QStringLiteral("dok"));

    QWidget* found = nullptr;
    // FormFind matches the name exactly, case included. When nothing matches it returns false and
    // leaves the out argument untouched.
    QVERIFY(FormFind(QStringLiteral("dokKVKAR"), found));
    QCOMPARE(found, c);
    QWidget* untouched = a;
    QVERIFY(!FormFind(QStringLiteral("DOKKVKAR"), untouched));
    QCOMPARE(untouched, a);

    // FormAs returns the window cast to an interface, or null when the window does not implement
    // it.
    QCOMPARE(FormAs<IBaseChange>(c), static_cast<IBaseChange*>(c));
    QCOMPARE(FormAs<IListWindow>(c), nullptr);
}

void TestModSysForm::registryForgetsDestroyedWindows()
{
    TestForm* a = load(QStringLiteral("karKVKAR"));
    load(QStringLiteral("karSWPRA"));
    // Deleting a window removes it from the registry without an explicit Forget.
    delete a;
    QCOMPARE(loadedNames(), QStringList({"karSWPRA"}));
}

void TestModSysForm::formCloseAllLeavesRefusingWindowAndMain()
{
    FakeMainWindow main;
    TestForm* list = load(QStringLiteral("karKVKAR"));
    main.MdiAdd(list);
    TestForm* card = load(QStringLiteral("dokSWPRA"));
    card->refuse = true;
    load(QStringLiteral("sloSWGKV"));

    // Returns true even though one window refused. The main window ("mdiMenu") and the refusing
    // window remain, in load order.
    QVERIFY(FormCloseAll());
    QCOMPARE(loadedNames(), QStringList({"mdiMenu", "dokSWPRA"}));
    QCOMPARE(card->closeAsked, 1);
    // An unloaded child window's frame goes too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
}

void TestModSysForm::formCloseAllKeepsEveryInstanceOfExcept()
{
    FakeMainWindow main;
    TestForm* dlg = load(QStringLiteral("dlgBazaWlas"));
    load(QStringLiteral("dlgBazaWlas"));
    load(QStringLiteral("karKVKAR"));
    load(QStringLiteral("dokKVKAR"));
    // Every window with the same name as the one passed survives, not only that instance.
    QVERIFY(FormCloseAll(dlg));
    QCOMPARE(loadedNames(), QStringList({"mdiMenu", "dlgBazaWlas", "dlgBazaWlas"}));
}

void TestModSysForm::formShowMdiOpensOnceAndTidiesSecondaryWindows()
{
    FakeMainWindow main;
    main.show();
    int made = 0;
    // FormShowMdi creates the window through the factory registered for its name. made counts the
    // calls.
    FormFactory::Register(QStringLiteral("karKVKAR"), [&made](QWidget* parent) {
        ++made;
        return new TestForm(QStringLiteral("karKVKAR"), parent);
    });
    TestForm* card = load(QStringLiteral("dokKVKAR"));
    card->show();
    TestForm* par = load(QStringLiteral("dlgParRejKvi"));
    par->show();
    TestForm* find = load(QStringLiteral("dlgZnajdz"));
    find->show();
    auto* plain = load(QStringLiteral("frmSplash"));
    plain->setWindowFlags(Qt::FramelessWindowHint);
    plain->show();

    // The new window opens maximised in the MDI area. Other visible framed windows are minimised
    // while the frameless one is left alone. The two "dlg" windows are unloaded, and the pointer
    // is no longer busy.
    FormShowMdi(QStringLiteral("karKVKAR"));
    QCOMPARE(made, 1);
    QWidget* list = nullptr;
    QVERIFY(FormFind(QStringLiteral("karKVKAR"), list));
    QVERIFY(WindowRegistry::IsMdiChild(list));
    QVERIFY(WindowRegistry::Frame(list)->windowState() & Qt::WindowMaximized);
    QVERIFY(card->windowState() & Qt::WindowMinimized);
    QVERIFY(!(plain->windowState() & Qt::WindowMinimized));
    QVERIFY(!WindowRegistry::IsLoaded(par));
    QVERIFY(!WindowRegistry::IsLoaded(find));
    QVERIFY(!MousePointerIsBusy());

    // A second call finds the loaded window and creates no new one.
    FormShowMdi(QStringLiteral("karKVKAR"));
    QCOMPARE(made, 1);
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("kar")).size(), 1);
    // Clears the factory entry, so no later test reaches the made counter captured by reference.
    FormFactory::Register(QStringLiteral("karKVKAR"), {});
}

void TestModSysForm::activeFormIsTheActiveChildWindow()
{
    FakeMainWindow main;
    main.show();
    TestForm* a = load(QStringLiteral("karKVKAR"));
    TestForm* b = load(QStringLiteral("karSWPRA"));
    main.MdiAdd(a)->show();
    QMdiSubWindow* sb = main.MdiAdd(b);
    sb->show();
    main.mdiArea()->setActiveSubWindow(sb);
    QApplication::setActiveWindow(&main);
    // ActiveForm is the window inside the active MDI subwindow. FormOf of a registered window is
    // the window itself.
    QCOMPARE(WindowRegistry::ActiveForm(), b);
    QCOMPARE(WindowRegistry::FormOf(b), b);
}

void TestModSysForm::formsVisibleByNamePart()
{
    FakeMainWindow main;
    TestForm* a = load(QStringLiteral("dokKVKAR"));
    TestForm* b = load(QStringLiteral("sloSWGKV"));
    a->show();
    b->show();
    FormsVisible(QStringLiteral("KVKAR"), false);
    QVERIFY(!a->isVisible());
    QVERIFY(b->isVisible());
    // The name part matches case-sensitively, so "kvkar" does not show the hidden window again.
    FormsVisible(QStringLiteral("kvkar"), true);
    QVERIFY(!a->isVisible());
}

void TestModSysForm::slownikShowReplacesOrGivesWayToRefusingWindow()
{
    FakeMainWindow main;
    QWidget owner;
    auto create = [](QWidget* parent) {
        auto* d = new QDialog(parent);
        d->setObjectName(QStringLiteral("sloSWGKV"));
        return d;
    };
    ModalDriver modal;
    int shown = 0;
    // Inside the modal loop only the new instance is registered, and it is modal. Rejecting it
    // ends SlownikShow.
    modal.expect(QStringLiteral("sloSWGKV"), [&shown](QWidget* w) {
        ++shown;
        QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("slo")), QList<QWidget*>({w}));
        QVERIFY(w->isModal());
        static_cast<QDialog*>(w)->reject();
    });

    // An instance opened earlier from the menu is replaced by a fresh modal one, which is not kept.
    TestForm* old = load(QStringLiteral("sloSWGKV"));
    SlownikShow(create, QStringLiteral("sloSWGKV"), &owner);
    QCOMPARE(shown, 1);
    QVERIFY(!WindowRegistry::IsLoaded(old));
    QCOMPARE(WindowRegistry::FormsOfKind(QStringLiteral("slo")).size(), 0);

    // An open instance that refuses to close (the user cancelled its question): nothing more is shown.
    TestForm* busy = load(QStringLiteral("sloSWGKV"));
    busy->refuse = true;
    SlownikShow(create, QStringLiteral("sloSWGKV"), &owner);
    QCOMPARE(shown, 1);
    // The refusing window was asked once and stays loaded. No modal window was opened, so the
    // driver saw nothing unexpected.
    QCOMPARE(busy->closeAsked, 1);
    QVERIFY(WindowRegistry::IsLoaded(busy));
    QVERIFY(modal.unexpected.isEmpty());
}

void TestModSysForm::slownikShowKeepsAWindowThatRefusesToClose()
{
    FakeMainWindow main;
    QWidget owner;
    // QPointer becomes null once the form is deleted, which the last check relies on.
    QPointer<TestForm> form;
    auto create = [&form](QWidget* parent) {
        form = new TestForm(QStringLiteral("sloSWKOM"), parent);
        form->refuse = true; // "Zapisać zmiany?" answered with Anuluj
        return form.data();
    };
    ModalDriver modal;
    // The first close is refused. The second expectation then checks that the window stayed
    // visible and loaded, lifts the refusal and closes it for real.
    modal.expect(QStringLiteral("sloSWKOM"), [](QWidget* w) { w->close(); });
    bool kept = false;
    modal.expect(QStringLiteral("sloSWKOM"), [&kept](QWidget* w) {
        auto* f = static_cast<TestForm*>(w);
        kept = f->closeAsked == 1 && f->isVisible() && WindowRegistry::IsLoaded(f);
        f->refuse = false;
        f->close();
    });
    SlownikShow(create, QStringLiteral("sloSWKOM"), &owner);
    QVERIFY(modal.done());
    QVERIFY(modal.unexpected.isEmpty());
    QVERIFY(kept);
    QVERIFY(form);
    // Two close requests in all. After the accepted one the form is unloaded and only deleted
    // later.
    QCOMPARE(form->closeAsked, 2);
    QVERIFY(!WindowRegistry::IsLoaded(form));
    // Runs the deferred delete that the accepted close scheduled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form); // closed by the user: not kept for the next call
}

// KolorTla is a string. The default value and "1" map to system colours, and text that is not a
// number falls back to the same colour as "1". Any other number is an RGB value with red in the
// low byte, so 255 is pure red.
void TestModSysForm::controlEnableColours_data()
{
    QTest::addColumn<QString>("kolor");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("default tool-tip")
        << QStringLiteral("-2147483624") << OleColorToColor(OleSysInfoBackground);
    QTest::newRow("1 window") << QStringLiteral("1") << OleColorToColor(OleSysWindow);
    QTest::newRow("not a number") << QStringLiteral("abc") << OleColorToColor(OleSysWindow);
    QTest::newRow("rgb") << QStringLiteral("255") << QColor(255, 0, 0);
}

void TestModSysForm::controlEnableColours()
{
    QFETCH(QString, kolor);
    QFETCH(QColor, expected);
    KolorTla = kolor;
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* combo = new VorCombo(&form);
    // Disabled base colour and focus policy before locking, to check that unlocking restores them.
    const QColor normalBase = edit->palette().color(QPalette::Disabled, QPalette::Base);
    const Qt::FocusPolicy comboPolicy = combo->focusPolicy();

    // Locking disables the control and removes its tab stop. It paints the disabled base in the
    // KolorTla colour and the disabled text in the system window-text colour.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo)}) {
        ControlEnable(w, false);
        QVERIFY(!w->isEnabled());
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w->palette().color(QPalette::Disabled, QPalette::Base), expected);
        QCOMPARE(w->palette().color(QPalette::Disabled, QPalette::Text), OleColorToColor(OleSysWindowText));
    }
    // Unlocking gives back the normal colours and the tab stop.
    ControlEnable(edit, true);
    ControlEnable(combo, true);
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(combo->focusPolicy(), comboPolicy);
    QCOMPARE(edit->palette().color(QPalette::Disabled, QPalette::Base), normalBase);
    // The palette is reset rather than set again, so the widget follows the application palette
    // once more.
    QVERIFY(!edit->testAttribute(Qt::WA_SetPalette));
}

// A check box is only disabled; its palette and focus policy stay as they were.
void TestModSysForm::controlEnableCheckBoxOnlyDisabled()
{
    QCheckBox box;
    const QPalette before = box.palette();
    const Qt::FocusPolicy policy = box.focusPolicy();
    ControlEnable(&box, false);
    QVERIFY(!box.isEnabled());
    QCOMPARE(box.palette(), before);
    QCOMPARE(box.focusPolicy(), policy);
    ControlEnable(&box, true);
    QVERIFY(box.isEnabled());
}

// FormClear empties line edits, including one inside a group box, unchecks check boxes and clears
// the Vor value controls. Labels, button captions and a VorList selection are left as they were.
void TestModSysForm::formClearByClass()
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* group = new QGroupBox(&form);
    auto* inner = new QVBoxLayout(group);
    auto* text = new QLineEdit(QStringLiteral("abc"), group);
    inner->addWidget(text);
    layout->addWidget(group);
    auto* check = new QCheckBox(&form);
    check->setChecked(true);
    auto* label = new QLabel(QStringLiteral("Nazwisko"), &form);
    auto* button = new QPushButton(QStringLiteral("&Zapisz"), &form);
    auto* number = new VorNumber(&form);
    number->SetValue(12);
    auto* date = new VorDate(&form);
    date->SetValue(QDate(2024, 5, 1));
    auto* combo = new VorCombo(&form);
    combo->AddEntry(1, QStringLiteral("Jeden"));
    combo->SetValue(1);
    auto* click = new VorClick(&form);
    click->SetText(QStringLiteral("a@b.pl"));
    auto* list = new VorList(&form);
    list->AddEntry(7, QStringLiteral("Siedem"));
    list->SetSelectedKey(7);

    FormClear(&form);
    QCOMPARE(text->text(), QString());
    QVERIFY(!check->isChecked());
    QCOMPARE(label->text(), QStringLiteral("Nazwisko"));
    QCOMPARE(button->text(), QStringLiteral("&Zapisz"));
    QVERIFY(!number->Value().isValid());
    QCOMPARE(date->Text(), QString());
    QVERIFY(!combo->Value().isValid());
    QCOMPARE(click->Text(), QString());
    QCOMPARE(list->SelectedKey(), QVariant(7));
    // The inner line edit of the number box is not a control of its own.
    QVERIFY(!FormControls(&form).contains(click->Edit()));
}

// Each step first clears the flag with FormDataChangedSet. It shows that changing a plain list
// widget's row does not count, then that typing in a line edit, typing in a VorNumber or setting a
// VorCombo value does. Finally, setting the flag to true is read back directly.
void TestModSysForm::formDataChangedFollowsEdits()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("dokSWPRA"));
    auto* text = new QLineEdit(form);
    auto* number = new VorNumber(form);
    auto* combo = new VorCombo(form);
    combo->AddEntry(1, QStringLiteral("Jeden"));
    auto* plainList = new QListWidget(form);
    plainList->addItem(QStringLiteral("x"));
    FormLoad(form);

    for (int step = 0; step < 3; ++step) {
        FormDataChangedSet(form, false);
        QVERIFY(!FormDataChanged(form));
        plainList->setCurrentRow(0); // a list box does not count
        plainList->setCurrentRow(-1);
        QVERIFY(!FormDataChanged(form));
        if (step == 0)
            QTest::keyClicks(text, QStringLiteral("Kowalski"));
        else if (step == 1)
            QTest::keyClicks(number, QStringLiteral("12"));
        else
            combo->SetValue(1);
        QVERIFY2(FormDataChanged(form), qPrintable(QString::number(step)));
    }
    FormDataChangedSet(form, true);
    QVERIFY(FormDataChanged(form));
    delete form;
}

// Busy calls do not nest: one MousePointerDefault undoes three calls and leaves no override
// cursor.
void TestModSysForm::busyPointerIsOneValue()
{
    MousePointerBusy();
    MousePointerBusy();
    MousePointerBusy();
    QVERIFY(MousePointerIsBusy());
    MousePointerDefault();
    QVERIFY(!MousePointerIsBusy());
    QVERIFY(!QGuiApplication::overrideCursor());
}

namespace {

// Creates a database with group table swgkv (AutoNumber key) and unit table swjed, each holding
// one row.
jet::Database dictionaryDatabase(const QTemporaryDir& dir)
{
    jet::Database db = jet::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("slowniki.mdb")));
    jet::TableDef groups;
    groups.Name = QStringLiteral("swgkv");
    groups.Fields = {jet::FieldDef::AutoNumber(QStringLiteral("Indgkv")),
                     jet::FieldDef::Text(QStringLiteral("Nazwa"), 50)};
    db.CreateTable(groups);
    jet::TableDef units;
    units.Name = QStringLiteral("swjed");
    units.Fields = {jet::FieldDef::Text(QStringLiteral("Indjed"), 10),
                    jet::FieldDef::Text(QStringLiteral("Nazwa"), 50)};
    db.CreateTable(units);
    db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Meble')"));
    db.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
    return db;
}

// A combo bound to the group query and tagged with the given dictionary name, loaded once so it
// starts with one entry.
VorCombo* groupCombo(QWidget* parent, const jet::Database& db, const QString& tag)
{
    auto* combo = new VorCombo(parent);
    combo->SetDatabase(db);
    combo->SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Nazwa"));
    combo->SetSlownik(tag);
    combo->Refresh();
    return combo;
}

} // namespace

void TestModSysForm::comboRefreshBySlownikReloadsEveryWindow()
{
    QTemporaryDir dir;
    jet::Database db = dictionaryDatabase(dir);
    FakeRegisterServices services;
    FakeMainWindow main;
    VorCombo* mainCombo = groupCombo(&main, db, QStringLiteral("SWGKV"));

    TestForm* list = load(QStringLiteral("karKVKAR"));
    main.MdiAdd(list);
    auto* group = new QGroupBox(list);
    VorCombo* listCombo = groupCombo(group, db, QStringLiteral("SWGKV"));
    TestForm* card = load(QStringLiteral("dokKVKAR"));
    VorCombo* cardCombo = groupCombo(card, db, QStringLiteral("swgkv"));
    cardCombo->SetValue(1);
    auto* cardList = new VorList(card);
    cardList->SetDatabase(db);
    cardList->SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv"));
    cardList->SetSlownik(QStringLiteral("SWGKV"));
    auto* checks = new VorListCheck(card);
    checks->SetDatabase(db);
    checks->SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv"));
    checks->SetSlownik(QStringLiteral("SWGKV"));
    auto* params = new VorParam(card);
    params->SetSlownik(QStringLiteral("SWGKV"));
    params->AddRow(QStringLiteral("Grupa"), QStringLiteral("WHERE"), QStringLiteral("COMBO"), QVariant(),
                   QStringLiteral("NUMBER"), 0, QStringLiteral("Indgkv"),
                   QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Nazwa"), QStringLiteral("..."));
    params->SetDatabase(db);
    auto* units = new VorCombo(card);
    units->SetDatabase(db);
    units->SetSql(QStringLiteral("SELECT Indjed, Nazwa FROM swjed"));
    units->SetSlownik(QStringLiteral("SWJED"));
    units->Refresh();
    card->show();
    // The card is made active, so the test can check that the refresh leaves the active window
    // where it was.
    QApplication::setActiveWindow(card);
    QTRY_COMPARE(QApplication::activeWindow(), card);

    db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Komputery')"));
    db.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('kg', 'kilogram')"));
    // The tag is lower case here, while most controls were tagged "SWGKV", so matching ignores
    // case.
    ComboRefreshBySlownik(QStringLiteral("swgkv"));

    // Every control tagged with the dictionary was reloaded: combos on the main window, in a group
    // box of an MDI child and on a plain window, the VorList and the VorListCheck. The card combo
    // keeps its selected value.
    for (VorCombo* c : {mainCombo, listCombo, cardCombo})
        QCOMPARE(c->ListCount(), 2);
    QCOMPARE(cardCombo->Value().toInt(), 1);
    QCOMPARE(cardList->ListCount(), 2);
    QCOMPARE(checks->ListCount(), 2);
    params->SetRow(1);
    params->SetText(QStringLiteral("Komputery"));
    // "Komputery" is the second group row, AutoNumber 2, found through the VorParam combo row
    // refreshed by the same call.
    QCOMPARE(params->Value().toInt(), 2);
    QCOMPARE(units->ListCount(), 1); // another dictionary
    // The units combo has another tag and keeps its single row. The tag reaches the services once,
    // exactly as passed.
    QCOMPARE(services.slownikTags, QStringList({"swgkv"}));
    QCOMPARE(QApplication::activeWindow(), card);
    db.Close();
}

void TestModSysForm::comboRefreshBySlownikReportsFailure()
{
    QTemporaryDir dir;
    jet::Database db = dictionaryDatabase(dir);
    FakeRegisterServices services;
    QStringList errors;
    // The previous handler is returned, so it can be restored at the end.
    auto old = ErrorShowSetHandler([&errors](const QString& proc, const ErrInfo&) { errors << proc; });
    TestForm* card = load(QStringLiteral("dokKVKAR"));
    auto* broken = new VorCombo(card);
    broken->SetDatabase(db);
    broken->SetSql(QStringLiteral("SELECT x FROM brak_tabeli"));
    broken->SetSlownik(QStringLiteral("SWGKV"));
    // A query on a missing table makes the refresh fail. The error is reported once under
    // "ComboRefreshBySlownik", and the services get no tag.
    ComboRefreshBySlownik(QStringLiteral("SWGKV"));
    QCOMPARE(errors, QStringList({"ComboRefreshBySlownik"}));
    QVERIFY(services.slownikTags.isEmpty());
    ErrorShowSetHandler(old);
    db.Close();
}

QTEST_MAIN(TestModSysForm)
#include "tst_ModSysForm.moc"
