#pragma once

#include "IBazaKonserwacja.h"
#include "IBazaSelektor.h"
#include "ModalDriver.h"
#include "Schema.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace jet {
class Database;
}

// Test stand-ins and fixtures for the known-databases tests.

// A new database made by the creator in that structure version, optionally with a database password.
QString BazaUtworz(const QString& sciezka, SchemaWersja wersja = SchemaWersjaProgramu,
                   const QString& haslo = QString());

// Runs the program's SQL on the open database once with the numbers 1 to n as the rows of a table c(x) before
// it
// ("INSERT INTO … SELECT … FROM c").
void BazaWypelnij(jet::Database& db, const char* sql, int n);

// This program's structure version in the file (nullopt: no "KV" row).
std::optional<SchemaWersja> BazaWersja(const QString& sciezka, const QString& haslo = QString());

// Rewrites the version of the "KV" row.
void BazaWersjaUstaw(const QString& sciezka, SchemaWersja wersja);

// The database selector as a list of (text, value) with a list index; every SetValue is recorded with
// the BlockClick it met.
class SelektorTest : public IBazaSelektor
{
public:
    struct Wybor
    {
        QString wartosc;
        bool blokada;
    };

    QList<QPair<QString, QString>> pozycje;
    int indeks = -1;
    bool blokada = false;
    QList<Wybor> wybory;

    int ListCount() const override { return int(pozycje.size()); }
    QString ItemText(int i) const override { return pozycje.value(i).first; }
    QString ItemValue(int i) const override { return pozycje.value(i).second; }
    void Clear() override
    {
        pozycje.clear();
        indeks = -1;
    }
    void AddItem(const QString& text, const QString& value) override { pozycje.append({text, value}); }
    QString Value() const override { return indeks >= 0 ? pozycje.at(indeks).second : QString(); }
    QString Text() const override { return indeks >= 0 ? pozycje.at(indeks).first : QString(); }
    int ListIndex() const override { return indeks; }
    void SetValue(const QString& value) override;
    void SetText(const QString& text) override;
    bool BlockClick() const override { return blokada; }
    void SetBlockClick(bool on) override { blokada = on; }
    void Sprawdzana(const QString& text) override { sprawdzana = text; }
    // What the selector shows.
    QString Pokazana() const { return sprawdzana.isEmpty() ? Text() : sprawdzana; }
    QString sprawdzana;

    QStringList teksty() const;
};

// The maintenance at start, recorded: "Defrag|path|password" and "Archiw|path|password".
class KonserwacjaTest : public IBazaKonserwacja
{
public:
    KonserwacjaTest();
    ~KonserwacjaTest() override;
    void BaseDefrag(const QString& sciezka, const QString& haslo, bool wymus) override;
    void BaseArchiw(const QString& sciezka, const QString& haslo, bool wymus) override;

    QStringList wywolania;

private:
    IBazaKonserwacja* m_poprzednia;
};

// Answers the password dialog dlgBazaHaslo whenever it comes up modal: each answer in turn is typed and
// confirmed (nullopt presses Anuluj). Any other modal window is cancelled and recorded.
class HasloSkrypt
{
public:
    HasloSkrypt();

    std::deque<std::optional<QString>> odpowiedzi;
    QStringList opisy;                 // the database name each prompt showed
    std::function<void()> przyPytaniu; // called while each prompt is up
    QStringList nieoczekiwane;         // other modal windows

private:
    ModalDriver m_modal;
};
