#include "../database/FakeMainWindowUser.h"
#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "ModSysUzytkownik.h"
#include "RapStyl.h"
#include "RapStylProbka.h"
#include "Strukton.h"
#include "VorColor.h"
#include "VorCombo.h"
#include "VorList.h"
#include "jet/dao/Recordset.h"
#include "rapParStyl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

QString zapisany(const QString& klucz)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = ?"), {klucz}, jet::dbOpenSnapshot);
    const QString v = rs.Eof() ? QStringLiteral("<brak>") : rs.Fields(0).Value().toString();
    rs.Close();
    return v;
}

RapStylRec wlasny()
{
    RapStylRec s;
    s.RapStandard = QStringLiteral("0");
    s.RapRamStyl = 3;
    s.RapRamKolTla = 1;
    s.RapLogoMiejsce = QStringLiteral("Prawy");
    s.RapLinieStyl = 4;
    s.RapLinieKolor = qint32(0x80000006);
    s.RapEleTytulRap = QStringLiteral("1,1,0,255");
    return s;
}

template <class W> W* kontrolka(QWidget& okno, const char* nazwa)
{
    W* w = okno.findChild<W*>(QString::fromLatin1(nazwa));
    if (!w)
        qFatal("no control %s", nazwa);
    return w;
}

} // namespace

class tst_rapParStyl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeMainWindowUser m_uzytkownik;
    ErrorHandler m_poprzedni;
    QStringList m_bledy;
    int m_nr = 0;

