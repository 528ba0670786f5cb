/*
 * Gives each registers test its own database file in a temporary directory, an editing user, a
 * scripted desktop and a list of the procedures that reported errors. The constructor creates and
 * connects the database and sets the global user and current-register state before any test code
 * runs; the destructor disconnects and puts back the previous error handler. Helper methods add
 * register, item and attachment rows and read query results back as text or numbers.
 */
#pragma once

#include "../database/FakeMainWindowUser.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "VorCombo.h"

#include <QTemporaryDir>
#include <QtTest>

// A fresh database with the program's tables for every test, a user who may edit, a scripted desktop and
// a recorder of reported errors.
class RejestryFixture
{
public:
    RejestryFixture()
    {
        // The package registry key is created before it is opened.
        RegPakietKeyCreate();
        RegPakietKeyOpen();
        // m_dir is already constructed here, since members are initialised before the constructor
        // body runs.
        const QString sciezka = m_dir.filePath(QStringLiteral("rejestry.mdb"));
        StruktonUtworz(sciezka);
        BaseConnect(sciezka, QString());
        UzytIndoso = QStringLiteral("JK");
        UzytPoziom = QStringLiteral("E+W");
        UzytBezUprawnien = false;
        // Clears the current register left by an earlier test.
        RejestrBiezacy = {};
        // The previous handler is kept so the destructor can restore it.
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { bledy << proc; });
    }
    ~RejestryFixture()
    {
        // Runs before the members are destroyed, so the connection closes while the temporary
        // directory still exists.
        BaseDisconnect();
        ErrorShowSetHandler(m_poprzedni);
    }

    qint32 rejestr(const QString& nazwa, const QString& rodzaj = QStringLiteral("S"),
                   const QString& szablon = QStringLiteral("Numer/Rok[4]"))
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("swrkv"), jet::dbOpenTable);
        rs.AddNew();
        // The key is read from the new record after AddNew and before Update, and is returned as
        // the register's key.
        const qint32 klucz = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
        rs.Fields(QStringLiteral("nazwa")) = nazwa;
        rs.Fields(QStringLiteral("Rodzaj")) = rodzaj;
        rs.Fields(QStringLiteral("NumSzablon")) = szablon;
        rs.Fields(QStringLiteral("WysNumkat")) = true;
        rs.Fields(QStringLiteral("NumAuto")) = true;
        rs.Fields(QStringLiteral("Startilosc")) = 1.0;
        rs.Update();
        rs.Close();
        return klucz;
    }

    qint32 przedmiot(qint32 rej, qint32 wlasciciel, qint32 parent = 0)
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("kvkar"), jet::dbOpenTable);
        rs.AddNew();
        const qint32 klucz = rs.Fields(QStringLiteral("Indkvi")).Value().toInt();
        rs.Fields(QStringLiteral("Indrkv")) = rej;
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Przedmiot");
        rs.Fields(QStringLiteral("Indpra")) = wlasciciel;
        // A parent of 0 is stored as null, meaning no parent.
        rs.Fields(QStringLiteral("Parent")) = parent ? jet::Value(parent) : jet::Value::null();
        rs.Update();
        rs.Close();
        return klucz;
    }

    void zalacznik(qint32 rej, qint32 item)
    {
        // The item key is stored as text in Numer.
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dblnk (Kartoteka, Tablica, Rejestr, Numer, Pozycja, "
                           "Nazwa, Plik) VALUES ('R', 'KVKAR', ?, ?, 0, 'plik', '/tmp/plik')"),
            {rej, QString::number(item)});
    }

    // The main window's register selector.
    static VorCombo* selektor(QWidget& okno)
    {
        // Parented to the window, which owns and deletes it.
        auto* s = new VorCombo(&okno);
        s->setObjectName(QStringLiteral("cmbKviRejestr"));
        s->SetSql(QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));
        s->SetSlownik(QStringLiteral("SWRKV"));
        s->SetDatabase(BazaDatabase);
        return s;
    }

    // A value of the database as text, for comparing states.
    static QString stan(const QString& sql)
    {
        QStringList wiersze;
        // Fields are joined with | and rows with newlines; an empty result gives an empty string.
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, QList<jet::Value>{}, jet::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList pola;
            for (int i = 0; i < rs.FieldCount(); ++i)
                pola << rs.Fields(i).Value().toString();
            wiersze << pola.join(u'|');
        }
        rs.Close();
        return wiersze.join(u'\n');
    }

    static qint64 liczba(const QString& sql, const QList<jet::Value>& p = {})
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, p, jet::dbOpenSnapshot);
        // Reads only the first field of the first row, so the query must return at least one row,
        // as Count(*) does.
        const qint64 n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        return n;
    }

    FakeDesktop desktop;
    FakeMainWindowUser uzytkownik;
    QStringList bledy;

private:
    QTemporaryDir m_dir;
    ErrorHandler m_poprzedni;
};
