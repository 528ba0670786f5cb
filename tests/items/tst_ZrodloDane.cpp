/*
 * Tests the helpers behind attached files: ZrodloGdzie places a path relative to a documents
 * folder, and ZrodloZapisDokumentu and ZrodloPlikRozwiaz convert between the stored marker form
 * and a real path. The naming helpers derive a shown name, a free file name and whether a file
 * counts as a program. ZrodloZapiszWiersze and ZrodloWczytaj store and load the rows of one owner.
 * The path tests each build their own tree in a QTemporaryDir, so resolution can be checked
 * against real, canonical paths. The row test takes its database from PrzedmiotyFixture.
 */
#include "PrzedmiotyFixture.h"
#include "ZrodloDane.h"

#include <QFile>

// Attached files: the stored path rule, its resolution and the rows of one owner.
class TestZrodloDane : public QObject
{
    Q_OBJECT
private slots:
    void miejsce();
    void rozwiaz_data();
    void rozwiaz();
    void nazwy();
    void wiersze();
};

namespace {

// Creates a one-byte file so that the path exists on disk. A failed open is recorded as a test
// failure, but QVERIFY returns only from this helper, so the caller carries on.
void plik(const QString& sciezka)
{
    QFile f(sciezka);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

void TestZrodloDane::miejsce()
{
    // The tree is Dokumenty/a.pdf, Dokumenty/pod/b.pdf and a sibling inny/c.pdf, which covers a
    // direct child, a nested file and a file outside the folder.
    QTemporaryDir dir;
    const QString dok = dir.filePath(QStringLiteral("Dokumenty"));
    QVERIFY(QDir().mkpath(dok + QStringLiteral("/pod")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("inny"))));
    plik(dok + QStringLiteral("/a.pdf"));
    plik(dok + QStringLiteral("/pod/b.pdf"));
    plik(dir.filePath(QStringLiteral("inny/c.pdf")));
    // With no documents folder the answer is BezFolderu, even for a file that lies inside
    // Dokumenty.
    QCOMPARE(ZrodloGdzie(dok + QStringLiteral("/a.pdf"), QString()), ZrodloMiejsce::BezFolderu);
    QCOMPARE(ZrodloGdzie(dok + QStringLiteral("/a.pdf"), dok), ZrodloMiejsce::WFolderze);
    // A trailing separator and a roundabout spelling of the folder do not matter.
    QCOMPARE(ZrodloGdzie(dok + QStringLiteral("/a.pdf"), dok + u'/'), ZrodloMiejsce::WFolderze);
    // Both the file path and the folder path contain ".." segments that cancel out, so the
    // comparison works on normalised paths.
    QCOMPARE(
        ZrodloGdzie(dok + QStringLiteral("/pod/../a.pdf"), dir.filePath(QStringLiteral("inny/../Dokumenty"))),
        ZrodloMiejsce::WFolderze);
    // A file in a subfolder counts as PozaFolderem, just like one in a sibling folder: only direct
    // children of the folder are WFolderze.
    QCOMPARE(ZrodloGdzie(dok + QStringLiteral("/pod/b.pdf"), dok), ZrodloMiejsce::PozaFolderem);
    QCOMPARE(ZrodloGdzie(dir.filePath(QStringLiteral("inny/c.pdf")), dok), ZrodloMiejsce::PozaFolderem);
    // A bare file name becomes the marker form with a backslash separator, which is the form
    // ZrodloPlikRozwiaz reads back.
    QCOMPARE(ZrodloZapisDokumentu(QStringLiteral("a.pdf")), QStringLiteral("<Dokumenty>\\a.pdf"));
}

void TestZrodloDane::rozwiaz_data()
{
    QTest::addColumn<QString>("zapisany");
    QTest::addColumn<QString>("wynik"); // relative to the temporary folder; "" refused
    QTest::newRow("in the folder") << "<Dokumenty>\\a.pdf"
                                   << "Dokumenty/a.pdf";
    // The file need not exist: resolution only decides whether the path stays inside the folder.
    QTest::newRow("missing file in the folder") << "<Dokumenty>\\brak.pdf"
                                                << "Dokumenty/brak.pdf";
    QTest::newRow("up and out") << "<Dokumenty>\\..\\inny\\c.pdf"
                                << "";
    QTest::newRow("up and back in") << "<Dokumenty>\\pod\\..\\a.pdf"
                                    << "Dokumenty/a.pdf";
    // Only the name link.pdf lies in the folder, while its target is inny/c.pdf, so the link's
    // target decides and the path is refused.
    QTest::newRow("a link leading out") << "<Dokumenty>\\link.pdf"
                                        << "";
    // The marker is recognised only as a prefix.
    QTest::newRow("marker not at the start") << "x<Dokumenty>\\a.pdf"
                                             << "";
}

void TestZrodloDane::rozwiaz()
{
    QFETCH(QString, zapisany);
    QFETCH(QString, wynik);
    QTemporaryDir dir;
    const QString dok = dir.filePath(QStringLiteral("Dokumenty"));
    QVERIFY(QDir().mkpath(dok + QStringLiteral("/pod")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("inny"))));
    plik(dok + QStringLiteral("/a.pdf"));
    plik(dir.filePath(QStringLiteral("inny/c.pdf")));
    // Makes Dokumenty/link.pdf a symbolic link to the file outside the folder, for the "a link
    // leading out" row.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("inny/c.pdf")), dok + QStringLiteral("/link.pdf")));
    // The expected path is built from the canonical form of the temporary folder, so the
    // comparison still holds where that folder itself lies behind a link.
    const QString oczekiwany =
        wynik.isEmpty() ? QString() : QFileInfo(dir.path()).canonicalFilePath() + u'/' + wynik;
    // The folder is passed with a trailing separator, which resolution must tolerate.
    QCOMPARE(ZrodloPlikRozwiaz(zapisany, dok + u'/'), oczekiwany);
    // Without a documents folder nothing with the marker is found.
    QCOMPARE(ZrodloPlikRozwiaz(zapisany, QString()), QString());
}

