// A map from engine ids (never 0) to pointers. Ids are handed out in sequence and never reused,
// so they are kept in pages of consecutive ids: a look-up is two array reads, entities made
// together sit together, and a page is freed as soon as the last id in it is erased.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class CIdMap {
public:
    T* Find(DWORD id) const {
        std::size_t p = id >> kPageBits;
        if (id == 0 || p >= m_pages.size() || !m_pages[p]) return nullptr;
        return m_pages[p]->slots[id & kPageMask];
    }

    // Adds or replaces; id 0 and null values are refused.
    void Insert(DWORD id, T* value) {
        if (id == 0 || !value) return;
        std::size_t p = id >> kPageBits;
        if (p >= m_pages.size()) m_pages.resize(p + 1);
        if (!m_pages[p]) m_pages[p].reset(new Page());
        T*& slot = m_pages[p]->slots[id & kPageMask];
        if (!slot) {
            ++m_pages[p]->count;
            ++m_count;
        }
        slot = value;
    }

    // The value that was stored, null when the id was absent.
    T* Erase(DWORD id) {
        std::size_t p = id >> kPageBits;
        if (id == 0 || p >= m_pages.size() || !m_pages[p]) return nullptr;
        T*& slot = m_pages[p]->slots[id & kPageMask];
        T* value = slot;
        if (!value) return nullptr;
        slot = nullptr;
        --m_count;
        if (--m_pages[p]->count == 0) m_pages[p].reset();
        return value;
    }

    std::size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    // The stored values in id order.
    std::vector<T*> Values() const {
        std::vector<T*> out;
        out.reserve(m_count);
        for (const auto& page : m_pages) {
            if (!page) continue;
            for (T* v : page->slots) {
                if (v) out.push_back(v);
            }
        }
        return out;
    }

    void Clear() {
        m_pages.clear();
        m_count = 0;
    }

private:
    static constexpr unsigned kPageBits = 10;
    static constexpr DWORD kPageMask = (1u << kPageBits) - 1;
    struct Page {
        T* slots[1u << kPageBits] = {};
        std::size_t count = 0;
    };

    std::vector<std::unique_ptr<Page>> m_pages;
    std::size_t m_count = 0;
};
