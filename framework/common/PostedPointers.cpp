/*
 * Keeps sets of record addresses that senders announce and receivers claim, each set under its own
 * mutex so that the two may run on different threads. A sender registers first and sends or posts
 * second. The sets hold bare addresses and never read or free the records.
 */
#include "framework/common/PostedPointers.h"

void CPostedPointers::Register(const void* record) {
    // Null is never stored, so Take(nullptr) is always false.
    if (!record) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_records.insert(record);
}

bool CPostedPointers::Take(const void* record) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Lookup and removal are one step under the lock, so two takers can't both get the same
    // record.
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

CPostedPointers& PanePostedPointers() {
    static CPostedPointers registry;
    return registry;
}

#ifdef _WIN32
LRESULT SendPaneRecord(HWND window, UINT message, const void* record, LPARAM lParam) {
    PanePostedPointers().Register(record);
    const LRESULT result = ::SendMessageA(window, message, reinterpret_cast<WPARAM>(record), lParam);
    // Does nothing if the receiver took the record; otherwise it removes the address, which may be
    // invalid once the caller goes on.
    PanePostedPointers().Forget(record);
    return result;
}

BOOL PostPaneRecord(HWND window, UINT message, const void* record, LPARAM lParam) {
    // Must come before the post, since another thread may handle the message before PostMessageA
    // returns.
    PanePostedPointers().Register(record);
    if (::PostMessageA(window, message, reinterpret_cast<WPARAM>(record), lParam)) return TRUE;
    PanePostedPointers().Forget(record);
    return FALSE;
}
#endif
