// Speed of the item card with many items of one owner: opening it on a warehouse item among 20,000 and on
// an employee's item among 1,000 in sets three deep, and "Nowy" with each owner preset, beside the plain
// query of the owner's items on SQLite and the card's set list alone, with the load average beside each
// figure.
// Usage: dz_bench_itemcard [warehouse items] [employee items]
//
// With "zapis": the save of the card opened from the item list, from Zapisz to the card hidden with all
// the save sets off (the number, the write, the list's reload and its current row, the sums row), on
// registers of the sizes given (default 20,000 and 1,000,000 items), made once into the folder and reused.
// Each run is a fresh process on a fresh copy of the register: its first save after the start and the
// median of the later ones; the table gives the median of the runs, and the statements that took longest.
// A statement that began before a save (the list's rows read for the screen) is named as such, not as the
// save's. With the sums row shown, the sums over every row are timed once as the row is shown. The case
// "log begun" writes the register once before the first save: the first write after a start begins
// SQLite's log (its header and the folder synced to the disk), which the first save pays for otherwise.
// Usage: dz_bench_itemcard zapis <folder> [items...]
#include "BenchPrzedmioty.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DataRecordset.h"
#include "IMainWindowUser.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "PrzedmiotKarta.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "dokKVKAR.h"
#include "jet/sql/JetWatch.h"
#include "karKVKAR.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

// A logged-in user who may edit.
class Uzytkownik : public IMainWindowUser
{
public:
    void StatusUzytkownik(const QString&) override {}
    QString BazaTekst() const override { return QString(); }
    std::optional<bool> BazaTylkoOdczyt() const override { return false; }
    void CommandEnable(const QString&, bool) override {}
    void PrintEnable(bool) override {}
};

double load()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

qint64 liczba(const QString& sql)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(sql, QList<jet::Value>{}, jet::dbOpenSnapshot);
    const qint64 n = rs.Fields(0).Value().toLongLong();
    rs.Close();
    return n;
}

// Items of one owner in blocks of 40: a set, three sets in it, three in each of those, and 27 items in
// the innermost ones (three levels below the top set). Returns the key of the last item written.
qint32 zestawy(int ile, qint32 wlasciciel)
{
    qint32 ostatni = 0;
    const auto wstaw = [&](int i, qint32 parent) {
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Parent, Indgkv, Indskv, Indjed, "
                           "Ilosc, Miesiac, Rok) VALUES (1, ?, ?, ?, 1, 1, 'szt', 1, 0, 0)"),
            {QStringLiteral("Przedmiot %1").arg(i % 7919), wlasciciel,
             parent ? jet::Value(parent) : jet::Value::null()});
        ostatni = qint32(liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
        return ostatni;
    };
    int i = 0;
    while (i < ile) {
        const qint32 gora = wstaw(i++, 0);
        for (int a = 0; a < 3 && i < ile; ++a) {
            const qint32 srodek = wstaw(i++, gora);
            for (int b = 0; b < 3 && i < ile; ++b) {
                const qint32 dol = wstaw(i++, srodek);
                for (int c = 0; c < 3 && i < ile; ++c)
                    wstaw(i++, dol);
            }
        }
    }
    return ostatni;
}

// The owner's items as the list of sets asks for them, on plain SQLite, stepped through.
double plain(const QString& path, qint32 wlasciciel, qint32 item)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "plain SQLite: the database cannot be opened\n");
        std::exit(1);
    }
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT indkvi, nazwa FROM kvkar WHERE indpra = ? And indkvi <> ?", -1, &st,
                           nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain SQLite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_bind_int(st, 1, wlasciciel);
    sqlite3_bind_int(st, 2, item);
    while (sqlite3_step(st) == SQLITE_ROW) {
        sqlite3_column_int(st, 0);
        sqlite3_column_text(st, 1);
    }
    sqlite3_finalize(st);
    const double r = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return r;
}

