/*
 * Exercises the panel's drag-and-drop in two steps: PanelUpusc turns a PanelUpuscWejscie into a
 * decision, and PanelUpuscWykonaj applies that decision to the fixture's database and reports the
 * rebuilt trees and the focus to a FakePanelOkno. Each test starts from the item layout that init
 * builds. It describes a drop with wejscie and reads the outcome back as a place string from
 * miejsca and rebuild names from nazwij. The table covers drops between the employee list and the
 * three trees. The other tests change rights, the row's owner or the database between deciding and
 * applying, and check that a drop with no selected employee is refused.
 */
#include "../../items/PrzedmiotyFixture.h"
#include "FakePanelOkno.h"
#include "ModSysUprawnienia.h"
#include "PanelUpusc.h"

// The drop table: for each source, target and drop node, the store's move as the rows show it afterwards,
// the refusal message, the trees rebuilt and the focus. Employees A and B; A owns R (with K, and K with L)
// and S; the warehouse holds M with M1; the bin holds Q.
class TestPanelUpusc : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so each one starts from the same two employees and seven
    // items.
    void init();
    // Runs after every test and empties both name maps, so no keys carry over into the next test.
    void cleanup();
    // Supplies the rows; QtTest runs tabela once per row added here.
    void tabela_data();
    void tabela();
    void tylkoPodgladNieRusza();
    void cudzyNieRusza();
    void bezWybranegoPracownika();
    void wierszZmienilWlasciciela();
    void bladBazyZglaszany();

private:
    // The fixture's items and their places: "R=A K=A.R ..." (owner, a dot and the parent).
    QString miejsca() const;
    // A rebuild as recorded, with keys and owners named.
    QString nazwij(QString tekst) const;
    PanelUpuscWejscie wejscie(const QString& z, const QString& cel, const QString& x, const QString& p,
                              const QString& t) const;

    // Recreated in init and released in cleanup, so every test function gets a fresh fixture.
    std::unique_ptr<PrzedmiotyFixture> f;
    // Filled in init; miejsca and nazwij turn keys back into these names through id.key.
    QMap<QString, qint32> id;    // item names
    QMap<QString, qint32> osoba; // employees A and B
};

void TestPanelUpusc::init()
{
    f = std::make_unique<PrzedmiotyFixture>();
    // The employee keys come from the fixture; the test never depends on their values and only
    // maps them back by name.
    osoba["A"] = f->pracownik("Adamski");
    osoba["B"] = f->pracownik("Borowski");
    // The third argument is the parent: K sits in R and L sits in K, giving a three-level set,
    // while S is a lone item of A.
    id["R"] = f->przedmiot("R", osoba["A"]);
    id["K"] = f->przedmiot("K", osoba["A"], id["R"]);
    id["L"] = f->przedmiot("L", osoba["A"], id["K"]);
    id["S"] = f->przedmiot("S", osoba["A"]);
    // Owner 0 puts an item in the warehouse and owner -1 puts it in the bin, which matches "M=0"
    // and "Q=-1" in the start places.
    id["M"] = f->przedmiot("M", 0);
    id["M1"] = f->przedmiot("M1", 0, id["M"]);
    id["Q"] = f->przedmiot("Q", -1);
}

void TestPanelUpusc::cleanup()
{
    f.reset();
    id.clear();
    osoba.clear();
}

QString TestPanelUpusc::miejsca() const
{
    QStringList w;
    for (const QString n : {"R", "K", "L", "S", "M", "M1", "Q"}) {
        // gdzie gives "owner/parent", with the parent part empty for a root, as "0/" shows for M,
        // so the split yields both parts.
        const QStringList g = PrzedmiotyFixture::gdzie(id[n]).split(u'/');
        // An owner who is an employee prints as A or B; any other owner, such as 0 or -1, prints
        // as its number through key's default.
        QString wl = osoba.key(g[0].toInt(), g[0]);
        // For K, whose parent is R, this adds ".R" and gives "K=A.R"; a root gets no suffix, as in
        // "M=0".
        const QString parent = g[1].isEmpty() ? QString() : u'.' + id.key(g[1].toInt());
        w << n + u'=' + wl + parent;
    }
    return w.join(u' ');
}

