#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The loaded windows of the program, in the order in which they were loaded. A window is known by its
// form name (its objectName, such as "karKVKAR" or "sloSWGKV"; several instances of one form share the
// name) and its kind, the first three letters of the name: "mdi" the main window, "kar" list window,
// "dok" card, "slo" dictionary, "daj" document list, "dlg" dialog, "frm" plain window, "rap" printing,
// "kre" wizard.
//
// Windows are loaded on the heap; unloading closes them (a window may refuse in its close event) and
// deletes them later. A window that is destroyed otherwise leaves the registry by itself.
class WindowRegistry
{
public:
    // Adds a window at the end of the load order; a window already loaded keeps its place. The window's
    // data-changed marks are tracked from here on.
    static void Load(QWidget* form);

    // Closes a loaded window: its frame (the sub-window of a list window) is asked to close; a window
    // that accepts leaves the registry and is deleted later. False when the window refused.
    static bool Unload(QWidget* form);

    // Leaves the registry without closing (a window that closed itself in its own way).
    static void Forget(QWidget* form);

    // The loaded windows in load order.
    static QList<QWidget*> Forms();

    // The loaded windows whose form name begins with the kind (case-sensitive), in load order.
    static QList<QWidget*> FormsOfKind(const QString& kind);

    static bool IsLoaded(const QWidget* form);

    // The form name and its kind (the first three characters).
    static QString FormName(const QWidget* form);
    static QString FormKind(const QWidget* form);

    // The window frame of a form: the sub-window of the main window around a list window, else the form.
    static QWidget* Frame(QWidget* form);

    // True for a child window of the main window (a list window inside its window area).
    static bool IsMdiChild(const QWidget* form);

    // The active window: the active child window of the main window when the main window is active,
    // else the loaded window that holds the focus; nullptr when neither is loaded.
    static QWidget* ActiveForm();

    // The registered form that holds a widget (itself or one of its parents), or nullptr.
    static QWidget* FormOf(const QWidget* widget);
};

// A member group of a loaded window (IBaseChange, IListWindow, ...), or nullptr when the window lacks it.
template <class Interface> Interface* FormAs(QWidget* form)
{
    return dynamic_cast<Interface*>(form);
}
