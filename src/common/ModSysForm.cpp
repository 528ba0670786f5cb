/*
 * Sorts a window's child widgets into kinds by class and drives per-control work from that kind:
 * data-changed marks, clearing, and locking or unlocking colours and focus. It also works on the
 * set of windows in WindowRegistry: modal and MDI showing, closing, minimising and finding by
 * name. Per-control state lives in dynamic properties on the widgets, such as the fallback
 * data-changed mark, the tracked guard, and the palette and focus policy saved by a lock. Every
 * control walk goes through FormControls, and every walk over windows goes through a QPointer
 * snapshot.
 */
#include "ModSysForm.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IMainWindow.h"
#include "IRegisterServices.h"
#include "ModSysKoniec.h"
#include "MousePointer.h"
#include "OleColor.h"
#include "VorClick.h"
#include "VorColor.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "VorList.h"
#include "VorListCheck.h"
#include "VorNumber.h"
#include "VorParam.h"
#include "VorUpDown.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

// Read by ControlEnable through OleColorParse each time a control is locked, so a change takes
// effect at the next lock; text that is not a number, or the number 1, gives the system window
// colour.
QString KolorTla = QStringLiteral("-2147483624");

namespace {

// The fallback mark for kinds that have no DataChanged of their own; track's handlers set it to
// true, and setDataChanged and dataChanged write and read it.
const char* const DataChangedProperty = "DataChanged";
// Makes track connect a control's signals only once; without it every FormDataChangedSet call
// would add one more connection.
const char* const TrackedProperty = "dzDataChangedTracked";
// The palette saved by the first lock and cleared by the unlock; while it is valid, the control
// holds lock colours and a further lock does not save again.
const char* const LockPaletteProperty = "dzLockPalette";
// Whether the control had an explicitly set palette (WA_SetPalette) when it was locked; the unlock
// restores the saved copy only then.
const char* const LockOwnPaletteProperty = "dzLockOwnPalette";
// The focus policy saved by the first lock, because the lock sets NoFocus; the unlock restores it.
const char* const FocusPolicyProperty = "dzFocusPolicy";

// The classes the helpers know, in the order in which a control is matched.
enum class Kind {
    // Container means nothing else matched, and collect walks into it instead of listing it; Skip
    // drops the widget together with everything inside it.
    Container,
    Skip,
    Other,
    VorDate,
    VorNumber,
    VorCombo,
    VorClick,
    VorList,
    VorListCheck,
    VorParam,
    TextBox,
    ComboBox,
    ListBox,
    CheckBox,
    Image,
    RichText
};

// The first matching cast wins, so the Vor classes are tested before the plain Qt classes; a Vor
// control gets its own kind even if a later cast would also match it.
Kind kindOf(QWidget* w)
{
    if (qobject_cast<VorDate*>(w))
        return Kind::VorDate;
    if (qobject_cast<VorNumber*>(w))
        return Kind::VorNumber;
    if (qobject_cast<VorCombo*>(w))
        return Kind::VorCombo;
    if (qobject_cast<VorClick*>(w))
        return Kind::VorClick;
    if (qobject_cast<VorList*>(w))
        return Kind::VorList;
    if (qobject_cast<VorListCheck*>(w))
        return Kind::VorListCheck;
    if (qobject_cast<VorParam*>(w))
        return Kind::VorParam;
    // Classed Other, so these are listed but carry no mark and are not walked into.
    if (qobject_cast<VorUpDown*>(w) || qobject_cast<VorColor*>(w))
        return Kind::Other;
    if (qobject_cast<QLineEdit*>(w))
        return Kind::TextBox;
    if (qobject_cast<QComboBox*>(w))
        return Kind::ComboBox;
    if (qobject_cast<QListWidget*>(w))
        return Kind::ListBox;
    if (qobject_cast<QCheckBox*>(w))
        return Kind::CheckBox;
    // A label named "imgPhoto" gives Image, and a label named "lblName" gives Other.
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->objectName().startsWith(QLatin1String("img")) ? Kind::Image : Kind::Other;
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return Kind::RichText;
    if (qobject_cast<QMdiArea*>(w) || qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
        return Kind::Skip;
    // Leaf controls: classed Other so that collect lists them and does not walk into their inner
    // widgets, such as a spin box's line edit or a scroll area's viewport.
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
        qobject_cast<QProgressBar*>(w) || qobject_cast<QAbstractScrollArea*>(w))
        return Kind::Other;
    return Kind::Container;
}

// ListBox, VorListCheck, VorParam and Other carry no mark, so FormDataChanged never reports them.
bool carriesDataChanged(Kind k)
{
    switch (k) {
    case Kind::TextBox:
    case Kind::ComboBox:
    case Kind::CheckBox:
    case Kind::Image:
    case Kind::RichText:
    case Kind::VorDate:
    case Kind::VorNumber:
    case Kind::VorCombo:
    case Kind::VorClick:
    case Kind::VorList:
        return true;
    default:
        return false;
    }
}

// Depth-first in children() order. Windows, registered forms and MDI subwindows are skipped so
// that other windows' controls never join this window's list.
void collect(QWidget* parent, QList<QWidget*>& out)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || WindowRegistry::IsLoaded(w) || qobject_cast<QMdiSubWindow*>(w))
            continue;
        const Kind k = kindOf(w);
        if (k == Kind::Skip)
            continue;
        if (k == Kind::Container) {
            // Status bars and tool bars class as containers but are skipped, so their widgets are
            // not listed.
            if (qobject_cast<QStatusBar*>(w) || qobject_cast<QToolBar*>(w))
                continue;
            collect(w, out);
        } else {
            out.append(w);
        }
    }
}

