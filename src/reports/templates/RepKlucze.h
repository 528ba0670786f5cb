#pragma once

#include <QString>

#include <initializer_list>

// Template keys as the report procedures match them, ignoring case.

// A key of the stem and a number from 1 to ostatni: RepKluczRodziny("rapKVKAR3", "rapKVKAR", 7).
inline bool RepKluczRodziny(const QString& klucz, const char* rdzen, int ostatni)
{
    const QString r = QLatin1String(rdzen);
    if (klucz.size() != r.size() + 1 || !klucz.startsWith(r, Qt::CaseInsensitive))
        return false;
    const int n = klucz.back().digitValue();
    return n >= 1 && n <= ostatni;
}

// One of the keys.
inline bool RepKluczJeden(const QString& klucz, std::initializer_list<const char*> klucze)
{
    for (const char* k : klucze)
        if (klucz.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
