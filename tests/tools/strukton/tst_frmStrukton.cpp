/*
 * Tests frmStrukton through a FakeDesktop. Each test queues answers for the file dialogs, fills
 * the two password boxes by object name, and calls Utworz or AktualizujNapraw on the window. It
 * then checks the message boxes the desktop recorded, the bytes left on disk, and the schema
 * version read through a fresh workspace. The repair tests damage a database first, either by
 * overwriting one page with 0xff bytes found through raw SQLite or through the support helpers.
 * They then compare the untouched copy named in the message with the bytes saved before the run.
 * init empties the shared temporary folder, so the directory-listing checks see only what the
 * current case made.
 */
#include "../../platform/desktop/FakeDesktop.h"
#include "../../support/BazaUcieta.h"
#include "DzError.h"
#include "Strukton.h"
#include "frmStrukton.h"
#include "jet/dao/DBEngine.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// The tool's window: a new database and the upgrade with repair, each ending with a message.
class TestFrmStrukton : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row. Only files are removed,
    // hidden ones included, so a copy or lock file left by one case cannot satisfy or break the
    // next case's listing.
    void init();
    void nowaBazaZHaslem();
    void nowaBazaOdmowy_data();
    void nowaBazaOdmowy();
    void aktualizacjaINaprawa();
    void naprawaZeStratami();
    void naprawaBezStrat();
    void naprawaUcietej();
    void naprawaBezWidoku();
    void aktualizacjaOdmowy_data();
    void aktualizacjaOdmowy();

private:
    // The whole file's bytes, or an empty array when it cannot be opened, so a missing file
    // differs from any non-empty snapshot.
    static QByteArray zawartosc(const QString& plik);
    // The one untouched copy a repair left beside the file (empty unless exactly one is there).
    static QString jedynaKopia(const QString& plik);
    // Opens the file in a new workspace and reads the stored version. An error from the open
    // leaves as an exception, which nowaBazaZHaslem relies on to see the wrong-password error.
    static std::optional<SchemaWersja> wersja(const QString& plik, const QString& haslo = QString());
    // Fills the window's two line edits, found by their object names txtHaslo and txtHasloPowtorz.
    void hasla(frmStrukton& okno, const QString& haslo, const QString& powtorz);

    // One temporary directory lives as long as the test object and is shared by every case; init
    // clears it between them.
    QTemporaryDir m_dir;
};

void TestFrmStrukton::init()
{
    QDir dir(m_dir.path());
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(f);
}

QString TestFrmStrukton::jedynaKopia(const QString& plik)
{
    const QFileInfo fi(plik);
    // Matches the base name followed by " przed naprawą " and anything else; for indeks.mdb that
    // is "indeks przed naprawą " plus any suffix, in the same folder.
    const QStringList obok =
        fi.absoluteDir().entryList({fi.completeBaseName() + QStringLiteral(" przed naprawą *")}, QDir::Files);
    // Native separators, because the messages show paths through QDir::toNativeSeparators and the
    // tests compare the two strings directly.
    return obok.size() == 1 ? QDir::toNativeSeparators(fi.absoluteDir().filePath(obok.first())) : QString();
}

QByteArray TestFrmStrukton::zawartosc(const QString& plik)
{
    QFile f(plik);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<SchemaWersja> TestFrmStrukton::wersja(const QString& plik, const QString& haslo)
{
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik, false, true, haslo);
    const std::optional<SchemaWersja> w = StruktonWersja(db);
    db.Close();
    ws.Close();
    return w;
}

void TestFrmStrukton::hasla(frmStrukton& okno, const QString& haslo, const QString& powtorz)
{
    okno.findChild<QLineEdit*>(QStringLiteral("txtHaslo"))->setText(haslo);
    okno.findChild<QLineEdit*>(QStringLiteral("txtHasloPowtorz"))->setText(powtorz);
}