dokKVKAR* karta()
{
    QWidget* w = nullptr;
    return FormFind(QStringLiteral("dokKVKAR"), w) ? qobject_cast<dokKVKAR*>(w) : nullptr;
}

// One opening of the card as an opener does it, to a shown card with its set list; the card hidden again
// as Anuluj leaves it. The median of the runs in milliseconds.
double otworz(QWidget* rodzic, const QString& tag, qint32 indkvi, const QVariant& wlasciciel, int razy,
              int* zestawow)
{
    std::vector<double> t;
    for (int i = 0; i < razy; ++i) {
        QElapsedTimer z;
        z.start();
        PrzedmiotKartaPokaz(rodzic, tag, indkvi, nullptr, wlasciciel);
        QApplication::processEvents();
        t.push_back(z.nsecsElapsed() / 1e6);
        *zestawow = karta()->findChild<VorCombo*>(QStringLiteral("cmbParent"))->count();
        karta()->hide();
        karta()->KluczUstaw(QStringLiteral("0"));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int zapisGlowny(int argc, char** argv);
int zapisPrzebieg(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1] == QByteArray("zapis"))
        return zapisGlowny(argc, argv);
    if (argc > 1 && argv[1] == QByteArray("zapis-przebieg"))
        return zapisPrzebieg(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const int magazyn = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int pracownika = argc > 2 ? std::atoi(argv[2]) : 1000;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const QString path = dir.filePath(QStringLiteral("karta.mdb"));
    StruktonUtworz(path);
    BaseConnect(path, QString());
    Uzytkownik uzytkownik;
    MainWindowUserSet(&uzytkownik);
    UzytIndoso = QStringLiteral("AD");
    UzytPoziom = QStringLiteral("E+W");

    BazaWorkspace.BeginTrans();
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Nazwa, Rodzaj) VALUES ('Sprzęt', 'S')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Meble')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES ('Nowy')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (Nazwa) VALUES ('Firma')"));
    for (int e = 1; e <= 200; ++e)
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES (?, 'Jan')"),
                             {QStringLiteral("Nowak%1").arg(e)});
    const qint32 wMagazynie = zestawy(magazyn, 0);
    const qint32 uPracownika = zestawy(pracownika, 1);
    BazaWorkspace.CommitTrans();
    if (liczba(QStringLiteral("SELECT Count(*) FROM kvkar")) != magazyn + pracownika) {
        std::fprintf(stderr, "the items could not be written\n");
        return 1;
    }
    RejestrBiezacy.Indrkv = 1;
    RejestrBiezacy.Rodzaj = QStringLiteral("S");

    QWidget lista;
    lista.setObjectName(QStringLiteral("karKVKAR"));
    int zestawow = 0;
    std::printf("warehouse %d items, employee %d items in sets three deep\n", magazyn, pracownika);

    QElapsedTimer t;
    t.start();
    PrzedmiotKartaPokaz(&lista, QStringLiteral("Popraw"), wMagazynie);
    QApplication::processEvents();
    const double pierwsze = t.nsecsElapsed() / 1e6;
    const double pierwszeLoad = load();
    karta()->hide();
    karta()->KluczUstaw(QStringLiteral("0"));
    std::printf("card loaded and opened, warehouse item   %8.1f ms (load %.2f)\n", pierwsze, pierwszeLoad);

    const struct
    {
        const char* nazwa;
        const char* tag;
        qint32 item;
        qint32 wlasciciel;
    } przypadki[] = {
        {"card opened, warehouse item          ", "Popraw", wMagazynie, 0},
        {"Nowy with the warehouse preset       ", "Nowy", 0, 0},
        {"card opened, employee's item (depth 3)", "Popraw", uPracownika, 1},
        {"Nowy with the employee preset        ", "Nowy", 0, 1},
    };
    for (const auto& p : przypadki) {
        const QVariant wlasciciel = p.tag == QByteArray("Nowy") ? QVariant(p.wlasciciel) : QVariant();
        const double czas = otworz(&lista, QString::fromLatin1(p.tag), p.item, wlasciciel, 7, &zestawow);
        const double l = load();
        const double zwykle = plain(path, p.wlasciciel, p.item);
        std::printf("%s %8.1f ms (load %.2f, %d sets listed) | plain SQLite query %6.1f ms\n", p.nazwa, czas,
                    l, zestawow - 1, zwykle);
    }

    t.restart();
    const int n = int(KarParentKandydaci(wMagazynie, 0).size());
    std::printf("set list alone, warehouse item        %8.1f ms (%d sets)\n", t.nsecsElapsed() / 1e6, n);

    FormUnload(karta());
    MainWindowUserSet(nullptr);
    BaseDisconnect();
    return 0;
}

