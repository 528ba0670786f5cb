#pragma once

#include <QtGlobal>

namespace jet::detail {

// A 32-bit number as SQLite's files store it (big-endian).
inline quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace jet::detail