void TestFrmStrukton::nowaBazaZHaslem()
{
    FakeDesktop desktop;
    frmStrukton okno;
    // Identical non-ASCII passwords in both boxes, so the check below shows the password
    // round-trips through creation.
    hasla(okno, QStringLiteral("Żółw"), QStringLiteral("Żółw"));
    // A name typed without its extension gets ".mdb".
    desktop.fileSaveAnswers << m_dir.filePath(QStringLiteral("Firma"));
    // Utworz takes the queued answer in place of the save dialog.
    okno.Utworz();

    const QString plik = m_dir.filePath(QStringLiteral("Firma.mdb"));
    QVERIFY(QFileInfo::exists(plik));
    QCOMPARE(wersja(plik, QStringLiteral("Żółw")), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    // Opening without the password must throw DzError with ErrWrongPassword; QFAIL runs only if
    // the open succeeded.
    try {
        wersja(plik);
        QFAIL("the new database opened without its password");
    } catch (const DzError& e) {
        QCOMPARE(e.number(), jet::ErrWrongPassword);
    }
    QCOMPARE(desktop.fileSaves.size(), 1);
    // The save dialog is not asked to confirm overwriting; the "plik istnieje" row of
    // nowaBazaOdmowy expects the window itself to refuse an existing file with a message.
    QVERIFY(!desktop.fileSaves.first().confirmOverwrite);
    QCOMPARE(desktop.msgBoxes.size(), 1);
    // IconMask keeps only the icon bits of the style, so other flags do not affect the comparison.
    QCOMPARE(desktop.msgBoxes.first().style & Msg::IconMask, Msg::Information);
    QVERIFY(desktop.msgBoxes.first().text.contains(QStringLiteral("Utworzono bazę danych")));
}

void TestFrmStrukton::nowaBazaOdmowy_data()
{
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<QString>("powtorz");
    QTest::addColumn<QString>("odpowiedz"); // the save dialog's answer ("" cancels)
    QTest::addColumn<bool>("istnieje");     // the answered file exists beforehand
    QTest::addColumn<QString>("komunikat"); // "" none

    // Three refusals: mismatched passwords, an existing target file, and a cancelled dialog; none
    // may create a database.
    QTest::newRow("różne hasła") << QStringLiteral("abc") << QStringLiteral("abd") << QStringLiteral("a.mdb")
                                 << false << QStringLiteral("Hasło i jego powtórzenie różnią się");
    QTest::newRow("plik istnieje") << QString() << QString() << QStringLiteral("a.mdb") << true
                                   << QStringLiteral("już istnieje");
    QTest::newRow("anulowanie") << QString() << QString() << QString() << false << QString();
}

void TestFrmStrukton::nowaBazaOdmowy()
{
    QFETCH(QString, haslo);
    QFETCH(QString, powtorz);
    QFETCH(QString, odpowiedz);
    QFETCH(bool, istnieje);
    QFETCH(QString, komunikat);

    // For the cancel row the queued answer stays an empty QString.
    const QString plik = odpowiedz.isEmpty() ? QString() : m_dir.filePath(odpowiedz);
    // The existing file gets known bytes, so the test can prove the refusal left it untouched.
    if (istnieje) {
        QFile f(plik);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dane użytkownika");
    }
    FakeDesktop desktop;
    frmStrukton okno;
    hasla(okno, haslo, powtorz);
    desktop.fileSaveAnswers << plik;
    okno.Utworz();

    // Cancelling expects no message at all; the other rows expect exactly one containing the given
    // text.
    QCOMPARE(desktop.msgBoxes.size(), komunikat.isEmpty() ? 0 : 1);
    if (!komunikat.isEmpty())
        QVERIFY2(desktop.msgBoxes.first().text.contains(komunikat),
                 qPrintable(desktop.msgBoxes.first().text));
    // Either the prepared file still holds its bytes, or the folder holds no file at all, so not
    // even a partial database was left.
    if (istnieje)
        QCOMPARE(zawartosc(plik), QByteArray("dane użytkownika"));
    else
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
}

void TestFrmStrukton::aktualizacjaINaprawa()
{
    const QString plik = m_dir.filePath(QStringLiteral("stara.mdb"));
    // A version 2.0 database with password "h"; only the first box is filled, so an upgrade needs
    // no repeated password.
    StruktonUtworz(plik, SchemaWersja{2, 0}, QStringLiteral("h"));

    FakeDesktop desktop;
    frmStrukton okno;
    hasla(okno, QStringLiteral("h"), QString());
    desktop.fileOpenAnswers << plik;
    okno.AktualizujNapraw();

    QCOMPARE(wersja(plik, QStringLiteral("h")), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(desktop.msgBoxes.size(), 1);
    QCOMPARE(desktop.msgBoxes.first().style & Msg::IconMask, Msg::Information);
    // A sound file gets one message: the upgrade text, ending with the sentence that the check
    // found no damage.
    QVERIFY2(
        desktop.msgBoxes.first().text.contains(QStringLiteral("Zaktualizowano strukturę")) &&
            desktop.msgBoxes.first().text.endsWith(QStringLiteral("Bazę sprawdzono: nie jest uszkodzona.")),
        qPrintable(desktop.msgBoxes.first().text));
}

// A damaged file whose every row was saved is not told the same as a sound one: the message says damage
// was found and repaired, and names the file that keeps the damaged original.
void TestFrmStrukton::naprawaBezStrat()
{
    const QString plik = m_dir.filePath(QStringLiteral("indeks.mdb"));
    StruktonUtworz(plik, SchemaWersjaProgramu);
    qint64 strona = 0;
    qint64 rozmiar = 0;
    {
        // The root page of an index of the (empty) item table: no row is lost with it.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(plik).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // Finds the highest root page among the indexes on kvkar, together with the page size, in
        // one row.
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "SELECT max(rootpage), (SELECT page_size FROM pragma_page_size) "
                                    "FROM sqlite_master WHERE type = 'index' AND tbl_name = 'kvkar'",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        strona = sqlite3_column_int64(st, 0);
        rozmiar = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Page 1 holds the file header; the index page must lie past it.
    QVERIFY(strona > 1);
    {
        QFile f(plik);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so with 4096-byte pages, root page 5 starts at byte (5 - 1) *
        // 4096 = 16384.
        f.seek((strona - 1) * rozmiar);
        f.write(QByteArray(int(rozmiar), '\xff'));
    }
    // Snapshot of the damaged bytes, to compare with the copy the repair must keep.
    const QByteArray uszkodzona = zawartosc(plik);

    FakeDesktop desktop;
    frmStrukton okno;
    desktop.fileOpenAnswers << plik;
    okno.AktualizujNapraw();

    QCOMPARE(desktop.msgBoxes.size(), 1);
    const QString tekst = desktop.msgBoxes.first().text;
    // The expected text starts with a space, so the test looks for it with contains rather than
    // startsWith.
    const QString poczatek = QStringLiteral(" Operacja naprawy bazy: ") + QDir::toNativeSeparators(plik) +
                             QStringLiteral(" zakończyła się sukcesem. Nienaruszona kopia bazy sprzed naprawy "
                                            "znajduje się w pliku: ");
    QVERIFY2(tekst.contains(poczatek) && tekst.endsWith(QLatin1Char('.')), qPrintable(tekst));
    // The copy's path is whatever follows the fixed text, with the final '.' removed by
    // chopped(1).
    const QString kopia = tekst.mid(tekst.indexOf(poczatek) + poczatek.size()).chopped(1);
    QCOMPARE(kopia, jedynaKopia(plik));
    QCOMPARE(zawartosc(kopia), uszkodzona);
}

// A file of this program that SQLite cannot read at all (its last tenth cut off) is recognised by its
// pages and repaired as the program repairs it: the loss told, the cut original kept byte for byte.
void TestFrmStrukton::naprawaUcietej()
{
    // The helper returns an empty path when it could not build the cut file.
    const QString plik = BazaUcietaUtworz(m_dir.filePath(QStringLiteral("ucieta.mdb")));
    QVERIFY(!plik.isEmpty());
    // The test expects -1 from BazaPrzedmiotow on the cut file; after the repair it expects a row
    // count.
    QCOMPARE(BazaPrzedmiotow(plik), -1);
    const QByteArray ucieta = zawartosc(plik);

    FakeDesktop desktop;
    frmStrukton okno;
    desktop.fileOpenAnswers << plik;
    okno.AktualizujNapraw();

    QCOMPARE(desktop.msgBoxes.size(), 1);
    const QString tekst = desktop.msgBoxes.first().text;
    QCOMPARE(desktop.msgBoxes.first().style & Msg::IconMask, Msg::Exclamation);
    const QString znacznik = QStringLiteral(". Nienaruszona kopia bazy sprzed naprawy znajduje się w pliku: ");
    QVERIFY2(tekst.startsWith(QStringLiteral("Naprawa bazy: ") + QDir::toNativeSeparators(plik) +
                              QStringLiteral(" nie odzyskała wszystkich danych.")) &&
                 tekst.contains(u"Przedmioty: ") && tekst.contains(znacznik),
             qPrintable(tekst));
    const QString kopia = tekst.mid(tekst.indexOf(znacznik) + znacznik.size()).chopped(1);
    QCOMPARE(kopia, jedynaKopia(plik));
    QCOMPARE(zawartosc(kopia), ucieta);
    const qint64 przedmioty = BazaPrzedmiotow(plik);
    // Integer arithmetic makes the lower bound 3000 * 8 / 10 = 2400, so the repair must keep more
    // than 2400 rows but fewer than 3000.
    QVERIFY2(przedmioty > 3000 * 8 / 10 && przedmioty < 3000, qPrintable(QString::number(przedmioty)));
    // After the repair the file opens without a password, at the program's schema version.
    QCOMPARE(wersja(plik), std::optional<SchemaWersja>(SchemaWersjaProgramu));
}

// A repair that saves every row but cannot make a view again is no success: the message names the view.
void TestFrmStrukton::naprawaBezWidoku()
{
    const QString plik = m_dir.filePath(QStringLiteral("bez-widoku.mdb"));
    StruktonUtworz(plik);
    // WidokZepsuj must report success, or the test would check a repair of an undamaged file.
    QVERIFY(WidokZepsuj(plik));
    FakeDesktop desktop;
    frmStrukton okno;
    desktop.fileOpenAnswers << plik;
    okno.AktualizujNapraw();

    QCOMPARE(desktop.msgBoxes.size(), 1);
    const QString tekst = desktop.msgBoxes.first().text;
    QCOMPARE(desktop.msgBoxes.first().style & Msg::IconMask, Msg::Exclamation);
    // The text must both say every row was recovered and name the view, and must not contain
    // "sukces".
    QVERIFY2(tekst.startsWith(QStringLiteral("Naprawa bazy: ") + QDir::toNativeSeparators(plik) +
                              QStringLiteral(" odzyskała wszystkie wiersze. Nie odtworzono elementów bazy, których "
                                             "opis był uszkodzony: widok „Zestawienie”.")) &&
                 !tekst.contains(QStringLiteral("sukces")),
             qPrintable(tekst));
}

// A repair that could not save every row says so, naming the table and the kept original.
void TestFrmStrukton::naprawaZeStratami()
{
    const QString plik = m_dir.filePath(QStringLiteral("uszkodzona.mdb"));
    StruktonUtworz(plik, SchemaWersjaProgramu);
    {
        jet::Database db = jet::DBEngine::OpenDatabase(plik);
        // Inserts 3000 rows through a recursive CTE. Each remark is 'M', the row number, then 200
        // 'u's, so "M1500u" occurs only in row 1500, and the long remarks spread the rows over
        // many pages.
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                           "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Uwagi, Miesiac, Rok) "
                           "SELECT 1, 'N' & x, 0, 1, 'M' & x & ?, 0, 0 FROM c"),
            {QString(200, QLatin1Char('u'))});
        db.Close();
    }
    {
        // The table page holding one row in the middle is overwritten (the remark is in no index).
        QFile f(plik);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        // Bytes 16 and 17 of an SQLite file hold the page size, big-endian.
        const int strona = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
        const qsizetype at = bytes.indexOf(QByteArrayLiteral("M1500u"));
        // The row must lie past page 1, so the overwrite cannot hit the file header.
        QVERIFY(at > strona);
        // Rounds down to the start of the page: with 4096-byte pages and the text at byte 50000,
        // 50000 / 4096 = 12, so the write starts at 49152.
        f.seek(at / strona * strona);
        f.write(QByteArray(strona, '\xff'));
    }

    FakeDesktop desktop;
    frmStrukton okno;
    desktop.fileOpenAnswers << plik;
    okno.AktualizujNapraw();

    QCOMPARE(desktop.msgBoxes.size(), 1);
    const QString tekst = desktop.msgBoxes.first().text;
    QCOMPARE(desktop.msgBoxes.first().style & Msg::IconMask, Msg::Exclamation);
    // The message must end with the path of the single kept copy and a period.
    QVERIFY2(tekst.contains(QStringLiteral("nie odzyskała wszystkich danych")) &&
                 tekst.contains(u"Przedmioty: ") &&
                 tekst.endsWith(jedynaKopia(plik) + QLatin1Char('.')),
             qPrintable(tekst));
}

void TestFrmStrukton::aktualizacjaOdmowy_data()
{
    QTest::addColumn<QString>("rodzaj"); // the file chosen
    QTest::addColumn<QString>("haslo");  // typed in the window
    QTest::addColumn<QString>("komunikat");

    // Six files the upgrade must refuse: plain text, a password database without a password or
    // with a wrong one, a Jet database with only a foreign table, and a foreign SQLite file whole
    // or cut.
    QTest::newRow("nie baza") << QStringLiteral("tekst") << QString()
                              << QStringLiteral("nie jest bazą danych.");
    QTest::newRow("bez hasła") << QStringLiteral("z hasłem") << QString()
                               << QStringLiteral("jest chroniona hasłem");
    QTest::newRow("złe hasło") << QStringLiteral("z hasłem") << QStringLiteral("złe")
                               << QStringLiteral("jest nieprawidłowe");
    QTest::newRow("baza innego programu")
        << QStringLiteral("obca") << QString() << QStringLiteral("nie jest bazą danych programu");
    QTest::newRow("plik SQLite innego programu")
        << QStringLiteral("sqlite") << QString() << QStringLiteral("nie jest bazą danych programu");
    QTest::newRow("plik SQLite innego programu ucięty")
        << QStringLiteral("sqlite ucięty") << QString() << QStringLiteral("nie jest bazą danych programu");
}

// A file the tool may not or cannot work on is named in a warning and stays as it was.
void TestFrmStrukton::aktualizacjaOdmowy()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, haslo);
    QFETCH(QString, komunikat);

    const QString plik = m_dir.filePath(QStringLiteral("wybrana.mdb"));
    // Each rodzaj value builds its file here; the final branch makes a Jet database holding one
    // unrelated table.
    if (rodzaj == QLatin1String("tekst")) {
        QFile f(plik);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("to nie jest baza");
    } else if (rodzaj == QStringLiteral("z hasłem")) {
        // Version 2.0 with password "dobre"; the rows type nothing or "złe".
        StruktonUtworz(plik, SchemaWersja{2, 0}, QStringLiteral("dobre"));
    } else if (rodzaj.startsWith(QLatin1String("sqlite"))) {
        // Another program's file: a table of its own, long enough to be cut.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(plik).constData(), &db), SQLITE_OK);
        // The foreign table is also named kvkar, so the table name alone cannot identify this
        // program's file. Its 2000 rows of 200 'w' characters make the file long enough to cut.
        const int rc = sqlite3_exec(db,
                                    "CREATE TABLE kvkar (a INTEGER PRIMARY KEY, b TEXT); "
                                    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                    "INSERT INTO kvkar SELECT x, printf('%.200c', 'w') FROM c",
                                    nullptr, nullptr, nullptr);
        // Closed before the result is compared, so a failed exec still releases the handle.
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
        if (rodzaj.endsWith(QStringLiteral("ucięty")))
            QVERIFY(PlikUtnij(plik));
    } else {
        jet::Database db = jet::DBEngine::CreateDatabase(plik);
        db.Execute(QStringLiteral("CREATE TABLE inna (Pole TEXT(10))"));
        db.Close();
    }
    // Snapshot of the chosen file, which must match byte for byte after the refusal.
    const QByteArray przed = zawartosc(plik);

    FakeDesktop desktop;
    frmStrukton okno;
    hasla(okno, haslo, QString());
    desktop.fileOpenAnswers << plik;
    okno.AktualizujNapraw();

    QCOMPARE(desktop.msgBoxes.size(), 1);
    QVERIFY2(desktop.msgBoxes.first().text.contains(komunikat), qPrintable(desktop.msgBoxes.first().text));
    QCOMPARE(desktop.msgBoxes.first().style & Msg::IconMask, Msg::Exclamation);
    QCOMPARE(zawartosc(plik), przed);
    // Nothing beside it, no lock file either.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("wybrana.mdb")});
}

QTEST_MAIN(TestFrmStrukton)
#include "tst_frmStrukton.moc"