QString TestPanelUpusc::nazwij(QString tekst) const
{
    // The recorded text has the form tree(owner)#key. The owner is cut from between the brackets
    // and the item key from after the '#'.
    const qsizetype nawias = tekst.indexOf(u'('), koniec = tekst.indexOf(u')');
    const qint32 wl = tekst.mid(nawias + 1, koniec - nawias - 1).toInt();
    const qint32 k = tekst.mid(tekst.indexOf(u'#') + 1).toInt();
    // An owner that no employee has stays a number, so a warehouse rebuild reads
    // "treeMagazyn(0)#M" while one of A's rebuilds reads "treeSprzet(A)#R".
    return tekst.left(nawias + 1) + osoba.key(wl, QString::number(wl)) + QStringLiteral(")#") + id.key(k);
}

PanelUpuscWejscie TestPanelUpusc::wejscie(const QString& z, const QString& cel, const QString& x,
                                          const QString& p, const QString& t) const
{
    PanelUpuscWejscie we;
    // The result is dereferenced, so the source must be one of the tree names; lstPracownik
    // appears only as a target.
    we.zrodlo = *PanelDrzewoZNazwy(z);
    // The list maps to PanelCel::Pracownicy; a tree target takes its PanelDrzewo value plus one.
    we.cel = cel == u"lstPracownik" ? PanelCel::Pracownicy : PanelCel(int(*PanelDrzewoZNazwy(cel)) + 1);
    we.x = id[x];
    // The selected employee, whose items treeSprzet shows, is always A here;
    // bezWybranegoPracownika clears it afterwards.
    we.e = osoba["A"];
    // o is the dragged item's stored parent, e.g. R's key for K; a root's empty parent part
    // converts to 0.
    const QString g = PrzedmiotyFixture::gdzie(we.x).section(u'/', 1);
    we.o = g.toInt();
    // An empty or unknown name gives 0 through value(): p 0 means empty space, and t 0 means the
    // spot below the last employee.
    we.p = id.value(p);
    we.t = osoba.value(t);
    // Each call claims that the employee list has entries; tabela overrides this per row.
    we.pracownicy = true;
    return we;
}

