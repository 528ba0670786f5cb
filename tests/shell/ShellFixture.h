#pragma once

#include "ErrorShow.h"
#include "FakeDesktop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

class mdiMenu;

// A clean run of the shell for one test: its own settings store and folder, a scripted desktop, the
// errors reported, and no main window, connection, known databases or current user left from before.
class ShellFixture
{
public:
    ShellFixture();
    ~ShellFixture();

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A new database made by the creator tool.
    QString nowaBaza(const QString& name);
    // A known database in the settings ("Bazy danych"), active.
    void znanaBaza(const QString& name, const QString& path);

    // Closes and deletes the main window (no settings written).
    static void zamknijOkno();

    FakeDesktop desktop;
    QStringList errors;

private:
    QTemporaryDir m_dir;
    ErrorHandler m_oldHandler;
};

// Register services that record the calls of the shell into a log and give a fixed current register and
// period. Installed while it lives.
class RejestryTestowe
{
public:
    explicit RejestryTestowe(QStringList* log, qint32 rejestr = 0, qint16 miesiac = 0, qint16 rok = 0);
    ~RejestryTestowe();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// A loaded test window of a given form name that records its BaseChange calls (and the register key set
// before it, for the register parameters dialog) in a shared log.
class OknoTestowe;
OknoTestowe* oknoTestowe(const QString& formName, QStringList* log);
