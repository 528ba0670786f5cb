// What the tests of the database file commands share: a company database open through the selector
// double, the scripted desktop and the errors reported.
#pragma once

#include "../../support/BazaUcieta.h"
#include "BazyFixture.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "KonserwacjaFixture.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazyLista.h"
#include "ModSysForm.h"
#include "ModSysKonserwacja.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "TestFileSystem.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QCloseEvent>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

// Per-test state for the database file command tests. ustaw must run before each test and sprzataj
// after it, because sprzataj restores the handler saved in m_poprzedni and deletes the window and
// desktop that ustaw allocated.
class PlikBazyFixture : public QObject
{
protected:
    // Creates and opens the package registry key and points FolderPakiet at the structure folder.
    // It must run once before any ustaw.
    void pakiet();   // once per test program
    void ustaw();    // before each test
    void sprzataj(); // after each test
    QString sciezka(const QString& nazwa) const { return m_dir->filePath(nazwa); }
    QStringList teksty() const;
    // The one untouched copy a repair of the database left, beside it; empty unless there is exactly
    // one there and none in the work folder.
    QString jedynaKopia(const QString& baza) const;
    void otworz(const QString& plik, const QString& haslo = QString());

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    // m_bledy and m_numery grow in step: each reported error appends its procedure to one and its
    // number to the other, so index i of both lists describes the same error.
    QStringList m_bledy;
    QList<long> m_numery;
    ErrorHandler m_poprzedni;
    SelektorTest m_cmb;
    QString m_baza;
    QString m_robocze;
    QString m_archiwum;
};

inline void PlikBazyFixture::pakiet()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    FolderPakiet = QStringLiteral(DZ_STRUKTON_DIR);
}

inline void PlikBazyFixture::ustaw()
{
    // A fresh temporary folder for each test, so files a command leaves behind never reach the
    // next test.
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_numery.clear();
    // Reported errors are collected instead of shown. The returned previous handler is kept so
    // that sprzataj can reinstall it.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo& e) {
        m_bledy << proc;
        m_numery << e.Number;
    });
    m_robocze = sciezka(QStringLiteral("robocze"));
    m_archiwum = sciezka(QStringLiteral("archiwum"));
    QDir().mkpath(m_robocze);
    QDir().mkpath(m_archiwum);
    QDir().mkpath(sciezka(QStringLiteral("Firma")));
    // The work and archive folders point into the temporary folder before any command runs, so
    // copies and repair leftovers stay in that folder.
    FolderRoboczy = m_robocze;
    FolderArchiwum = m_archiwum;
    // The folder bears the database's name: a rename changes only the file name.
    m_baza = KonserwacjaBaza(sciezka(QStringLiteral("Firma/Firma.mdb")));
    // Every registered database is removed before only "Firma" is registered, so entries from
    // earlier tests cannot appear in lists.
    RegKeyDeleteTree(SuiteKey, QStringLiteral("Bazy danych"));
    RegBaseKeySave(QStringLiteral("Firma"), m_baza);
    otworz(m_baza);
}

inline void PlikBazyFixture::otworz(const QString& plik, const QString& haslo)
{
    // The database list and the selector are replaced by a single entry. Its label is the file
    // name without its last extension, e.g. "Firma" for ".../Firma/Firma.mdb".
    BazaLista.clear();
    BazaLista.append(KonserwacjaWpis(plik, haslo));
    m_cmb = SelektorTest();
    m_cmb.pozycje = {{QFileInfo(plik).completeBaseName(), plik}};
    m_cmb.indeks = 0;
    // On failure, QVERIFY records the failure and returns from otworz only; the calling test goes
    // on.
    QVERIFY(BaseConnect(plik, haslo));
}

inline void PlikBazyFixture::sprzataj()
{
    KonserwacjaHookSet(nullptr);
    // This catches a command that left the mouse pointer busy.
    QVERIFY(!MousePointerIsBusy());
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

inline QStringList PlikBazyFixture::teksty() const
{
    QStringList t;
    for (const auto& m : m_desktop->msgBoxes)
        t << m.text;
    return t;
}

inline QString PlikBazyFixture::jedynaKopia(const QString& baza) const
{
    const QFileInfo fi(baza);
    // The pattern matches copies named "<base> przed naprawą <anything>.mdb" in the database's own
    // folder.
    const QString wzor = fi.completeBaseName() + QStringLiteral(" przed naprawą *.mdb");
    const QStringList obok = fi.absoluteDir().entryList({wzor}, QDir::Files);
    // The result is empty when there is no match, when there are several, or when any entry in the
    // work folder contains "przed naprawą".
    if (obok.size() != 1 || !QDir(m_robocze).entryList({QStringLiteral("*przed naprawą*")}).isEmpty())
        return QString();
    return fi.absoluteDir().filePath(obok.first());
}

// Runs one maintenance command of the database menu on the open database (the selector's entry).
inline void polecenie(const QString& nazwa, SelektorTest& cmb, FakeDesktop& desktop, const QString& baza,
                      const QString& folder)
{
    // The answers to each command's dialogs are queued before the call: Yes to confirmations and a
    // fixed path to file dialogs.
    if (nazwa == QLatin1String("Defragmentuj")) {
        desktop.msgAnswers = {MsgAnswer::Yes};
        BaseDefrag(baza, QString(), true);
    } else if (nazwa == QStringLiteral("Utwórz kopię")) {
        desktop.msgAnswers = {MsgAnswer::Yes};
        BaseArchiw(baza, QString(), true);
    } else if (nazwa == QLatin1String("Zapisz jako")) {
        desktop.fileSaveAnswers = {QDir(folder).filePath(QStringLiteral("Nowa"))};
        BaseSaveAs(cmb);
    } else if (nazwa == QLatin1String("Napraw")) {
        desktop.msgAnswers = {MsgAnswer::Yes};
        BaseReapir(cmb);
    } else if (nazwa == QStringLiteral("Zmień nazwę")) {
        // Renaming needs no dialog, because the old and new names are passed directly.
        BaseRename(cmb, baza, QStringLiteral("Firma"), QStringLiteral("Nowa"));
    } else if (nazwa == QStringLiteral("Otwórz kopię")) {
        desktop.fileOpenAnswers = {QDir(folder).filePath(QStringLiteral("Kopia Firma.mdb"))};
        desktop.msgAnswers = {MsgAnswer::Yes};
        BaseFromArchiw(cmb);
    } else {
        // Any name not matched above runs the database check and expects it to report failure.
        QString haslo;
        bool tylkoOdczyt = false;
        QString uzytkownik;
        QVERIFY(!BaseCheck(baza, haslo, tylkoOdczyt, uzytkownik, false, true, true));
    }
}
