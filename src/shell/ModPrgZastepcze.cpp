#include "ModPrgZastepcze.h"

#include "IMainWindow.h"
#include "Twips.h"

#include <QProcess>
#include <QTimer>
#include <QWidget>

bool SingleInstance()
{
    return false;
}

void TimerSet(int minutes)
{
    IMainWindow* m = MainWindow();
    if (!m || !m->mdiTimer())
        return;
    if (minutes <= 0) {
        m->mdiTimer()->stop();
        return;
    }
    m->mdiTimer()->start(60000);
}

void WindowSize(const QString& size)
{
    IMainWindow* m = MainWindow();
    if (!m || !m->MainForm())
        return;
    QWidget* w = m->MainForm();
    static const QStringList rozmiary{QStringLiteral("640x480"), QStringLiteral("800x600"),
                                      QStringLiteral("1024x768")};
    if (!rozmiary.contains(size)) {
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
        return;
    }
    const QStringList wh = size.split(QLatin1Char('x'));
    w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    w->resize(wh.at(0).toInt(), wh.at(1).toInt());
}

void BarsRead(BandBar*, const QString&, int) {}

void BarsSave(BandBar*, const QString&) {}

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
