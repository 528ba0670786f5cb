#include "../registers/RejestryFixture.h"
#include "FlexGrid.h"
#include "ModSysUzytkownik.h"
#include "VorParam.h"
#include "dlgImport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace {

template <class W> W* kontrolka(const QDialog& d, const char* nazwa)
{
    W* w = d.findChild<W*>(QString::fromLatin1(nazwa));
    if (!w)
        qFatal("no control %s", nazwa);
    return w;
}

const QString Kontrahenci =
    QStringLiteral("SELECT Nazwa, NumZew, Indgko, Indfpl, SymIde FROM swkon ORDER BY Nazwa");

} // namespace

// The contractor import dialog: its simulation grid, its questions and messages, "Przerwij", and the
// import that changes the dictionary all at once or not at all.
class tst_dlgImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<RejestryFixture> f;
    QTemporaryDir m_dir;
    qint32 m_grupa = 0;

    QString plik(const QByteArray& bytes)
    {
        static int n = 0;
        QFile file(m_dir.filePath(QStringLiteral("import%1.csv").arg(++n)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // A dialog over a file, with the group chosen; the simulation has run.
    void symuluj(dlgImport& d, const QByteArray& bytes, bool roznice = true)
    {
        kontrolka<QLineEdit>(d, "txtPlik")->setText(plik(bytes));
        kontrolka<QCheckBox>(d, "cbRoznice")->setChecked(roznice);
        kontrolka<VorParam>(d, "tabParam")->SetRowValue(1, m_grupa);
        d.SymulacjaImportu();
    }

    QStringList komunikaty() const
    {
        QStringList t;
        for (const auto& m : f->desktop.msgBoxes)
            t << m.text;
        return t;
    }

private slots:
    void init()
    {
        f = std::make_unique<RejestryFixture>();
        UzytAdmin = true;
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgko (Nazwa) VALUES ('Odbiorcy')"));
        m_grupa = qint32(RejestryFixture::liczba(QStringLiteral("SELECT Max(Indgko) FROM swgko")));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swkon (Nazwa, NumZew) VALUES ('Stary', 'S1')"));
    }
    void cleanup() { f.reset(); }

    void ladowanie()
    {
        dlgImport d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Import danych słownikowych"));
        QCOMPARE(kontrolka<VorCombo>(d, "cmbSlownik")->Text(), QStringLiteral("Kontrahenci"));
        QVERIFY(kontrolka<QRadioButton>(d, "rbPrzecinek")->isChecked());
        auto* param = kontrolka<VorParam>(d, "tabParam");
        QCOMPARE(param->RowCount(), 4);
        QCOMPARE(param->RowLabel(1), QStringLiteral("Grupa kontrahentów"));
        QCOMPARE(param->RowLabel(2), QStringLiteral("Preferowana forma płatności"));
        QCOMPARE(param->RowLabel(3), QStringLiteral("Identyfikator"));
        param->SetRowText(3, QStringLiteral("Regon"));
        QCOMPARE(param->RowValue(3).toString(), QStringLiteral("Regon"));
        auto* grid = kontrolka<FlexGrid>(d, "gridSym");
        QCOMPARE(grid->Cols(), 18);
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE(grid->TextMatrix(0, 1), QStringLiteral("A.Nazwa kontrahenta* [255]"));
        QCOMPARE(grid->TextMatrix(0, 17), QStringLiteral("Q.Oznaczenie zewnętrzne kontrahenta [20]"));
        QCOMPARE(grid->ColWidth(13), 3000);
        QCOMPARE(kontrolka<QTabWidget>(d, "SSTab1")->currentIndex(), 0);
        QVERIFY(!kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdStop")->isEnabled());

        // Deleting first can be chosen only while the difference test is off.
        auto* roznice = kontrolka<QCheckBox>(d, "cbRoznice");
        auto* usun = kontrolka<QCheckBox>(d, "cbUsun");
        QVERIFY(roznice->isChecked());
        QVERIFY(!usun->isEnabled());
        roznice->click();
        QVERIFY(usun->isEnabled());
        QVERIFY(!usun->isChecked());
        usun->click();
        roznice->click();
        QVERIFY(!usun->isEnabled());
        QVERIFY(!usun->isChecked());
    }

    void bezSymulacji_data()
    {
        QTest::addColumn<QString>("separator"); // "" picks "Inny:" with an empty text
        QTest::addColumn<QString>("nazwa");
        QTest::addColumn<QString>("komunikat");
        const QString brakPliku =
            QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie");
        QTest::newRow("separator")
            << ""
            << "plik"
            << "Nieokreślany separator danych pliku importu. Wskaż separator i spróbuj "
               "ponownie";
        QTest::newRow("no name") << ","
                                 << "" << brakPliku;
        QTest::newRow("no file") << ","
                                 << "brak.csv" << brakPliku;
        QTest::newRow("folder") << ","
                                << "." << brakPliku;
    }
    void bezSymulacji()
    {
        QFETCH(QString, separator);
        QFETCH(QString, nazwa);
        QFETCH(QString, komunikat);
        dlgImport d;
        const QString sciezka = nazwa == QLatin1String("plik") ? plik("a,b\n")
                                : nazwa.isEmpty()              ? QString()
                                                               : m_dir.filePath(nazwa);
        kontrolka<QLineEdit>(d, "txtPlik")->setText(sciezka);
        if (separator.isEmpty())
            kontrolka<QRadioButton>(d, "rbInny")->setChecked(true);
        d.SymulacjaImportu();
        QCOMPARE(komunikaty(), QStringList{komunikat});
        QCOMPARE(f->desktop.msgBoxes[0].style, Msg::OK | Msg::Information);
        QCOMPARE(kontrolka<FlexGrid>(d, "gridSym")->Rows(), 2);
        QVERIFY(!kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
    }

    // The grid shows the taken lines numbered in order: a line without the separator takes no number, a
    // line whose external number is stored is left out, quoted fields keep their separators, long fields
    // are cut, Polish letters of a Windows-1250 file are read; repeated external numbers are reported.
    void symulacjaSiatka()
    {
        dlgImport d;
        const QByteArray puste(15, ';'); // A, then B to P empty, then Q
        const QByteArray bytes = "bez separatora\r\n"
                                 "\"Alfa; sp. j.\";Al\r\n"
                                 "\xA3\xF3\x64\x9F;;12345678901234" +
                                 QByteArray(10, ';') +
                                 "30;;;;N1;x;y\r\n"
                                 "Stary;" +
                                 puste +
                                 "s1\r\n"
                                 "Beta;" +
                                 puste + "n1\n";
        kontrolka<QRadioButton>(d, "rbSrednik")->setChecked(true);
        symuluj(d, bytes);
        auto* grid = kontrolka<FlexGrid>(d, "gridSym");
        QCOMPARE(grid->Rows(), 4);
        QCOMPARE(grid->TextMatrix(1, 0), QStringLiteral("1"));
        QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("Alfa; sp. j."));
        QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("Al"));
        QCOMPARE(grid->TextMatrix(2, 0), QStringLiteral("2"));
        QCOMPARE(grid->TextMatrix(2, 1), QStringLiteral("Łódź"));
        QCOMPARE(grid->TextMatrix(2, 3), QStringLiteral("1234567890"));
        QCOMPARE(grid->TextMatrix(2, 13), QStringLiteral("30"));
        QCOMPARE(grid->TextMatrix(2, 17), QStringLiteral("N1"));
        QCOMPARE(grid->TextMatrix(3, 0), QStringLiteral("3"));
        QCOMPARE(grid->TextMatrix(3, 1), QStringLiteral("Beta"));
        QVERIFY(kontrolka<QLabel>(d, "labLicznik")
                    ->text()
                    .startsWith(QStringLiteral("Symulacja importu, wiersz: 3")));
        QVERIFY(kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdStop")->isEnabled());
        QCOMPARE(komunikaty().size(), 1);
        QVERIFY(komunikaty()[0].contains(QStringLiteral("Wiersz 3: n1")));

        // Without the difference test the stored number is taken as well; a new simulation replaces the rows.
        kontrolka<QCheckBox>(d, "cbRoznice")->setChecked(false);
        d.SymulacjaImportu();
        QCOMPARE(grid->Rows(), 5);
        QCOMPARE(grid->TextMatrix(3, 1), QStringLiteral("Stary"));
    }

    // "Przerwij" ends the simulation after the line in work; the import stays disabled.
    void przerwij()
    {
        dlgImport d;
        QByteArray bytes;
        for (int i = 0; i < 2000; ++i)
            bytes += "Firma " + QByteArray::number(i) + ",x\n";
        QTimer::singleShot(0, kontrolka<QPushButton>(d, "cmdStop"), &QPushButton::click);
        symuluj(d, bytes);
        auto* grid = kontrolka<FlexGrid>(d, "gridSym");
        QVERIFY(grid->Rows() > 1);
        QVERIFY(grid->Rows() < 2001);
        QVERIFY(!kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdStop")->isEnabled());
        QVERIFY(kontrolka<QPushButton>(d, "cmdSymulacja")->isEnabled());
    }

    // A refused row is counted and named in the closing message; the others are written with the chosen
    // parameters, and the import is disabled until the next simulation.
    void importZOdmowa()
    {
        dlgImport d;
        f->desktop.msgAnswers << MsgAnswer::Yes;
        symuluj(d, ",pusta nazwa\nNowy,N\n");
        kontrolka<VorParam>(d, "tabParam")->SetRowText(3, QStringLiteral("PESEL"));
        kontrolka<QPushButton>(d, "cmdImport")->click();
        QCOMPARE(f->desktop.msgBoxes.size(), 2);
        QCOMPARE(f->desktop.msgBoxes[0].text,
                 QStringLiteral(
                     "Dane z tablicy symulacji zostaną wczytane do słownika: Kontrahenci. Wczytać dane?"));
        QCOMPARE(f->desktop.msgBoxes[0].style, Msg::YesNo | Msg::Question | Msg::Default2);
        QVERIFY(
            f->desktop.msgBoxes[1].text.contains(QStringLiteral("Zaimportowano wierszy: 1, odrzucono: 1")));
        QVERIFY(f->desktop.msgBoxes[1].text.contains(QStringLiteral("Wiersz 1:")));
        QCOMPARE(RejestryFixture::stan(Kontrahenci),
                 QStringLiteral("Nowy||%1||PESEL\nStary|S1|||").arg(m_grupa));
        QVERIFY(!kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
    }

    // Refusals before anything is written: No to the first question, no group, No to the deletion, and a
    // deletion asked for after a simulation that left out stored numbers.
    void odmowy_data()
    {
        QTest::addColumn<bool>("grupa");
        QTest::addColumn<bool>("roznice");
        QTest::addColumn<QList<MsgAnswer>>("odpowiedzi");
        QTest::addColumn<QString>("ostatni");
        QTest::newRow("no") << true << false << QList<MsgAnswer>{MsgAnswer::No} << "Wczytać dane?";
        QTest::newRow("no group") << false << false << QList<MsgAnswer>{MsgAnswer::Yes}
                                  << "Ustaw parametry importu i spróbuj ponownie.";
        QTest::newRow("no to delete") << true << false << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No}
                                      << "Usunąć przed importem dane ze słownika: Kontrahenci?";
        QTest::newRow("subset") << true << true << QList<MsgAnswer>{MsgAnswer::Yes}
                                << "wymaga symulacji wszystkich wierszy pliku";
    }
    void odmowy()
    {
        QFETCH(bool, grupa);
        QFETCH(bool, roznice);
        QFETCH(QList<MsgAnswer>, odpowiedzi);
        QFETCH(QString, ostatni);
        const QString przed = RejestryFixture::stan(Kontrahenci);
        dlgImport d;
        f->desktop.msgAnswers = odpowiedzi;
        symuluj(d, "Nowy,N\n", roznice);
        if (!grupa)
            kontrolka<VorParam>(d, "tabParam")->SetRowValue(1, QVariant());
        kontrolka<QCheckBox>(d, "cbRoznice")->setChecked(false);
        kontrolka<QCheckBox>(d, "cbUsun")->setChecked(true);
        kontrolka<QPushButton>(d, "cmdImport")->click();
        QVERIFY(komunikaty().last().contains(ostatni));
        QCOMPARE(RejestryFixture::stan(Kontrahenci), przed);
        QVERIFY(kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
    }

    // Deleting before the import replaces the dictionary with the file's rows; an empty file never
    // empties it.
    void usunIImportuj()
    {
        {
            dlgImport d;
            f->desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
            symuluj(d, "Nowy,N\n", false);
            kontrolka<QCheckBox>(d, "cbUsun")->setChecked(true);
            kontrolka<QPushButton>(d, "cmdImport")->click();
            QCOMPARE(RejestryFixture::stan(QStringLiteral("SELECT Nazwa FROM swkon")),
                     QStringLiteral("Nowy"));
        }
        dlgImport d;
        f->desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
        symuluj(d, "", false);
        QVERIFY(kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
        kontrolka<QCheckBox>(d, "cbUsun")->setChecked(true);
        kontrolka<QPushButton>(d, "cmdImport")->click();
        QCOMPARE(RejestryFixture::stan(QStringLiteral("SELECT Nazwa FROM swkon")), QStringLiteral("Nowy"));
        // The user who confirmed the deletion is told why nothing was deleted.
        QVERIFY(komunikaty().last().startsWith(QStringLiteral("Dane zostały poprawnie zaimportowane.")));
        QVERIFY(komunikaty().last().endsWith(QStringLiteral(
            "Dane ze słownika nie zostały usunięte, ponieważ plik nie zawiera wierszy do importu.")));
    }

    // "Przerwij" during the import, and a failure during it, leave the dictionary as it was.
    void importPrzerwanyLubBledny()
    {
        const QString przed = RejestryFixture::stan(Kontrahenci);
        dlgImport d;
        f->desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
        symuluj(d, "Nowy,N\nDrugi,D\n", false);
        kontrolka<QCheckBox>(d, "cbUsun")->setChecked(true);
        QTimer::singleShot(0, kontrolka<QPushButton>(d, "cmdStop"), &QPushButton::click);
        kontrolka<QPushButton>(d, "cmdImport")->click();
        QCOMPARE(komunikaty().last(),
                 QStringLiteral("Import został przerwany. Słownik nie został zmieniony."));
        QCOMPARE(RejestryFixture::stan(Kontrahenci), przed);
        QVERIFY(kontrolka<QPushButton>(d, "cmdImport")->isEnabled());

        // A failure during the deletion is reported with the row in work (none yet) and the import stays
        // enabled for another try.
        f->desktop.msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
        BazaDatabase.Execute(QStringLiteral("DROP TABLE swkon"));
        f->bledy.clear();
        kontrolka<QPushButton>(d, "cmdImport")->click();
        QCOMPARE(f->bledy, QStringList{QStringLiteral("Błąd importu danych, rekord: 0")});
        QVERIFY(kontrolka<QPushButton>(d, "cmdImport")->isEnabled());
        QVERIFY(!kontrolka<QPushButton>(d, "cmdStop")->isEnabled());
    }

    // The dialog itself refuses without an open database or an administrator.
    void dozwolony()
    {
        UzytAdmin = false;
        QVERIFY(!dlgImport::Dozwolony());
        QCOMPARE(komunikaty().last(),
                 QStringLiteral("Import danych słownikowych wymaga uprawnień administratora."));
        UzytAdmin = true;
        QVERIFY(dlgImport::Dozwolony());
        BaseDisconnect();
        QVERIFY(!dlgImport::Dozwolony());
        QCOMPARE(komunikaty().last(),
                 QStringLiteral("Brak otwartej bazy danych. Otwórz bazę i spróbuj ponownie."));
    }
};

QTEST_MAIN(tst_dlgImport)
#include "tst_dlgImport.moc"
