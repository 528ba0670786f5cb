#include "ModSysBazaStrony.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysProgress.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/files/FileLock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

#include <sys/stat.h>

namespace {

QString kluczGlowny()
{
    return (ProgramKey.isEmpty() ? SuiteKey : ProgramKey) + QStringLiteral("\\Sprawdzanie stron");
}

// The record of a file's reason in the settings store, where the file itself cannot keep its mark: one key
// named after its resolved path (key names ignore case, paths do not), one after its identity (device and
// inode), so that a rename or a hard link still finds it ("" when the file is not there).
QString kluczSciezki(const QString& sciezka)
{
    const QByteArray sciezkaPelna = jet::FileLock::realPath(sciezka).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(sciezkaPelna, QCryptographicHash::Sha1).toHex());
}

QString kluczTozsamosci(const QString& sciezka)
{
    struct stat st;
    if (::stat(QFile::encodeName(sciezka).constData(), &st) != 0)
        return QString();
    const QByteArray tozsamosc = QByteArrayLiteral("plik:") + QByteArray::number(quint64(st.st_dev)) + ':' +
                                 QByteArray::number(quint64(st.st_ino));
    return QString::fromLatin1(QCryptographicHash::hash(tozsamosc, QCryptographicHash::Sha1).toHex());
}

QStringList kluczePliku(const QString& sciezka)
{
    QStringList klucze{kluczSciezki(sciezka)};
    if (const QString t = kluczTozsamosci(sciezka); !t.isEmpty())
        klucze << t;
    return klucze;
}

// The reasons as the file's mark gives them.
const QStringList& znaczniki()
{
    static const QStringList z{BazaStronyPowody::Uszkodzenie, BazaStronyPowody::Niedokonczone,
                               BazaStronyPowody::NieZamknieta};
    return z;
}

QString powodZnacznika(int znacznik)
{
    return znacznik >= 1 && znacznik <= znaczniki().size() ? znaczniki().at(znacznik - 1) : QString();
}

QString powodZapisany(const QString& sciezka)
{
    for (const QString& klucz : kluczePliku(sciezka)) {
        const QString powod =
            RegValueGet(kluczGlowny() + QLatin1Char('\\') + klucz, QStringLiteral("Powod")).toString();
        if (!powod.isEmpty())
            return powod;
    }
    return QString();
}

int limitMs()
{
    bool ok = false;
    const int ms = RegValueGet(ProgramKey, BazaStronyLimitNazwa).toString().toInt(&ok);
    return ok && ms > 0 ? ms : BazaStronyLimitDomyslny;
}

void status(const QString& text)
{
    IgnoreErrors("the status bar may be missing", [&] { StatusText(text); });
}

} // namespace

QString BazaStronyPowod(const QString& sciezka)
{
    if (const QString powod = powodZapisany(sciezka); !powod.isEmpty())
        return powod;
    return powodZnacznika(jet::DBEngine::CheckMark(sciezka));
}

QString BazaStronyPowod(const QString& sciezka, const jet::Database& db)
{
    if (const QString powod = powodZapisany(sciezka); !powod.isEmpty())
        return powod;
    int znacznik = 0;
    IgnoreErrors("a header that cannot be read gives no mark; the check finds the damage",
                 [&] { znacznik = db.CheckMark(); });
    return powodZnacznika(znacznik);
}

void BazaStronyPowodUstaw(const QString& sciezka, const QString& powod, bool doPliku)
{
    const QStringList klucze = kluczePliku(sciezka);
    // The mark goes into the file (a file left open is told by what lies beside it at every opening);
    // the settings store keeps the reason only where the file cannot take it or is not to be written.
    bool wPliku = false;
    if (powod != BazaStronyPowody::NieZamknieta && (doPliku || powod.isEmpty())) {
        try {
            jet::DBEngine::SetCheckMark(sciezka, int(znaczniki().indexOf(powod) + 1));
            wPliku = true;
        } catch (...) {
            ErrIgnore(powod.isEmpty()
                          ? "a mark that cannot be cleared repeats the check at the next opening"
                          : "the settings store keeps the reason of a file that cannot be written");
        }
    }
    try {
        if (powod.isEmpty() || wPliku) {
            QStringList doUsuniecia = klucze;
            // The file's record under its identity names the path it was kept at: that goes too.
            if (klucze.size() > 1) {
                const QString byla =
                    RegValueGet(kluczGlowny() + QLatin1Char('\\') + klucze.last(), QStringLiteral("Plik"))
                        .toString();
                if (!byla.isEmpty())
                    doUsuniecia << kluczSciezki(byla);
            }
            for (const QString& klucz : std::as_const(doUsuniecia))
                if (RegKeyExists(kluczGlowny() + QLatin1Char('\\') + klucz))
                    RegKeyDelete(kluczGlowny(), klucz);
            return;
        }
        for (const QString& klucz : klucze) {
            const QString pelny = kluczGlowny() + QLatin1Char('\\') + klucz;
            RegSave(pelny, QStringLiteral("Plik"), jet::FileLock::realPath(sciezka));
            RegSave(pelny, QStringLiteral("Powod"), powod);
        }
    } catch (...) {
        ErrorShow(QStringLiteral("BazaStronyPowodUstaw"));
    }
}

