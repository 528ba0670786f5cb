#include "ModSysBazaStrony.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModSysProgress.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysStatus.h"
#include "MousePointer.h"
#include "jet/DBEngine.h"
#include "jet/Database.h"
#include "jet/FileLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

QString kluczGlowny()
{
    return (ProgramKey.isEmpty() ? SuiteKey : ProgramKey) + QStringLiteral("\\Sprawdzanie stron");
}

// One key for each file, named after its resolved path (key names ignore case, paths do not).
QString kluczPliku(const QString& sciezka)
{
    const QByteArray sciezkaPelna = jet::FileLock::realPath(sciezka).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(sciezkaPelna, QCryptographicHash::Sha1).toHex());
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
    return RegValueGet(kluczGlowny() + QLatin1Char('\\') + kluczPliku(sciezka), QStringLiteral("Powod"))
        .toString();
}

void BazaStronyPowodUstaw(const QString& sciezka, const QString& powod)
{
    const QString klucz = kluczPliku(sciezka);
    try {
        if (powod.isEmpty()) {
            if (RegKeyExists(kluczGlowny() + QLatin1Char('\\') + klucz))
                RegKeyDelete(kluczGlowny(), klucz);
            return;
        }
        const QString pelny = kluczGlowny() + QLatin1Char('\\') + klucz;
        RegSave(pelny, QStringLiteral("Plik"), jet::FileLock::realPath(sciezka));
        RegSave(pelny, QStringLiteral("Powod"), powod);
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
    bool cala = false;
    try {
        cala = db.CheckPages(limit, [](int gotowe, int wszystkie) {
            if (gotowe == 0)
                ProgressStart(0, wszystkie);
            ProgressPozycja = gotowe;
            ProgressStep();
            // The bar is painted between tables; the user's input waits until the check ends.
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

void BazaStronyDziennikiUstaw()
{
    jet::DBEngine::SetLogCheck(limitMs(), [](qint64 gotowe, qint64 wszystkie) {
        const int n = int(std::min<qint64>(wszystkie, std::numeric_limits<int>::max()));
        if (gotowe == 0) {
            status(QStringLiteral("Sprawdzanie dziennika zmian leżącego obok bazy... (proszę czekać)"));
            ProgressStart(0, n);
        }
        ProgressPozycja = int(std::min<qint64>(gotowe, n));
        ProgressStep();
        if (gotowe >= wszystkie) {
            ProgressEnd();
            status(QString());
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}
