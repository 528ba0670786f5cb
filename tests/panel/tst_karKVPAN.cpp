#include "../items/PrzedmiotyFixture.h"
#include "BandBar.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "PanelDrzewoModel.h"
#include "PanelDrzewoWidok.h"
#include "PanelPracownicy.h"
#include "PanelPracownicyModel.h"
#include "RejestrBiezacy.h"
#include "Twips.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "dokKVKAR.h"
#include "karKVPAN.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeView>
#include <cmath>
#include <memory>

// The panel on a fixture database: selections kept across rebuilds, the employee tree always showing the
// selected employee, the employee list's header sort, the employee delete's rights, the panes' layout.
class TestKarKVPAN : public QObject
{
    Q_OBJECT
private slots:
    void odswiezZachowujeWybor();
    void drzewoZgodneZListaPoOdswiezeniu();
    void sortowanieNaglowkiem();
    void kolumnyMieszczaTeksty();
    void usunieciePracownika();
    void ukladPaneli();
    void kartaTrzymana();
    void paneleDzielaSzerokosc();
};

namespace {

qint32 pracownik(const QString& nazwisko, const QString& pokoj = QString(),
                 const QString& telefon = QString())
{
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Numpok, Telefon) VALUES (?, 'Jan', ?, ?)"),
        {nazwisko, pokoj, telefon});
    return qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indpra) FROM swpra")));
}

QList<qint32> klucze(const PanelDrzewoWidok& t)
{
    QList<qint32> k;
    for (const PanelWezel& w : t.Dane().wezly)
        k << w.indkvi;
    return k;
}

QStringList nazwiska(const karKVPAN& p)
{
    QStringList l;
    for (const PanelPracownicyModel::Wpis& w : p.lstPracownik()->Model()->Wpisy())
        l << w.tekst;
    return l;
}

