#include "framework/common/PostedPointers.h"

void CPostedPointers::Register(const void* record) {
    if (!record) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_records.insert(record);
}

bool CPostedPointers::Take(const void* record) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_records.erase(record) != 0;
}

std::size_t CPostedPointers::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_records.size();
}

CPostedPointers& FramePostedPointers() {
    static CPostedPointers registry;
    return registry;
}