bool BazaStronySprawdz(const jet::Database& db, const QString& sciezka)
{
    const QString plik = QFileInfo(sciezka).fileName();
    const int limit = limitMs();
    MousePointerBusy();
    status(QStringLiteral("Sprawdzanie bazy: ") + plik + QStringLiteral("... (proszę czekać)"));
    // The text and the empty bar are painted before the first page is read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool cala = false;
    try {
        int zakres = -1;
        cala = db.CheckPages(limit, [&zakres](int gotowe, int wszystkie) {
            if (wszystkie != zakres) {
                zakres = wszystkie;
                ProgressStart(0, wszystkie);
            }
            ProgressPozycja = gotowe;
            ProgressStep();
            // The bar is painted as the pages are read; the user's input waits until the check ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        ProgressEnd();
        status(QString());
        throw;
    }
    ProgressEnd();
    status(QString());
    if (cala) {
        BazaStronyPowodUstaw(sciezka, QString());
        return true;
    }
    BazaStronyPowodUstaw(sciezka, BazaStronyPowody::Niedokonczone);
    MousePointerDefault();
    Desktop().MsgBox(
        QStringLiteral("Sprawdzanie bazy: ") + QDir::toNativeSeparators(sciezka) +
            QStringLiteral(" nie zostało ukończone w wyznaczonym czasie (%1 s), więc nie wiadomo, czy baza "
                           "jest uszkodzona. Baza zostanie otwarta, a sprawdzanie zostanie powtórzone przy "
                           "jej następnym otwarciu. Bazę można też naprawić poleceniem Napraw (menu Baza).")
                .arg((limit + 999) / 1000),
        Msg::OK | Msg::Exclamation, QStringLiteral("Sprawdzanie bazy"));
    return false;
}

namespace {

// The window of a reading's progress: made by the first step, closed and deleted at once by the step that
// ends the reading or by the question, never later from another window's event loop.
QPointer<QProgressDialog>& oknoOdczytu()
{
    static QPointer<QProgressDialog> okno;
    return okno;
}

void oknoOdczytuZamknij()
{
    QProgressDialog* okno = oknoOdczytu();
    oknoOdczytu() = nullptr;
    if (!okno)
        return;
    okno->hide();
    delete okno;
    status(QString());
}

} // namespace

bool BazaStronyDziennikPostep(qint64 gotowe, qint64 wszystkie)
{
    const int n = 1000;
    const int pozycja = wszystkie > 0 ? int(std::clamp<qint64>(gotowe, 0, wszystkie) * n / wszystkie) : n;
    QPointer<QProgressDialog>& okno = oknoOdczytu();
    if (!okno) {
        okno = new QProgressDialog(
            QStringLiteral("Odczytywanie bazy bez dziennika zmian leżącego obok niej i razem z nim, "
                           "sprawdzanie obu odczytów i porównywanie ich..."),
            QStringLiteral("Przerwij"), 0, n, QApplication::activeWindow());
        okno->setObjectName(QStringLiteral("frmDziennikOdczyt"));
        okno->setWindowTitle(QStringLiteral("Dziennik zmian"));
        okno->setWindowModality(Qt::ApplicationModal);
        okno->setMinimumDuration(500);
        okno->setAutoClose(false);
        okno->setAutoReset(false);
        okno->setValue(0);
        status(QStringLiteral("Odczytywanie bazy razem z dziennikiem zmian... (proszę czekać)"));
    }
    okno->setValue(pozycja);
    QCoreApplication::processEvents();
    const bool dalej = okno && !okno->wasCanceled();
    if (gotowe >= wszystkie || !dalej)
        oknoOdczytuZamknij();
    return dalej;
}

jet::LogReading BazaStronyDziennikPytanie(const jet::LogChanges& zmiany)
{
    // The progress window is gone before the question is shown.
    oknoOdczytuZamknij();
    MousePointerDefault();
    const int domyslna = zmiany.byDefault == jet::LogReading::WithLog ? Msg::Default1 : Msg::Default2;
    return Desktop().MsgBox(DziennikPytanieTekst(zmiany), Msg::YesNo | Msg::Question | domyslna,
                            QStringLiteral("Dziennik zmian")) == MsgAnswer::Yes
               ? jet::LogReading::WithLog
               : jet::LogReading::Alone;
}

void BazaStronyDziennikiUstaw()
{
    // The reading of a file with a log of unknown origin beside it: a window with its progress and
    // Przerwij, shown while it lasts. The reading has no time limit: the user stops it.
    jet::DBEngine::SetLogCheck(BazaStronyDziennikPostep);
    // A log of unknown origin is applied when the user, shown both readings checked and what it changes,
    // takes it.
    jet::DBEngine::SetLogQuestion(BazaStronyDziennikPytanie);
}