private slots:
    void init()
    {
        const QString sciezka = m_dir.filePath(QStringLiteral("styl%1.mdb").arg(++m_nr));
        StruktonUtworz(sciezka);
        BaseConnect(sciezka, QString());
        UzytPoziom = QStringLiteral("E+W");
        m_uzytkownik.tylkoOdczyt = false;
        RapStyl = RapStylRec();
        m_bledy.clear();
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    }
    void cleanup()
    {
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(u',')));
        BaseDisconnect();
        ErrorShowSetHandler(m_poprzedni);
    }

    // Opening shows the stored style and changes nothing in it, colours left at "keep" and the system
    // colour included; Anuluj after changes leaves the style in force and the database as they were.
    void openAndCancelChangeNothing()
    {
        RepStyleSave(wlasny(), BazaDatabase);
        RepStyleRead(RapStyl, BazaDatabase);
        const RapStylRec przed = RapStyl;
        rapParStyl d;
        QVERIFY(d.Styl() == przed);
        QVERIFY(!kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
        QCOMPARE(kontrolka<VorCombo>(d, "cmbLinieStyl")->Value().toInt(), 4);
        QCOMPARE(kontrolka<VorCombo>(d, "cmbLogoMiejsce")->Text(), QStringLiteral("W prawym rogu"));
        QCOMPARE(kontrolka<VorColor>(d, "colLinie")->Value(), 1);
        QVERIFY(!kontrolka<QPushButton>(d, "cmdZapisz")->isEnabled());

        kontrolka<VorCombo>(d, "cmbLinieStyl")->SetValue(3);
        kontrolka<VorList>(d, "listElementy")->SetValue(QStringLiteral("RapEleTytulRap"));
        QVERIFY(kontrolka<QToolButton>(d, "cbWlasItalic")->isChecked());
        kontrolka<QToolButton>(d, "cbWlasItalic")->click();
        QCOMPARE(d.Styl().RapLinieStyl, qint16(3));
        QCOMPARE(d.Styl().RapEleTytulRap, QStringLiteral("1,0,0,255"));
        QVERIFY(kontrolka<QPushButton>(d, "cmdZapisz")->isEnabled());
        kontrolka<QPushButton>(d, "cmdAnuluj")->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(RapStyl == przed);
        QCOMPARE(zapisany(QStringLiteral("RapLinieStyl")), QStringLiteral("4"));
        QCOMPARE(zapisany(QStringLiteral("RapEleTytulRap")), QStringLiteral("1,1,0,255"));
    }

    // A new database opens under the standard style showing its values; one change leaves it, and OK saves
    // all 25 keys as the window shows them and puts them in force.
    void okSavesWhatIsShown()
    {
        rapParStyl d;
        QVERIFY(kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
        QCOMPARE(kontrolka<VorCombo>(d, "cmbObraStylLini")->Text(), QStringLiteral("Ciągła"));
        kontrolka<VorColor>(d, "colLinie")->SetValue(255);
        QVERIFY(!kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
        kontrolka<QPushButton>(d, "cmdZapisz")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(zapisany(QStringLiteral("RapStandard")), QStringLiteral("0"));
        QCOMPARE(zapisany(QStringLiteral("RapLinieKolor")), QStringLiteral("255"));
        QCOMPARE(zapisany(QStringLiteral("RapRamStyl")), QStringLiteral("1"));
        QCOMPARE(zapisany(QStringLiteral("RapLogoMiejsce")), QStringLiteral("Lewy"));
        RapStylRec odczyt;
        RepStyleRead(odczyt, BazaDatabase);
        QVERIFY(odczyt == d.Styl());
        QVERIFY(RapStyl == d.Styl());
    }

    // Ticking Standard shows the built-in values and OK stores only RapStandard; unticking it later shows the
    // user's style saved before.
    void standardSwitch()
    {
        RepStyleSave(wlasny(), BazaDatabase);
        {
            rapParStyl d;
            kontrolka<QCheckBox>(d, "cbStandard")->click();
            QVERIFY(kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
            QCOMPARE(kontrolka<VorCombo>(d, "cmbLinieStyl")->Value().toInt(), 1);
            kontrolka<QPushButton>(d, "cmdZapisz")->click();
        }
        QCOMPARE(zapisany(QStringLiteral("RapStandard")), QStringLiteral("1"));
        QCOMPARE(zapisany(QStringLiteral("RapLinieStyl")), QStringLiteral("4"));
        QVERIFY(!RapStyl.uzytkownika());

        rapParStyl d;
        QCOMPARE(kontrolka<VorCombo>(d, "cmbLinieStyl")->Value().toInt(), 1);
        kontrolka<QCheckBox>(d, "cbStandard")->click();
        QVERIFY(!kontrolka<QCheckBox>(d, "cbStandard")->isChecked());
        QCOMPARE(kontrolka<VorCombo>(d, "cmbLinieStyl")->Value().toInt(), 4);
        QCOMPARE(d.Styl().RapLogoMiejsce, QStringLiteral("Prawy"));
    }

    // An element without a font setting shows the layout's colour and stays empty until a font control
    // changes; then the setting keeps the colour instead of turning the text black. A style colour picker put
    // back to its default stores the system colour of window frames.
    void fontsAndColours()
    {
        rapParStyl d;
        auto* lista = kontrolka<VorList>(d, "listElementy");
        for (int i = 0; i < lista->ListCount(); ++i)
            lista->SetListIndex(i);
        lista->SetValue(QStringLiteral("RapElePoleNume"));
        QCOMPARE(kontrolka<VorColor>(d, "colWlasKolor")->Value(), 1);
        QVERIFY(d.Styl().RapElePoleNume.isEmpty());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdZapisz")->isEnabled());
        kontrolka<QToolButton>(d, "cbWlasUnder")->click();
        QCOMPARE(d.Styl().RapElePoleNume, QStringLiteral("0,0,1,1"));

        kontrolka<VorColor>(d, "colObraKolLini")->SetValue(255);
        kontrolka<VorColor>(d, "colObraKolLini")->SetValue(1);
        QCOMPARE(d.Styl().RapRamKolLini, qint32(0x80000006));
    }

    // A user who may only view, or a read-only database: the window shows the style but never saves it.
    void viewOnlyCannotSave_data()
    {
        QTest::addColumn<QString>("poziom");
        QTest::addColumn<bool>("bazaTylkoOdczyt");
        QTest::newRow("podglad") << "P" << false;
        QTest::newRow("baza tylko do odczytu") << "E+W" << true;
    }
    void viewOnlyCannotSave()
    {
        QFETCH(QString, poziom);
        QFETCH(bool, bazaTylkoOdczyt);
        UzytPoziom = poziom;
        if (bazaTylkoOdczyt) {
            const QString sciezka = BazaDatabase.Name();
            BaseConnect(sciezka, QString(), true);
        }
        rapParStyl d;
        QVERIFY(!d.MozeZapisac());
        kontrolka<VorCombo>(d, "cmbLinieStyl")->SetValue(3);
        QVERIFY(!kontrolka<QPushButton>(d, "cmdZapisz")->isEnabled());
        QMetaObject::invokeMethod(kontrolka<QPushButton>(d, "cmdZapisz"), "clicked");
        QVERIFY(!RapStyl.uzytkownika());
        QCOMPARE(zapisany(QStringLiteral("RapStandard")),
                 bazaTylkoOdczyt ? QStringLiteral("<brak>") : QStringLiteral("1"));
    }

    // The sample page is the style applied to a small report: it shows the line colour chosen.
    void samplePage()
    {
        rapParStyl d;
        auto* probka = kontrolka<RapStylProbka>(d, "picStrona");
        QVERIFY(probka->isHidden());
        d.show();
        kontrolka<QPushButton>(d, "cmdPodglad")->click();
        QVERIFY(probka->isVisible());
        QCOMPARE(kontrolka<QPushButton>(d, "cmdPodglad")->text(), QStringLiteral("<< Podgląd"));
        kontrolka<VorColor>(d, "colLinie")->SetValue(255);
        bool czerwona = false;
        QVERIFY(!probka->Strona().pages.isEmpty());
        for (const report::PageItem& i : probka->Strona().pages.first().items)
            czerwona |= i.type == report::PageItem::Line && i.objectName == QLatin1String("linWiersz") &&
                        i.color == QColor(Qt::red);
        QVERIFY(czerwona);
        if (!qEnvironmentVariableIsEmpty("DZ_GRAB")) {
            d.grab().save(qEnvironmentVariable("DZ_GRAB"));
            kontrolka<QTabWidget>(d, "tabPar")->setCurrentIndex(1);
            QTest::qWait(100);
            d.grab().save(qEnvironmentVariable("DZ_GRAB") + QStringLiteral(".2.png"));
        }
        d.close();
    }
};

QTEST_MAIN(tst_rapParStyl)
#include "tst_rapParStyl.moc"
