#pragma once

#include <QHashFunctions>
#include <QtGlobal>

namespace jet {

// Marks one record of one recordset; stays valid while the record exists in that recordset.
class Bookmark
{
public:
    Bookmark() = default;
    explicit Bookmark(qint64 id) : m_id(id) {}

    bool isValid() const { return m_id >= 0; }
    qint64 id() const { return m_id; }

    bool operator==(const Bookmark& o) const { return m_id == o.m_id; }
    bool operator!=(const Bookmark& o) const { return m_id != o.m_id; }
    bool operator<(const Bookmark& o) const { return m_id < o.m_id; }

private:
    qint64 m_id = -1;
};

inline size_t qHash(const Bookmark& b, size_t seed = 0)
{
    return ::qHash(b.id(), seed);
}

} // namespace jet
