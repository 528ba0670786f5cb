#include "DzError.h"
#include "Klawiatura.h"
#include "ModSysPola.h"
#include "VorClick.h"
#include "VorCombo.h"
#include "VorNumber.h"
#include "jet/dao/DBEngine.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Inputs bound to fields: the most a text input takes, and the switch of the inputs by the user's rights.
class TestModSysPola : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dlugoscZPola();
    void nieznanePoleToBlad();
    void tekstWielowierszowy_data();
    void tekstWielowierszowy();
    void edycjaPrzelacza();

private:
    QTemporaryDir m_dir;
    jet::Database m_db;
};

void TestModSysPola::initTestCase()
{
    m_db = jet::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("pola.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("swkom");
    t.Fields = {jet::FieldDef::AutoNumber(QStringLiteral("Indkom")),
                jet::FieldDef::Text(QStringLiteral("Nazwa"), 20), jet::FieldDef::Text(QStringLiteral("Email"), 0),
                jet::FieldDef::Text(QStringLiteral("Uwagi"), 12), jet::FieldDef::Long(QStringLiteral("Liczba"))};
    m_db.CreateTable(t);
}

// Each text input takes what its field holds, typed or pasted: 20 for Text(20), 255 for a Text of no
// size given; a number field sets no limit.
void TestModSysPola::dlugoscZPola()
{
    QWidget okno;
    auto* nazwa = new QLineEdit(&okno);
    auto* email = new VorClick(&okno);
    auto* liczba = new VorNumber(&okno);
    const int przed = liczba->maxLength();
    PolaWiaz(m_db, QStringLiteral("SWKOM"), {{nazwa, "nazwa"}, {email, "Email"}, {liczba, "Liczba"}});
    QCOMPARE(nazwa->maxLength(), 20);
    QCOMPARE(email->MaxLength(), 255);
    QCOMPARE(liczba->maxLength(), przed);
    Pisz(nazwa, QStringLiteral("Dział informatyki i serwisu"));
    QCOMPARE(nazwa->text(), QStringLiteral("Dział informatyki i "));
}

void TestModSysPola::nieznanePoleToBlad()
{
    QWidget okno;
    auto* e = new QLineEdit(&okno);
    QVERIFY_THROWS_EXCEPTION(DzError, PolaWiaz(m_db, QStringLiteral("swkom"), {{e, "Brak"}}));
    QVERIFY_THROWS_EXCEPTION(DzError, PolaWiaz(m_db, QStringLiteral("brak"), {{e, "Nazwa"}}));
}

void TestModSysPola::tekstWielowierszowy_data()
{
    QTest::addColumn<QString>("przed");
    QTest::addColumn<int>("pozycja");
    QTest::addColumn<QString>("wklejony");
    QTest::addColumn<QString>("po");
    QTest::newRow("typed at the end") << QStringLiteral("abcdefghij") << 10 << QString() << QStringLiteral("abcdefghijXY");
    QTest::newRow("pasted at the end") << QStringLiteral("abcdefghij") << 10 << QStringLiteral("123456")
                                       << QStringLiteral("abcdefghij12");
    // Pasted in the middle: the inserted text is cut, the text after it stays whole.
    QTest::newRow("pasted in the middle") << QStringLiteral("abcdefghij") << 2 << QStringLiteral("1234")
                                          << QStringLiteral("ab12cdefghij");
    QTest::newRow("room enough") << QStringLiteral("abc") << 3 << QStringLiteral("\n12")
                                 << QStringLiteral("abc\n12");
}

// A multi-line box bound to Text(12): what is inserted beyond the field's size is left out where it was
// inserted.
void TestModSysPola::tekstWielowierszowy()
{
    QFETCH(QString, przed);
    QFETCH(int, pozycja);
    QFETCH(QString, wklejony);
    QFETCH(QString, po);
    QWidget okno;
    auto* uwagi = new QPlainTextEdit(&okno);
    PolaWiaz(m_db, QStringLiteral("swkom"), {{uwagi, "Uwagi"}});
    uwagi->setPlainText(przed);
    QTextCursor c = uwagi->textCursor();
    c.setPosition(pozycja);
    uwagi->setTextCursor(c);
    if (wklejony.isEmpty()) {
        QTest::keyClicks(uwagi, QStringLiteral("XYZ"));
    } else {
        QGuiApplication::clipboard()->setText(wklejony);
        uwagi->paste();
    }
    QCOMPARE(uwagi->toPlainText(), po);
}

// Locking makes every input unchangeable and leaves lists and buttons; unlocking opens exactly what it
// locked: an input locked for another reason before stays as it was.
void TestModSysPola::edycjaPrzelacza()
{
    QWidget okno;
    auto* tekst = new QLineEdit(&okno);
    auto* klucz = new QLineEdit(&okno);
    klucz->setReadOnly(true);
    auto* notatki = new QPlainTextEdit(&okno);
    auto* click = new VorClick(&okno);
    auto* combo = new VorCombo(&okno);
    auto* zestaw = new VorCombo(&okno);
    zestaw->setEnabled(false);
    auto* pole = new QCheckBox(&okno);
    auto* lista = new QTreeWidget(&okno);
    auto* przycisk = new QPushButton(&okno);
    for (int i = 0; i < 2; ++i) {
        FormEdycjaUstaw(&okno, false);
        QTest::keyClicks(tekst, QStringLiteral("x"));
        QTest::keyClicks(notatki, QStringLiteral("x"));
        QTest::keyClicks(click->Edit(), QStringLiteral("x"));
        QVERIFY(tekst->text().isEmpty() && notatki->toPlainText().isEmpty() && click->Text().isEmpty());
        QVERIFY(!combo->isEnabled() && !pole->isEnabled());
        QVERIFY(lista->isEnabled() && przycisk->isEnabled() && click->Button()->isEnabled());

        FormEdycjaUstaw(&okno, true);
        QVERIFY(!tekst->isReadOnly() && !notatki->isReadOnly() && !click->Edit()->isReadOnly());
        QVERIFY(combo->isEnabled() && pole->isEnabled());
        QVERIFY(klucz->isReadOnly());
        QVERIFY(!zestaw->isEnabled());
    }
    FormEdycjaUstaw(&okno, true);
    QVERIFY(klucz->isReadOnly() && !zestaw->isEnabled());
}

QTEST_MAIN(TestModSysPola)
#include "tst_ModSysPola.moc"
