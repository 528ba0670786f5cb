#pragma once

#include <QString>
#include <QStringList>

// Stand-ins for services the start-up needs and the desktop does not offer yet. Each keeps the shape of
// the service it stands for, so that it can be dropped once the service exists.

// Starts a program with an argument list (never through a shell) and waits for it to end. Its exit
// code, or -1 when it could not be started or did not end normally.
int ProgramUruchomICzekaj(const QString& program, const QStringList& arguments);
