#pragma once

#include "IMainWindow.h"
#include "IMainWindowUser.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class BandBar;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class StatusPanels;
class VorCombo;

namespace Ui {
class mdiMenu;
}

// The program's main window: the window area in which the list windows open, the menu bar, the band bar
// `coolMenu` (toolbar `toolMenu`, database selector `cmbBaza`, register selector `cmbKviRejestr`,
// progress bar `Probar`) and the status bar `StatusMenu`. Menu entries are QActions named as the entries
// (`mnuBazaOtworz`, ...), menus are QMenus named as the menus (`mnuBaza`, ...); the four pop-up menus
// (`mnuRSlownik`, `mnuRPracownik`, `mnuRsprzet`, `mnuZrodlo`) belong to it as well. Toolbar buttons are
// found by their tool tips; each shows the enabled state of the menu entry it stands for. Every command,
// also one that another window starts, runs through RunCommand.
class mdiMenu : public QMainWindow, public IMainWindow, public IMainWindowUser
{
    Q_OBJECT
public:
    explicit mdiMenu(QWidget* parent = nullptr);
    ~mdiMenu() override;

    // The one main window, or nullptr while none exists.
    static mdiMenu* Instance();

    // A menu entry (also a named separator) or a menu's own entry, by name; nullptr when unknown.
    QAction* Command(const QString& name) const;
    // A menu (also a pop-up menu or a submenu) by name; nullptr when unknown.
    QMenu* Menu(const QString& name) const;
    // The toolbar buttons in order, separators included.
    QList<QAction*> ToolButtons() const;
    // The toolbar buttons whose tool tip equals the text (exact, case-sensitive).
    QList<QAction*> ToolButtons(const QString& toolTip) const;

    QToolBar* toolMenu() const { return m_toolMenu; }
    BandBar* coolMenu() const { return m_coolMenu; }
    VorCombo* cmbBaza() const { return m_cmbBaza; }
    VorCombo* cmbKviRejestr() const { return m_cmbKviRejestr; }
    QProgressBar* Probar() const { return m_Probar; }
    StatusPanels* StatusMenu() const { return m_StatusMenu; }
    QMdiArea* MdiArea() const { return m_mdiArea; }

    // Set by a print from the operational panel; the next activation lets the panel mark its selection.
    bool PanelWydruk = false;

    // The working database, the current register and the period are read: the closing stores them. The
    // start-up clears it until it has read them.
    bool StanWczytany = true;

    // What a command does. Commands of later subsystems install their handler by entry name; an entry
    // without one tells the user that the command is not available yet.
    using CommandHandler = std::function<void(mdiMenu&)>;
    static void CommandHandlerSet(const QString& name, CommandHandler handler);

    // The one way a command runs, whatever route it comes by (menu entry or its shortcut, toolbar button,
    // status bar, start window, pop-up menu): nothing happens while the entry, or a menu it stands in, is
    // disabled; an error of the command is reported through ErrorShow.
    void RunCommand(const QString& name);

    // Opens the start window named by the "Okno start" setting (while a database is connected).
    void StartOkno();

    // Switches the working database to the one selected in cmbBaza. force: also when it is the open one.
    void BazaZmien(bool force);
    // Every loaded window that shows the working database reads it again (IBaseChange): after a switch or
    // after the database was connected again by maintenance.
    void OknaBazaZmiana();

    // No database is connected after a failed open, switch or reconnect: the database-dependent
    // commands are disabled as with no database, while the database selector stays usable.
    void BazaBrak();
    bool BazaUtracona() const { return m_bazaUtracona; }

    // Status panel 1 rule for the normal window state: widened to fill the bar, never narrowed.
    void StatusPanelsFit();

    // IMainWindow
    QWidget* MainForm() override { return this; }
    void StatusPanelSetText(int panel, const QString& text) override;
    QString StatusPanelText(int panel) const override;
    void StatusPanelSetEnabled(int panel, bool on) override;
    bool StatusPanelEnabled(int panel) const override;
    void ProgressSetRange(int minimum, int maximum) override;
    void ProgressSetValue(int value) override;
    int ProgressValue() const override;
    int ProgressMinimum() const override;
    int ProgressMaximum() const override;
    QMdiSubWindow* MdiAdd(QWidget* form) override;
    QWidget* MdiActiveForm() const override;
    QTimer* mdiTimer() override { return m_mdiTimer; }
    void SumujMenuSetChecked(bool checked) override;
    bool SumujMenuChecked() const override;
    void SumujButtonSet(bool enabled, bool pressed) override;

    // IMainWindowUser
    void StatusUzytkownik(const QString& text) override;
    QString BazaTekst() const override;
    std::optional<bool> BazaTylkoOdczyt() const override;
    void CommandEnable(const QString& name, bool enabled) override;
    void PrintEnable(bool enabled) override;
    void KomendyOkienPonow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Initialize();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void buildBands();
    void buildToolbar();
    void buildStatusBar();
    void connectCommands();
    void toolButtonFollows(QAction* button, QAction* entry);
    // Every button takes its entry's state again (the main window enabled after a window disabled it).
    void toolButtonsRefresh();
    void pboxResize(QWidget* box);
    void toolMenu_ButtonClick(QAction* button);
    void StatusMenu_PanelDblClick(int panel);
    void cmbKviRejestr_Click();
    void mnuOkno_AboutToShow();
    void commandNotAvailable(const QString& name);
    bool commandReachable(const QAction* action) const;

    std::unique_ptr<Ui::mdiMenu> ui;
    QMdiArea* m_mdiArea = nullptr;
    BandBar* m_coolMenu = nullptr;
    QToolBar* m_toolMenu = nullptr;
    QWidget* m_pboxBaza = nullptr;
    QWidget* m_pboxDzial = nullptr;
    QLabel* m_labBaza = nullptr;
    QLabel* m_labRejestr = nullptr;
    VorCombo* m_cmbBaza = nullptr;
    VorCombo* m_cmbKviRejestr = nullptr;
    QProgressBar* m_Probar = nullptr;
    StatusPanels* m_StatusMenu = nullptr;
    QTimer* m_mdiTimer = nullptr;
    QList<QAction*> m_oknoLista;
    bool m_insert = false;
    bool m_unloaded = false;
    // A switch or reconnect failed: no database is connected, yet the selector may choose another one.
    bool m_bazaUtracona = false;
};
