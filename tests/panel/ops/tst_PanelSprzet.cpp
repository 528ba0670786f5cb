/*
 * Drives PanelSprzet's item commands (new, edit, delete, copy, paste, split) against a fresh
 * PrzedmiotyFixture database through FakePanelOkno, and tests frmPodziel on its own. init builds
 * the fixture, the fake panel and the PanelSprzet bound to it, then makes Adamski the chosen
 * employee. Each test then sets the fake's active tree and selection and calls one command.
 * Results are read back from three places: table queries, the message boxes and answers in
 * f->desktop, and the rebuilds the fake recorded. ModalDriver scripts any modal dialog the command
 * opens.
 */
#include "../../items/PrzedmiotyFixture.h"
#include "FakePanelOkno.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModalDriver.h"
#include "PanelSprzet.h"
#include "PrzedmiotyWspolne.h"
#include "VorCombo.h"
#include "VorNumber.h"
#include "dokKVKAR.h"
#include "frmPodziel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The panel's item commands on a fixture database through a scripted panel, and the split dialog.
class TestPanelSprzet : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nowyIPopraw();
    void usunZbioruDoKosza();
    void usunZKosza();
    void tylkoPodgladNieZmienia();
    void kopiujWklej();
    void wklejBezPracownikowIPoPrzeniesieniu();
    void podzielZeSkladnikami();
    void podzielPrzyciskOk_data();
    void podzielPrzyciskOk();
    void podzielZapisujeOba();
    void podzielAwariaNicNieZostawia();

private:
    std::unique_ptr<PrzedmiotyFixture> f;
    std::unique_ptr<FakePanelOkno> okno;
    std::unique_ptr<PanelSprzet> k;
    qint32 copyIndkvi = 0, copyIndpra = 0;
    qint32 pracownik = 0;
};

void TestPanelSprzet::init()
{
    f = std::make_unique<PrzedmiotyFixture>();
    okno = std::make_unique<FakePanelOkno>();
    copyIndkvi = copyIndpra = 0;
    // okno must exist before k, because PanelSprzet is given the fake panel by reference.
    k = std::make_unique<PanelSprzet>(*okno, copyIndkvi, copyIndpra);
    pracownik = f->pracownik(QStringLiteral("Adamski"));
    // By default the fake reports an employee, so PracownicyJest is true.
    okno->pracownik = pracownik;
}

void TestPanelSprzet::cleanup()
{
    // Reverse order of creation, so the command object never outlives the panel or database it was
    // given.
    k.reset();
    okno.reset();
    f.reset();
}