void TestPanelUpusc::tabela_data()
{
    QTest::addColumn<QString>("zrodlo");
    QTest::addColumn<QString>("cel");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("p"); // the drop node, or the employee for the list
    // S or L. It goes into the current register's kind and into we.lista; with L, a drop on a node
    // adds the item as a root instead of building a set.
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<bool>("pracownicy");
    QTest::addColumn<QString>("miejsca");
    QTest::addColumn<bool>("komunikat");
    // Rebuilt trees as nazwij writes them. Across trees, the rows list the employee tree, then the
    // bin, then the warehouse, whichever of them was the source.
    QTest::addColumn<QStringList>("przebudowy");
    // After a move between trees the target tree gets the focus; a move within one tree or to the
    // list leaves it empty.
    QTest::addColumn<QString>("fokus");

    // The places before any drop; a row that expects these places moved nothing.
    const QString start = "R=A K=A.R L=A.K S=A M=0 M1=0.M Q=-1";
    const QStringList zadne;
    // R goes to B with its whole set: K and L follow and keep their parents, and only the source
    // tree is rebuilt.
    QTest::newRow("set to another employee") << "treeSprzet"
                                             << "lstPracownik"
                                             << "R"
                                             << "B"
                                             << "S" << true << "R=B K=B.R L=B.K S=A M=0 M1=0.M Q=-1" << false
                                             << QStringList{"treeSprzet(A)#R"} << "";
    // K is a component of R, so handing it alone to another employee is refused with the structure
    // message.
    QTest::newRow("component to an employee") << "treeSprzet"
                                              << "lstPracownik"
                                              << "K"
                                              << "B"
                                              << "S" << true << start << true << zadne << "";
    QTest::newRow("to the employee who owns it") << "treeSprzet"
                                                 << "lstPracownik"
                                                 << "R"
                                                 << "A"
                                                 << "S" << true << start << false << zadne << "";
    QTest::newRow("warehouse set to an employee") << "treeMagazyn"
                                                  << "lstPracownik"
                                                  << "M"
                                                  << "B"
                                                  << "S" << true << "R=A K=A.R L=A.K S=A M=B M1=B.M Q=-1"
                                                  << false << QStringList{"treeMagazyn(0)#M"} << "";
    // An empty employee name gives t 0, a drop below the last entry of the list, which moves
    // nothing and shows no message.
    QTest::newRow("below the last employee") << "treeKosz"
                                             << "lstPracownik"
                                             << "Q"
                                             << ""
                                             << "S" << true << start << false << zadne << "";
    QTest::newRow("bin to an employee") << "treeKosz"
                                        << "lstPracownik"
                                        << "Q"
                                        << "B"
                                        << "S" << true << "R=A K=A.R L=A.K S=A M=0 M1=0.M Q=B" << false
                                        << QStringList{"treeKosz(-1)#Q"} << "";
    // Same drop as the previous row, but with the list marked empty, so nothing moves.
    QTest::newRow("empty employee list") << "treeKosz"
                                         << "lstPracownik"
                                         << "Q"
                                         << "B"
                                         << "S" << false << start << false << zadne << "";
    // L leaves K and becomes a root of A in the same tree, which is rebuilt without a focus
    // change.
    QTest::newRow("component freed in its tree") << "treeSprzet"
                                                 << "treeSprzet"
                                                 << "L"
                                                 << ""
                                                 << "S" << true << "R=A K=A.R L=A S=A M=0 M1=0.M Q=-1"
                                                 << false << QStringList{"treeSprzet(A)#L"} << "";
    // R is already a root, so dropping it on empty space changes nothing.
    QTest::newRow("root on empty space") << "treeSprzet"
                                         << "treeSprzet"
                                         << "R"
                                         << ""
                                         << "S" << true << start << false << zadne << "";
    // Putting R into L, which sits inside R, would form a loop, so the move is refused with the
    // message.
    QTest::newRow("set on its own component") << "treeSprzet"
                                              << "treeSprzet"
                                              << "R"
                                              << "L"
                                              << "S" << true << start << true << zadne << "";
    QTest::newRow("node on itself") << "treeMagazyn"
                                    << "treeMagazyn"
                                    << "M"
                                    << "M"
                                    << "S" << true << start << false << zadne << "";
    // M becomes a component of S, which belongs to A; M1 follows under M into A's tree, and both
    // trees are rebuilt.
    QTest::newRow("warehouse set into an employee's set")
        << "treeMagazyn"
        << "treeSprzet"
        << "M"
        << "S"
        << "S" << true << "R=A K=A.R L=A.K S=A M=A.S M1=A.M Q=-1" << false
        << QStringList{"treeSprzet(A)#M", "treeMagazyn(0)#M"} << "treeSprzet";
    // The same drop in a list register makes M a root of A instead of putting it into S.
    QTest::newRow("list register: no set made")
        << "treeMagazyn"
        << "treeSprzet"
        << "M"
        << "S"
        << "L" << true << "R=A K=A.R L=A.K S=A M=A M1=A.M Q=-1" << false
        << QStringList{"treeSprzet(A)#M", "treeMagazyn(0)#M"} << "treeSprzet";
    // In a list register, a drop within the employee tree moves nothing, even onto another root.
    QTest::newRow("list register: same tree") << "treeSprzet"
                                              << "treeSprzet"
                                              << "S"
                                              << "R"
                                              << "L" << true << start << false << zadne << "";
    // Q leaves the bin as a root of A, the employee wejscie gives as selected.
    QTest::newRow("bin to the employee tree")
        << "treeKosz"
        << "treeSprzet"
        << "Q"
        << ""
        << "S" << true << "R=A K=A.R L=A.K S=A M=0 M1=0.M Q=A" << false
        << QStringList{"treeSprzet(A)#Q", "treeKosz(-1)#Q"} << "treeSprzet";
    QTest::newRow("employee tree without employees") << "treeKosz"
                                                     << "treeSprzet"
                                                     << "Q"
                                                     << ""
                                                     << "S" << false << start << false << zadne << "";
    QTest::newRow("component freed in the warehouse") << "treeMagazyn"
                                                      << "treeMagazyn"
                                                      << "M1"
                                                      << ""
                                                      << "S" << true << "R=A K=A.R L=A.K S=A M=0 M1=0 Q=-1"
                                                      << false << QStringList{"treeMagazyn(0)#M1"} << "";
    // K moves to the warehouse under M together with L: K's owner becomes 0, and L keeps K as its
    // parent.
    QTest::newRow("component into a warehouse set")
        << "treeSprzet"
        << "treeMagazyn"
        << "K"
        << "M"
        << "S" << true << "R=A K=0.M L=0.K S=A M=0 M1=0.M Q=-1" << false
        << QStringList{"treeSprzet(A)#K", "treeMagazyn(0)#K"} << "treeMagazyn";
    QTest::newRow("bin into a warehouse component")
        << "treeKosz"
        << "treeMagazyn"
        << "Q"
        << "M1"
        << "S" << true << "R=A K=A.R L=A.K S=A M=0 M1=0.M Q=0.M1" << false
        << QStringList{"treeKosz(-1)#Q", "treeMagazyn(0)#Q"} << "treeMagazyn";
    QTest::newRow("bin on itself") << "treeKosz"
                                   << "treeKosz"
                                   << "Q"
                                   << "Q"
                                   << "S" << true << start << false << zadne << "";
    // S leaves A and becomes a component of Q in the bin.
    QTest::newRow("employee item into a bin set")
        << "treeSprzet"
        << "treeKosz"
        << "S"
        << "Q"
        << "S" << true << "R=A K=A.R L=A.K S=-1.Q M=0 M1=0.M Q=-1" << false
        << QStringList{"treeSprzet(A)#S", "treeKosz(-1)#S"} << "treeKosz";
    // M goes to the bin as a root and carries M1, which stays under it.
    QTest::newRow("warehouse set to the bin")
        << "treeMagazyn"
        << "treeKosz"
        << "M"
        << ""
        << "S" << true << "R=A K=A.R L=A.K S=A M=-1 M1=-1.M Q=-1" << false
        << QStringList{"treeKosz(-1)#M", "treeMagazyn(0)#M"} << "treeKosz";
}

