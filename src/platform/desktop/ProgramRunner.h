#pragma once

#include "IDesktop.h"

#include <QProcess>
#include <functional>

// One program run to its end (IDesktop::RunProgram): started with its argument list, its input written
// and its standard input closed, then waited for in a nested event loop, so that the windows go on.
// Output is discarded.
class ProgramRunner
{
public:
    explicit ProgramRunner(const ProgramRun& run);
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Starts the program; once it runs, started is called (a wait window shows itself there), then the
    // program is waited for.
    ProgramResult Run(const std::function<void(ProgramRunner&)>& started = {});

    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Asks the run's stop question through Desktop(); on Yes, while the program still runs, ends it at
    // once. True when it was stopped. A second request while the question is open is ignored.
    bool AskStop();

    // Ends the program at once.
    void Stop();

    // Lives as long as the run: a context for timers and connections of the wait.
    QObject* Context() { return &m_process; }

private:
    ProgramRun m_run;
    QProcess m_process;
    bool m_stopped = false;
    bool m_asking = false;
};
