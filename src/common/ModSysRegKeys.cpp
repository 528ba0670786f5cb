/*
 * Builds the settings-store key paths for the suite's known databases, printer-and-paper margins
 * and reports. It writes and reads their values through the registry-style helpers, and each name
 * passes through RegKeyName before it becomes part of a key. Writes of several values run inside
 * one SettingsStore transaction. Every public routine catches its own failures and reports them
 * with ErrorShow under its own name, so callers get no exception and read routines return what
 * they had.
 */
#include "ModSysRegKeys.h"

#include "ErrorShow.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "SettingsStore.h"

#include <QLocale>

#include <cmath>
#include <utility>

namespace {

QString basesPath()
{
    // Every database key sits under this path; RegBaseKeyPath adds the name through RegKeyName.
    return SuiteKey + QStringLiteral("\\Bazy danych");
}

// The eleven values of a new known database, in the order they are written.
void baseKeySave(const QString& baseName, const QString& filePath)
{
    const QString key = RegBaseKeyPath(baseName);
    // Both dates start empty, "Folder" takes filePath and the copy folder starts as
    // FolderArchiwum.
    const std::pair<const char16_t*, QString> values[] = {
        {u"Folder", filePath},
        {u"Aktywna", QStringLiteral("1")},
        {u"Defragmentacja", QStringLiteral("0")},
        {u"Defragmentacja potwierdz", QStringLiteral("0")},
        {u"Defragmentacja co dni", QStringLiteral("30")},
        {u"Defragmentacja data", QString()},
        {u"Kopia", QStringLiteral("0")},
        {u"Kopia potwierdz", QStringLiteral("0")},
        {u"Kopia co dni", QStringLiteral("3")},
        {u"Kopia data", QString()},
        {u"Kopia folder", FolderArchiwum},
    };
    // The key is created under the current user before its values, all in one transaction.
    SettingsStore::instance().transaction([&] {
        RegKeyCreate(key, RegRoot::CurrentUser);
        for (const auto& [name, value] : values)
            RegSave(key, QString::fromUtf16(name), value);
    });
}

// A stored margin as a 16-bit number: a fraction to the nearest whole number, a half to the even one.
qint16 marginNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The C locale is tried first, then Polish, so both "12.5" and "12,5" read as 12.5.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale(QLocale::Polish, QLocale::Poland).toDouble(t, &ok);
    // Text that is no number, or is infinite, throws error 13.
    if (!ok || !std::isfinite(v))
        throw DzError(13, QStringLiteral("Niezgodność typów"));
    // Under the default rounding mode nearbyint rounds halves to even: 12.5 gives 12, 13.5 gives
    // 14 and 2.4 gives 2.
    const double r = std::nearbyint(v);
    // The range of qint16; for example, "40000" throws error 6 rather than wrapping.
    if (r < -32768.0 || r > 32767.0)
        throw DzError(6, QStringLiteral("Przepełnienie"));
    return qint16(r);
}

} // namespace

QString RegBaseKeyPath(const QString& baseName)
{
    return basesPath() + u'\\' + RegKeyName(baseName);
}

QString RegPrintKeyPath(const QString& printer, const QString& paper)
{
    return SuiteKey + QStringLiteral("\\Drukarki\\") + RegKeyName(printer) + u'\\' + RegKeyName(paper);
}

QString RegReportKeyPath(const QString& report)
{
    return SuiteKey + QStringLiteral("\\Raporty\\") + RegKeyName(report);
}

void RegBaseKeySave(const QString& baseName, const QString& filePath)
{
    try {
        baseKeySave(baseName, filePath);
    } catch (...) {
        ErrorShow(QStringLiteral("RegBaseKeySave"));
    }
}

