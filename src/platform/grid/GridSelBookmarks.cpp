/*
 * Keeps the selection both as a deque in selection order and as a set for membership, changing the
 * two together so they hold the same bookmarks; a change that alters the list calls m_changed
 * once, if set, and calls that change nothing stay silent.
 */
#include "GridSelBookmarks.h"

#include <algorithm>

int GridSelBookmarks::Item(int index) const
{
    if (index < 0 || index >= Count())
        return -1;
    return m_order[static_cast<size_t>(index)];
}

void GridSelBookmarks::Add(int bookmark)
{
    if (bookmark < 0 || m_set.contains(bookmark))
        return;
    m_set.insert(bookmark);
    m_order.push_back(bookmark);
    if (m_changed)
        m_changed();
}

void GridSelBookmarks::AddRange(int first, int last)
{
    bool added = false;
    // The start is raised to 0, a range with first above last adds nothing, and one notification
    // covers the whole range.
    for (int bookmark = std::max(0, first); bookmark <= last; ++bookmark) {
        if (m_set.contains(bookmark))
            continue;
        m_set.insert(bookmark);
        m_order.push_back(bookmark);
        added = true;
    }
    if (added && m_changed)
        m_changed();
}

void GridSelBookmarks::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_set.remove(m_order[static_cast<size_t>(index)]);
    m_order.erase(m_order.begin() + index);
    if (m_changed)
        m_changed();
}

void GridSelBookmarks::removeBookmark(int bookmark)
{
    if (!m_set.contains(bookmark))
        return;
    m_set.remove(bookmark);
    // find cannot miss here, as the set and the deque hold the same bookmarks.
    m_order.erase(std::find(m_order.begin(), m_order.end(), bookmark));
    if (m_changed)
        m_changed();
}

void GridSelBookmarks::Clear()
{
    if (m_order.empty())
        return;
    m_order.clear();
    m_set.clear();
    if (m_changed)
        m_changed();
}