void TestPanelUpusc::tabela()
{
    QFETCH(QString, zrodlo);
    QFETCH(QString, cel);
    QFETCH(QString, x);
    QFETCH(QString, p);
    QFETCH(QString, rodzaj);
    QFETCH(bool, pracownicy);
    // The row's kind is written into the global current register, and into we.lista as well.
    RejestrBiezacy.Rodzaj = rodzaj;
    const bool naListe = cel == u"lstPracownik";
    // For the list, the p column names the target employee and goes in as t; for a tree it names
    // the drop node.
    PanelUpuscWejscie we = wejscie(zrodlo, cel, x, naListe ? QString() : p, naListe ? p : QString());
    we.pracownicy = pracownicy;
    we.lista = rodzaj == u"L";
    FakePanelOkno okno;
    // Here the decision is made and applied at once; the later tests separate the two steps to
    // change things in between.
    PanelUpuscWykonaj(PanelUpusc(we), okno);

    QTEST(miejsca(), "miejsca");
    QFETCH(bool, komunikat);
    // Exactly one message when the move is refused, and none for the rows that silently move
    // nothing.
    QCOMPARE(f->desktop.msgBoxes.size(), komunikat ? 1 : 0);
    if (komunikat)
        QCOMPARE(f->desktop.msgBoxes[0].text,
                 QStringLiteral("Próba utworzenia błędnej struktury. Element nie zostanie przesunięty."));
    QStringList przebudowy;
    for (const QString& s : okno.przebudowy)
        przebudowy << nazwij(s);
    QTEST(przebudowy, "przebudowy");
    QTEST(okno.fokus, "fokus");
    // No database error may be reported in any row, including the refused ones.
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelUpusc::tylkoPodgladNieRusza()
{
    // The right is checked when the drop runs, not only when the drag started.
    const PanelUpuscDecyzja d = PanelUpusc(wejscie("treeKosz", "treeSprzet", "Q", "", ""));
    // The decision still names the move, so the refusal must come from PanelUpuscWykonaj.
    QCOMPARE(d.ruch, PanelRuch::DropSprzet);
    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    FakePanelOkno okno;
    QVERIFY(!PanelUpuscWykonaj(d, okno));
    // Nothing moved and no tree was rebuilt.
    QCOMPARE(miejsca(), QStringLiteral("R=A K=A.R L=A.K S=A M=0 M1=0.M Q=-1"));
    QCOMPARE(okno.przebudowy, QStringList{});
}

void TestPanelUpusc::cudzyNieRusza()
{
    // A user who may change only his own records moves no item saved by another, to another employee or
    // to the bin, and is told why.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB'"));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    FakePanelOkno okno;
    // Both drops below are refused with a message each; only the first text is compared.
    QVERIFY(!PanelUpuscWykonaj(PanelUpusc(wejscie("treeSprzet", "lstPracownik", "S", "", "B")), okno));
    QVERIFY(!PanelUpuscWykonaj(PanelUpusc(wejscie("treeSprzet", "treeKosz", "R", "", "")), okno));
    QCOMPARE(miejsca(), QStringLiteral("R=A K=A.R L=A.K S=A M=0 M1=0.M Q=-1"));
    QCOMPARE(okno.przebudowy, QStringList{});
    QCOMPARE(f->desktop.msgBoxes.size(), 2);
    QCOMPARE(f->desktop.msgBoxes[0].text, UprWlasneTekst);
}

void TestPanelUpusc::bezWybranegoPracownika()
{
    // The employee list has entries but none was selected when the drag started: the employee tree shows
    // no owner, so nothing may land there (the item would go to the warehouse unseen).
    PanelUpuscWejscie we = wejscie("treeKosz", "treeSprzet", "Q", "", "");
    // Zero means that no employee is selected. Otherwise this is the same input that
    // tylkoPodgladNieRusza shows PanelUpusc accepting as DropSprzet.
    we.e = 0;
    QCOMPARE(PanelUpusc(we).ruch, PanelRuch::Brak);
}

void TestPanelUpusc::wierszZmienilWlasciciela()
{
    // The dragged row went to the warehouse meanwhile: the drop from the bin moves nothing.
    const PanelUpuscDecyzja d = PanelUpusc(wejscie("treeKosz", "treeSprzet", "Q", "", ""));
    // Moves Q to the warehouse behind the decision.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = 0 WHERE indkvi = ?"), {id["Q"]});
    FakePanelOkno okno;
    QVERIFY(!PanelUpuscWykonaj(d, okno));
    // Q stays where the update put it, as a warehouse root, and not in A's tree.
    QCOMPARE(PrzedmiotyFixture::gdzie(id["Q"]), QStringLiteral("0/"));
    QCOMPARE(okno.przebudowy, QStringList{});
}

void TestPanelUpusc::bladBazyZglaszany()
{
    // UPDATEs of kvkar fail for a row that would get indpra -1, which is what moving M to the bin
    // writes.
    f->awaria("UPDATE", "kvkar", QStringLiteral("NEW.indpra = -1"));
    FakePanelOkno okno;
    QVERIFY(!PanelUpuscWykonaj(PanelUpusc(wejscie("treeMagazyn", "treeKosz", "M", "", "")), okno));
    f->awariaKoniec();
    // The failure is reported once, under the panel's name and the move DropKosz.
    QCOMPARE(f->bledy, QStringList{QStringLiteral("Panel operacyjny:DropKosz")});
    // Neither M nor M1 moved, so the set was not left half in the bin.
    QCOMPARE(miejsca(), QStringLiteral("R=A K=A.R L=A.K S=A M=0 M1=0.M Q=-1"));
    QCOMPARE(okno.przebudowy, QStringList{});
}

QTEST_MAIN(TestPanelUpusc)
#include "tst_PanelUpusc.moc"