void RegBaseKeyRename(const QString& oldName, const QString& newName, const QString& filePath)
{
    try {
        const QString oldKey = RegBaseKeyPath(oldName);
        // True when the two names differ only in what foldName ignores, such as letter case, so
        // both paths name one key.
        const bool sameKey = SettingsStore::foldName(oldName) == SettingsStore::foldName(newName);
        const QString replicaDefault = FolderArchiwum;
        // Each value is read with the default beside it, so a value missing under the old key is
        // written to the new key as that default.
        const std::pair<const char16_t*, QString> carried[] = {
            {u"Aktywna", QStringLiteral("1")},
            {u"Defragmentacja", QStringLiteral("0")},
            {u"Defragmentacja potwierdz", QStringLiteral("0")},
            {u"Defragmentacja co dni", QStringLiteral("30")},
            {u"Kopia", QStringLiteral("0")},
            {u"Kopia potwierdz", QStringLiteral("0")},
            {u"Kopia co dni", QStringLiteral("3")},
            {u"Kopia folder", FolderArchiwum},
            {u"Replika", replicaDefault},
            {u"Replika folder", replicaDefault},
            {u"Replika aktualizacja", replicaDefault},
            {u"Replika aktualizacja potwierdz", replicaDefault},
            {u"Replika zapis", replicaDefault},
            {u"Replika zapis potwierdz", replicaDefault},
            {u"Replika otworz", replicaDefault},
        };
        auto deleteOld = [&] {
            // A delete that reports failure is an error only while the old key still exists.
            if (!RegKeyDeleteTree(basesPath(), oldName) && RegKeyExists(oldKey))
                throw DzError(75, QStringLiteral("Nie można usunąć klucza bazy \"%1\".").arg(oldName));
        };
        // One transaction: a failure anywhere leaves the old key as it was and no new key.
        SettingsStore::instance().transaction([&] {
            // Read everything first: with a name that differs only in letter case the old key is the new one.
            QList<std::pair<QString, QString>> values;
            for (const auto& [name, def] : carried)
                values.append({QString::fromUtf16(name), RegRead(oldKey, QString::fromUtf16(name), def)});
            // The dates and the daily-copy switch go along only when they are there.
            for (const char16_t* name : {u"Defragmentacja data", u"Kopia data", u"Kopia dzienna"}) {
                const QVariant v = RegValueGet(oldKey, QString::fromUtf16(name));
                if (v.isValid())
                    values.append({QString::fromUtf16(name), v.toString()});
            }
            // With the same key, the key is deleted before the new values go in, because deleting
            // afterwards would remove what was just written.
            if (sameKey)
                deleteOld();
            // Writes the eleven starting values with filePath, and the carried values then
            // overwrite them.
            baseKeySave(newName, filePath);
            const QString newKey = RegBaseKeyPath(newName);
            for (const auto& [name, value] : std::as_const(values))
                RegSave(newKey, name, value);
            // With a different key, the old one is deleted only after the new one is complete.
            if (!sameKey)
                deleteOld();
        });
    } catch (...) {
        ErrorShow(QStringLiteral("RegBaseKeyRename"));
    }
}

void RegPrintKeySave(const QString& printer, const QString& paper, qint16 standard, qint16 top, qint16 bottom,
                     qint16 left)
{
    try {
        const QString key = RegPrintKeyPath(printer, paper);
        SettingsStore::instance().transaction([&] {
            RegKeyCreate(key, RegRoot::CurrentUser);
            RegSave(key, QStringLiteral("Standard"), QString::number(standard));
            RegSave(key, QStringLiteral("Margines gorny"), QString::number(top));
            RegSave(key, QStringLiteral("Margines dolny"), QString::number(bottom));
            RegSave(key, QStringLiteral("Margines lewy"), QString::number(left));
        });
    } catch (...) {
        ErrorShow(QStringLiteral("RegPrintKeySave"));
    }
}

bool RegPrintKeyRead(const QString& printer, const QString& paper, qint16& standard, qint16& top,
                     qint16& bottom, qint16& left)
{
    bool existed = false;
    try {
        const QString key = RegPrintKeyPath(printer, paper);
        // Taken before any read and returned even when a read fails.
        existed = RegKeyExists(key);
        // A missing value reads as its default, so a printer and paper never saved get the default
        // margins and False.
        standard =
            marginNumber(RegRead(key, QStringLiteral("Standard"), QString::number(RegPrintStandardDomyslny)));
        top = marginNumber(
            RegRead(key, QStringLiteral("Margines gorny"), QString::number(RegPrintGornyDomyslny)));
        bottom = marginNumber(
            RegRead(key, QStringLiteral("Margines dolny"), QString::number(RegPrintDolnyDomyslny)));
        left = marginNumber(
            RegRead(key, QStringLiteral("Margines lewy"), QString::number(RegPrintLewyDomyslny)));
    } catch (...) {
        // Outputs read before the failure keep their new values; the rest keep what the caller
        // passed in.
        ErrorShow(QStringLiteral("RegPrintKeyRead"));
    }
    return existed;
}

void RepReportKeySave(const QString& report, const QString& valueName, const QString& text)
{
    try {
        const QString key = RegReportKeyPath(report);
        // Only one value is written, so there is no transaction; the key is created first.
        RegKeyCreate(key, RegRoot::CurrentUser);
        RegSave(key, valueName, text);
    } catch (...) {
        ErrorShow(QStringLiteral("RepReportKeySave"));
    }
}

QString RegReportKeyRead(const QString& report, const QString& valueName)
{
    try {
        return RegRead(RegReportKeyPath(report), valueName, QString());
    } catch (...) {
        // A failure and a missing value both give an empty text.
        ErrorShow(QStringLiteral("RegReportKeyRead"));
        return QString();
    }
}
