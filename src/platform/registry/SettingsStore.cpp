#include "SettingsStore.h"

#include <QDir>
#include <QStandardPaths>

class SettingsStore::Impl
{
public:
    QString path;
};

SettingsStore& SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Deruroraz/settings.db");
}

SettingsStore::SettingsStore() : d(std::make_unique<Impl>()) {}
SettingsStore::~SettingsStore() = default;

void SettingsStore::setPath(const QString& file)
{
    d->path = file;
}

QString SettingsStore::path() const
{
    return d->path.isEmpty() ? defaultPath() : d->path;
}

void SettingsStore::close() {}
void SettingsStore::createKey(const QStringList&) {}
bool SettingsStore::keyExists(const QStringList&)
{
    return false;
}
std::optional<QStringList> SettingsStore::subkeys(const QStringList&)
{
    return std::nullopt;
}
bool SettingsStore::deleteKey(const QStringList&, const QString&)
{
    return false;
}
bool SettingsStore::renameKeyCase(const QStringList&, const QString&)
{
    return false;
}
std::optional<StoredValue> SettingsStore::value(const QStringList&, const QString&)
{
    return std::nullopt;
}
bool SettingsStore::setValue(const QStringList&, const QString&, const StoredValue&)
{
    return false;
}
std::optional<QStringList> SettingsStore::valueNames(const QStringList&)
{
    return std::nullopt;
}
bool SettingsStore::deleteValue(const QStringList&, const QString&)
{
    return false;
}
void SettingsStore::transaction(const std::function<void()>& work)
{
    work();
}
QString SettingsStore::foldName(const QString& name)
{
    return name.toCaseFolded();
}