// The five Vor kinds keep their own flag; every other kind uses the dynamic property.
void setDataChanged(QWidget* c, Kind k, bool flag)
{
    switch (k) {
    case Kind::VorDate:
        static_cast<VorDate*>(c)->SetDataChanged(flag);
        break;
    case Kind::VorNumber:
        static_cast<VorNumber*>(c)->SetDataChanged(flag);
        break;
    case Kind::VorCombo:
        static_cast<VorCombo*>(c)->SetDataChanged(flag);
        break;
    case Kind::VorClick:
        static_cast<VorClick*>(c)->SetDataChanged(flag);
        break;
    case Kind::VorList:
        static_cast<VorList*>(c)->SetDataChanged(flag);
        break;
    default:
        // Reached by TextBox, ComboBox, CheckBox, Image and RichText.
        c->setProperty(DataChangedProperty, flag);
        break;
    }
}

bool dataChanged(QWidget* c, Kind k)
{
    switch (k) {
    case Kind::VorDate:
        return static_cast<VorDate*>(c)->DataChanged();
    case Kind::VorNumber:
        return static_cast<VorNumber*>(c)->DataChanged();
    case Kind::VorCombo:
        return static_cast<VorCombo*>(c)->DataChanged();
    case Kind::VorClick:
        return static_cast<VorClick*>(c)->DataChanged();
    case Kind::VorList:
        return static_cast<VorList*>(c)->DataChanged();
    default:
        return c->property(DataChangedProperty).toBool();
    }
}

// Only sets the mark to true, never clears it. Image and the Vor kinds get no connection here: an
// Image mark changes only through FormDataChangedSet, and the Vor classes keep their own flag.
void track(QWidget* c, Kind k)
{
    if (c->property(TrackedProperty).toBool())
        return;
    c->setProperty(TrackedProperty, true);
    // Each connection uses c as its context, so it goes away with the control.
    auto mark = [c] { c->setProperty(DataChangedProperty, true); };
    switch (k) {
    case Kind::TextBox:
        QObject::connect(static_cast<QLineEdit*>(c), &QLineEdit::textChanged, c, mark);
        break;
    case Kind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(c);
        // Both signals, so that a new selection and text typed into an editable combo each set the
        // mark.
        QObject::connect(combo, &QComboBox::currentIndexChanged, c, mark);
        QObject::connect(combo, &QComboBox::editTextChanged, c, mark);
        break;
    }
    case Kind::CheckBox:
        QObject::connect(static_cast<QCheckBox*>(c), &QCheckBox::stateChanged, c, mark);
        break;
    case Kind::RichText:
        if (auto* te = qobject_cast<QTextEdit*>(c))
            QObject::connect(te, &QTextEdit::textChanged, c, mark);
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(c))
            QObject::connect(pe, &QPlainTextEdit::textChanged, c, mark);
        break;
    default:
        break;
    }
}

