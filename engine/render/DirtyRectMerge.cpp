#include "engine/render/DirtyRectMerge.h"

#include "engine/render/RectOps.h"

namespace dirty {

namespace {

constexpr int kCellShift = 5;
// Entries over more cells are wide; records over more are merged by the scan.
constexpr std::int64_t kMaxCells = 64;

std::uint64_t Pair(std::int64_t a, std::int64_t b) {
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

std::int64_t CellOf(LONG v) { return std::int64_t(v) >> kCellShift; }

// The cells a non-empty rectangle overlaps.
struct Cells {
    std::int64_t x0, y0, x1, y1;
    explicit Cells(const RECT& r)
        : x0(CellOf(r.left)), y0(CellOf(r.top)), x1(CellOf(r.right - 1)), y1(CellOf(r.bottom - 1)) {}
    std::int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    bool Has(std::int64_t x, std::int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Whether a contains b, both non-empty.
bool Contains(const RECT& a, const RECT& b) {
    return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}

std::uint64_t CornerCell(const RECT& r) { return Pair(CellOf(r.left), CellOf(r.top)); }

std::size_t ScanFirstMatch(const std::vector<RECT>& list, const RECT& r) {
    RECT merged;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (MergeRule(r, list[i], &merged)) return i;
    return list.size();
}

// The smallest index in heap that valid accepts, dropping those it refuses; npos if none.
template <class Valid>
std::size_t MinValid(std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>>& heap,
                     Valid valid) {
    while (!heap.empty() && !valid(heap.top())) heap.pop();
    return heap.empty() ? std::size_t(-1) : heap.top();
}

}  // namespace

std::size_t CEdgeIndex::Slot(std::uint64_t key) const {
    const std::size_t mask = m_keys.size() - 1;
    std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (m_taken[slot] && m_keys[slot] != key) slot = (slot + 1) & mask;
    return slot;
}

void CEdgeIndex::Grow() {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint8_t> taken;
    std::vector<std::uint32_t> heads;
    keys.swap(m_keys);
    taken.swap(m_taken);
    heads.swap(m_heads);
    const std::size_t capacity = keys.empty() ? 256 : 2 * keys.size();
    m_keys.assign(capacity, 0);
    m_taken.assign(capacity, 0);
    m_heads.assign(capacity, kNone);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!taken[i]) continue;
        const std::size_t slot = Slot(keys[i]);
        m_keys[slot] = keys[i];
        m_taken[slot] = 1;
        m_heads[slot] = heads[i];
    }
}

void CEdgeIndex::Add(std::uint64_t key, std::size_t entry) {
    if (2 * (m_used + 1) > m_keys.size()) Grow();
    const std::size_t slot = Slot(key);
    if (!m_taken[slot]) {
        m_keys[slot] = key;
        m_taken[slot] = 1;
        ++m_used;
    }
    m_links.push_back(Link{entry, m_heads[slot]});
    m_heads[slot] = static_cast<std::uint32_t>(m_links.size() - 1);
}

bool MergeRule(const RECT& r, const RECT& e, RECT* merged) {
    const RECT u = rect::Union(r, e);
    if (rect::IsEmpty(u)) return false;
    if (rect::Equal(u, r)) {
        *merged = r;
    } else if (rect::Equal(u, e)) {
        *merged = e;
    } else if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
        *merged = u;
    } else {
        return false;
    }
    return true;
}

std::size_t MergePlain(std::vector<RECT>& list, const RECT& r) {
    const std::size_t at = ScanFirstMatch(list, r);
    if (at == list.size()) {
        list.push_back(r);
        return at;
    }
    RECT merged;
    MergeRule(r, list[at], &merged);
    list[at] = merged;
    return at;
}

void CDirtyRectMerger::Add(const RECT& r) {
    if (!m_indexed) {
        if (m_list.size() < m_indexFrom) {
            MergePlain(m_list, r);
            return;
        }
        BuildIndex();
    }
    std::size_t at;
    if (rect::IsEmpty(r)) {
        if (m_nonEmpty) return;  // the first non-empty entry drops it
        at = m_list.size();
    } else {
        at = Cells(r).Count() > kMaxCells ? ScanFirstMatch(m_list, r) : FirstMatch(r);
    }
    if (at == m_list.size()) {
        m_list.push_back(r);
        Track(at, nullptr);
        return;
    }
    RECT merged;
    MergeRule(r, m_list[at], &merged);
    if (rect::Equal(merged, m_list[at])) return;
    const RECT before = m_list[at];
    m_list[at] = merged;
    Track(at, &before);
}

void CDirtyRectMerger::BuildIndex() {
    for (std::size_t i = 0; i < m_list.size(); ++i) Track(i, nullptr);
    m_indexed = true;
}

// For a non-empty record over at most kMaxCells cells, the entries it merges into are: the empty
// ones; those of its (left, right) or its (top, bottom); those that contain it, which overlap the
// cell of its top-left corner (or are wide); and those it contains, whose corners lie in its cells.
// The first is the smallest index among the candidates that pass the rule.
std::size_t CDirtyRectMerger::FirstMatch(const RECT& r) {
    std::size_t best = m_list.size();
    RECT merged;
    auto consider = [&](std::size_t i) {
        if (i < best && MergeRule(r, m_list[i], &merged)) best = i;
    };
    consider(MinValid(m_empty, [&](std::size_t i) { return rect::IsEmpty(m_list[i]); }));
    consider(m_columns.MinValid(Pair(r.left, r.right),
                                [&](std::size_t i) { return m_list[i].left == r.left && m_list[i].right == r.right; }));
    consider(m_rows.MinValid(Pair(r.top, r.bottom),
                             [&](std::size_t i) { return m_list[i].top == r.top && m_list[i].bottom == r.bottom; }));
    // The rest only need to be tested for containment: a match of shared edges is never before the
    // first of its heap, considered above. An entry that contains the record covers its corner
    // cell (or is wide); one it contains has its corner in the record's cells.
    auto cover = m_cover.find(CornerCell(r));
    if (cover != m_cover.end())
        for (std::size_t i : cover->second)
            if (i < best && Contains(m_list[i], r)) best = i;
    for (std::size_t i : m_wide)
        if (i < best && Contains(m_list[i], r)) best = i;
    const Cells cells(r);
    for (std::int64_t y = cells.y0; y <= cells.y1; ++y) {
        for (std::int64_t x = cells.x0; x <= cells.x1; ++x) {
            auto corner = m_corner.find(Pair(x, y));
            if (corner == m_corner.end()) continue;
            for (std::size_t i : corner->second)
                if (i < best && Contains(r, m_list[i])) best = i;
        }
    }
    return best;
}

// Entries never become empty and only grow: an entry stays in the cells it has covered, a record
// that contains it contains the corner it had when it first held a rectangle (its corner cell is
// never moved), and an entry left behind in a heap is skipped there.
void CDirtyRectMerger::Track(std::size_t i, const RECT* before) {
    const RECT& e = m_list[i];
    if (rect::IsEmpty(e)) {
        m_empty.push(i);
        return;
    }
    const bool was = before && !rect::IsEmpty(*before);
    if (!was) ++m_nonEmpty;
    if (!was || before->left != e.left || before->right != e.right) m_columns.Add(Pair(e.left, e.right), i);
    if (!was || before->top != e.top || before->bottom != e.bottom) m_rows.Add(Pair(e.top, e.bottom), i);
    if (!was) m_corner[CornerCell(e)].push_back(i);
    if (was && Cells(*before).Count() > kMaxCells) return;  // already wide
    const Cells cells(e);
    if (cells.Count() > kMaxCells) {
        m_wide.push_back(i);
        return;
    }
    const Cells old = was ? Cells(*before) : Cells(RECT{1, 1, 0, 0});  // no cell
    for (std::int64_t y = cells.y0; y <= cells.y1; ++y)
        for (std::int64_t x = cells.x0; x <= cells.x1; ++x)
            if (!old.Has(x, y)) m_cover[Pair(x, y)].push_back(i);
}

}  // namespace dirty
