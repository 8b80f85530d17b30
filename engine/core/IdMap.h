// A flat map from engine ids (never 0) to pointers: open addressing with linear probing in one
// array, so a look-up among many entities touches one or two cache lines. Ids are spread over
// the slots by Fibonacci hashing, so runs stay short even for ids handed out in sequence.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class CIdMap {
public:
    CIdMap() : m_slots(16), m_shift(28) {}

    T* Find(DWORD id) const {
        if (id == 0) return nullptr;
        for (std::size_t i = Home(id);; i = (i + 1) & Mask()) {
            const Slot& s = m_slots[i];
            if (s.first == id) return s.second;
            if (s.first == 0) return nullptr;
        }
    }

    // Adds or replaces; id 0 is refused.
    void Insert(DWORD id, T* value) {
        if (id == 0) return;
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        for (std::size_t i = Home(id);; i = (i + 1) & Mask()) {
            Slot& s = m_slots[i];
            if (s.first == id) {
                s.second = value;
                return;
            }
            if (s.first == 0) {
                s = Slot(id, value);
                ++m_count;
                return;
            }
        }
    }

    // The value that was stored, null when the id was absent.
    T* Erase(DWORD id) {
        if (id == 0) return nullptr;
        std::size_t i = Home(id);
        while (m_slots[i].first != id) {
            if (m_slots[i].first == 0) return nullptr;
            i = (i + 1) & Mask();
        }
        T* value = m_slots[i].second;
        // Backward-shift deletion keeps every probe chain unbroken without tombstones.
        for (std::size_t j = (i + 1) & Mask(); m_slots[j].first != 0; j = (j + 1) & Mask()) {
            std::size_t home = Home(m_slots[j].first);
            if (((j - home) & Mask()) >= ((j - i) & Mask())) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = Slot(0, nullptr);
        --m_count;
        return value;
    }

    std::size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    // The stored values (in slot order).
    std::vector<T*> Values() const {
        std::vector<T*> out;
        out.reserve(m_count);
        for (const Slot& s : m_slots) {
            if (s.first) out.push_back(s.second);
        }
        return out;
    }

    void Clear() {
        m_slots.assign(16, Slot(0, nullptr));
        m_shift = 28;
        m_count = 0;
    }

private:
    typedef std::pair<DWORD, T*> Slot;

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(DWORD id) const { return static_cast<std::size_t>((id * 2654435769u) >> m_shift); }

    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2, Slot(0, nullptr));
        old.swap(m_slots);
        --m_shift;
        m_count = 0;
        for (const Slot& s : old) {
            if (s.first) Insert(s.first, s.second);
        }
    }

    std::vector<Slot> m_slots;
    unsigned m_shift;  // 32 - log2 of the slot count
    std::size_t m_count = 0;
};
