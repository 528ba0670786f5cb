// What the tests of the structure tool share: a folder of their own and a look at the files and the status
// the tool leaves.
#pragma once

#include "ModSysRegistry.h"
#include "Strukton.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

class StruktonFixture : public QObject
{
protected:
    QString sciezka(const QString& nazwa) const { return m_dir.filePath(nazwa); }
    static QByteArray zawartosc(const QString& plik);
    static void sqlite(const QString& plik, const char* sql);
    static QString status();

    QTemporaryDir m_dir;
};

inline QByteArray StruktonFixture::zawartosc(const QString& plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void StruktonFixture::sqlite(const QString& plik, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(plik.toUtf8().constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

inline QString StruktonFixture::status()
{
    return RegRead(StruktonStatusKlucz(), StruktonStatusWartosc(), QString());
}