// A form named "mdiMenu" counts as the main form even when it is not MainWindow's MainForm.
bool isMainForm(const QWidget* w)
{
    IMainWindow* main = MainWindow();
    return (main && main->MainForm() == w) || WindowRegistry::FormName(w) == QLatin1String("mdiMenu");
}

// QPointers, so a window that a loop below unloads or destroys reads as null and is skipped
// instead of being used after deletion.
QList<QPointer<QWidget>> snapshot()
{
    QList<QPointer<QWidget>> out;
    for (QWidget* w : WindowRegistry::Forms())
        out.append(QPointer<QWidget>(w));
    return out;
}

} // namespace

// A null form gives an empty list.
QList<QWidget*> FormControls(QWidget* form)
{
    QList<QWidget*> out;
    if (form)
        collect(form, out);
    return out;
}

void FormLoad(QWidget* form)
{
    WindowRegistry::Load(form);
}

bool FormUnload(QWidget* form)
{
    return WindowRegistry::Unload(form);
}

void FormDataChangedTrack(QWidget* form)
{
    for (QWidget* c : FormControls(form)) {
        const Kind k = kindOf(c);
        if (carriesDataChanged(k))
            track(c, k);
    }
}

// Tracks before setting, so that edits made after a reset to false set the mark again.
void FormDataChangedSet(QWidget* form, bool flag)
{
    for (QWidget* c : FormControls(form)) {
        const Kind k = kindOf(c);
        if (!carriesDataChanged(k))
            continue;
        track(c, k);
        setDataChanged(c, k, flag);
    }
}

// Stops at the first marked control, in FormControls order.
bool FormDataChanged(QWidget* form)
{
    for (QWidget* c : FormControls(form)) {
        const Kind k = kindOf(c);
        if (carriesDataChanged(k) && dataChanged(c, k))
            return true;
    }
    return false;
}

// Clearing goes through the controls' setters, so on a tracked window a field that held text may
// fire its change signal and get marked; resetting the marks is left to FormDataChangedSet.
void FormClear(QWidget* form)
{
    try {
        for (QWidget* c : FormControls(form)) {
            switch (kindOf(c)) {
            case Kind::TextBox:
                static_cast<QLineEdit*>(c)->setText(QString());
                break;
            case Kind::ComboBox: {
                auto* combo = static_cast<QComboBox*>(c);
                // An editable combo only loses its text; a fixed one loses its selection (index
                // -1).
                if (combo->isEditable())
                    combo->setEditText(QString());
                else
                    combo->setCurrentIndex(-1);
                break;
            }
            case Kind::ListBox:
                static_cast<QListWidget*>(c)->setCurrentRow(-1);
                break;
            case Kind::CheckBox:
                static_cast<QCheckBox*>(c)->setCheckState(Qt::Unchecked);
                break;
            case Kind::RichText:
                if (auto* te = qobject_cast<QTextEdit*>(c))
                    te->clear();
                else if (auto* pe = qobject_cast<QPlainTextEdit*>(c))
                    pe->clear();
                break;
            case Kind::VorDate:
                static_cast<VorDate*>(c)->SetText(QString());
                break;
            case Kind::VorNumber:
                static_cast<VorNumber*>(c)->SetValue(QVariant());
                break;
            case Kind::VorCombo:
                static_cast<VorCombo*>(c)->SetValue(QVariant());
                break;
            case Kind::VorClick:
                static_cast<VorClick*>(c)->SetValue(QVariant());
                static_cast<VorClick*>(c)->SetText(QString());
                break;
            default:
                break;
            }
        }
    } catch (...) {
        ErrorShow(QStringLiteral("FormClear"));
    }
}