// A click on a row of the employee list's details view, as the user makes it.
void kliknijWiersz(karKVPAN& p, int row)
{
    QTreeView* v = p.lstPracownik()->Szczegoly();
    const QRect r = v->visualRect(p.lstPracownik()->Model()->index(row, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

void kliknijNaglowek(karKVPAN& p, int kolumna)
{
    QHeaderView* h = p.lstPracownik()->Szczegoly()->header();
    const int x = h->sectionViewportPosition(kolumna) + h->sectionSize(kolumna) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
}

std::unique_ptr<karKVPAN> panel()
{
    auto p = std::make_unique<karKVPAN>();
    p->resize(1200, 600);
    p->show();
    if (!QTest::qWaitForWindowExposed(p.get()))
        qWarning("the panel was not shown");
    return p;
}

} // namespace

void TestKarKVPAN::odswiezZachowujeWybor()
{
    PrzedmiotyFixture f;
    const qint32 zestaw = f.przedmiot(QStringLiteral("Komputer"), 0);
    const qint32 dysk = f.przedmiot(QStringLiteral("Dysk"), 0, zestaw);
    f.przedmiot(QStringLiteral("Biurko"), 0);
    auto p = panel();
    QAbstractItemModelTester tester(p->treeMagazyn()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    PanelDrzewoWidok& mag = *p->treeMagazyn();
    QCOMPARE(mag.Wybrany(), -1);
    mag.UstawWybrany(mag.WezelKlucza(dysk));
    QCOMPARE(mag.Klucz(mag.Wybrany()), QStringLiteral("W%1").arg(dysk));
    QVERIFY(mag.isExpanded(mag.Model()->Indeks(mag.WezelKlucza(zestaw))));

    // A new item sorts before the set: the selection follows the item, not the position.
    f.przedmiot(QStringLiteral("Biblioteczka"), 0);
    p->KarRefresh(false);
    QCOMPARE(mag.LiczbaWezlow(), 4);
    QCOMPARE(mag.WybranyKlucz(), dysk);

    // Moved to the bin: gone from the warehouse with no node chosen there; selected in the bin on request.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = -1, parent = Null WHERE indkvi = ?"),
                         {dysk});
    p->KarRefreshTree(p->treeMagazyn(), 0);
    QCOMPARE(mag.Wybrany(), -1);
    p->KarRefreshTree(p->treeKosz(), dysk);
    QCOMPARE(p->treeKosz()->WybranyKlucz(), dysk);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVPAN::drzewoZgodneZListaPoOdswiezeniu()
{
    PrzedmiotyFixture f;
    const qint32 nowak = pracownik(QStringLiteral("Nowak"));
    const qint32 zielinski = pracownik(QStringLiteral("Zieliński"));
    const qint32 n1 = f.przedmiot(QStringLiteral("Laptop"), nowak);
    const qint32 z1 = f.przedmiot(QStringLiteral("Monitor"), zielinski);
    auto p = panel();
    QCOMPARE(klucze(*p->treeSprzet()), QList<qint32>{n1});

    kliknijWiersz(*p, 1);
    QCOMPARE(klucze(*p->treeSprzet()), QList<qint32>{z1});

    // A reload after a save elsewhere selects the first entry, now a new employee: his items are shown.
    const qint32 adamski = pracownik(QStringLiteral("Adamski"));
    const qint32 a1 = f.przedmiot(QStringLiteral("Telefon"), adamski);
    p->KarRefresh(true);
    qint32 wybrany = 0;
    QString tekst;
    QVERIFY(p->PracownikWybrany(wybrany, tekst));
    QCOMPARE(wybrany, adamski);
    QCOMPARE(tekst, QStringLiteral("Adamski Jan"));
    QCOMPARE(p->Wlasciciel(p->treeSprzet()), adamski);
    QCOMPARE(klucze(*p->treeSprzet()), QList<qint32>{a1});

    // After an employee card save: that employee and his tree; the warehouse tree is not rebuilt.
    const qint32 m1 = f.przedmiot(QStringLiteral("Szafa"), 0);
    p->KarRefreshRow(QStringLiteral("pracownik"), QString::number(zielinski));
    QCOMPARE(p->lstPracownik()->WybranyKlucz(), zielinski);
    QCOMPARE(klucze(*p->treeSprzet()), QList<qint32>{z1});
    QVERIFY(!klucze(*p->treeMagazyn()).contains(m1));
    p->KarRefreshRow(QString(), QString::number(zielinski), z1);
    QCOMPARE(p->treeSprzet()->WybranyKlucz(), z1);
    QCOMPARE(klucze(*p->treeMagazyn()), QList<qint32>{m1});

    // An empty list leaves the employee tree empty.
    BazaDatabase.Execute(QStringLiteral("DELETE FROM swpra"));
    p->KarRefresh(true);
    QVERIFY(klucze(*p->treeSprzet()).isEmpty());
    QVERIFY(!p->PracownikWybrany(wybrany, tekst));
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVPAN::sortowanieNaglowkiem()
{
    PrzedmiotyFixture f;
    pracownik(QStringLiteral("Nowak"), QStringLiteral("12"), QStringLiteral("300"));
    pracownik(QStringLiteral("Łukasz"), QStringLiteral("3"), QStringLiteral("100"));
    pracownik(QStringLiteral("Lis"), QStringLiteral("7"), QStringLiteral("200"));
    pracownik(QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("1")); // no name: not listed
    BazaDatabase.Execute(QStringLiteral("UPDATE swpra SET Imie = Null WHERE Nazwisko = ' '"));
    auto p = panel();
    QAbstractItemModelTester tester(p->lstPracownik()->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(nazwiska(*p), (QStringList{"Lis Jan", "Łukasz Jan", "Nowak Jan"}));

    kliknijNaglowek(*p, 2);
    QCOMPARE(nazwiska(*p), (QStringList{"Łukasz Jan", "Lis Jan", "Nowak Jan"}));
    kliknijNaglowek(*p, 2);
    QCOMPARE(nazwiska(*p), (QStringList{"Nowak Jan", "Lis Jan", "Łukasz Jan"}));
    kliknijNaglowek(*p, 1);
    QCOMPARE(nazwiska(*p), (QStringList{"Nowak Jan", "Łukasz Jan", "Lis Jan"})); // texts: "12" < "3" < "7"

    // A reload keeps the order; the column is stored by the layout save.
    p->KarRefresh(true);
    QCOMPARE(nazwiska(*p), (QStringList{"Nowak Jan", "Łukasz Jan", "Lis Jan"}));
    QCOMPARE(p->lstPracownik()->Wybrany(), 0);
    p->KarSaveParam(QStringLiteral("1"));
    QCOMPARE(RegParProgRead(QStringLiteral("Order Panel operacyjny"), QString()), QStringLiteral("1"));
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// The width a text needs in a column of the details view, as its rows draw it (with the icon in the first).
int potrzebna(QTreeView* v, int kolumna, const QString& tekst)
{
    int szerokosc = 0;
    for (int r = 0; r < v->model()->rowCount(); ++r) {
        const QModelIndex i = v->model()->index(r, kolumna);
        if (i.data().toString() == tekst)
            szerokosc = v->sizeHintForIndex(i).width();
    }
    return szerokosc;
}

// The employee list shows a name and the header "Nr pokoju" whole, its sort mark included; once the user
// has set a column's width, a reload keeps it.
void TestKarKVPAN::kolumnyMieszczaTeksty()
{
    PrzedmiotyFixture f;
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Numpok) VALUES "
                                        "('Wiśniewski', 'Grzegorz', '12'), ('Nowak', 'Jan', '3')"));
    auto p = panel();
    QTreeView* v = p->lstPracownik()->Szczegoly();
    QHeaderView* h = v->header();
    const int imie = potrzebna(v, 0, QStringLiteral("Wiśniewski Grzegorz"));
    QVERIFY(imie > TwipsToPixelsX(2000)); // the fixture needs more than the design width
    QVERIFY2(h->sectionSize(0) >= imie, qPrintable(QStringLiteral("%1 < %2").arg(h->sectionSize(0)).arg(imie)));
    kliknijNaglowek(*p, 1);
    QVERIFY(h->isSortIndicatorShown());
    QVERIFY2(h->sectionSize(1) >= h->sectionSizeHint(1),
             qPrintable(QStringLiteral("%1 < %2").arg(h->sectionSize(1)).arg(h->sectionSizeHint(1))));
    QCOMPARE(h->sectionSize(2), TwipsToPixelsX(3000));

    h->resizeSection(0, 90);
    p->KarRefresh(true);
    QCOMPARE(h->sectionSize(0), 90);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVPAN::usunieciePracownika()
{
    PrzedmiotyFixture f;
    const qint32 adamski = pracownik(QStringLiteral("Adamski"));
    pracownik(QStringLiteral("Nowak"));
    const qint32 laptop = f.przedmiot(QStringLiteral("Laptop"), adamski);
    auto p = panel();

    // A user who may only view in general but may edit the register deletes no employee.
    UzytPoziom = QStringLiteral("P");
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"),
                        QString::number(RejestrBiezacy.Indrkv) + "e,"));
    QVERIFY(!UprCheck(QStringLiteral("swrkv"), RejestrBiezacy.Indrkv));
    p->PracownikUsun();
    QVERIFY(f.desktop.msgBoxes.isEmpty());
    QCOMPARE(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM swpra")), 2);

    // Allowed and confirmed: gone, his items in the warehouse, the next employee selected with his tree.
    UzytPoziom = QStringLiteral("E+W");
    f.desktop.msgAnswers << MsgAnswer::Yes;
    p->PracownikUsun();
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QCOMPARE(f.desktop.msgBoxes[0].text,
             QStringLiteral("Pracownik: Adamski Jan zostanie usunięty ze słownika. Usunąć pracownika?"));
    QCOMPARE(PrzedmiotyFixture::gdzie(laptop), QStringLiteral("0/"));
    QCOMPARE(nazwiska(*p), QStringList{"Nowak Jan"});
    QVERIFY(klucze(*p->treeSprzet()).isEmpty());
    QCOMPARE(klucze(*p->treeMagazyn()), QList<qint32>{laptop});
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVPAN::ukladPaneli()
{
    PrzedmiotyFixture f;
    RegParProgSet(QStringLiteral("Widok Magazyn"), QStringLiteral("0"));
    RegParProgSet(QStringLiteral("Widok Panel operacyjny"), QStringLiteral("2"));
    auto p = panel();
    BandBar* bar = p->CoolOkno();
    QVERIFY(!bar->Bands(3)->Visible());
    QVERIFY(bar->Bands(4)->Visible());
    QCOMPARE(p->lstPracownik()->Widok(), 2);

    p->UstawPanel(true, false);
    QVERIFY(bar->Bands(3)->Visible());
    p->KarSaveParam(QStringLiteral("1"));
    QCOMPARE(RegParProgRead(QStringLiteral("Widok Magazyn"), QString()), QStringLiteral("1"));
    QCOMPARE(RegParProgRead(QStringLiteral("Widok Panel operacyjny"), QString()), QStringLiteral("2"));

    // A caption double-clicked: that pane takes the width, every other pane its minimum, one row.
    for (int pane = 4; pane >= 2; pane -= 2) {
        QTest::mouseDClick(p->Etykieta(pane), Qt::LeftButton);
        QCOMPARE(bar->RowCount(), 1);
        for (int i = 1; i <= 4; ++i)
            if (i != pane)
                QCOMPARE(bar->Bands(i)->geometry().width(), TwipsToPixelsX(645));
        QVERIFY(bar->Bands(pane)->geometry().width() > bar->width() / 2);
    }
    // Each pane's control fills its pane below the caption.
    QWidget* kosz = p->treeKosz();
    QCOMPARE(kosz->width(), kosz->parentWidget()->width());
    QVERIFY(kosz->y() >= p->Etykieta(4)->height());
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

namespace {

dokKVKAR* karta()
{
    for (QWidget* w : WindowRegistry::Forms())
        if (auto* k = qobject_cast<dokKVKAR*>(w))
            return k;
    return nullptr;
}

// A new item card opened from the panel's warehouse tree, a name typed into it.
dokKVKAR* nowaKarta(karKVPAN& p)
{
    p.treeMagazyn()->setFocus();
    p.SprzetNowy();
    dokKVKAR* k = karta();
    if (k)
        k->findChild<QPlainTextEdit*>(QStringLiteral("txtNazwa"))->setPlainText(QStringLiteral("Szafa"));
    return k;
}

bool zamknieta()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return karta() == nullptr;
}

} // namespace

// The item card the panel opens is the panel's own: it goes with a register change (asked about its
// edits first), a database switch and the panel's closing, so that a card prepared for a register with
// sets and free numbers is never reused in a flat register with automatic numbers.
void TestKarKVPAN::kartaTrzymana()
{
    PrzedmiotyFixture f;
    const qint32 plaski = f.rejestr(QStringLiteral("L"));
    auto p = panel();
    dokKVKAR* k = nowaKarta(*p);
    QVERIFY(k && k->isVisible());
    QCOMPARE(p->FormDok.data(), k);
    QVERIFY(k->findChild<VorCombo*>(QStringLiteral("cmbParent"))->isEnabled());

    // The register is about to change: Anuluj keeps the card with its edits and the register.
    f.desktop.msgAnswers << MsgAnswer::Cancel;
    QVERIFY(!p->RejestrZmianaPrzed());
    QCOMPARE(f.desktop.msgBoxes.last().text, QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"));
    QVERIFY(!zamknieta() && k->isVisible());
    QCOMPARE(k->findChild<QPlainTextEdit*>(QStringLiteral("txtNazwa"))->toPlainText(),
             QStringLiteral("Szafa"));
    // Nie drops the edits and the card.
    f.desktop.msgAnswers << MsgAnswer::No;
    QVERIFY(p->RejestrZmianaPrzed());
    QVERIFY(zamknieta());
    QVERIFY(!p->FormDok);
    QCOMPARE(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar")), 0);

    // The flat register with automatic numbers: a new card follows it.
    PrzedmiotyFixture::rejestrBiezacy(plaski);
    RejestrBiezacy.NumAuto = true;
    p->RejestrChange();
    k = nowaKarta(*p);
    QVERIFY(k);
    QVERIFY(!k->findChild<VorCombo*>(QStringLiteral("cmbParent"))->isEnabled());
    QVERIFY(!k->findChild<QLineEdit*>(QStringLiteral("txtNumkvi"))->isEnabled());

    // A register change after the question (or with nothing to ask) unloads it too.
    p->RejestrChange();
    QVERIFY(zamknieta());
    // So does a database switch, which drops what was typed.
    nowaKarta(*p);
    const int pytania = f.desktop.msgBoxes.size();
    p->BaseChange();
    QVERIFY(zamknieta());
    QCOMPARE(f.desktop.msgBoxes.size(), pytania);

    // Closing the panel: Anuluj keeps both open, Nie closes both.
    nowaKarta(*p);
    f.desktop.msgAnswers << MsgAnswer::Cancel;
    QVERIFY(!p->close());
    QVERIFY(p->isVisible() && !zamknieta());
    f.desktop.msgAnswers << MsgAnswer::No;
    QVERIFY(p->close());
    QVERIFY(zamknieta());
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// On a wide screen and in a narrow tiled window alike the panes share the width in the design's
// proportion: the bin does not take all the rest, the warehouse is not squeezed to its minimum.
void TestKarKVPAN::paneleDzielaSzerokosc()
{
    PrzedmiotyFixture f;
    RegSave(ProgramKey, QStringLiteral("Kol Panel operacyjny"), QStringLiteral("0"));
    auto p = panel();
    const double udzial[4] = {2865.0 / 12990, 5055.0 / 12990, 2985.0 / 12990, 2085.0 / 12990};
    for (int szer : {1600, 600, 1200}) {
        p->resize(szer, 500);
        QApplication::processEvents();
        int suma = 0;
        for (int i = 1; i <= 4; ++i) {
            const int w = p->CoolOkno()->Bands(i)->geometry().width();
            suma += w;
            QVERIFY2(std::abs(w - udzial[i - 1] * szer) <= szer / 50,
                     qPrintable(QStringLiteral("width %1: pane %2 is %3").arg(szer).arg(i).arg(w)));
        }
        QCOMPARE(suma, p->CoolOkno()->width());
    }
    // A hidden pane's share goes to the others; shown again, it takes a share of its own.
    p->UstawPanel(true, false);
    QVERIFY(p->CoolOkno()->Bands(4)->geometry().width() < 1200 / 4);
    p->UstawPanel(true, false);
    QVERIFY(p->CoolOkno()->Bands(3)->geometry().width() > 1200 / 7);
    QVERIFY(p->CoolOkno()->Bands(4)->geometry().width() < 1200 / 4);

    // Saved widths still win: a wide warehouse pane comes back so.
    p->CoolOkno()->Bands(3)->setWidth(PixelsToTwipsX(500));
    p->KarSaveParam(QStringLiteral("1"));
    p.reset();
    p = panel();
    QVERIFY(p->CoolOkno()->Bands(3)->geometry().width() > 350);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

QTEST_MAIN(TestKarKVPAN)
#include "tst_karKVPAN.moc"
