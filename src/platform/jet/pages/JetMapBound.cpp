#include "JetMapBound.h"

#include <sys/mman.h>

#include <algorithm>

namespace jet::detail {

void MapBound::reset(const uchar* base, qint64 size)
{
    m_base = base;
    m_size = base ? size : 0;
    m_read.assign(std::size_t((m_size + (qint64(1) << kShift) - 1) >> kShift), false);
    m_count = 0;
    m_releases = 0;
    m_off = false;
}

void MapBound::mark(std::size_t first, std::size_t last) const
{
    if (m_off || m_read.empty())
        return;
    last = std::min(last, m_read.size() - 1);
    std::size_t added = 0;
    for (std::size_t s = first; s <= last; ++s)
        added += m_read[s] ? 0 : 1;
    if (qint64(m_count + added) << kShift > m_bound) {
        // A shared mapping of a file gives its pages back to the page cache, not away: read again,
        // they hold the file's bytes. Where the kernel refuses, the pages stay and the read goes on.
        if (::madvise(const_cast<uchar*>(m_base), std::size_t(m_size), MADV_DONTNEED) != 0) {
            m_off = true;
            return;
        }
        std::fill(m_read.begin(), m_read.end(), false);
        m_count = 0;
        ++m_releases;
    }
    for (std::size_t s = first; s <= last; ++s) {
        if (!m_read[s]) {
            m_read[s] = true;
            ++m_count;
        }
    }
}

} // namespace jet::detail
