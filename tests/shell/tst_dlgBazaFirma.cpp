/*
 * Tests the company-data dialog dlgBazaFirma against a new database file built in a temporary
 * folder for every test. init creates and opens the registry keys, builds and connects the
 * database, sets the user's initials and level, and installs an error handler that records each
 * failing procedure's name in m_bledy. cleanup disconnects and puts the previous handler back.
 * FakeDesktop answers message boxes and file dialogs from queued answers and records the boxes it
 * was asked to show, and pole reads a column of the first dbfir row so the tests can see what a
 * save wrote.
 */
#include "../database/FakeMainWindowUser.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysFile.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "Strukton.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "dlgBazaFirma.h"

#include <sqlite3.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture file of exactly size bytes: a small PNG followed by bytes that differ from place to place.
QByteArray obraz(int size)
{
    // Builds a 2×1 red PNG, then appends the bytes 3, 10, 17 and so on until the size is reached;
    // if the PNG is already longer than size, it is returned longer.
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Because the filler differs from byte to byte, a stored copy with bytes out of place does not
    // compare equal, even when its length is right.
    for (int i = 0; bytes.size() < size; ++i)
        bytes.append(char(i * 7 + 3));
    return bytes;
}

jet::Value pole(const QString& kolumna)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dbfir"), QList<jet::Value>{},
                                                   jet::dbOpenSnapshot);
    // An empty table gives an empty value rather than an error, which lets tests check that no row
    // was written.
    const jet::Value v = rs.Eof() ? jet::Value::empty() : rs.Fields(kolumna).Value();
    rs.Close();
    return v;
}

} // namespace

