/*
 * Runs a program with arguments, waits without time limit, and returns its exit code or -1.
 */
#include "ModPrgZastepcze.h"

#include <QProcess>

int ProgramUruchomICzekaj(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}