namespace {

// The register of the given size in the folder, made when it is missing: the items of the benchmarks'
// fixture and what a card needs to save (a unit, the company row). Empty when it cannot be made.
QString zapisRejestr(const QString& folder, int items)
{
    const QString path = QDir(folder).filePath(QStringLiteral("przedmioty-%1.mdb").arg(items));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    const QString robocza = path + QStringLiteral(".tworzona");
    QFile::remove(robocza);
    StruktonUtworz(robocza);
    if (!BaseConnect(robocza, QString()))
        return QString();
    BenchPrzedmiotyWypelnij(items);
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (Nazwa) VALUES ('Firma')"));
    const bool pelny = liczba(QStringLiteral("SELECT Count(*) FROM kvkar")) == items;
    BaseDisconnect();
    if (!pelny || !QFile::rename(robocza, path))
        return QString();
    return path;
}

double mediana(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Przypadek
{
    const char* nazwa;
    const char* opcja; // "Popraw": an item on the list's first screen; "Nowy": a new item
    bool sumy;         // the sums row shown
    bool numer;        // the register numbers automatically (the new item has a purchase date)
    bool dziennik;     // the register written once before the first save (its log begun)
};

const Przypadek Przypadki[] = {
    {"Popraw, list", "Popraw", false, false, false},
    {"Popraw, list, log begun", "Popraw", false, false, true},
    {"Popraw, list with sums", "Popraw", true, false, false},
    {"Nowy, list with sums", "Nowy", true, false, false},
    {"Nowy, numbered register", "Nowy", false, true, false},
};

} // namespace

// One start: the register opened, the item list shown with its first screen, then saves of the card one
// after another. Prints "first later-median steps-first steps-later" and the longest statements.
int zapisPrzebieg(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[2]);
    const Przypadek& p = Przypadki[std::atoi(argv[3])];
    const int razy = std::atoi(argv[4]);
    QMap<QByteArray, std::pair<double, qint64>> statements;
    bool liczy = false;
    QElapsedTimer zapis;
    jet::WatchStart([&](const jet::WatchRun& r) {
        if (!liczy)
            return;
        // A statement run longer than the save so far (SQLite times it to the millisecond) began before
        // it, as the list's rows read for the screen: its time is not the save's.
        const bool wczesniej = r.nanoseconds > zapis.nsecsElapsed() + 2000000;
        auto& s = statements[wczesniej ? "(begun before the save) " + r.sql.left(60) : r.sql.left(150)];
        s.first += r.nanoseconds / 1e6;
        s.second += r.steps;
    });
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    if (!BaseConnect(path, QString())) {
        std::fprintf(stderr, "the register cannot be opened\n");
        return 1;
    }
    Uzytkownik uzytkownik;
    MainWindowUserSet(&uzytkownik);
    UzytIndoso = QStringLiteral("AD");
    UzytPoziom = QStringLiteral("E+W");
    if (p.numer)
        BazaDatabase.Execute(
            QStringLiteral("UPDATE swrkv SET NumAuto = True, NumSzablon = 'Numer/Rok[4]' WHERE Indrkv = 1"));
    RejestrBiezacy.Indrkv = 1;
    RejestrBiezacy.Rodzaj = QStringLiteral("L");
    RejestrBiezacy.NumAuto = p.numer;

