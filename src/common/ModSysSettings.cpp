/*
 * Holds the program's settings as globals and moves them between memory and the settings store. At
 * start RegPakietKeyCreate makes the keys and seeds the parameter cache, then RegPakietKeyOpen
 * reads folders and options. The cache functions need RegPakietKeyCreate first, because cacheFind
 * throws on an empty cache. ParNames and ParValues are parallel lists whose last element is an
 * empty spare that cacheAdd fills and replaces. Entry 0 holds the "Zapisz przy wyjsciu" flag,
 * which decides whether RegParProgSaveAll writes the other entries back at exit.
 */
#include "ModSysSettings.h"

#include "AppInfo.h"
#include "ErrorShow.h"
#include "ModSysRegistry.h"
#include "SettingsStore.h"

const QString SuiteKey = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix");
QString ProgramKey;
QString UserInfoKey;
QString FolderBaza;
QString FolderArchiwum;
QString FolderRoboczy;
QString FolderPomoc;
QString FolderPakiet;
QString FolderRaport;
QString FolderDokumenty;
QString OptPopraw2Click;
QString OptNieZamykaj;
QString OptBezMapi;
QString OptAutoRefresh;
QString FontKartoteka;
QString FontSlownik;
QString RozmiarMdi;
QString UserInfoUzytkownik;
QString UserInfoFirma;
QStringList ParNames;
QStringList ParValues;

namespace {

// Cache positions are 16-bit numbers.
constexpr qsizetype CacheLimit = 32767;

const QString ZapiszPrzyWyjsciu = QStringLiteral("Zapisz przy wyjsciu");

QString programKeyPath()
{
    // RegKeyName keeps a backslash in the title from making a deeper key.
    return SuiteKey + u'\\' + RegKeyName(AppTitle());
}

// The seven folder settings in the order they are read and written.
struct FolderSetting
{
    const char16_t* name;
    QString* state;
};
// Pointers to the globals let the read loop and the write loop share one table; this order is the
// order of the store writes.
const FolderSetting Folders[] = {
    {u"Folder baza", &FolderBaza},           {u"Folder archiwum", &FolderArchiwum},
    {u"Folder roboczy", &FolderRoboczy},     {u"Folder pomoc", &FolderPomoc},
    {u"Folder dokumenty", &FolderDokumenty}, {u"Folder raport", &FolderRaport},
    {u"Folder pakiet", &FolderPakiet},
};

// Position of a cache entry (names compare exactly), or -1. Throws when there is no cache yet.
qsizetype cacheFind(const QString& name)
{
    // A size mismatch is treated like having no cache, since both lists must grow together.
    if (ParNames.isEmpty() || ParNames.size() != ParValues.size())
        throw DzError(9, QStringLiteral("Indeks poza zakresem"));
    // The loop stops before the spare slot, whose empty name must never match.
    for (qsizetype i = 0; i < ParNames.size() - 1; ++i) {
        if (ParNames[i] == name)
            return i;
    }
    return -1;
}

// Stores a new entry in the spare slot and adds a new spare.
void cacheAdd(const QString& name, const QString& value)
{
    // The limit counts the spare, so at most 32766 entries are held: at size 32766 an add still
    // succeeds, and the next one throws.
    if (ParNames.size() >= CacheLimit)
        throw DzError(6, QStringLiteral("Przepełnienie"));
    // The spare becomes the new entry and a fresh spare is appended to each list, keeping both
    // lists the same length.
    ParNames.last() = name;
    ParValues.last() = value;
    ParNames << QString();
    ParValues << QString();
}

// "major.minor.revision", each a plain decimal number.
QString versionText()
{
    const QStringList parts = AppVersion().split(u'.');
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << QString::number(i < parts.size() ? parts[i].trimmed().toInt() : 0);
    return out.join(u'.');
}

} // namespace

void RegPakietKeyCreate()
{
    try {
        // ProgramKey is set already here because the key creation and the RegRead below need it
        // before RegPakietKeyOpen runs.
        ProgramKey = programKeyPath();
        RegKeyCreate(SuiteKey, RegRoot::CurrentUser);
        RegKeyCreate(SuiteKey + QStringLiteral("\\Bazy danych"), RegRoot::CurrentUser);
        RegKeyCreate(SuiteKey + QStringLiteral("\\Filtry"), RegRoot::CurrentUser);
        RegKeyCreate(ProgramKey, RegRoot::CurrentUser);
        RegKeyCreate(SuiteKey + QStringLiteral("\\Raporty"), RegRoot::CurrentUser);
        // The cache is reset to the flag plus the spare, so calling this again drops every cached
        // parameter.
        ParNames = QStringList{ZapiszPrzyWyjsciu, QString()};
        ParValues = QStringList{QString(), QString()};
        // The program key was just created, so a missing flag gets "0" stored in it.
        ParValues[0] = RegRead(ProgramKey, ZapiszPrzyWyjsciu, QStringLiteral("0"));
    } catch (...) {
        ErrorShow(QStringLiteral("RegPakietKeyCreate"));
    }
}

