#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace jet::detail {

// Keeps what a read-only shared mapping of a file holds in memory under a bound. Each page read counts
// in the process's memory until it is given back: the stretches read since the last release are
// counted (in 64 kB, what the kernel maps around a page it faults in), and past the bound the whole
// mapping is given back. The kernel maps its pages again from its cache when they are read; pointers into
// the mapping stay valid and read the same bytes.
class MapBound
{
public:
    // The bound on the bytes a mapping keeps.
    static constexpr qint64 kBound = qint64(32) << 20;

    explicit MapBound(qint64 bound = kBound) : m_bound(bound) {}

    void reset(const uchar* base, qint64 size);
    // Counts a read of len bytes at offset at.
    void read(qint64 at, qint64 len) const
    {
        const std::size_t first = std::size_t(at >> kShift);
        const std::size_t last = std::size_t((at + len - 1) >> kShift);
        if (last < m_read.size() && m_read[first] && m_read[last])
            return;
        mark(first, last);
    }
    // How often the mapping was given back.
    int releases() const { return m_releases; }

private:
    static constexpr int kShift = 16;
    void mark(std::size_t first, std::size_t last) const;

    qint64 m_bound;
    const uchar* m_base = nullptr;
    qint64 m_size = 0;
    mutable std::vector<bool> m_read; // per stretch: read since the last release
    mutable std::size_t m_count = 0;
    mutable int m_releases = 0;
    mutable bool m_off = false; // the kernel refused a release: the pages stay
};

} // namespace jet::detail
