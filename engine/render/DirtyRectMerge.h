// The merge of dirty rectangles into a frame's list. A record merges into the first entry, in list
// order, that it contains (the record replaces it), that contains it (the record is dropped) or
// that shares its left and right or its top and bottom (the entry becomes their union); otherwise
// it is appended. The rule compares through the union, which ignores empty rectangles: an empty
// record is dropped by the first non-empty entry, and a non-empty record replaces the first empty
// entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/compat/compat.h"

namespace dirty {

// Whether record r merges into entry e; if so, *merged is the entry's value after it.
bool MergeRule(const RECT& r, const RECT& e, RECT* merged);

// The reference: merges r into list by a scan in list order; returns the index of the entry it
// merged into or was appended as.
std::size_t MergePlain(std::vector<RECT>& list, const RECT& r);

// Merges records into a list with exactly the result of MergePlain one record at a time. Lists
// shorter than indexFrom are scanned; from there on indexes over the list find the first match at a
// cost set by how many entries overlap the record's cells, not by the length of the list.
// Entry indices under 64-bit keys (an entry's left and right, or its top and bottom), in one
// open-addressed table of list heads and one pool of links: no allocation per key.
class CEdgeIndex {
public:
    void Add(std::uint64_t key, std::size_t entry);
    // The smallest entry under key that valid accepts; entries it refuses leave the key's list.
    // npos when there is none.
    template <class Valid>
    std::size_t MinValid(std::uint64_t key, Valid valid);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    struct Link {
        std::size_t entry;
        std::uint32_t next;
    };
    std::size_t Slot(std::uint64_t key) const;
    void Grow();

    std::vector<std::uint64_t> m_keys;
    std::vector<std::uint8_t> m_taken;   // the slot holds a key (its list may have emptied)
    std::vector<std::uint32_t> m_heads;  // the key's first link, or kNone
    std::vector<Link> m_links;
    std::size_t m_used = 0;
};

template <class Valid>
std::size_t CEdgeIndex::MinValid(std::uint64_t key, Valid valid) {
    if (m_keys.empty()) return std::size_t(-1);
    const std::size_t slot = Slot(key);
    if (!m_taken[slot]) return std::size_t(-1);
    std::size_t best = std::size_t(-1);
    std::uint32_t* from = &m_heads[slot];
    while (*from != kNone) {
        Link& link = m_links[*from];
        if (!valid(link.entry)) {
            *from = link.next;  // it changed since and never comes back to this key
            continue;
        }
        if (link.entry < best) best = link.entry;
        from = &link.next;
    }
    return best;
}

class CDirtyRectMerger {
public:
    static constexpr std::size_t kIndexFrom = 128;

    explicit CDirtyRectMerger(std::vector<RECT>& list, std::size_t indexFrom = kIndexFrom)
        : m_list(list), m_indexFrom(indexFrom) {}
    void Add(const RECT& r);

private:
    using MinHeap = std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>>;

    void BuildIndex();
    std::size_t FirstMatch(const RECT& r);
    // Brings the indexes up to entry i, new (before null) or changed from *before.
    void Track(std::size_t i, const RECT* before);

    std::vector<RECT>& m_list;
    std::size_t m_indexFrom;
    bool m_indexed = false;
    std::size_t m_nonEmpty = 0;
    // Indices of entries that were empty, of entries by (left, right) and by (top, bottom) when
    // they took them; an entry that has changed since is skipped when it comes to the top.
    MinHeap m_empty;
    CEdgeIndex m_columns, m_rows;
    // Cells of 2^kCellShift pixels: the entries overlapping each (those over too many cells are
    // wide instead) and the entries whose first top-left corner lies in each.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cover, m_corner;
    std::vector<std::size_t> m_wide;
};

}  // namespace dirty