    if (p.dziennik) {
        // A write that changes nothing: the first save then finds the log begun.
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Uwagi = Uwagi WHERE indkvi = 1"));
    }
    auto* lista = new karKVKAR;
    lista->resize(1000, 700);
    lista->show();
    if (p.sumy) {
        // The sums over every row, as shown with the list.
        const qint64 przed = jet::WatchSteps();
        QElapsedTimer t;
        t.start();
        lista->KarSumuj(true);
        std::printf("SUMY %s %lld\n", QByteArray::number(t.nsecsElapsed() / 1e6, 'f', 2).constData(),
                    jet::WatchSteps() - przed);
    }
    QApplication::processEvents();
    lista->DataSource()->Recordset()->ValueAt(39, 0);

    std::vector<double> czasy;
    qint64 krokiPierwszy = 0;
    std::vector<double> kroki;
    for (int i = 0; i < razy; ++i) {
        if (QByteArray(p.opcja) == "Popraw") {
            lista->grid()->setBookmark(5 + i);
            PrzedmiotKartaPokaz(lista, QStringLiteral("Popraw"),
                                lista->DataSource()->Recordset()->Fields(QStringLiteral("indkvi")).toInt());
            karta()
                ->findChild<QPlainTextEdit*>(QStringLiteral("txtUwagi"))
                ->setPlainText(QStringLiteral("Uwagi %1").arg(i));
            karta()->findChild<VorCombo*>(QStringLiteral("cmbIndjed"))->SetValue(QStringLiteral("szt"));
        } else {
            QElapsedTimer otwarcie;
            otwarcie.start();
            PrzedmiotKartaPokaz(lista, QStringLiteral("Nowy"), 0, nullptr, 0);
            // The first number of a start reads its scope whole when the card opens.
            if (i == 0 && p.numer)
                std::printf("OTWARCIE %s\n",
                            QByteArray::number(otwarcie.nsecsElapsed() / 1e6, 'f', 2).constData());
            karta()
                ->findChild<QPlainTextEdit*>(QStringLiteral("txtNazwa"))
                ->setPlainText(QStringLiteral("Nowy przedmiot %1").arg(i));
            karta()->findChild<VorCombo*>(QStringLiteral("cmbGrupa"))->SetValue(1 + i % 20);
            karta()->findChild<VorCombo*>(QStringLiteral("cmbStan"))->SetValue(1);
            karta()->findChild<VorCombo*>(QStringLiteral("cmbIndjed"))->SetValue(QStringLiteral("szt"));
            if (p.numer)
                karta()->findChild<VorDate*>(QStringLiteral("txtDatazak"))->SetValue(QDate(2026, 5, 4));
        }
        QApplication::processEvents();
        statements.clear();
        liczy = true;
        const qint64 przed = jet::WatchSteps();
        QElapsedTimer t;
        t.start();
        zapis.start();
        karta()->findChild<QPushButton*>(QStringLiteral("cmdZapisz"))->click();
        QApplication::processEvents();
        czasy.push_back(t.nsecsElapsed() / 1e6);
        const qint64 krokow = jet::WatchSteps() - przed;
        liczy = false;
        if (karta()->isVisible()) {
            std::fprintf(stderr, "the card was not saved\n");
            return 1;
        }
        if (i == 0)
            krokiPierwszy = krokow;
        else
            kroki.push_back(double(krokow));
        // The statements of the first save and of the last one.
        if (i == 0 || i == razy - 1) {
            std::vector<std::pair<double, QByteArray>> d;
            for (auto it = statements.cbegin(); it != statements.cend(); ++it)
                d.push_back(
                    {it.value().first, it.key() + " [" + QByteArray::number(it.value().second) + " steps]"});
            std::sort(d.rbegin(), d.rend());
            for (size_t k = 0; k < d.size() && k < 4; ++k)
                std::printf("STMT %s %8.2f ms %s\n", i == 0 ? "first" : "later", d[k].first,
                            d[k].second.constData());
        }
    }
    const double pierwszy = czasy.front();
    czasy.erase(czasy.begin());
    // The figures read back by the parent, in the C form whatever the locale.
    std::printf("WYNIK %s %s %lld %s\n", QByteArray::number(pierwszy, 'f', 2).constData(),
                QByteArray::number(mediana(czasy), 'f', 2).constData(), krokiPierwszy,
                QByteArray::number(mediana(kroki), 'f', 0).constData());
    FormUnload(karta());
    delete lista;
    MainWindowUserSet(nullptr);
    BaseDisconnect();
    jet::WatchStop();
    return 0;
}

