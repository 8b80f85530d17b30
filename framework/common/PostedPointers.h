// Heap records that one of the client's threads hands the frame by a posted message: notice jobs
// (0x8617), web-page records (0x8618) and the skin menu record (WM_USER+804). (The wait dialog
// takes its texts, the skin path among them, as posted texts.) The sender registers a record
// before it posts it; the receiver reads or frees it only when Take finds it, so a message that
// another process posts with a made-up pointer is refused.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>

class CPostedPointers {
public:
    void Register(const void* record);
    // True, once, for a registered record; the taker then owns it.
    bool Take(const void* record);
    // Drops a registration whose post failed (the sender frees the record itself).
    void Forget(const void* record) { Take(record); }
    std::size_t Count() const;

private:
    mutable std::mutex m_lock;
    std::set<const void*> m_records;
};

// The frame's registry.
CPostedPointers& FramePostedPointers();
