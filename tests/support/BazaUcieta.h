#pragma once

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "Strukton.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <sqlite3.h>

// Opens a database file for writing and reads the page size from its header; 0 when it cannot.
inline int PlikOtworzStrony(QFile& f)
{
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    const QByteArray naglowek = f.read(18);
    if (naglowek.size() < 18)
        return 0;
    const int strona = (uchar(naglowek.at(16)) << 8) | uchar(naglowek.at(17));
    return strona == 1 ? 65536 : strona;
}

// Cuts off the last tenth of a database file's pages (at least 20 pages long); false when it cannot.
inline bool PlikUtnij(const QString& sciezka)
{
    QFile f(sciezka);
    const int strona = PlikOtworzStrony(f);
    if (strona == 0)
        return false;
    const qint64 stron = f.size() / strona;
    return stron >= 20 && f.resize(stron * 9 / 10 * strona);
}

// A damaged database of this program as a copy broken off leaves it: made by the creator, n items with
// long remarks, then its last tenth cut off. Gives the path; "" when it could not be made.
inline bool BazaPrzedmiotyUtworz(const QString& sciezka, int n = 3000)
{
    StruktonUtworz(sciezka);
    jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
    db.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                              "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Uwagi, Miesiac, Rok) "
                              "SELECT 1, 'N' & x, 0, 1, 'M' & x & ?, 0, 0 FROM c"),
               {n, QString(200, QLatin1Char('u'))});
    db.Close();
    return true;
}

inline QString BazaUcietaUtworz(const QString& sciezka, int n = 3000)
{
    return BazaPrzedmiotyUtworz(sciezka, n) && PlikUtnij(sciezka) ? sciezka : QString();
}

// Rows of the item table of a database file that opens; -1 when it does not.
inline qint64 BazaPrzedmiotow(const QString& sciezka)
{
    try {
        jet::Database db = jet::DBEngine::OpenDatabase(sciezka, false, true);
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), jet::dbOpenSnapshot);
        const qint64 n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        db.Close();
        return n;
    } catch (...) {
        // The caller compares the count: -1 is the answer for a file that does not open.
        return -1;
    }
}

