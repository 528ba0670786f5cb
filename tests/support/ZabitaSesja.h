#pragma once

#include "jet/files/FileLock.h"
#include "jet/files/JetLogOrigin.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <sqlite3.h>

// A session of the program on the register killed after its statements were committed: a child process
// holds the register's lock as the program does and writes through the layer's VFS, so that the work stays
// in the register's own -wal, with its record in the lock file. True when the child died of the kill.
inline bool ZabitaSesja(const QString& sciezka, const char* polecenie)
{
    const QByteArray plik = QFile::encodeName(sciezka);
    const pid_t dziecko = ::fork();
    if (dziecko < 0)
        return false;
    if (dziecko == 0) {
        ::alarm(60);
        jet::FileLock blokada;
        if (!blokada.acquire(sciezka, jet::FileLock::Shared))
            ::_exit(2);
        jet::detail::useLogOrigin();
        sqlite3* db = nullptr;
        if (sqlite3_open(plik.constData(), &db) != SQLITE_OK ||
            sqlite3_exec(db, polecenie, nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(3);
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int stan = 0;
    return ::waitpid(dziecko, &stan, 0) == dziecko && WIFSIGNALED(stan) && WTERMSIG(stan) == SIGKILL;
}
