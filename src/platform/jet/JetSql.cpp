#include "JetSql.h"

namespace jet {

QString TranslateSql(const QString& jetSql)
{
    return jetSql;
}

int ComparePolish(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

bool LikeMatch(const QString& text, const QString& pattern)
{
    return text == pattern;
}

QString DateToStorage(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime DateFromStorage(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace jet