// The check box is only enabled or disabled; every other class also has its palette and focus
// policy switched.
void ControlEnable(QWidget* control, bool on)
{
    if (!control)
        return;
    const bool checkBox = qobject_cast<QCheckBox*>(control) != nullptr;
    if (on) {
        control->setEnabled(true);
        if (checkBox)
            return;
        const QVariant policy = control->property(FocusPolicyProperty);
        // A control that was never locked has no saved policy and gets StrongFocus.
        control->setFocusPolicy(policy.isValid() ? static_cast<Qt::FocusPolicy>(policy.toInt())
                                                 : Qt::StrongFocus);
        const QVariant saved = control->property(LockPaletteProperty);
        if (saved.isValid()) {
            // A control whose palette was only inherited gets an empty palette instead of the
            // saved copy, so it does not keep a fixed copy of what it inherited.
            if (control->property(LockOwnPaletteProperty).toBool())
                control->setPalette(saved.value<QPalette>());
            else
                control->setPalette(QPalette());
            control->setProperty(LockPaletteProperty, QVariant());
            control->setProperty(LockOwnPaletteProperty, QVariant());
        }
        return;
    }
    control->setEnabled(false);
    if (checkBox)
        return;
    // With KolorTla "1" or "abc", the background is OleSysWindow; any other number is used as
    // given.
    qint64 ole = 0;
    const bool number = OleColorParse(KolorTla, ole);
    const QColor back = OleColorToColor(!number || ole == 1 ? OleSysWindow : ole);
    const QColor fore = OleColorToColor(OleSysWindowText);
    // The original palette is saved only at the first lock; a second lock would otherwise save the
    // lock colours as the original.
    if (!control->property(LockPaletteProperty).isValid()) {
        control->setProperty(LockPaletteProperty, QVariant::fromValue(control->palette()));
        control->setProperty(LockOwnPaletteProperty, control->testAttribute(Qt::WA_SetPalette));
    }
    QPalette pal = control->palette();
    // All three groups are set, because a disabled control is drawn with the Disabled group.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
            pal.setColor(group, role, back);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            pal.setColor(group, role, fore);
    }
    control->setPalette(pal);
    if (!control->property(FocusPolicyProperty).isValid())
        control->setProperty(FocusPolicyProperty, static_cast<int>(control->focusPolicy()));
    control->setFocusPolicy(Qt::NoFocus);
}

// Tags are compared in capitals, so "abc" matches a Slownik of "ABC". The active window is kept as
// a QPointer so that a window closed during the refresh is not reactivated.
void ComboRefreshBySlownik(const QString& tag)
{
    try {
        const QPointer<QWidget> active = QApplication::activeWindow();
        const QString wanted = tag.toUpper();
        for (const QPointer<QWidget>& form : snapshot()) {
            if (!form)
                continue;
            for (QWidget* c : FormControls(form)) {
                if (auto* combo = qobject_cast<VorCombo*>(c)) {
                    if (combo->Slownik().toUpper() == wanted)
                        combo->Refresh();
                } else if (auto* list = qobject_cast<VorList*>(c)) {
                    if (list->Slownik().toUpper() == wanted)
                        list->Refresh();
                } else if (auto* check = qobject_cast<VorListCheck*>(c)) {
                    if (check->Slownik().toUpper() == wanted)
                        check->Refresh();
                } else if (auto* param = qobject_cast<VorParam*>(c)) {
                    if (param->Slownik().toUpper() == wanted)
                        param->CmbRefresh();
                }
            }
        }
        RegisterServices().PrgSlownikRefresh(tag);
        // Pending events run before the focus is handed back, so that work queued by the refreshes
        // is done first.
        QCoreApplication::processEvents();
        // The program may not be the active application; then there is no window to give the focus back to.
        if (active)
            active->activateWindow();
    } catch (...) {
        ErrorShow(QStringLiteral("ComboRefreshBySlownik"));
    }
}

