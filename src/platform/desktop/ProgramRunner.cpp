/*
 * Runs one program to its end and reports how it ended. Run starts the process with its output
 * thrown away, writes the input, closes standard input, calls the started callback, and then waits
 * in a local event loop. AskStop and Stop kill the process from inside that loop and set
 * m_stopped, which Run reports as Stopped.
 */
#include "ProgramRunner.h"

#include <QEventLoop>

ProgramRunner::ProgramRunner(const ProgramRun& run) : m_run(run) {}

ProgramResult ProgramRunner::Run(const std::function<void(ProgramRunner&)>& started)
{
    ProgramResult result;
    // With no program set, nothing starts and the default result is returned.
    if (m_run.program.isEmpty())
        return result;
    m_process.setProgram(m_run.program);
    m_process.setArguments(m_run.arguments);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(-1))
        return result;
    result.processId = m_process.processId();
    if (!m_run.input.isEmpty())
        m_process.write(m_run.input);
    // Closing the write channel lets a program that reads its input to the end see end of file.
    m_process.closeWriteChannel();

    QEventLoop loop;
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, [this, &loop] {
        // errorOccurred also fires for failures while the process still runs; only an error that
        // leaves it not running ends the wait.
        if (!IsRunning())
            loop.quit();
    });
    if (started)
        started(*this);
    // The callback may already have stopped the program, or the program may have ended; the loop
    // is entered only while it still runs.
    if (IsRunning())
        loop.exec();

    // A killed process normally reports a crash exit, so the Stopped flag is checked before the
    // exit status.
    if (m_stopped)
        result.end = ProgramEnd::Stopped;
    else if (m_process.exitStatus() != QProcess::NormalExit)
        result.end = ProgramEnd::Crashed;
    else
        result.end = ProgramEnd::Finished;
    result.exitCode = m_process.exitCode();
    return result;
}

bool ProgramRunner::AskStop()
{
    // m_asking blocks a second question from a click or close that arrives while the message box
    // runs its own event loop.
    if (m_asking || !IsRunning() || m_run.stopQuestion.isEmpty())
        return false;
    m_asking = true;
    const MsgAnswer answer = Desktop().MsgBox(m_run.stopQuestion, Msg::YesNo | Msg::Question | Msg::Default2);
    m_asking = false;
    // The program may have ended by itself while the question was open.
    if (answer != MsgAnswer::Yes || !IsRunning())
        return false;
    Stop();
    return true;
}

void ProgramRunner::Stop()
{
    if (!IsRunning())
        return;
    m_stopped = true;
    m_process.kill();
}