void TestZrodloDane::nazwy()
{
    // The shown name drops the directory and everything from the first dot of the file name, so
    // "Faktura.kopia.pdf" gives "Faktura"; the dot in "Dane.stare" plays no part.
    QCOMPARE(ZrodloNazwaWyswietlana(QStringLiteral("/home/a/Dane.stare/Faktura.kopia.pdf")),
             QStringLiteral("Faktura"));
    QCOMPARE(ZrodloNazwaWyswietlana(QStringLiteral("<Dokumenty>\\Umowa.doc")), QStringLiteral("Umowa"));
    // A path without the marker comes back unchanged, even when no documents folder is given.
    QCOMPARE(ZrodloPlikRozwiaz(QStringLiteral("/tmp/x.pdf"), QString()), QStringLiteral("/tmp/x.pdf"));
    QTemporaryDir dir;
    // When a.pdf is free, the name is kept unchanged.
    QCOMPARE(ZrodloWolnaNazwa(dir.path(), QStringLiteral("a.pdf")), QStringLiteral("a.pdf"));
    plik(dir.filePath(QStringLiteral("a.pdf")));
    plik(dir.filePath(QStringLiteral("a (2).pdf")));
    // With a.pdf and "a (2).pdf" taken, the counter goes on to 3; numbering starts at 2.
    QCOMPARE(ZrodloWolnaNazwa(dir.path(), QStringLiteral("a.pdf")), QStringLiteral("a (3).pdf"));
    // The extension test ignores case (".SH" counts), and the file need not exist.
    QVERIFY(ZrodloJestProgramem(QStringLiteral("/tmp/start.SH")));
    QVERIFY(!ZrodloJestProgramem(dir.filePath(QStringLiteral("a.pdf"))));
}

void TestZrodloDane::wiersze()
{
    PrzedmiotyFixture f;
    // The two owners differ only in the third field, "12" against "13", which is enough to keep
    // their rows apart.
    const ZrodloWlasciciel w{QStringLiteral("KVKAR"), 3, QStringLiteral("12"), 0};
    const ZrodloWlasciciel inny{QStringLiteral("KVKAR"), 3, QStringLiteral("13"), 0};
    // A row is stored for the other owner first, to show that saving and loading for w never touch
    // it.
    ZrodloZapiszWiersze(inny, QStringLiteral("R"), {{0, QStringLiteral("Obcy"), QStringLiteral("/o")}});
    ZrodloZapiszWiersze(w, QStringLiteral("R"),
                        {{0, QStringLiteral("Zdjęcie"), QStringLiteral("/z.jpg")},
                         {0, QStringLiteral("Faktura"), QStringLiteral("<Dokumenty>\\f.pdf")}});
    QList<ZrodloWiersz> l = ZrodloWczytaj(w);
    QCOMPARE(l.size(), 2);
    // Rows do not come back in the order they were saved: "Faktura", saved second, is first. The
    // serial passed as 0 comes back as a key greater than zero.
    QCOMPARE(l[0].Nazwa, QStringLiteral("Faktura"));
    QVERIFY(l[0].Serial > 0);
    // Saving an empty list deletes w's rows, and the other owner still keeps its single row.
    ZrodloZapiszWiersze(w, QStringLiteral("R"), {});
    QVERIFY(ZrodloWczytaj(w).isEmpty());
    QCOMPARE(ZrodloWczytaj(inny).size(), 1);
}

QTEST_GUILESS_MAIN(TestZrodloDane)
#include "tst_ZrodloDane.moc"
