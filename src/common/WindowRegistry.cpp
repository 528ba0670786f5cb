/*
 * Keeps the loaded windows in a static list of guarded pointers, so a window destroyed elsewhere
 * becomes a null entry that prune drops. Load and Forget add and remove entries, and Unload closes
 * the frame before forgetting the window. The lookups compare pointers, and ActiveForm combines
 * the application's active window with the main window's active child window.
 */
#include "WindowRegistry.h"

#include "IMainWindow.h"
#include "ModSysForm.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

// The function-local static builds the list on first use.
QList<QPointer<QWidget>>& forms()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

void prune()
{
    forms().removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
}

qsizetype indexOf(const QWidget* form)
{
    const auto& list = forms();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).data() == form)
            return i;
    return -1;
}

} // namespace

void WindowRegistry::Load(QWidget* form)
{
    if (!form)
        return;
    prune();
    // A second Load keeps the window's place and does not start tracking again.
    if (indexOf(form) >= 0)
        return;
    forms().append(QPointer<QWidget>(form));
    FormDataChangedTrack(form);
}

bool WindowRegistry::Unload(QWidget* form)
{
    if (!form)
        return true;
    // The close handler may delete the form or its frame, so the guard is checked before Forget
    // and the frame before deleteLater.
    QPointer<QWidget> guard(form);
    QPointer<QWidget> frame(Frame(form));
    // The frame is never null here: Frame gives the form itself when it has no sub-window.
    if (!frame->close())
        return false;
    if (guard) {
        Forget(guard);
        if (frame)
            frame->deleteLater();
    }
    return true;
}

void WindowRegistry::Forget(QWidget* form)
{
    const qsizetype i = indexOf(form);
    if (i >= 0)
        forms().removeAt(i);
    // Pruning runs on the not-found path too, dropping destroyed windows.
    prune();
}

QList<QWidget*> WindowRegistry::Forms()
{
    prune();
    QList<QWidget*> out;
    out.reserve(forms().size());
    for (const auto& p : forms())
        out.append(p.data());
    return out;
}

QList<QWidget*> WindowRegistry::FormsOfKind(const QString& kind)
{
    QList<QWidget*> out;
    // Forms() prunes first, so no null reaches the result.
    for (QWidget* w : Forms())
        if (FormName(w).startsWith(kind, Qt::CaseSensitive))
            out.append(w);
    return out;
}

bool WindowRegistry::IsLoaded(const QWidget* form)
{
    return form && indexOf(form) >= 0;
}

QString WindowRegistry::FormName(const QWidget* form)
{
    return form ? form->objectName() : QString();
}

QString WindowRegistry::FormKind(const QWidget* form)
{
    // E.g. "karKVKAR" gives "kar"; a name shorter than three characters gives itself.
    return FormName(form).left(3);
}

QWidget* WindowRegistry::Frame(QWidget* form)
{
    if (!form)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

bool WindowRegistry::IsMdiChild(const QWidget* form)
{
    return form && qobject_cast<QMdiSubWindow*>(form->parentWidget()) != nullptr;
}

QWidget* WindowRegistry::FormOf(const QWidget* widget)
{
    // The widget itself counts, so a registered form passed in returns itself; otherwise the
    // nearest registered parent wins.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (IsLoaded(w))
            return const_cast<QWidget*>(w);
    return nullptr;
}

QWidget* WindowRegistry::ActiveForm()
{
    QWidget* active = QApplication::activeWindow();
    IMainWindow* main = MainWindow();
    // With the main window active, its active child is returned, or the main window itself when
    // there is none.
    if (main && active && active == main->MainForm()) {
        if (QWidget* child = main->MdiActiveForm())
            return child;
        return active;
    }
    if (QWidget* form = FormOf(active))
        return form;
    // With no active window at all, the main window's active child still counts; this may be
    // nullptr.
    if (main && !active)
        return main->MdiActiveForm();
    return nullptr;
}
