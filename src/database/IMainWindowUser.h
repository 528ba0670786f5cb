#pragma once

#include <QString>
#include <optional>

// What the login and the rights checks need of the main window: the user's status panel, the database
// selector, the commands that follow the user's rights and the print enabling. The main window implements
// it and announces itself with MainWindowUserSet; without one the login still sets the current user and
// the rights checks treat every database as not selected.
class IMainWindowUser
{
public:
    virtual ~IMainWindowUser() = default;

    // Status bar `StatusMenu`, panel 2: the text, the panel sized to it, the bar repainted.
    virtual void StatusUzytkownik(const QString& text) = 0;

    // The text of the database selector `cmbBaza` ("" when nothing is selected).
    virtual QString BazaTekst() const = 0;

    // `TylkoOdczyt` of the `BazaLista` entry of the database selected in `cmbBaza`; nothing when no
    // database is selected or the list has no entry at the selector's index.
    virtual std::optional<bool> BazaTylkoOdczyt() const = 0;

    // Enables or disables a menu entry or a whole menu by name; an unknown name is skipped.
    virtual void CommandEnable(const QString& name, bool enabled) = 0;

    // The print commands (`PrintEnable` of the command enabling).
    virtual void PrintEnable(bool enabled) = 0;

    // The active window sets the commands that follow it again, for the user now logged in.
    virtual void KomendyOkienPonow() {}
};

// The installed main window hooks, or nullptr.
IMainWindowUser* MainWindowUser();
// Installs the hooks (not owned); nullptr removes them.
void MainWindowUserSet(IMainWindowUser* hooks);