void RegPakietKeyOpen()
{
    try {
        ProgramKey = programKeyPath();
        for (const FolderSetting& f : Folders)
            *f.state = RegRead(ProgramKey, QString::fromUtf16(f.name), *f.state);

        OptPopraw2Click = RegRead(ProgramKey, QStringLiteral("Popraw2Click"), QStringLiteral("1"));
        OptNieZamykaj = RegRead(ProgramKey, QStringLiteral("Nie zamykaj"), QStringLiteral("0"));
        OptBezMapi = RegRead(ProgramKey, QStringLiteral("Bez MAPI"), QStringLiteral("0"));
        OptAutoRefresh = RegRead(ProgramKey, QStringLiteral("Auto Refresh"), QStringLiteral("0"));
        FontKartoteka =
            RegRead(ProgramKey, QStringLiteral("Rozmiar czcionki kartoteki"), QStringLiteral("8"));
        FontSlownik = RegRead(ProgramKey, QStringLiteral("Rozmiar czcionki slownika"), QStringLiteral("8"));
        RozmiarMdi = RegRead(ProgramKey, QStringLiteral("Rozmiar MDI"), QString());

        // The User Info key is never created here. When it is missing, RegRead returns the
        // defaults and stores nothing.
        UserInfoKey = ProgramKey + QStringLiteral("\\User Info");
        UserInfoUzytkownik = RegRead(UserInfoKey, QStringLiteral("Uzytkownik"), UserInfoUzytkownik);
        UserInfoFirma = RegRead(UserInfoKey, QStringLiteral("Firma"), UserInfoFirma);

        // Written on every start, so the store names the version that last opened it.
        RegSave(ProgramKey, QStringLiteral("Wersja"), versionText());
    } catch (...) {
        ErrorShow(QStringLiteral("RegPakietKeyOpen"));
    }
}

void RegPakietKeyWrite(const QHash<const QString*, QString>& nowe)
{
    SettingsStore::instance().transaction([&] {
        // The program key is written first, then the suite key. nowe.value falls back to the
        // in-memory folder when the variable's address is not a key in nowe.
        for (const QString& key : {ProgramKey, SuiteKey}) {
            for (const FolderSetting& f : Folders)
                RegSave(key, QString::fromUtf16(f.name), nowe.value(f.state, *f.state));
        }
    });
}

bool RegPakietKeySave()
{
    try {
        // Called with the empty default hash, so only the in-memory folders are written.
        RegPakietKeyWrite();
        return true;
    } catch (...) {
        ErrorShow(QStringLiteral("RegPakietKeySave"));
        return false;
    }
}

QString RegParProgRead(const QString& name, const QString& defaultText)
{
    try {
        const qsizetype i = cacheFind(name);
        if (i >= 0)
            return ParValues[i];
        // RegRead stores the default when the value is missing. The value is then cached, so later
        // reads of this name never reach the store.
        const QString value = RegRead(ProgramKey, name, defaultText);
        cacheAdd(name, value);
        return value;
    } catch (...) {
        ErrorShow(QStringLiteral("RegParProgRead"));
        return QString();
    }
}

void RegParProgSave(const QString& name, const QString& value)
{
    try {
        const qsizetype i = cacheFind(name);
        // Only memory changes here. The store sees the value through RegParProgSaveAll at exit or
        // through RegParProgWrite.
        if (i >= 0)
            ParValues[i] = value;
        else
            cacheAdd(name, value);
    } catch (...) {
        ErrorShow(QStringLiteral("RegParProgSave"));
    }
}

void RegParProgWrite(const QString& name, const QString& value)
{
    // RegParProgSave reports its own failures, so the store write is still attempted after a
    // failed cache update.
    RegParProgSave(name, value);
    try {
        RegSave(ProgramKey, name, value);
    } catch (...) {
        ErrorShow(QStringLiteral("RegParProgWrite"));
    }
}

void RegParProgSaveAll()
{
    try {
        // The flag is read from the store, not from cache entry 0, so a change made only in the
        // cache does not count.
        if (RegRead(ProgramKey, ZapiszPrzyWyjsciu, QStringLiteral("0")) != u"1")
            return;
        // Starts at 1 to skip the flag and stops before the spare. Each RegSave stands alone, so
        // after a failure midway the earlier entries stay written.
        for (qsizetype i = 1; i < ParNames.size() - 1; ++i)
            RegSave(ProgramKey, ParNames[i], ParValues[i]);
    } catch (...) {
        ErrorShow(QStringLiteral("RegParProgSaveAll"));
    }
}