// A database of this program whose only damage is the description of an object the repair cannot make
// again: the user's own view "Zestawienie" (over the employees) is added to the closed file, then its text
// is broken in the file's bytes ("CREATE VIEW" becomes "CREATE VIEX"), so SQLite no longer reads the
// file's catalogue while every row stays readable. False when it cannot be done.
inline bool WidokZepsuj(const QString& sciezka)
{
    const QByteArray tekst = "CREATE VIEW Zestawienie AS SELECT Nazwisko FROM swpra";
    sqlite3* db = nullptr;
    const bool dodany = sqlite3_open(QFile::encodeName(sciezka).constData(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, tekst.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    QFile f(sciezka);
    if (!dodany || !f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bajty = f.readAll();
    const qsizetype gdzie = bajty.indexOf(tekst);
    if (gdzie < 0 || bajty.lastIndexOf(tekst) != gdzie || !f.seek(gdzie + 10))
        return false;
    return f.write("X", 1) == 1;
}

// Zeroes one leaf page of a table in a closed database file: the leaf ktory in key order (-1: the last).
// False when the table has no such leaf or the file cannot be written.
inline bool LiscWyzeruj(const QString& sciezka, const QString& tabela, int ktory = -1)
{
    QList<qint64> liscie;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path", -1, &st,
                nullptr) == SQLITE_OK) {
            const QByteArray nazwa = tabela.toUtf8();
            sqlite3_bind_text(st, 1, nazwa.constData(), int(nazwa.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                liscie << sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (ktory < 0)
        ktory = int(liscie.size()) - 1;
    if (ktory < 0 || ktory >= liscie.size())
        return false;
    QFile f(sciezka);
    const int strona = PlikOtworzStrony(f);
    if (strona == 0)
        return false;
    return f.seek((liscie.at(ktory) - 1) * strona) && f.write(QByteArray(strona, '\0')) == strona;
}

// The pages of a table's tree of the given type ("leaf", "internal") in key order; empty when the file
// cannot be read.
inline QList<qint64> StronyTabeli(const QString& sciezka, const QString& tabela, const char* rodzaj)
{
    QList<qint64> strony;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY path",
                               -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray nazwa = tabela.toUtf8();
            sqlite3_bind_text(st, 1, nazwa.constData(), int(nazwa.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, rodzaj, -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW)
                strony << sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return strony;
}

// Writes a big-endian 32-bit number at offset of page strona (from 1) of a closed database file.
inline bool PlikZapisz32(const QString& sciezka, qint64 strona, int offset, quint32 liczba)
{
    QFile f(sciezka);
    const int rozmiar = PlikOtworzStrony(f);
    const char bajty[4] = {char(liczba >> 24), char(liczba >> 16), char(liczba >> 8), char(liczba)};
    return rozmiar > 0 && f.seek((strona - 1) * rozmiar + offset) && f.write(bajty, 4) == 4;
}

// Reads a big-endian number of n bytes at offset of page strona (from 1) of a closed database file; 0
// when it cannot.
inline quint32 PlikCzytaj(const QString& sciezka, qint64 strona, int offset, int n = 4)
{
    QFile f(sciezka);
    const int rozmiar = PlikOtworzStrony(f);
    if (rozmiar == 0 || !f.seek((strona - 1) * rozmiar + offset))
        return 0;
    const QByteArray b = f.read(n);
    quint32 liczba = 0;
    for (const char c : b)
        liczba = (liczba << 8) | uchar(c);
    return b.size() == n ? liczba : 0;
}

// Damage that only a check of the whole file sees: the freelist of a closed database file names a live
// leaf of the table (the file gets free pages first). False when it cannot be made.
inline bool WolnaListaZywaStrona(const QString& sciezka, const QString& tabela)
{
    sqlite3* db = nullptr;
    const bool zwolnione =
        sqlite3_open(QFile::encodeName(sciezka).constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db,
                     "CREATE TABLE dz_zwolniona(x);"
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40) "
                     "INSERT INTO dz_zwolniona SELECT randomblob(3000) FROM c;"
                     "DROP TABLE dz_zwolniona;",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const QList<qint64> liscie = StronyTabeli(sciezka, tabela, "leaf");
    const quint32 pien = PlikCzytaj(sciezka, 1, 32);
    return zwolnione && liscie.size() > 1 && pien > 0 && PlikCzytaj(sciezka, pien, 4) > 0 &&
           PlikZapisz32(sciezka, pien, 8, quint32(liscie.at(1)));
}

// Damage that only a check of the whole file sees: the first child of the interior root of druga is the
// first leaf of tabela, whose keys lie below druga's first key, so that each tree read alone holds. False
// when it cannot be made (druga's root is a leaf).
inline bool LiscDwochTabel(const QString& sciezka, const QString& tabela, const QString& druga)
{
    const QList<qint64> liscie = StronyTabeli(sciezka, tabela, "leaf");
    const QList<qint64> wezly = StronyTabeli(sciezka, druga, "internal");
    if (liscie.isEmpty() || wezly.isEmpty() || PlikCzytaj(sciezka, wezly.first(), 0, 1) != 0x05)
        return false;
    const quint32 komorka = PlikCzytaj(sciezka, wezly.first(), 12, 2);
    return komorka > 0 && PlikZapisz32(sciezka, wezly.first(), int(komorka), quint32(liscie.first()));
}

// Leaves a closed database file as a program killed while it had the file open leaves it: the lock file
// the program made beside it outlives its holder. False when it cannot be made.
inline bool BazaPorzuc(const QString& sciezka)
{
    const QString blokada = sciezka + QStringLiteral(".lck");
    const QString kopia = sciezka + QStringLiteral(".lck porzucona");
    jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
    const bool skopiowana = QFile::copy(blokada, kopia);
    db.Close();
    return skopiowana && !QFile::exists(blokada) && QFile::rename(kopia, blokada);
}

// The register and its own log as the program killed after its last commit leaves them: the statement run
// through the layer's connection in a child process killed before it closes. True when the log is left.
inline bool BazaZabitaSesja(const QString& sciezka, const QString& polecenie)
{
    const pid_t dziecko = ::fork();
    if (dziecko < 0)
        return false;
    if (dziecko == 0) {
        ::alarm(60);
        try {
            jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
            db.Execute(polecenie);
            ::kill(::getpid(), SIGKILL); // with the connection open
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(3);
    }
    int stan = 0;
    return ::waitpid(dziecko, &stan, 0) == dziecko && WIFSIGNALED(stan) &&
           QFileInfo(sciezka + QStringLiteral("-wal")).size() > 0;
}
