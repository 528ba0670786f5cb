#pragma once

#include <QSet>
#include <deque>
#include <functional>

// The selected rows of a data grid as a list of bookmarks in the order in which they were selected. A
// bookmark stands in the list at most once.
class GridSelBookmarks
{
public:
    int Count() const { return static_cast<int>(m_order.size()); }
    // Bookmark at a position of the list (from 0); -1 outside the list.
    int Item(int index) const;
    // Appends a bookmark; a bookmark already in the list keeps its place.
    void Add(int bookmark);
    // Appends the bookmarks first to last in that order (those already listed keep their places).
    void AddRange(int first, int last);
    // Removes the entry at a position of the list.
    void Remove(int index);
    void Clear();
    bool Contains(int bookmark) const { return m_set.contains(bookmark); }
    const std::deque<int>& items() const { return m_order; }

private:
    friend class DataGrid;
    void removeBookmark(int bookmark);
    std::deque<int> m_order;
    QSet<int> m_set;
    std::function<void()> m_changed;
};
