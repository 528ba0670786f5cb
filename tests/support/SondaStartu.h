#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Runs the start-up probe (SondaStartu.cpp) under LC_ALL=pl_PL.UTF-8 on the offscreen platform and gives the
// C library's numeric locale it reports ("" when it did not run to its end).
inline QByteArray SondaLcNumeric(const QStringList& argumenty)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pl_PL.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DZ_SONDA_STARTU), argumenty);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    const QByteArray wyjscie = p.readAllStandardOutput();
    const qsizetype i = wyjscie.lastIndexOf("LC_NUMERIC=");
    return i < 0 ? QByteArray() : wyjscie.mid(i + 11).trimmed();
}
