/*
 * Test helpers create databases through the creator, optionally set a password on them, read and
 * rewrite the "KV" version row, and fill tables from a recursive counter. SelektorTest keeps its
 * items and the selected index in memory. KonserwacjaTest replaces the maintenance hook for its
 * whole lifetime and records each call as a string. HasloSkrypt answers password dialogs from a
 * queue through its ModalDriver.
 */
#include "BazyFixture.h"

#include "Strukton.h"
#include "dlgBazaHaslo.h"
#include "jet/dao/DBEngine.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

QString BazaUtworz(const QString& sciezka, SchemaWersja wersja, const QString& haslo)
{
    StruktonUtworz(sciezka, wersja);
    // With an empty password the file is left without one; otherwise the empty current password is
    // replaced by haslo.
    if (!haslo.isEmpty()) {
        jet::Database db = jet::DBEngine::OpenDatabase(sciezka, true);
        db.NewPassword(QString(), haslo);
        db.Close();
    }
    return sciezka;
}

void BazaWypelnij(jet::Database& db, const char* sql, int n)
{
    // The counter is put in front so that sql can select from c, and n is bound to the ?; with
    // n=3, c yields 1, 2 and 3.
    db.Execute(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) ") +
            QString::fromUtf8(sql),
        {n});
}

std::optional<SchemaWersja> BazaWersja(const QString& sciezka, const QString& haslo)
{
    jet::Database db = jet::DBEngine::OpenDatabase(sciezka, false, true, haslo);
    std::optional<SchemaWersja> wersja = StruktonWersja(db);
    db.Close();
    return wersja;
}

void BazaWersjaUstaw(const QString& sciezka, SchemaWersja wersja)
{
    jet::Database db = jet::DBEngine::OpenDatabase(sciezka);
    db.Execute(QStringLiteral("UPDATE dbprg SET VerMajor = ?, VerMinor = ? WHERE Indprg = 'KV'"),
               {wersja.Major, wersja.Minor});
    db.Close();
}

void SelektorTest::SetValue(const QString& value)
{
    // Every call is recorded with the current block state, even when nothing matches. When no item
    // matches, indeks ends at -1; when several match, the last one wins.
    wybory.append({value, blokada});
    indeks = -1;
    for (int i = 0; i < pozycje.size(); ++i)
        if (pozycje.at(i).second == value)
            indeks = i;
}

void SelektorTest::SetText(const QString& text)
{
    indeks = -1;
    // The last matching text wins, and unlike SetValue this call is not recorded.
    for (int i = 0; i < pozycje.size(); ++i)
        if (pozycje.at(i).first == text)
            indeks = i;
}

QStringList SelektorTest::teksty() const
{
    QStringList t;
    for (const auto& p : pozycje)
        t << p.first;
    return t;
}

// The destructor restores the previous hook, so instances must be destroyed in reverse order of
// creation.
KonserwacjaTest::KonserwacjaTest() : m_poprzednia(BazaKonserwacjaSet(this)) {}

KonserwacjaTest::~KonserwacjaTest()
{
    BazaKonserwacjaSet(m_poprzednia);
}

void KonserwacjaTest::BaseDefrag(const QString& sciezka, const QString& haslo, bool wymus)
{
    // For example ("a.mdb", "x", true) is recorded as "Defrag|a.mdb|x|wymus".
    wywolania
        << QStringLiteral("Defrag|%1|%2%3").arg(sciezka, haslo, wymus ? QStringLiteral("|wymus") : QString());
}

void KonserwacjaTest::BaseArchiw(const QString& sciezka, const QString& haslo, bool wymus)
{
    wywolania
        << QStringLiteral("Archiw|%1|%2%3").arg(sciezka, haslo, wymus ? QStringLiteral("|wymus") : QString());
}

HasloSkrypt::HasloSkrypt()
{
    m_modal.other = [this](QWidget* okno) {
        auto* dlg = qobject_cast<dlgBazaHaslo*>(okno);
        // Returning false leaves the window to the driver's other handling.
        if (!dlg || odpowiedzi.empty()) {
            nieoczekiwane << okno->objectName();
            return false;
        }
        opisy << dlg->txtOpis()->text();
        // The hook runs before the answer is taken from the queue.
        if (przyPytaniu)
            przyPytaniu();
        const std::optional<QString> odp = odpowiedzi.front();
        odpowiedzi.pop_front();
        if (odp) {
            dlg->txtHaslo()->setText(*odp);
            dlg->cmdOK_Click();
        } else {
            dlg->cmdAnuluj_Click();
        }
        return true;
    };
}
