// Locks, the files beside a database, folders that cannot be written, special and sparse files.
#include "JetMaintenanceFixture.h"
#include "jet/files/JetFileBytes.h"

class tst_JetFiles : public JetMaintenanceFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A copy under a new name into a folder no file can be made in fails at once, naming the folder.
    void copyToNewNameInAFolderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("baza.mdb"));
        QVERIFY(QFile::copy(filledDb(), source));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString folder = dir.filePath(QStringLiteral("robocze"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        RunAsAnotherUser(dir.path(), [&] {
            try {
                DBEngine::CopyFileToNewName(source, folder + QStringLiteral("/baza przed naprawą"),
                                            QStringLiteral(".mdb"));
                QFAIL("copied");
            } catch (const DzError& e) {
                QCOMPARE(e.number(), ErrFolderNotWritable);
                QVERIFY2(e.description().startsWith(QStringLiteral("Nie można zapisać pliku w folderze '") +
                                                    folder + QStringLiteral("'.")),
                         qPrintable(e.description()));
            }
        });
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A lock file made on a full disk (its mark not written, or cut short) is still taken away by its
    // last holder, and so is one a run killed there left.
    void lockFileOnAFullDisk()
    {
        const QString p = filledDb();
        const QString lck = FileLock::lockPathFor(p);
        RunOnFullDisk([&] {
            FileLock lock;
            QVERIFY(lock.acquire(p, FileLock::Shared));
            QVERIFY(QFile::exists(lck));
            QCOMPARE(QFileInfo(lck).size(), 0); // the mark could not be written
            lock.release();
        });
        QVERIFY(!QFile::exists(lck));
        for (const QByteArray& left : {QByteArray(), QByteArray("Deruroraz: blo")}) {
            QFile f(lck);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(left);
            f.close();
            DBEngine::OpenDatabase(p, false, true).Close();
            QVERIFY2(!QFile::exists(lck), left.constData());
        }
    }

    // Two names of one file (a hard link): while a connection holds one name, no maintenance replaces,
    // moves or compacts the file through the other, and what the holder writes stays in the file both
    // names give.
    void hardLinkSharesTheLock()
    {
        const QString p = filledDb();
        const QString other = path(QStringLiteral("twarde dowiazanie.mdb"));
        QVERIFY(::link(QFile::encodeName(p).constData(), QFile::encodeName(other).constData()) == 0);
        Database held = DBEngine::OpenDatabase(other);
        held.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('pierwszy')"));
        FileHold hold;
        QVERIFY(!hold.acquire(p));
        QVERIFY_JET_ERROR(DBEngine::CopyDatabase(filledDb(), p), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(p, path(QStringLiteral("zbita2.mdb"))), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::RenameDatabase(p, path(QStringLiteral("inna.mdb")), false), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(p, true), ErrFileInUse);
        held.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('drugi')"));
        held.Close();
        QCOMPARE(rows(p), 102);
        // Free again: the holder's lock went with it.
        QVERIFY(hold.acquire(p));
        hold.release();
        QVERIFY(!QFile::exists(FileLock::lockPathFor(other)));
        QVERIFY(QFile::remove(other));
    }

    // A hard link held by another process that runs in another environment (no runtime folder, as from
    // cron or sudo, or another login's): the file is not replaced under it, and what the holder writes
    // stays in the file both names give.
    void lockSharedByEveryLogin_data()
    {
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("bez XDG_RUNTIME_DIR") << false;
        QTest::newRow("inny XDG_RUNTIME_DIR") << true;
    }

    void lockSharedByEveryLogin()
    {
        QFETCH(bool, runtimeFolder);
        const Watchdog watchdog(120);
        const QString p = filledDb();
        const QString other = path(QStringLiteral("dowiazanie %1.mdb").arg(m_n));
        QVERIFY(::link(QFile::encodeName(p).constData(), QFile::encodeName(other).constData()) == 0);
        const QByteArray run = QFile::encodeName(path(QStringLiteral("run%1").arg(m_n)));
        QVERIFY(::mkdir(run.constData(), 0700) == 0 && ::mkdir((run + "/inny").constData(), 0700) == 0);
        const QByteArray was = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", run);
        int held[2], done[2];
        QVERIFY(::pipe(held) == 0 && ::pipe(done) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::alarm(60);
            if (runtimeFolder)
                ::setenv("XDG_RUNTIME_DIR", (run + "/inny").constData(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
            int rc = 1;
            try {
                Database db = DBEngine::OpenDatabase(other);
                db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('trzymany')"));
                char c = 0;
                if (::write(held[1], "1", 1) == 1 && ::read(done[0], &c, 1) == 1) {
                    db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('po')"));
                    db.Close();
                    rc = 0;
                }
            } catch (...) {
                rc = 2;
            }
            ::_exit(rc);
        }
        struct Child
        {
            pid_t pid;
            int status = -1;
            ~Child()
            {
                if (pid > 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                }
            }
        } guard{child};
        char c = 0;
        QCOMPARE(::read(held[0], &c, 1), ssize_t(1));
        QVERIFY_JET_ERROR(DBEngine::CopyDatabase(filledDb(), p), ErrFileInUse);
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
        FileHold hold;
        QVERIFY(!hold.acquire(p));
        QCOMPARE(::write(done[1], "1", 1), ssize_t(1));
        QCOMPARE(::waitpid(child, &guard.status, 0), child);
        guard.pid = 0;
        QVERIFY(WIFEXITED(guard.status) && WEXITSTATUS(guard.status) == 0);
        qputenv("XDG_RUNTIME_DIR", was);
        QCOMPARE(rows(p), 102);
        for (int fd : {held[0], held[1], done[0], done[1]})
            ::close(fd);
    }

    // The check of a file not yet known to be the program's makes nothing beside it, and still meets
    // every other holder: an exclusive one keeps it off, and it keeps maintenance off while it reads.
    void checkMakesNothingBeside()
    {
        const QString foreign = path(QStringLiteral("obca.mdb"));
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE notatki (tekst TEXT)", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        {
            Database db = DBEngine::DefaultWorkspace().InspectDatabase(foreign);
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
            FileHold hold;
            QVERIFY(!hold.acquire(foreign));
            QVERIFY_JET_ERROR(DBEngine::RepairDatabase(foreign), ErrFileInUse);
        }
        const QString p = filledDb();
        Database exclusive = DBEngine::OpenDatabase(p, true);
        QVERIFY_JET_ERROR(DBEngine::DefaultWorkspace().InspectDatabase(p), ErrFileInUse);
    }

    // A folder, a FIFO, a socket, a device or links that lead round in a loop at the path are refused at
    // once by every route, naming what is there, without waiting on it; the thing at the path stays as it
    // was.
    void specialFilesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("kolejka FIFO") << "kolejka FIFO";
        QTest::newRow("folder") << "folder";
        QTest::newRow("gniazdo") << "gniazdo";
        QTest::newRow("urządzenie znakowe") << "urządzenie znakowe";
        QTest::newRow("pętla dowiązań") << "pętla dowiązań symbolicznych";
    }

    void specialFilesRefusedAtOnce()
    {
        QFETCH(QString, kind);
        const Watchdog watchdog(120);
        const QString p = path(QStringLiteral("s%1.mdb").arg(++m_n));
        const QByteArray name = QFile::encodeName(p);
        int server = -1;
        if (kind == QLatin1String("kolejka FIFO")) {
            QVERIFY(::mkfifo(name.constData(), 0666) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(p));
        } else if (kind == QLatin1String("gniazdo")) {
            server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            struct sockaddr_un a = {};
            a.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof(a.sun_path));
            std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
            QVERIFY(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0);
            QVERIFY(::listen(server, 1) == 0);
        } else if (kind == QStringLiteral("urządzenie znakowe")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), p));
        } else { // two links, each naming the other
            QVERIFY(QFile::link(p + QStringLiteral(".2"), p));
            QVERIFY(QFile::link(p, p + QStringLiteral(".2")));
        }
        struct stat was;
        QCOMPARE(::lstat(name.constData(), &was), 0);
        const QString db = filledDb();
        const QString to = path(QStringLiteral("cel%1.mdb").arg(m_n));
        const std::vector<std::pair<const char*, std::function<void()>>> routes = {
            {"open", [&] { DBEngine::OpenDatabase(p); }},
            {"read-only open", [&] { DBEngine::OpenDatabase(p, false, true); }},
            {"check", [&] { DBEngine::DefaultWorkspace().InspectDatabase(p); }},
            {"copy", [&] { DBEngine::CopyDatabase(p, to); }},
            {"copy over it", [&] { DBEngine::CopyDatabase(db, p); }},
            {"compact", [&] { DBEngine::CompactDatabase(p, to); }},
            {"repair", [&] { DBEngine::RepairDatabase(p); }},
            {"rename", [&] { DBEngine::RenameDatabase(p, to, false); }},
            {"rename over it", [&] { DBEngine::RenameDatabase(db, p, true); }},
            {"byte copy", [&] { DBEngine::CopyFile(p, to); }},
            {"byte copy over it", [&] { DBEngine::CopyFile(db, p); }},
            {"kept copy", [&] { DBEngine::CopyFileToNewName(p, path(QStringLiteral("kopia")), ".mdb"); }},
        };
        for (const auto& [route, run] : routes) {
            try {
                run();
                QFAIL(route);
            } catch (const DzError& e) {
                QVERIFY2(e.number() == ErrNotARegularFile, route);
                QVERIFY2(e.description().contains(QLatin1Char('\'') + p +
                                                  QStringLiteral("': to nie jest plik, lecz ") + kind +
                                                  QLatin1Char('.')),
                         qPrintable(QLatin1String(route) + QStringLiteral(": ") + e.description()));
            }
        }
        QVERIFY(!DBEngine::IsDatabaseFile(p));
        struct stat now;
        QCOMPARE(::lstat(name.constData(), &now), 0);
        QVERIFY(now.st_ino == was.st_ino && now.st_mode == was.st_mode);
        QVERIFY(!QFile::exists(to));
        QVERIFY(!QFile::exists(FileLock::lockPathFor(p)));
        if (server >= 0)
            ::close(server);
        QVERIFY(kind == QLatin1String("folder") ? QDir().rmdir(p) : QFile::remove(p));
        QFile::remove(p + QStringLiteral(".2"));
    }

    // A byte-for-byte copy of a sparse file takes no more disk than the file: its holes stay holes, and
    // every byte equals the original's.
    void sparseCopyKeepsHoles()
    {
        const QString p = path(QStringLiteral("rzadki.mdb"));
        constexpr qint64 size = qint64(256) << 20;
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents(filledDb()));
            QVERIFY(f.seek(size / 2));
            f.write(QByteArray(8192, 'x'));
            QVERIFY(f.resize(size));
        }
        const auto allocated = [](const QString& f) {
            struct stat st;
            return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
        };
        QVERIFY2(allocated(p) < (qint64(4) << 20), "the file system keeps no holes");
        const QString copy = path(QStringLiteral("kopia rzadkiego.mdb"));
        DBEngine::CopyFile(p, copy);
        const QString kept =
            DBEngine::CopyFileToNewName(p, path(QStringLiteral("rzadki")), QStringLiteral(".mdb"));
        for (const QString& c : {copy, kept}) {
            QCOMPARE(QFileInfo(c).size(), size);
            QVERIFY2(allocated(c) <= allocated(p) + 65536, qPrintable(QString::number(allocated(c))));
            QVERIFY(contents(c) == contents(p));
        }
    }

    // The reader of a file's blocks gives the same bytes through a descriptor and through SQLite's own file:
    // what the file holds, zeros past its end whatever the buffer held before, and a failed read as a
    // failure.
    void blockReaderPadsPastTheEnd_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("size");
        QTest::newRow("within") << qint64(100) << qint64(512);
        QTest::newRow("across the end") << qint64(4000) << qint64(512);
        QTest::newRow("past the end") << qint64(8192) << qint64(512);
        QTest::newRow("whole and more") << qint64(0) << qint64(6000);
    }

    void blockReaderPadsPastTheEnd()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, size);
        const QString p = path(QStringLiteral("bloki.bin"));
        QByteArray content(4321, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(1 + i % 251);
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(content), content.size());
        }
        QByteArray expected = content.mid(offset, size);
        const qint64 inFile = expected.size();
        expected.append(QByteArray(size - inFile, '\0'));

        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QByteArray bytes(size, '\xaa');
        QCOMPARE(detail::readAt(fd, bytes.data(), size, offset), inFile);
        QCOMPARE(bytes.left(inFile), content.mid(offset, size));
        bytes.fill('\xaa');
        QVERIFY(detail::readPadded(fd, bytes.data(), size, offset));
        QCOMPARE(bytes, expected);
        ::close(fd);
        const int folder =
            ::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        QCOMPARE(detail::readAt(folder, bytes.data(), size, offset), qint64(-1));
        QVERIFY(!detail::readPadded(folder, bytes.data(), size, offset));
        ::close(folder);

        detail::DatabaseReader db(nullptr, QFile::encodeName(p).constData());
        QVERIFY(db.isOpen());
        QCOMPARE(db.size(), sqlite3_int64(content.size()));
        bytes.fill('\xaa');
        QVERIFY(db.reader()(bytes.data(), size, offset));
        QCOMPARE(bytes, expected);
    }

    // A register its owner may only read (0444) is copied, compacted and repaired like any other: the
    // new file is written whole before it gets its permissions, and keeps those of its source (or of
    // the file it replaces).
    void readOnlyFileOfItsOwner()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("tylko do odczytu.mdb"));
        QVERIFY(QFile::copy(filledDb(), p));
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0444) == 0);
        const QString other = dir.filePath(QStringLiteral("inna.mdb"));
        QVERIFY(QFile::copy(filledDb(), other));
        QVERIFY(::chmod(QFile::encodeName(other).constData(), 0640) == 0);
        const auto mode = [](const QString& f) {
            struct stat st;
            return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const std::vector<std::tuple<const char*, std::function<QString()>, int>> routes = {
            {"copy",
             [&] {
                 DBEngine::CopyDatabase(p, dir.filePath(QStringLiteral("kopia.mdb")));
                 return dir.filePath(QStringLiteral("kopia.mdb"));
             },
             0444},
            {"copy over another",
             [&] {
                 DBEngine::CopyDatabase(p, other);
                 return other;
             },
             0640},
            {"byte copy",
             [&] {
                 DBEngine::CopyFile(p, dir.filePath(QStringLiteral("bajty.mdb")));
                 return dir.filePath(QStringLiteral("bajty.mdb"));
             },
             0444},
            {"kept copy",
             [&] {
                 return DBEngine::CopyFileToNewName(p, dir.filePath(QStringLiteral("kopia")),
                                                    QStringLiteral(".mdb"));
             },
             0444},
            {"compact",
             [&] {
                 DBEngine::CompactDatabase(p, dir.filePath(QStringLiteral("zbita.mdb")));
                 return dir.filePath(QStringLiteral("zbita.mdb"));
             },
             0444},
            {"repair", [&] { return DBEngine::RepairDatabase(p, {}, true).original; }, 0444},
        };
        RunAsAnotherUser(dir.path(), [&] {
            for (const auto& [route, run, expected] : routes) {
                QString made;
                try {
                    made = run();
                } catch (const DzError& e) {
                    QFAIL(qPrintable(QLatin1String(route) + QStringLiteral(": ") + e.description()));
                }
                QVERIFY2(mode(made) == expected, route);
                QVERIFY2(rows(made) == 100, route);
            }
        });
        QCOMPARE(mode(p), 0444); // the repaired file took its place with its permissions
        QCOMPARE(rows(p), 100);
        QVERIFY(!QDir(dir.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .join(QLatin1Char('|'))
                     .contains(QLatin1String(".tmp")));
    }

    // A repair never changes who owns the register: another user's file is refused before anything is
    // written, naming its owner, and stays his as it was.
    void repairOfAnotherUsersFile()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("cudza.mdb"));
        QVERIFY(QFile::copy(filledDb(), p));
        const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
        QVERIFY(::chown(QFile::encodeName(p).constData(), other, gid_t(-1)) == 0);
        const QByteArray before = contents(p);
        const QStringList made = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        struct passwd* pw = ::getpwuid(other);
        const QString owner =
            pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("o numerze %1").arg(other);
        try {
            DBEngine::RepairDatabase(p, {}, true);
            QFAIL("repaired");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), ErrNotOwner);
            QVERIFY2(e.description().startsWith(QStringLiteral("Nie można naprawić pliku '") + p +
                                                QStringLiteral("': należy on do użytkownika ") + owner +
                                                QLatin1Char(',')),
                     qPrintable(e.description()));
        }
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(p).constData(), &st), 0);
        QCOMPARE(st.st_uid, other);
        QCOMPARE(contents(p), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), made);
    }

    // The temporary file of the original a repair keeps beside the register, left by a repair killed
    // while writing it, goes with the next sweep of the register's own name; another register's stays.
    void staleTemporaryOfAKeptOriginal()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("rejestr.mdb"));
        QVERIFY(QFile::copy(filledDb(), p));
        const QString kept = DBEngine::RepairDatabase(p, {}, true).original;
        QVERIFY(QFileInfo(kept).fileName().startsWith(QStringLiteral("rejestr przed naprawą ")));
        const QString stale =
            dir.filePath(QLatin1Char('.') + QFileInfo(kept).fileName() + QStringLiteral(".~dz~AbC123.tmp"));
        const QString others = dir.filePath(QStringLiteral(".inny przed naprawą 2026-12-16 01.02.03.mdb"
                                                           ".~dz~AbC123.tmp"));
        for (const QString& f : {stale, others}) {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(contents(kept).left(2 * 4096 + 10)); // cut short by the kill
        }
        QVERIFY(QFile::remove(kept));
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QStringLiteral("rejestr.mdb")), 1);
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(others));
        QCOMPARE(rows(p), 100);
    }

    // A byte copy of a file this process has open leaves SQLite's read lock on it in place, as another
    // process sees it, and keeps at most one spare descriptor of it however many copies are made.
    void copyOfAnOpenFileKeepsItsLocks()
    {
        const Watchdog watchdog(120);
        const QString p = filledDb();
        const QString copy = path(QStringLiteral("kopia otwartej.mdb"));
        Database open = DBEngine::OpenDatabase(p);
        QCOMPARE(open.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), dbOpenSnapshot)
                     .Fields(0)
                     .Value()
                     .toLongLong(),
                 100);
        // Another process asks whether a write lock on SQLite's shared bytes would be kept off.
        const auto readLockSeen = [&] {
            const pid_t child = ::fork();
            if (child == 0) {
                const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
                struct flock fl = {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = 0x40000002; // SQLite's shared lock bytes, after its pending and reserved bytes
                fl.l_len = 510;
                ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type == F_RDLCK ? 0 : 1);
            }
            int status = -1;
            return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
        };
        const auto descriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size();
        };
        QVERIFY(readLockSeen());
        // SQLite keeps a descriptor of its own that another of its connections closed, for its next open.
        QVERIFY(DBEngine::IsDatabaseFile(p));
        const qsizetype before = descriptors();
        for (int i = 0; i < 100; ++i) {
            DBEngine::CopyFile(p, copy);
            QVERIFY(DBEngine::IsDatabaseFile(p));
        }
        QVERIFY2(descriptors() <= before + 1,
                 qPrintable(QString::number(descriptors() - before))); // one spare
        QVERIFY(readLockSeen());
        open.Close();
        QCOMPARE(rows(copy), 100);
    }

    // A hold is refused while anyone has the file open; while held, this process's own steps pass.
    void holdForAMaintenanceRun()
    {
        const QString p = filledDb();
        {
            Database open = DBEngine::OpenDatabase(p);
            FileHold hold;
            QVERIFY(!hold.acquire(p));
            QVERIFY(!FileHold::heldHere(p));
        }
        FileHold hold;
        QVERIFY(hold.acquire(p));
        QVERIFY(
            FileHold::heldHere(QDir(m_dir.path()).filePath(QStringLiteral("./") + QFileInfo(p).fileName())));
        const QString copy = path(QStringLiteral("kopia trzymanej.mdb"));
        DBEngine::CopyDatabase(p, copy);
        QCOMPARE(rows(p), 100);
        hold.release();
        QVERIFY(!FileHold::heldHere(p));
        Database again = DBEngine::OpenDatabase(p, true);
        FileHold refused;
        QVERIFY(!refused.acquire(p));
    }

    // What a killed run left is removed when its name carries the layer's mark, no one holds any of its
    // targets and it starts as the layer's copies do (empty as made, zeros, an SQLite file however much of
    // it was written), whether SQLite can read it or not; lock files of the layer's that no one holds go
    // too. A user's look-alike files and another program's lock file are never touched.
    void staleTemporariesOfTargetsNoOneHolds()
    {
        QTemporaryDir dir;
        const QString ours = filledDb();
        const QString foreign = dir.filePath(QStringLiteral("obca"));
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE notatki (tekst TEXT)", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        const auto make = [&](const char* name, const QString& from) {
            const QString f = dir.filePath(QString::fromUtf8(name));
            if (from.isEmpty()) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
            } else if (from == QLatin1String("zero")) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(QByteArray(4096, '\0') + contents(ours).mid(4096, 3 * 4096));
            } else if (from == QStringLiteral("ucięta")) { // killed after its header was written
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(contents(ours).left(3 * 4096 + 100));
            } else if (from == QLatin1String("dziennik")) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(QByteArray::fromHex("377f0682002de218") + QByteArray(100, 'w'));
            } else if (from == QLatin1String("blokada") || from == QStringLiteral("blokada ucięta")) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(from == QLatin1String("blokada") ? "Deruroraz: blokada pliku bazy\n"
                                                           : "Deruroraz: blo");
            } else if (from == QLatin1String("tekst")) {
                QFile out(f);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write("notatki użytkownika");
            } else {
                QVERIFY(QFile::copy(from, f));
            }
        };
        Database open = DBEngine::CreateDatabase(dir.filePath(QStringLiteral("zajeta.mdb")));
        make(".kopia.mdb.~dz~AbC123.tmp", ours);                   // ours: removed
        make(".kopia.mdb.~dz~AbC123.tmp-journal", QString());      // with its journal
        make(".kopia.mdb.~dz~Qw9876.tmp", QString());              // made, nothing written yet: removed
        make(".kopia.mdb.~dz~Zr0001.tmp", QStringLiteral("zero")); // killed before its first page: removed
        make(".kopia.mdb.~dz~Zr0001.tmp-journal", QStringLiteral("tekst"));
        make(".kopia.mdb.~dz~Cc0001.tmp", QStringLiteral("ucięta"));       // a body cut short: removed
        make(".kopia.mdb-wal.~dz~Ww0001.tmp", QStringLiteral("dziennik")); // a log's copy: removed
        make("..kopia.mdb.~dz~Xy0001.odtwarzana.~dz~Zz0002.tmp", ours);    // a restore's copy being written
        make(".kopia.mdb.~dz~Xy0001.odtwarzana", ours);
        make(".zajeta.mdb.~dz~Zz1234.tmp", ours); // its target is held: stays
        make("..zajeta.mdb.~dz~Zz1234.odtwarzana.~dz~Aa0001.tmp", ours);
        make(".inna.mdb.~dz~AbC123.tmp", ours);                     // another prefix
        make(".kopia.mdb.~dz~Tt0001.tmp", QStringLiteral("tekst")); // a user's text under our mark
        make(".kopia.mdb.~dz~Tt0002.tmp", foreign);                 // a database under our mark: removed
        make("stara nazwa.mdb.lck", QStringLiteral("blokada"));     // left by a killed run: removed
        make("inna.mdb.lck", QStringLiteral("blokada ucięta"));
        make("notatki.lck", QStringLiteral("tekst")); // not ours: stays
        make(".kopia.mdb.backup.tmp", ours);          // a user's files that look alike
        make(".kopia.mdb.AbC123.tmp", ours);
        make(".kopia.mdb.AbC123.odtwarzana", ours);
        make(".kopia.mdb.notatki", ours);
        const QStringList look = {".kopia.mdb.AbC123.odtwarzana", ".kopia.mdb.AbC123.tmp",
                                  ".kopia.mdb.backup.tmp", ".kopia.mdb.notatki", ".kopia.mdb.~dz~Tt0001.tmp"};
        const auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        const auto left = [&] {
            return sorted(QDir(dir.path())
                              .entryList(QDir::Files | QDir::Hidden)
                              .filter(QRegularExpression(QStringLiteral("^\\.|^kopia"))));
        };
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QStringLiteral("kopia")), 8);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden),
                 QStringList({"notatki.lck", "zajeta.mdb.lck"})); // the held one stays
        QCOMPARE(left(), sorted(look + QStringList({".inna.mdb.~dz~AbC123.tmp", ".zajeta.mdb.~dz~Zz1234.tmp",
                                                    "..zajeta.mdb.~dz~Zz1234.odtwarzana.~dz~Aa0001.tmp"})));
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QString()), 1);
        open.Close();
        QCOMPARE(DBEngine::RemoveStaleTemporaries(dir.path(), QStringLiteral("zajeta")), 2);
        QCOMPARE(left(), sorted(look));
        // No lock file of ours is left beside the targets checked.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden),
                 QStringList({"notatki.lck"}));
    }

    // Every path to one file shares its lock: a holder through a link or another spelling of the path
    // keeps maintenance off the file, and the other way round.
    void lockOfTheRealFile()
    {
        const QString p = filledDb();
        const QString name = QFileInfo(p).fileName();
        QDir().mkpath(path(QStringLiteral("pod")));
        const QString link = path(QStringLiteral("dowiazanie.mdb"));
        QVERIFY(QFile::link(p, link));
        const QString folderLink = path(QStringLiteral("folder"));
        QVERIFY(QFile::link(m_dir.path(), folderLink));
        const QStringList others = {link, m_dir.path() + QStringLiteral("/pod/../") + name,
                                    folderLink + QLatin1Char('/') + name};
        for (const QString& other : others) {
            {
                Database held = DBEngine::OpenDatabase(other);
                FileHold hold;
                QVERIFY2(!hold.acquire(p), qPrintable(other));
                QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
                QVERIFY_JET_ERROR(DBEngine::CompactDatabase(p, path(QStringLiteral("zbita.mdb"))),
                                  ErrFileInUse);
            }
            FileHold hold;
            QVERIFY(hold.acquire(p));
            QVERIFY2(FileHold::heldHere(other), qPrintable(other));
            hold.release();
            Database exclusive = DBEngine::OpenDatabase(p, true);
            QVERIFY_JET_ERROR(DBEngine::OpenDatabase(other), ErrFileInUse);
        }
        QCOMPARE(FileLock::lockPathFor(link), QFileInfo(p).canonicalFilePath() + QStringLiteral(".lck"));
        // A file written over a link goes into the file the link names; the link stays.
        DBEngine::CopyDatabase(filledDb(QString(), 50), link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(rows(p), 25);
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::remove(folderLink));
    }

    // Only lock files this layer made are removed, by their last holder; another program's lock file of
    // the same name stays as it was.
    void lockFilesOfOthersStay()
    {
        const QString p = filledDb();
        const QString lck = FileLock::lockPathFor(p);
        {
            Database a = DBEngine::OpenDatabase(p);
            Database b = DBEngine::OpenDatabase(p);
            QVERIFY(QFile::exists(lck));
            a.Close();
            QVERIFY(QFile::exists(lck)); // b still holds it
            FileLock::removeUnused(p);
            QVERIFY(QFile::exists(lck));
        }
        QVERIFY(!QFile::exists(lck)); // the last holder took it away
        {
            QFile f(lck);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("inny program");
        }
        {
            Database db = DBEngine::OpenDatabase(p);
            FileHold refused;
            QVERIFY(!refused.acquire(p)); // it locks as well
        }
        FileLock::removeUnused(p);
        QVERIFY_JET_ERROR(DBEngine::OpenDatabase(path(QStringLiteral("brak.mdb"))), ErrFileNotFound);
        QFile f(lck);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("inny program"));
        f.close();
        QVERIFY(f.remove());
    }
};

QTEST_GUILESS_MAIN(tst_JetFiles)
#include "tst_JetFiles.moc"
