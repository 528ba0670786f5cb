// Speed of the item store on 100,000 items: the next automatic number for a monthly, a group and a yearly
// template, a move of a set with 50 components to another owner, and a paste of that set.
// Usage: dz_bench_items [items]
#include "IMainWindowUser.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "PrzedmiotKopia.h"
#include "PrzedmiotNumer.h"
#include "PrzedmiotPrzenies.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A logged-in user who may edit.
class Uzytkownik : public IMainWindowUser
{
public:
    void StatusUzytkownik(const QString&) override {}
    QString BazaTekst() const override { return QString(); }
    // Reports the database as writable; every other member answers empty or does nothing.
    std::optional<bool> BazaTylkoOdczyt() const override { return false; }
    void CommandEnable(const QString&, bool) override {}
    void PrintEnable(bool) override {}
};

// Runs f razy times and returns the mean time of one call in milliseconds; razy is expected to be
// above zero.
template <class F> double ms(F&& f, int razy = 1)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < razy; ++i)
        f();
    return t.nsecsElapsed() / 1e6 / razy;
}

void szablon(const char* tekst, bool miesieczna, bool grupa)
{
    // The update has no WHERE, so the template and both flags go onto every row of swrkv.
    BazaDatabase.Execute(QStringLiteral("UPDATE swrkv SET NumSzablon = ?, NumMiesieczna = ?, NumGrupa = ?"),
                         {QString::fromUtf8(tekst), miesieczna, grupa});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const QString path = dir.filePath(QStringLiteral("przedmioty.mdb"));
    StruktonUtworz(path);
    BaseConnect(path, QString());
    Uzytkownik uzytkownik;
    MainWindowUserSet(&uzytkownik);
    UzytIndoso = QStringLiteral("AD");
    UzytPoziom = QStringLiteral("E+W");
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO swrkv (nazwa, Rodzaj, NumAuto) VALUES ('R', 'S', True)"));
    RejestrBiezacy.Indrkv = 1;
    RejestrBiezacy.Rodzaj = QStringLiteral("S");

    // Items over twelve months of one year, ten groups and 20 employees, numbered within their month.
    const double wstaw = ms([n] {
        // The transaction wraps the whole generated insert, and the timing includes its commit.
        BazaWorkspace.BeginTrans();
        // The recursive CTE yields x from 1 to n. For x = 13 the row gets Indpra 14, Indgkv 4,
        // Miesiac 2 and Numkvi "2/02/2024", so each month's counter rises once every twelve rows.
        BazaDatabase.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Indgkv, Miesiac, Rok, Numkvi, Ilosc) "
                           "SELECT 1, 'P' & x, x Mod 20 + 1, x Mod 10 + 1, x Mod 12 + 1, 2024, "
                           "(Int(x / 12) + 1) & '/' & Right('0' & (x Mod 12 + 1), 2) & '/2024', 1 FROM c"),
            {n});
        BazaWorkspace.CommitTrans();
    });
    std::printf("%d items written in %.0f ms\n", n, wstaw);

    const QDate data(2024, 5, 10);
    // Times 20 calls for the same date and prints their mean beside the number the last call
    // returned.
    const auto numer = [&data](const char* nazwa) {
        QString n;
        const double t = ms([&] { n = NumerNowy(data, 3).Numer; }, 20);
        std::printf("NumerNowy %s: %.2f ms (%s)\n", nazwa, t, qPrintable(n));
    };
    // NumerNowy reads whatever template swrkv holds at the time, so each template is written just
    // before its timing.
    szablon("Numer/Miesiąc/Rok[4]", true, false);
    numer("monthly");
    szablon("Numer-Grupa", false, true);
    numer("group");
    szablon("Rok[4]/Numer", false, false);
    numer("yearly, counter second");
    szablon("Numer/Rok[4]", false, false);
    numer("yearly, counter first");

    // A set of employee 1 with 50 components, two levels deep.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra) VALUES (1, 'Zestaw', 1)"));
    // The set's key is taken as n + 1, the key after the n generated rows.
    const qint32 zestaw = qint32(n + 1);
    // Components 0 to 9 hang from the set. Each later one hangs from one of those ten: i = 23
    // gives zestaw + 4, the key of S3.
    for (int i = 0; i < 50; ++i)
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Parent) VALUES (1, ?, 1, ?)"),
            {QStringLiteral("S%1").arg(i), i < 10 ? zestaw : zestaw + 1 + i % 10});
    // Starts as BezZmian, so a call that never assigns w is reported as not having happened.
    SprzetWynik w = SprzetWynik::BezZmian;
    std::printf("move of a set with 50 components: %.2f ms\n",
                ms([&] { w = DropSprzet(zestaw, 1, 2, 0, 0); }));
    if (w != SprzetWynik::Zapisany)
        std::printf("  the move did not happen\n");
    qint32 ostatni = 0;
    // The paste runs after the move, on the same set.
    std::printf("paste of that set: %.2f ms\n", ms([&] { w = SprzetWklej(zestaw, 2, 0, 0, &ostatni); }));
    if (w != SprzetWynik::Zapisany)
        std::printf("  the paste did not happen\n");
    // The user is cleared before the database is disconnected.
    MainWindowUserSet(nullptr);
    BaseDisconnect();
    return 0;
}
