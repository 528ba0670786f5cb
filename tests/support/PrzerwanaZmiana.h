#pragma once

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

// A register and its hot rollback journal as another program's plain SQLite change leaves them when it is
// killed inside its transaction: the statements run in a child process through SQLite's own "unix" VFS
// (nothing of this program records the journal) in the rollback-journal mode, with a cache of a few pages,
// so that pages of the change reach the file before the kill. The layer's collation is given as plain bytes
// (the names written by the tests are plain letters and digits). True when the journal is left hot: its
// header's magic set and its first records counted, the file torn.
inline bool PrzerwanaZmiana(const QString& sciezka, const char* polecenie)
{
    const QByteArray plik = QFile::encodeName(sciezka);
    const pid_t dziecko = ::fork();
    if (dziecko < 0)
        return false;
    if (dziecko == 0) {
        ::alarm(60);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(plik.constData(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK)
            ::_exit(2);
        sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr,
                                 [](void*, int n, const void* a, int m, const void* b) {
                                     const int c = std::memcmp(a, b, size_t(std::min(n, m)));
                                     return c != 0 ? c : n - m;
                                 });
        if (sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 4; BEGIN;", nullptr, nullptr,
                         nullptr) != SQLITE_OK ||
            sqlite3_exec(db, polecenie, nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(3);
        ::kill(::getpid(), SIGKILL); // inside the transaction, the connection open
        ::_exit(4);
    }
    int stan = 0;
    if (::waitpid(dziecko, &stan, 0) != dziecko || !WIFSIGNALED(stan))
        return false;
    QFile dziennik(sciezka + QStringLiteral("-journal"));
    static const char magia[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    // Its first records synced and counted in its header: SQLite writes pages of the change into the file
    // only after that.
    const QByteArray naglowek = dziennik.open(QIODevice::ReadOnly) ? dziennik.read(12) : QByteArray();
    return !QFileInfo::exists(sciezka + QStringLiteral(".lck")) && naglowek.size() == 12 &&
           naglowek.left(8) == QByteArray(magia, 8) && naglowek.mid(8) != QByteArray(4, '\0');
}
