// Heap records that one of the client's threads hands the frame by a posted message: notice jobs
// (0x8617), web-page records (0x8618) and the skin menu record (WM_USER+804); and the records the
// panes pass by pointer (chat texts, links, the answers of the popups). (The wait dialog takes its
// texts, the skin path among them, as posted texts.) The sender registers a record before it
// posts or sends it; the receiver reads or frees it only when Take finds it, so a message that
// another process sends with a made-up pointer is refused.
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
// The panes' registry.
CPostedPointers& PanePostedPointers();

// The answer of a popup to the pane that showed it (WM_LOOK_ANSWER, WM_QUIT_VOTE_ANSWER): a heap
// record posted with PostPaneRecord.
struct PaneAnswer {
    int userId = 0;
    int answer = 0;  // 1 agree, 0 refuse
};

#ifdef _WIN32
#include <windows.h>

// Sends the message with wParam pointing at the caller's record, registered for the call; the
// receiver takes it with TakePaneRecord.
LRESULT SendPaneRecord(HWND window, UINT message, const void* record, LPARAM lParam = 0);
// Posts a heap record that the receiver takes (TakePaneRecord) and frees. FALSE, the record not
// registered and still the caller's, when the post fails.
BOOL PostPaneRecord(HWND window, UINT message, const void* record, LPARAM lParam = 0);
// True, once, for a record sent or posted by the two calls above.
inline bool TakePaneRecord(WPARAM wParam) { return PanePostedPointers().Take(reinterpret_cast<const void*>(wParam)); }
#endif