class tst_dlgBazaFirma : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Its tylkoOdczyt flag is set to false in each init; the read-only test sets it to true.
    FakeMainWindowUser m_uzytkownik;
    // The handler that init replaced; cleanup restores it.
    ErrorHandler m_poprzedni;
    // Names of the procedures reported through the error handler during the current test.
    QStringList m_bledy;

    // Write-only mode truncates the file, so writing to the same name again replaces its contents;
    // returns the full path.
    QString plik(const QString& nazwa, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(nazwa));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void init()
    {
        // The registry keys are created and opened before the database is connected.
        RegPakietKeyCreate();
        RegPakietKeyOpen();
        const QString sciezka = m_dir.filePath(QStringLiteral("firma.mdb"));
        // The temporary folder lasts for the whole run, so the old file is removed to give each
        // test a freshly built structure.
        QFile::remove(sciezka);
        StruktonUtworz(sciezka);
        BaseConnect(sciezka, QString());
        UzytIndoso = QStringLiteral("JK");
        UzytPoziom = QStringLiteral("E+W");
        m_uzytkownik.tylkoOdczyt = false;
        m_bledy.clear();
        m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    }
    void cleanup()
    {
        BaseDisconnect();
        ErrorShowSetHandler(m_poprzedni);
    }

    // Switching from company to person changes the name label and the address tab caption, enables
    // the personal fields and enables Zastosuj. Switching back disables those fields again but
    // keeps the PESEL already typed.
    void osobaUstaw()
    {
        FakeDesktop desktop;
        dlgBazaFirma d;
        QWidget* osobiste[] = {d.txtDataur(), d.cmbDokRodzaj(), d.pole(QStringLiteral("DokNumer")),
                               d.pole(QStringLiteral("PESEL"))};
        QVERIFY(d.obFirma()->isChecked());
        QCOMPARE(d.labNazwa()->text(), QStringLiteral("Pełna nazwa firmy"));
        QCOMPARE(d.tabDane()->tabText(1), QStringLiteral("Adres siedziby"));
        for (QWidget* w : osobiste)
            QVERIFY(!w->isEnabled());
        QVERIFY(!d.cmdZastosuj()->isEnabled());

        d.pole(QStringLiteral("PESEL"))->setText(QStringLiteral("80010112345"));
        d.obOsoba()->click();
        QCOMPARE(d.labNazwa()->text(), QStringLiteral("Nazwisko, pierwsze imię"));
        QCOMPARE(d.tabDane()->tabText(1), QStringLiteral("Adres zamieszkania"));
        for (QWidget* w : osobiste)
            QVERIFY(w->isEnabled());
        QVERIFY(d.cmdZastosuj()->isEnabled());

        d.obFirma()->click();
        for (QWidget* w : osobiste)
            QVERIFY(!w->isEnabled());
        QCOMPARE(d.pole(QStringLiteral("PESEL"))->text(), QStringLiteral("80010112345"));
    }

    // Every tab caption shows whole, for a company and for a person (the longer address caption).
    void tabCaptionsWhole()
    {
        FakeDesktop desktop;
        dlgBazaFirma d;
        d.show();
        // The dialog is shown and exposed so that the tab bar has real geometry to measure.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (QRadioButton* rodzaj : {d.obFirma(), d.obOsoba()}) {
            rodzaj->click();
            QCoreApplication::processEvents();
            QTabBar* bar = d.tabDane()->tabBar();
            for (int i = 0; i < bar->count(); ++i) {
                // The '&' mnemonic marker is removed so that only the visible text is measured.
                const QString tekst = bar->tabText(i).remove(u'&');
                // Each tab must be wider than its text and must end inside the bar.
                QVERIFY2(bar->tabRect(i).width() > bar->fontMetrics().horizontalAdvance(tekst), qPrintable(tekst));
                QVERIFY2(bar->tabRect(i).right() <= bar->width(), qPrintable(tekst));
            }
        }
    }

    // Every field, the three without a change handler before included, enables Zastosuj.
    void editsEnableZastosuj_data()
    {
        QTest::addColumn<QString>("kolumna");
        for (const char* k : {"Skrot", "Telefon", "Faks", "Kod", "Naglowek3", "Sygnatura"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void editsEnableZastosuj()
    {
        QFETCH(QString, kolumna);
        FakeDesktop desktop;
        dlgBazaFirma d;
        // The signature is a several-line box, so it is filled with setPlainText; the other fields
        // are line edits.
        if (kolumna == QLatin1String("Sygnatura"))
            d.txtSygnatura()->setPlainText(QStringLiteral("x"));
        else
            d.pole(kolumna)->setText(QStringLiteral("x"));
        QVERIFY(d.cmdZastosuj()->isEnabled());
    }

    void saveAndReopen()
    {
        FakeDesktop desktop;
        {
            dlgBazaFirma d;
            d.txtNazwa()->setPlainText(QStringLiteral("Kowalski\nJan"));
            d.obOsoba()->click();
            d.cmbDokRodzaj()->SetValue(QStringLiteral("Dowód"));
            d.pole(QStringLiteral("Telefon"))->setText(QStringLiteral("22 123"));
            d.txtSygnatura()->setPlainText(QStringLiteral("Opłata\npobrana"));
            QVERIFY(d.Zapisz());
            QVERIFY(!d.cmdZastosuj()->isEnabled());
        }
        // The selector stores the value "Dowód", while the reopened dialog shows the item text
        // "Dowód osobisty".
        QCOMPARE(pole(QStringLiteral("DokRodzaj")).toVariant().toString(), QStringLiteral("Dowód"));
        // A field left untouched is saved as NULL, not as an empty string.
        QVERIFY(pole(QStringLiteral("Skrot")).isNull());
        // The signature is kept in the dbpar parameter SYGOPLATY, not in dbfir.
        QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("SYGOPLATY"), QString()),
                 QStringLiteral("Opłata\npobrana"));
        dlgBazaFirma d;
        QVERIFY(d.obOsoba()->isChecked());
        QCOMPARE(d.txtNazwa()->toPlainText(), QStringLiteral("Kowalski\nJan"));
        QCOMPARE(d.cmbDokRodzaj()->currentText(), QStringLiteral("Dowód osobisty"));
        QCOMPARE(d.pole(QStringLiteral("Telefon"))->text(), QStringLiteral("22 123"));
        QVERIFY(!d.cmdZastosuj()->isEnabled());
        QVERIFY(m_bledy.isEmpty());
    }

    // A signature that cannot be stored fails the whole save: the company row stays as it was, the failure
    // is reported once and the dialog stays open with its edits.
    void nieudanaSygnaturaNicNieZapisuje()
    {
        FakeDesktop desktop;
        BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (nazwa, Skrot) VALUES ('Firma', 'Stara')"));
        // This stores the old signature, so the trigger below has an existing SYGOPLATY row to
        // fire on.
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("SYGOPLATY"), QStringLiteral("Stara")));
        sqlite3* obcy = nullptr;
        // A second connection opened through the SQLite C API on the same file adds a trigger that
        // aborts every update of the SYGOPLATY row.
        QCOMPARE(sqlite3_open(QFile::encodeName(BazaDatabase.Name()).constData(), &obcy), SQLITE_OK);
        QCOMPARE(sqlite3_exec(obcy,
                              "CREATE TRIGGER awaria BEFORE UPDATE ON dbpar WHEN NEW.Indpar = 'SYGOPLATY' "
                              "BEGIN SELECT RAISE(ABORT, 'awaria'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(obcy);
        dlgBazaFirma d;
        d.show();
        d.pole(QStringLiteral("Skrot"))->setText(QStringLiteral("Nowa"));
        d.txtSygnatura()->setPlainText(QStringLiteral("Opłata pobrana"));
        // Only BaseParSave reports a failure, the Skrot already in the table stays "Stara", and
        // the dialog keeps both edits with Zastosuj still enabled.
        d.cmdZapisz()->click();
        QVERIFY(d.isVisible());
        QCOMPARE(m_bledy, QStringList{QStringLiteral("BaseParSave")});
        QCOMPARE(pole(QStringLiteral("Skrot")).toVariant().toString(), QStringLiteral("Stara"));
        QCOMPARE(d.pole(QStringLiteral("Skrot"))->text(), QStringLiteral("Nowa"));
        QCOMPARE(d.txtSygnatura()->toPlainText(), QStringLiteral("Opłata pobrana"));
        QVERIFY(d.cmdZastosuj()->isEnabled());
    }

    // In the several-line boxes Enter presses OK and Ctrl+Enter starts a new line, as the label on the
    // last tab says.
    void enterPressesOkCtrlEnterNewLine_data()
    {
        QTest::addColumn<bool>("sygnatura");
        QTest::newRow("full name") << false;
        QTest::newRow("signature") << true;
    }
    void enterPressesOkCtrlEnterNewLine()
    {
        QFETCH(bool, sygnatura);
        FakeDesktop desktop;
        dlgBazaFirma d;
        QStringList etykiety;
        // Tab 4 holds the hint label for new lines.
        for (const QLabel* l : d.tabDane()->widget(4)->findChildren<QLabel*>())
            etykiety << l->text();
        QVERIFY(etykiety.contains(QStringLiteral("Nowa linia: Ctrl + Enter")));

        d.show();
        QPlainTextEdit* box = sygnatura ? d.txtSygnatura() : d.txtNazwa();
        // Switches to the tab that holds the box, so the box can take focus.
        d.tabDane()->setCurrentIndex(sygnatura ? 4 : 0);
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("Firma"));
        // Ctrl+Return and keypad Ctrl+Enter each add a line break, so the text becomes "Firma",
        // two line breaks, then "Sp".
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyClicks(box, QStringLiteral("Sp"));
        QCOMPARE(box->toPlainText(), QStringLiteral("Firma\n\nSp"));
        QVERIFY(d.isVisible());
        // A plain Return accepts the dialog and saves, and the box keeps its text.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(box->toPlainText(), QStringLiteral("Firma\n\nSp"));
        const QString zapisany = sygnatura ? BaseParRead(BazaDatabase, QStringLiteral("SYGOPLATY"), QString())
                                           : pole(QStringLiteral("nazwa")).toVariant().toString();
        QCOMPARE(zapisany, QStringLiteral("Firma\n\nSp"));
        QVERIFY(m_bledy.isEmpty());
    }

    // A chosen tax office can be cleared again: the selector offers the empty entry.
    void taxOfficeCanBeCleared()
    {
        FakeDesktop desktop;
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swusk (nazwa) VALUES ('US Opole')"));
        // The company row points at the office just added, which has the highest Indusk.
        BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (nazwa, Indusk) SELECT 'Firma', Max(Indusk) "
                                            "FROM swusk"));
        dlgBazaFirma d;
        auto* urzad = d.findChild<VorCombo*>(QStringLiteral("cmbIndusk"));
        QVERIFY(urzad);
        QCOMPARE(urzad->currentText(), QStringLiteral("US Opole"));
        // Item 0 is the empty entry; selecting it gives a null value, and saving then writes NULL.
        QCOMPARE(urzad->ItemText(0), QStringLiteral("(brak)"));
        urzad->SetListIndex(0);
        QVERIFY(urzad->Value().isNull());
        QVERIFY(d.cmdZastosuj()->isEnabled());
        QVERIFY(d.Zapisz());
        QVERIFY(pole(QStringLiteral("Indusk")).isNull());
        QVERIFY(pole(QStringLiteral("nazwa")).toVariant().toString() == QStringLiteral("Firma"));
        QVERIFY(m_bledy.isEmpty());
    }

    void viewOnlyChangesNothing()
    {
        // At level P the Save and logo buttons are disabled, edits do not enable Zastosuj, and
        // Zapisz returns false.
        UzytPoziom = QStringLiteral("P");
        FakeDesktop desktop;
        dlgBazaFirma d;
        QVERIFY(!d.cmdZapisz()->isEnabled());
        QVERIFY(!d.cmdLogo()->isEnabled());
        QVERIFY(!d.cmdLogoUsun()->isEnabled());
        d.pole(QStringLiteral("Skrot"))->setText(QStringLiteral("x"));
        d.txtSygnatura()->setPlainText(QStringLiteral("x"));
        d.obOsoba()->click();
        QVERIFY(!d.cmdZastosuj()->isEnabled());
        QVERIFY(!d.Zapisz());
        // Nothing was written, so the table has no row and pole returns an empty value.
        QVERIFY(pole(QStringLiteral("Skrot")).isEmpty()); // no row written
    }

    // A register open read-only: the dialog opens silent, nothing in it can be edited or saved, and the
    // signature it reads is not stored into the register.
    void readOnlyRegister()
    {
        const QString sciezka = m_dir.filePath(QStringLiteral("firma.mdb"));
        BaseDisconnect();
        // The third argument opens the same file read-only, and the user is marked read-only as
        // well.
        QVERIFY(BaseConnect(sciezka, QString(), true));
        m_uzytkownik.tylkoOdczyt = true;
        FakeDesktop desktop;
        dlgBazaFirma d;
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(QStringLiteral(", "))));
        QVERIFY(desktop.msgBoxes.isEmpty());
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            QVERIFY2(e->isReadOnly() || !e->isEnabled(), qPrintable(e->objectName()));
        for (QPlainTextEdit* e : d.findChildren<QPlainTextEdit*>())
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        for (VorCombo* c : d.findChildren<VorCombo*>())
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        for (QWidget* w : {static_cast<QWidget*>(d.obOsoba()), static_cast<QWidget*>(d.obFirma()),
                           static_cast<QWidget*>(d.txtDataur()), static_cast<QWidget*>(d.cmdZapisz()),
                           static_cast<QWidget*>(d.cmdLogo()), static_cast<QWidget*>(d.cmdLogoUsun())})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!d.Zapisz());
        QVERIFY(m_bledy.isEmpty());
        // No SYGOPLATY row may exist, which shows that opening the dialog stored nothing.
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = 'SYGOPLATY'"), jet::dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toLongLong(), 0LL);
        rs.Close();
    }

    void logoRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        // Three picture sizes, each run through a full save and a reopen.
        for (int n : {100, 16384, 40000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void logoRoundTrip()
    {
        QFETCH(int, size);
        const QByteArray bytes = obraz(size);
        // Checks that obraz hit the exact length, which it cannot do when its PNG is longer than
        // the size asked for.
        QCOMPARE(bytes.size(), size);
        FakeDesktop desktop;
        // The queued answer is the path the file dialog returns to WczytajLogo.
        desktop.fileOpenAnswers << plik(QStringLiteral("logo.png"), bytes);
        {
            dlgBazaFirma d;
            d.WczytajLogo();
            QVERIFY(!d.picLogo()->pixmap().isNull());
            QVERIFY(d.cmdZastosuj()->isEnabled());
            // The file changed after the choice: the bytes previewed are saved.
            plik(QStringLiteral("logo.png"), QByteArray("inne"));
            QVERIFY(d.Zapisz());
            QVERIFY(d.Zapisz()); // a second save stores the same
        }
        QByteArray stored;
        // LogoReadBytes returns true when a logo is stored and fills the array with its bytes.
        QVERIFY(LogoReadBytes(BazaDatabase, stored));
        QCOMPARE(stored, bytes);
        dlgBazaFirma d;
        QVERIFY(!d.picLogo()->pixmap().isNull());
        QVERIFY(desktop.msgBoxes.isEmpty());
        QVERIFY(m_bledy.isEmpty());
    }

    // Choices made before one save, the last one counting; a file that is no picture keeps the logo.
    void logoChoices_data()
    {
        // In each step, "plik" chooses a valid new picture, "usun" removes the logo, "zly" chooses
        // 500 bytes of 'x', and "bajt" chooses a single byte. Each row also gives whether a logo
        // is expected afterwards and how many messages appear. For example, "remove then choose"
        // ends with the new picture stored.
        QTest::addColumn<QStringList>("kroki"); // "plik", "usun", "zly"
        QTest::addColumn<bool>("jest");
        QTest::addColumn<int>("komunikaty");
        QTest::newRow("remove") << QStringList{"usun"} << false << 0;
        QTest::newRow("choose then remove") << QStringList{"plik", "usun"} << false << 0;
        QTest::newRow("remove then choose") << QStringList{"usun", "plik"} << true << 0;
        QTest::newRow("not a picture keeps the logo") << QStringList{"zly"} << true << 1;
        QTest::newRow("one byte keeps the logo") << QStringList{"bajt"} << true << 1;
    }
    void logoChoices()
    {
        QFETCH(QStringList, kroki);
        QFETCH(bool, jest);
        QFETCH(int, komunikaty);
        // The company row starts with a stored logo of 200 bytes, so each row can show whether
        // that logo survives.
        const QByteArray stary = obraz(200);
        BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (nazwa) VALUES ('Firma')"));
        BazaDatabase.Execute(QStringLiteral("UPDATE dbfir SET Logo = ?"), {jet::Value(stary)});
        FakeDesktop desktop;
        const QByteArray nowy = obraz(300);
        dlgBazaFirma d;
        for (const QString& k : kroki) {
            if (k == QLatin1String("usun")) {
                d.UsunLogo();
                continue;
            }
            // Any step other than "plik" or "zly" ("bajt" here) becomes a one-byte file.
            const QByteArray tresc = k == QLatin1String("plik")  ? nowy
                                     : k == QLatin1String("zly") ? QByteArray(500, 'x')
                                                                 : QByteArray(1, 'x');
            desktop.fileOpenAnswers << plik(k, tresc);
            d.WczytajLogo();
        }
        QCOMPARE(desktop.msgBoxes.size(), komunikaty);
        if (komunikaty)
            QCOMPARE(desktop.msgBoxes.at(0).text, QStringLiteral("Błąd wczytywania grafiki."));
        QCOMPARE(d.picLogo()->pixmap().isNull(), !jest);
        QVERIFY(d.Zapisz());
        QByteArray stored;
        QCOMPARE(LogoReadBytes(BazaDatabase, stored), jest);
        if (jest)
            QCOMPARE(stored, kroki.contains(QStringLiteral("plik")) ? nowy : stary);
    }

    void logoFilterNamesReadableFormats()
    {
        // Gives the file-dialog filter as pairs separated by '|', with the picture formats first
        // and the all-files pair last.
        const QString filtr = dlgBazaFirma::FiltrGrafiki();
        QVERIFY(filtr.startsWith(QStringLiteral("Pliki grafiki (")));
        QVERIFY(filtr.contains(QStringLiteral("*.png")));
        QVERIFY(filtr.endsWith(QStringLiteral("|Wszystkie pliki (*.*)|*.*")));
    }

    // Each row gives the answer to the save question, and whether the dialog should then be closed
    // and the edit saved.
    void closingWithEditsAsks_data()
    {
        QTest::addColumn<int>("odpowiedz");
        QTest::addColumn<bool>("zamkniete");
        QTest::addColumn<bool>("zapisane");
        QTest::newRow("yes") << int(MsgAnswer::Yes) << true << true;
        QTest::newRow("no") << int(MsgAnswer::No) << true << false;
        QTest::newRow("cancel") << int(MsgAnswer::Cancel) << false << false;
    }
    void closingWithEditsAsks()
    {
        QFETCH(int, odpowiedz);
        QFETCH(bool, zamkniete);
        QFETCH(bool, zapisane);
        FakeDesktop desktop;
        // The answer is queued before Escape, because the question comes up during the key press.
        desktop.msgAnswers << MsgAnswer(odpowiedz);
        dlgBazaFirma d;
        d.show();
        d.pole(QStringLiteral("Faks"))->setText(QStringLiteral("22 999"));
        // With the fax number edited, Escape asks exactly one question. Yes saves and closes, No
        // closes without saving, and Cancel keeps the dialog open.
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(desktop.msgBoxes.size(), 1);
        QCOMPARE(desktop.msgBoxes.at(0).text, QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"));
        QCOMPARE(!d.isVisible(), zamkniete);
        // With no row saved, pole returns an empty value, which stands for "not saved".
        QCOMPARE(!pole(QStringLiteral("Faks")).isEmpty(), zapisane);
    }
};

QTEST_MAIN(tst_dlgBazaFirma)
#include "tst_dlgBazaFirma.moc"