// The table: each size and case, several starts on a fresh copy each.
int zapisGlowny(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dz_bench_itemcard zapis <folder> [items...]\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[2]);
    std::vector<int> rozmiary;
    for (int i = 3; i < argc; ++i)
        rozmiary.push_back(std::atoi(argv[i]));
    if (rozmiary.empty())
        rozmiary = {20000, 1000000};
    QString program;
    {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        QApplication app(argc, argv);
        program = QCoreApplication::applicationFilePath();
        RegPakietKeyCreate();
        RegPakietKeyOpen();
        for (int n : rozmiary)
            if (zapisRejestr(folder, n).isEmpty()) {
                std::fprintf(stderr, "the register of %d items cannot be made in %s\n", n, argv[2]);
                return 1;
            }
    }
    constexpr int Starty = 3;
    constexpr int Zapisy = 5;
    std::printf("save of the item card, %d starts of %d saves each: medians in ms, VM steps of a save\n",
                Starty, Zapisy);
    std::printf("%-26s %9s %10s %10s %12s %12s\n", "case", "items", "first", "later", "steps first",
                "steps later");
    const QString kopia = QDir(folder).filePath(QStringLiteral("praca.mdb"));
    for (int n : rozmiary) {
        const QString wzor = QDir(folder).filePath(QStringLiteral("przedmioty-%1.mdb").arg(n));
        for (int c = 0; c < int(std::size(Przypadki)); ++c) {
            std::vector<double> pierwsze, pozniejsze, kp, kl, otwarcia;
            QByteArray opis;
            for (int s = 0; s < Starty; ++s) {
                QFile::remove(kopia);
                if (!QFile::copy(wzor, kopia)) {
                    std::fprintf(stderr, "the register cannot be copied\n");
                    return 1;
                }
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(program, {QStringLiteral("zapis-przebieg"), kopia, QString::number(c),
                                      QString::number(Zapisy)});
                if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                    std::fprintf(stderr, "a run failed\n");
                    return 1;
                }
                for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                    if (line.startsWith("WYNIK ")) {
                        const QList<QByteArray> f = line.split(' ');
                        pierwsze.push_back(f[1].toDouble());
                        pozniejsze.push_back(f[2].toDouble());
                        kp.push_back(f[3].toDouble());
                        kl.push_back(f[4].toDouble());
                    } else if (line.startsWith("OTWARCIE ")) {
                        otwarcia.push_back(line.mid(9).toDouble());
                    } else if (s == 0 && line.startsWith("STMT ")) {
                        opis += "    " + line.mid(5) + '\n';
                    } else if (s == 0 && line.startsWith("SUMY ")) {
                        const QList<QByteArray> f = line.split(' ');
                        opis += "    sums row computed over every row when shown: " + f[1] + " ms, " + f[2] +
                                " steps\n";
                    }
                }
            }
            std::printf("%-26s %9d %10.1f %10.1f %12.0f %12.0f\n", Przypadki[c].nazwa, n, mediana(pierwsze),
                        mediana(pozniejsze), mediana(kp), mediana(kl));
            if (!otwarcia.empty())
                std::printf("    the card opened for the first new item: %.1f ms\n", mediana(otwarcia));
            std::printf("%s", opis.constData());
            std::fflush(stdout);
        }
    }
    QFile::remove(kopia);
    return 0;
}
