#pragma once

#include <QString>

class QMdiSubWindow;
class QTimer;
class QWidget;

// What the common services need of the main window `mdiMenu`: its status bar, its progress bar, its
// window area for the list windows, its refresh timer and the sums command. The main window implements
// it and announces itself with MainWindowSet; tests install a stand-in.
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    // The main window itself (form name "mdiMenu").
    virtual QWidget* MainForm() = 0;

    // Status bar `StatusMenu`, panels numbered from 1: 1 messages, 2 user, 3 date, 4 filter indicator
    // "FILTR", 5 "CAPS", 6 "NUM", 7 "INS".
    virtual void StatusPanelSetText(int panel, const QString& text) = 0;
    virtual QString StatusPanelText(int panel) const = 0;
    virtual void StatusPanelSetEnabled(int panel, bool on) = 0;
    virtual bool StatusPanelEnabled(int panel) const = 0;

    // Progress bar `Probar`.
    virtual void ProgressSetRange(int minimum, int maximum) = 0;
    virtual void ProgressSetValue(int value) = 0;
    virtual int ProgressValue() const = 0;
    virtual int ProgressMinimum() const = 0;
    virtual int ProgressMaximum() const = 0;

    // The window area: puts a list window in as a child window and returns its frame.
    virtual QMdiSubWindow* MdiAdd(QWidget* form) = 0;
    // The active child window's form, or nullptr.
    virtual QWidget* MdiActiveForm() const = 0;

    // The refresh timer `mdiTimer`.
    virtual QTimer* mdiTimer() = 0;

    // The sums command: the check mark of `mnuKarSumuj` and the toolbar button whose tool tip is "Sumuj".
    virtual void SumujMenuSetChecked(bool checked) = 0;
    virtual bool SumujMenuChecked() const = 0;
    virtual void SumujButtonSet(bool enabled, bool pressed) = 0;
};

// The main window of the program, or nullptr before it is created.
IMainWindow* MainWindow();
void MainWindowSet(IMainWindow* window);

// The main window or an error (91, "Object variable not set") for callers that need one.
IMainWindow& MainWindowRequired();