// A form not yet parented to owner is reparented as a Dialog window over it; a form already under
// owner that is not a window is only given the Dialog flag. The minimised and maximised states are
// cleared so that it opens normal.
void FormShowModal(QWidget* form, QWidget* owner)
{
    if (!form)
        return;
    if (owner && form->parentWidget() != owner) {
        const Qt::WindowFlags flags = form->windowFlags() | Qt::Dialog;
        form->setParent(owner, flags);
    } else if (!form->isWindow()) {
        form->setWindowFlags(form->windowFlags() | Qt::Dialog);
    }
    form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    DialogLookDefault(form);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    // A plain widget gets application modality and a local event loop in place of exec().
    form->setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    // The wait ends when the window is hidden (a close it accepted hides it) or destroyed; a close it
    // refuses keeps it and the wait, and so does minimising it.
    struct Watcher : QObject
    {
        QEventLoop* loop;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Hide && !static_cast<QWidget*>(o)->isVisible())
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    form->installEventFilter(&watcher);
    // If the form is destroyed, its destroyed signal ends the loop, since no Hide arrives then.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    // If show() already hid or destroyed the form, the loop is not entered, because nothing would
    // ever quit it.
    if (guard && guard->isVisible())
        loop.exec();
    // The filter and the modality are taken off a form that survived, so that a later show is not
    // modal and the stack watcher is no longer referenced.
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
}

// The second FormFind finds the window again only when it refused the unload, and then nothing is
// shown. The object name is set so that FormFind and FormName can find the new window.
void SlownikShow(const FormFactory::Creator& create, const QString& windowName, QWidget* owner,
                 const QString& program)
{
    Q_UNUSED(program);
    try {
        QWidget* loaded = nullptr;
        if (FormFind(windowName, loaded))
            WindowRegistry::Unload(loaded);
        if (FormFind(windowName, loaded))
            return;
        QWidget* form = create ? create(owner) : FormFactory::Create(windowName, owner);
        if (!form)
            return;
        if (form->objectName().isEmpty())
            form->setObjectName(windowName);
        QPointer<QWidget> guard(form);
        WindowRegistry::Load(form);
        FormShowModal(form, owner);
        // A form destroyed while shown leaves guard null and is neither forgotten nor deleted
        // again.
        if (guard) {
            // Closed by the user: it is not kept for the next call.
            WindowRegistry::Forget(guard);
            guard->deleteLater();
        }
    } catch (...) {
        ErrIgnore("SlownikShow reports nothing: a dictionary that cannot be shown is not shown");
    }
}

void SlownikShow(const QString& windowName, QWidget* owner, const QString& program)
{
    SlownikShow(FormFactory::Creator(), windowName, owner, program);
}

// With except, windows are compared by form name, so every instance of except's form stays.
// Without it, "mdiMenu" stays. Unload results are not checked, so a refusal still returns true.
bool FormCloseAll(QWidget* except)
{
    try {
        const QString exceptName = except ? WindowRegistry::FormName(except) : QString();
        for (const QPointer<QWidget>& w : snapshot()) {
            if (!w || !WindowRegistry::IsLoaded(w) || isMainForm(w))
                continue;
            const QString name = WindowRegistry::FormName(w);
            const bool unload = except ? name != exceptName : name != QLatin1String("mdiMenu");
            if (unload)
                WindowRegistry::Unload(w);
        }
        return true;
    } catch (...) {
        ErrorShow(QStringLiteral("FormCloseAll"));
        return false;
    }
}