void TestPanelSprzet::nowyIPopraw()
{
    // The card's owner list takes "[Magazyn]" and "[Kosz]" from the company row.
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (nazwa) VALUES ('Firma')"));
    // n is a warehouse item (owner 0) and a is the employee's. A new item from the warehouse tree
    // with n selected gets owner 0 and n as parent.
    const qint32 n = f->przedmiot(QStringLiteral("N"), 0);
    const qint32 a = f->przedmiot(QStringLiteral("A"), pracownik);
    okno->aktywne = PanelDrzewo::Magazyn;
    okno->wybrane[PanelDrzewo::Magazyn] = n;
    k->SprzetNowy();
    QWidget* w = nullptr;
    QVERIFY(FormFind(QStringLiteral("dokKVKAR"), w));
    auto* karta = qobject_cast<dokKVKAR*>(w);
    QVERIFY(karta && karta->isVisible());
    QCOMPARE(karta->Tag(), QStringLiteral("Nowy"));
    QCOMPARE(karta->KarParent.data(), &okno->okno);
    QCOMPARE(karta->KarControl.data(), okno->drzewa[PanelDrzewo::Magazyn]);
    QCOMPARE(karta->findChild<VorCombo*>(QStringLiteral("cmbPracownik"))->Value().toInt(), 0);
    QCOMPARE(karta->findChild<VorCombo*>(QStringLiteral("cmbParent"))->Value().toInt(), n);

    okno->aktywne = PanelDrzewo::Sprzet;
    okno->wybrane[PanelDrzewo::Sprzet] = a;
    // The same card is reused: its tag, key and source control switch to the edited item in the
    // employee tree.
    k->SprzetPopraw();
    QCOMPARE(karta->Tag(), QStringLiteral("Popraw"));
    QCOMPARE(karta->Klucz(), QString::number(a));
    QCOMPARE(karta->KarControl.data(), okno->drzewa[PanelDrzewo::Sprzet]);
    karta->hide();
    delete karta;
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzet::usunZbioruDoKosza()
{
    const qint32 a = f->przedmiot(QStringLiteral("A"), pracownik);
    const qint32 b = f->przedmiot(QStringLiteral("B"), pracownik, a);
    const qint32 c = f->przedmiot(QStringLiteral("C"), pracownik, b);
    okno->aktywne = PanelDrzewo::Sprzet;
    okno->wybrane[PanelDrzewo::Sprzet] = a;
    okno->skladniki = true;
    // Answering No to the component question leaves a where it was. gdzie gives owner and parent
    // joined by a slash, with an empty parent for a root.
    f->desktop.msgAnswers = {MsgAnswer::No};
    k->SprzetUsun();
    QCOMPARE(PrzedmiotyFixture::gdzie(a), QString::number(pracownik) + u'/');
    QCOMPARE(f->desktop.msgBoxes.size(), 1);
    QCOMPARE(f->desktop.msgBoxes[0].text,
             QStringLiteral(
                 "Usuwany przedmiot: Laptop posiada elementy składowe. Usunąć przedmiot wraz z elementami?"));
    QCOMPARE(f->desktop.msgBoxes[0].style, Msg::YesNo | Msg::Question | Msg::Default2);

    f->desktop.msgAnswers = {MsgAnswer::Yes};
    // With Yes the whole chain a→b→c moves to the bin (owner -1) with its structure kept. The
    // employee tree is rebuilt first, then the bin, both selecting a.
    k->SprzetUsun();
    QCOMPARE(PrzedmiotyFixture::gdzie(a), QStringLiteral("-1/"));
    QCOMPARE(PrzedmiotyFixture::gdzie(b), QStringLiteral("-1/%1").arg(a));
    QCOMPARE(PrzedmiotyFixture::gdzie(c), QStringLiteral("-1/%1").arg(b));
    QCOMPARE(okno->przebudowy, (QStringList{QStringLiteral("treeSprzet(%1)#%2").arg(pracownik).arg(a),
                                            QStringLiteral("treeKosz(-1)#%1").arg(a)}));

    // From the warehouse the bin is rebuilt first.
    const qint32 m = f->przedmiot(QStringLiteral("M"), 0);
    // Only this delete's rebuilds are compared below.
    okno->przebudowy.clear();
    okno->aktywne = PanelDrzewo::Magazyn;
    okno->wybrane[PanelDrzewo::Magazyn] = m;
    okno->skladniki = false;
    f->desktop.msgAnswers = {MsgAnswer::Yes};
    k->SprzetUsun();
    // An item without components gets the plain question.
    QCOMPARE(f->desktop.msgBoxes.last().text, QStringLiteral("Usunąć przedmiot: Laptop?"));
    QCOMPARE(PrzedmiotyFixture::gdzie(m), QStringLiteral("-1/"));
    QCOMPARE(okno->przebudowy, (QStringList{QStringLiteral("treeKosz(-1)#%1").arg(m),
                                            QStringLiteral("treeMagazyn(0)#%1").arg(m)}));
}

void TestPanelSprzet::usunZKosza()
{
    // a sits in the bin with component b; c is a lone binned item.
    const qint32 a = f->przedmiot(QStringLiteral("A"), -1);
    f->przedmiot(QStringLiteral("B"), -1, a);
    const qint32 c = f->przedmiot(QStringLiteral("C"), -1);
    okno->aktywne = PanelDrzewo::Kosz;
    okno->wybrane[PanelDrzewo::Kosz] = a;
    okno->skladniki = true;
    f->desktop.msgAnswers = {MsgAnswer::Yes};
    const QString przed = PrzedmiotyFixture::wszystko();
    // Two messages are expected, the question and then the refusal. The table is unchanged and no
    // tree is rebuilt.
    k->SprzetUsun();
    QCOMPARE(f->desktop.msgBoxes.size(), 2);
    QCOMPARE(f->desktop.msgBoxes[1].text,
             QStringLiteral("Próba utworzenia błędnej struktury. Element nie zostanie usunięty."));
    QCOMPARE(PrzedmiotyFixture::wszystko(), przed);
    QCOMPARE(okno->przebudowy, QStringList{});

    okno->wybrane[PanelDrzewo::Kosz] = c;
    okno->skladniki = false;
    f->desktop.msgAnswers = {MsgAnswer::Yes};
    k->SprzetUsun();
    // Deleting from the bin removes the row from the table rather than moving it.
    QCOMPARE(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indkvi = ?"), {c}),
             0);
    QCOMPARE(okno->przebudowy, QStringList{QStringLiteral("treeKosz(-1)#%1").arg(c)});
    QCOMPARE(f->bledy, QStringList{});

    // A user who may change only his own records is told so and deletes nothing saved by another.
    const qint32 cudzy = f->przedmiot(QStringLiteral("D"), -1);
    // The record is marked as another user's before the own-records-only parameter is switched on.
    // The second message, after the confirmation, is the refusal.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE indkvi = ?"), {cudzy});
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    okno->wybrane[PanelDrzewo::Kosz] = cudzy;
    okno->przebudowy.clear();
    f->desktop.msgBoxes.clear();
    f->desktop.msgAnswers = {MsgAnswer::Yes};
    k->SprzetUsun();
    QCOMPARE(f->desktop.msgBoxes.size(), 2);
    QCOMPARE(f->desktop.msgBoxes[1].text, QStringLiteral("Możesz zmieniać i usuwać tylko własne dokumenty."));
    QCOMPARE(
        PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indkvi = ?"), {cudzy}), 1);
    QCOMPARE(okno->przebudowy, QStringList{});
}

void TestPanelSprzet::tylkoPodgladNieZmienia()
{
    const qint32 a = f->przedmiot(QStringLiteral("A"), 0);
    // The current register becomes view-only.
    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    okno->aktywne = PanelDrzewo::Magazyn;
    okno->wybrane[PanelDrzewo::Magazyn] = a;
    k->SprzetKopiuj(); // copying writes nothing and is allowed
    QCOMPARE(k->copy_indkvi, a);
    const QString przed = PrzedmiotyFixture::wszystko();
    // The split must be refused before any dialog opens, so modal.seen stays empty.
    ModalDriver modal;
    k->SprzetUsun();
    k->SprzetWklej();
    k->SprzetPodziel();
    QCOMPARE(PrzedmiotyFixture::wszystko(), przed);
    // Each refused command says why.
    QCOMPARE(f->desktop.msgBoxes.size(), 3);
    // Delete, paste and split give exactly one refusal each, all with the same text.
    for (const auto& m : f->desktop.msgBoxes)
        QCOMPARE(m.text, SprzetOdmowaTekst);
    QCOMPARE(modal.seen, QStringList{});
    QCOMPARE(okno->przebudowy, QStringList{});
}

void TestPanelSprzet::kopiujWklej()
{
    // X is a separate item of the same employee, so the copy must carry only a and its components.
    f->przedmiot(QStringLiteral("X"), pracownik);
    PrzedmiotyFixture::Item p;
    p.nazwa = QStringLiteral("A");
    p.wlasciciel = pracownik;
    p.numkvi = QStringLiteral("R/1");
    // a gets components C (R/3) and then B (R/2). The expected copies list B before C by key, the
    // reverse of insertion.
    const qint32 a = f->przedmiot(p);
    p.parent = a;
    p.nazwa = QStringLiteral("C");
    p.numkvi = QStringLiteral("R/3");
    f->przedmiot(p);
    p.nazwa = QStringLiteral("B");
    p.numkvi = QStringLiteral("R/2");
    f->przedmiot(p);
    const qint32 t = f->przedmiot(QStringLiteral("T"), 0);

    okno->aktywne = PanelDrzewo::Sprzet;
    okno->wybrane[PanelDrzewo::Sprzet] = a;
    k->SprzetKopiuj();
    // Copying clears the selection in the source tree and records the source owner.
    QCOMPARE(okno->odznaczone, QStringList{QStringLiteral("treeSprzet")});
    QCOMPARE(k->copy_indpra, pracownik);

    okno->aktywne = PanelDrzewo::Magazyn;
    okno->wybrane[PanelDrzewo::Magazyn] = t;
    // The paste lands under T in the warehouse. The copy of A gets parent T, and the copies of B
    // and C get parent "A", the new copy.
    k->SprzetWklej();
    const QString kopie =
        QStringLiteral("SELECT nazwa & ':' & numkvi & ':' & (SELECT k2.nazwa FROM kvkar k2 WHERE "
                       "k2.indkvi = kvkar.parent) FROM kvkar WHERE indpra = 0 And indkvi > %1 "
                       "ORDER BY indkvi")
            .arg(t);
    QCOMPARE(PrzedmiotyFixture::stan(kopie), QStringLiteral("A:R/1:T\nB:R/2:A\nC:R/3:A"));
    const qint32 ostatni = qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
    // A single rebuild selects the highest key, the last copy written.
    QCOMPARE(okno->przebudowy, QStringList{QStringLiteral("treeMagazyn(0)#%1").arg(ostatni)});

    // Again, with no node selected: a second, independent copy as a root.
    okno->wybrane[PanelDrzewo::Magazyn] = 0;
    // With no node selected the copy becomes a root. Only this one A has owner 0 and no parent,
    // since the first copy hangs under T.
    k->SprzetWklej();
    QCOMPARE(PrzedmiotyFixture::liczba(
                 QStringLiteral("SELECT Count(*) FROM kvkar WHERE indpra = 0 And nazwa = 'A' "
                                "And parent Is Null")),
             1);
    // Three C rows: the original and one per paste.
    QCOMPARE(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE nazwa = 'C'")), 3);
    QCOMPARE(f->bledy, QStringList{});
}

void TestPanelSprzet::wklejBezPracownikowIPoPrzeniesieniu()
{
    const qint32 a = f->przedmiot(QStringLiteral("A"), -1);
    okno->aktywne = PanelDrzewo::Kosz;
    okno->wybrane[PanelDrzewo::Kosz] = a;
    k->SprzetKopiuj();
    // An item copied from the bin records owner -1.
    QCOMPARE(k->copy_indpra, -1);

    // Into the employee tree while the employee list is empty: the copy goes to the warehouse.
    okno->pracownik = 0;
    okno->aktywne = PanelDrzewo::Sprzet;
    // The fake now has no employee, so PracownicyJest is false. Pasting into the employee tree
    // sends the copy to the warehouse instead.
    k->SprzetWklej();
    QCOMPARE(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indpra = 0")), 1);
    QCOMPARE(okno->przebudowy.size(), 1);
    QVERIFY(okno->przebudowy[0].startsWith(QStringLiteral("treeMagazyn(0)#")));

    // The copied item changed hands: nothing is pasted, nothing said.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = 0 WHERE indkvi = ?"), {a});
    const QString przed = PrzedmiotyFixture::wszystko();
    // a's owner no longer matches the recorded -1, so the paste writes nothing.
    k->SprzetWklej();
    QCOMPARE(PrzedmiotyFixture::wszystko(), przed);
}

void TestPanelSprzet::podzielZeSkladnikami()
{
    const qint32 a = f->przedmiot(QStringLiteral("A"), 0);
    f->przedmiot(QStringLiteral("B"), 0, a);
    okno->aktywne = PanelDrzewo::Magazyn;
    okno->wybrane[PanelDrzewo::Magazyn] = a;
    ModalDriver modal;
    // An item with components is refused with a message before any dialog, though copy_indkvi is
    // still set to a.
    k->SprzetPodziel();
    QCOMPARE(modal.seen, QStringList{});
    QCOMPARE(f->desktop.msgBoxes.size(), 1);
    QCOMPARE(f->desktop.msgBoxes[0].text,
             QStringLiteral(
                 "Nie można podzielić przedmiotu, który ma przypisane elementy. Usuń lub przesuń elementy "
                 "przypisane do przedmiotu i spróbuj ponownie."));
    QCOMPARE(k->copy_indkvi, a);
}

void TestPanelSprzet::podzielPrzyciskOk_data()
{
    // The source holds 10. Only a split strictly between 0 and 10 enables the button. The label
    // reads "Stan" only for zero or an empty field.
    QTest::addColumn<QVariant>("ilosc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("etykieta");
    QTest::newRow("part") << QVariant(3.0) << true << "Stan po podziale";
    QTest::newRow("fraction") << QVariant(2.5) << true << "Stan po podziale";
    QTest::newRow("all of it") << QVariant(10.0) << false << "Stan po podziale";
    QTest::newRow("more") << QVariant(11.0) << false << "Stan po podziale";
    QTest::newRow("negative") << QVariant(-1.0) << false << "Stan po podziale";
    QTest::newRow("zero") << QVariant(0.0) << false << "Stan";
    QTest::newRow("empty") << QVariant() << false << "Stan";
}

void TestPanelSprzet::podzielPrzyciskOk()
{
    QFETCH(QVariant, ilosc);
    PrzedmiotyFixture::Item p;
    p.ilosc = 10;
    frmPodziel dlg;
    dlg.Odczyt(f->przedmiot(p));
    // The button starts disabled, before anything is entered.
    QVERIFY(!dlg.cmdZapisz()->isEnabled());
    dlg.txtIlosc2()->SetValue(4.0); // a value before, so that clearing counts as a change
    dlg.txtIlosc2()->SetValue(ilosc);
    QTEST(dlg.cmdZapisz()->isEnabled(), "ok");
    QTEST(dlg.labStan()->text(), "etykieta");
    // The remaining field shows 10 minus the split, e.g. 7,5 for 2,5 or 11 for -1; an empty field
    // leaves it at 10.
    if (ilosc.isValid())
        QCOMPARE(dlg.txtIlosc()->Value().toDouble(), 10 - ilosc.toDouble());
    else
        QCOMPARE(dlg.txtIlosc()->Value().toDouble(), 10.0);
}

void TestPanelSprzet::podzielZapisujeOba()
{
    PrzedmiotyFixture::Item p;
    p.ilosc = 10;
    p.wlasciciel = pracownik;
    p.numkvi = QStringLiteral("R/7");
    const qint32 a = f->przedmiot(p);
    okno->aktywne = PanelDrzewo::Sprzet;
    okno->wybrane[PanelDrzewo::Sprzet] = a;
    ModalDriver modal;
    // Runs when the split dialog opens. The number field starts as R/7, copied from the source.
    // The script then renames it R/8, clears the serial and splits off 3 before saving.
    modal.expect<frmPodziel>([](frmPodziel* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Podziel przedmiot"));
        QCOMPARE(d->txtNumkvi2()->text(), QStringLiteral("R/7"));
        d->txtNumkvi2()->setText(QStringLiteral("R/8"));
        d->txtNumser2()->clear();
        d->txtIlosc2()->SetValue(3.0);
        d->cmdZapisz()->click();
    });
    k->SprzetPodziel();
    QVERIFY(modal.done());
    QCOMPARE(modal.unexpected, QStringList{});
    const qint32 nowy = qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
    QVERIFY(nowy != a);
    const QString wiersz =
        QStringLiteral("SELECT indpra & ':' & indrkv & ':' & nazwa & ':' & ilosc & ':' & numkvi & "
                       "':' & IIf(numser Is Null, 'Null', numser) FROM kvkar WHERE indkvi = %1");
    // The original keeps 7 = 10 − 3, its number R/7 and the serial S- followed by its key.
    QCOMPARE(PrzedmiotyFixture::stan(wiersz.arg(a)),
             QStringLiteral("%1:%2:Przedmiot:7:R/7:S-%3").arg(pracownik).arg(RejestrBiezacy.Indrkv).arg(a));
    // The new row shares owner and register with the original and gets quantity 3, R/8 and a Null
    // serial, since the field was cleared.
    QCOMPARE(PrzedmiotyFixture::stan(wiersz.arg(nowy)),
             QStringLiteral("%1:%2:Przedmiot:3:R/8:Null").arg(pracownik).arg(RejestrBiezacy.Indrkv));
    // One rebuild of the owner's tree, selecting the new row.
    QCOMPARE(okno->przebudowy, QStringList{QStringLiteral("treeSprzet(%1)#%2").arg(pracownik).arg(nowy)});
}

void TestPanelSprzet::podzielAwariaNicNieZostawia()
{
    PrzedmiotyFixture::Item p;
    p.ilosc = 10;
    const qint32 a = f->przedmiot(p);
    const QString przed = PrzedmiotyFixture::wszystko();
    // The second write fails: the new row written first goes too, and the dialog stays open.
    f->awaria("UPDATE", "kvkar", QStringLiteral("NEW.ilosc = 6"));
    frmPodziel dlg;
    dlg.Odczyt(a);
    dlg.txtIlosc2()->SetValue(4.0);
    dlg.cmdZapisz()->click();
    f->awariaKoniec();
    // The dialog stays open and reports no new key. All rows match the snapshot, and exactly one
    // error is logged under the dialog title and method.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.Nowy(), 0);
    QCOMPARE(PrzedmiotyFixture::wszystko(), przed);
    QCOMPARE(f->bledy, QStringList{QStringLiteral("Podziel przedmiot:PodzielZapisz")});
}

QTEST_MAIN(TestPanelSprzet)
#include "tst_PanelSprzet.moc"
