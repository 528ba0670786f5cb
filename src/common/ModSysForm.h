#pragma once

#include "FormFactory.h"

#include <QList>
#include <QString>

class QWidget;

// Helpers on the controls of one window and on the set of loaded windows (see WindowRegistry).

// The background colour of locked fields: the setting "Kolor tla" as the decimal text of a colour number
// (OleColor.h); "1" means the system window background. Set at start and by the program parameters dialog.
extern QString KolorTla;

// The input controls of a window in their order, containers walked through; the inside of a control
// (the line edit of a number box) and other windows (child windows, dialogs owned by it) are left out.
QList<QWidget*> FormControls(QWidget* form);

// Loads (registers) a window; unloads it (false when it refused to close).
void FormLoad(QWidget* form);
bool FormUnload(QWidget* form);

// The data-changed marks of a window's data controls (text, combo and check boxes, images (labels named
// "img..."), rich-text boxes, VorDate, VorNumber, VorCombo, VorClick, VorList). FormDataChangedSet sets
// them all; FormDataChanged is True when any is set. A change of such a control sets its mark once the
// window is tracked (loading a window starts the tracking; so does FormDataChangedSet).
void FormDataChangedSet(QWidget* form, bool flag);
bool FormDataChanged(QWidget* form);
void FormDataChangedTrack(QWidget* form);

// Empties every input of a window by its class: text, combo and list boxes and rich-text boxes get "",
// check boxes are unticked, VorNumber and VorCombo get Null, VorDate "", VorClick Null and then "";
// VorList and other controls are left. A failure ends the walk and is reported under "FormClear".
void FormClear(QWidget* form);

// Unlocks (on) or locks (off) one input. Locking disables it and takes it out of the tab order; every
// class but the check box also gets the background KolorTla and the system window-text colour. Unlocking
// enables it, puts it back in the tab order and gives it back its own colours.
void ControlEnable(QWidget* control, bool on);

// Reloads every VorCombo, VorList and VorListCheck whose Slownik equals the tag, and the choices of every
// VorParam of that tag, in every loaded window (tags compared in capitals); then runs the program's hook
// PrgSlownikRefresh, lets pending events run and gives the focus back to the window that was active.
// A failure ends it and is reported under "ComboRefreshBySlownik".
void ComboRefreshBySlownik(const QString& tag);

// Opens a dictionary window modally over owner: a loaded window of that name is unloaded first (it may
// ask about its changes and refuse; then nothing is shown); a fresh window is made (by create, or by the
// form factory), shown modally in the normal state, and unloaded when the user closes it.
void SlownikShow(const FormFactory::Creator& create, const QString& windowName, QWidget* owner,
                 const QString& program = QString());
void SlownikShow(const QString& windowName, QWidget* owner, const QString& program = QString());

// Shows a window modally over owner and returns when it is hidden or destroyed; a close the window refuses
// (its question about changes cancelled) keeps it and the wait. A QDialog runs exec().
void FormShowModal(QWidget* form, QWidget* owner);

// Unloads every loaded window but the main window; with except, every window whose form name differs
// from except's (every instance of except's form stays). A window may refuse; the result is still True.
// A failure is reported under "FormCloseAll" and gives False.
bool FormCloseAll(QWidget* except = nullptr);

// Shows or hides every window (but the main window) whose form name contains text (case-sensitive).
void FormsVisible(const QString& text, bool visible);

// Gets secondary windows out of the way before a list window comes up: unloads the find dialog
// "dlgZnajdz" and the parameter dialogs ("dlgPar..."), minimises the other windows with a border that are
// not child windows of the main window.
void FormsMinimize();

// Opens a list window in the main window's window area, maximised, or brings the loaded one to the front;
// then FormsMinimize. The window is made by create, or by the form factory. Failing steps are skipped.
// Nothing opens once the end of the program is asked for, also while the window is made (ModSysKoniec.h).
void FormShowMdi(const FormFactory::Creator& create, const QString& windowName);
void FormShowMdi(const QString& windowName);

// The first loaded window whose form name equals name exactly (case-sensitive), in load order. On False
// window is left as it was.
bool FormFind(const QString& name, QWidget*& window);
