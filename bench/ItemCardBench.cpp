// Speed of the item card with many items of one owner: opening it on a warehouse item among 20,000 and on
// an employee's item among 1,000 in sets three deep, and "Nowy" with each owner preset, beside the plain
// query of the owner's items on SQLite and the card's set list alone, with the load average beside each
// figure.
// Usage: dz_bench_itemcard [warehouse items] [employee items]
#include "IMainWindowUser.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "PrzedmiotKarta.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "dokKVKAR.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

int main(int argc, char** argv)
{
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