// It acts on the frame, which is the MDI subwindow or the window itself. An empty text is
// contained in every name, so it then shows or hides every window but the main one.
void FormsVisible(const QString& text, bool visible)
{
    for (const QPointer<QWidget>& w : snapshot()) {
        if (!w || isMainForm(w))
            continue;
        if (WindowRegistry::FormName(w).contains(text, Qt::CaseSensitive))
            WindowRegistry::Frame(w)->setVisible(visible);
    }
}

// The find dialog is unloaded first, before the snapshot is taken.
void FormsMinimize()
{
    QWidget* find = nullptr;
    if (FormFind(QStringLiteral("dlgZnajdz"), find))
        WindowRegistry::Unload(find);
    for (const QPointer<QWidget>& w : snapshot()) {
        if (!w || !WindowRegistry::IsLoaded(w) || isMainForm(w) || WindowRegistry::IsMdiChild(w))
            continue;
        // A form named "dlgParPrint" starts with "dlgPar" and is unloaded; frameless windows are
        // not minimised, and maximised ones lose that state.
        if (WindowRegistry::FormName(w).left(6) == QLatin1String("dlgPar")) {
            WindowRegistry::Unload(w);
        } else if (!(w->windowFlags() & Qt::FramelessWindowHint)) {
            w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        }
    }
}

void FormShowMdi(const FormFactory::Creator& create, const QString& windowName)
{
    // Once the end of the program is asked for, no window opens.
    if (KoniecZadany())
        return;
    // The window's making lets events run: an end asked for meanwhile waits until it returned, so that the
    // main window and the database it reads stay.
    const KoniecWstrzymanie wstrzymanie;
    // The busy pointer is reset at the end on every path that gets this far.
    MousePointerBusy();
    QWidget* form = nullptr;
    if (!FormFind(windowName, form)) {
        try {
            form = create ? create(nullptr) : FormFactory::Create(windowName);
            if (form && form->objectName().isEmpty())
                form->setObjectName(windowName);
        } catch (...) {
            ErrIgnore("a list window that cannot be made is not shown; FormShowMdi reports nothing");
            form = nullptr;
        }
        // Deleted before it is registered, so the registry never holds it.
        if (form && KoniecZadany()) {
            // The end was asked for while the window was made: it is never shown.
            delete form;
            form = nullptr;
        }
        if (form) {
            WindowRegistry::Load(form);
            QMdiSubWindow* sub = nullptr;
            try {
                sub = MainWindowRequired().MdiAdd(form);
            } catch (...) {
                ErrIgnore("without the main window's window area the list window shows on its own");
            }
            // Without a subwindow, the form is its own frame. The QPointer catches a frame that is
            // destroyed during the processEvents calls below.
            const QPointer<QWidget> frame = sub ? static_cast<QWidget*>(sub) : form;
            frame->setWindowState(Qt::WindowMaximized);
            QCoreApplication::processEvents();
            // Asked for meanwhile: the main window hid with its window area, and its close takes the window
            // down.
            if (frame && !KoniecZadany()) {
                frame->show();
                QCoreApplication::processEvents();
            }
        }
    } else {
        // For a window already loaded, updates are held while it is activated and raised, then let
        // through so that it repaints once.
        QWidget* frame = WindowRegistry::Frame(form);
        frame->setUpdatesEnabled(false);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        }
        frame->raise();
        QCoreApplication::processEvents();
        frame->setUpdatesEnabled(true);
    }
    // FormsMinimize is skipped once the end is asked for, so that no window is unloaded or
    // minimised during the shutdown.
    if (!KoniecZadany())
        FormsMinimize();
    MousePointerDefault();
}

void FormShowMdi(const QString& windowName)
{
    FormShowMdi(FormFactory::Creator(), windowName);
}

// Names are compared exactly; with two instances, the first in WindowRegistry::Forms order wins.
bool FormFind(const QString& name, QWidget*& window)
{
    for (QWidget* w : WindowRegistry::Forms()) {
        if (WindowRegistry::FormName(w) == name) {
            window = w;
            return true;
        }
    }
    return false;
}
