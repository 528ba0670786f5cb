#pragma once

#include "IMainWindowUser.h"

#include <QMap>
#include <QStringList>

// The main window's login hooks for tests: installed while it lives; records what it is told.
class FakeMainWindowUser : public IMainWindowUser
{
public:
    FakeMainWindowUser() { MainWindowUserSet(this); }
    ~FakeMainWindowUser() override { MainWindowUserSet(nullptr); }
    FakeMainWindowUser(const FakeMainWindowUser&) = delete;
    FakeMainWindowUser& operator=(const FakeMainWindowUser&) = delete;

    QString status;
    QString bazaTekst = QStringLiteral("Baza");
    std::optional<bool> tylkoOdczyt = false; // nothing: no database selected
    QMap<QString, bool> commands;            // the last state of each command
    QList<bool> prints;                      // PrintEnable calls

    void StatusUzytkownik(const QString& text) override { status = text; }
    QString BazaTekst() const override { return bazaTekst; }
    std::optional<bool> BazaTylkoOdczyt() const override { return tylkoOdczyt; }
    void CommandEnable(const QString& name, bool enabled) override { commands[name] = enabled; }
    void PrintEnable(bool enabled) override { prints << enabled; }
};
