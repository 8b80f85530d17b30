/*
 * Tests the binding of windows to objects with real windows: creation and destruction, the
 * per-thread map, subclassing, reflection to a child and the filtering of posted keys. Small CWnd
 * subclasses record or answer chosen messages and pass the rest on, so a test can tell who handled
 * a message. Objects declared later are destroyed first, which lets a child's destructor run while
 * its parent window still exists.
 */
#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/mfc/CWinThread.h"

namespace {

constexpr UINT kAsk = WM_APP + 1;

// Takes WM_CREATE and kAsk, and records what PostNcDestroy saw.
class RecordingWnd : public CWnd {
public:
    std::vector<UINT> taken;
    bool destroyed = false;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case WM_CREATE:
            taken.push_back(message);
            *result = 0;
            return TRUE;
        case kAsk:
            taken.push_back(message);
            *result = static_cast<LRESULT>(wParam + lParam);
            return TRUE;
        default:
            // The other creation messages go this way unrecorded, which is why the first test
            // expects just two entries in taken.
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        }
    }
    void PostNcDestroy() override { destroyed = true; }
};

// A control whose text other windows cannot read.
class HiddenTextEdit : public CWnd {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Taken without touching the caller's buffer, so the control's own procedure never sees
        // the request.
        if (message == WM_GETTEXT) {
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

// A static that answers the colour message its parent reflects to it.
class ColouredStatic : public CWnd {
public:
    // A stock object, which needs no deletion.
    HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        // FALSE lets the parent go on to its default handling.
        if (message != WM_CTLCOLORSTATIC) {
            return FALSE;
        }
        *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
};

// Takes every key message aimed at it or its children before it is dispatched.
class KeyFilterWnd : public CWnd {
public:
    int keys = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) {
            ++keys;
            // TRUE claims the key, so the message loop should not dispatch it.
            return TRUE;
        }
        return FALSE;
    }
};

BOOL CreateTopLevel(CWnd& wnd) {
    return wnd.CreateEx(0, AfxRegisterWndClass(0), "top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr);
}

TEST(CWnd, DispatchesTakenMessagesAndDefaultsTheRest) {
    RecordingWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd));
    // The handler adds the parameters, 40 + 2 = 42, which shows that both arrive and that the
    // result gets back to the sender.
    EXPECT_EQ(wnd.SendMessage(kAsk, 40, 2), 42);
    char text[16] = "";
    EXPECT_EQ(::GetWindowTextA(wnd, text, sizeof text), 3);  // WM_GETTEXT reached the default procedure
    EXPECT_STREQ(text, "top");
    EXPECT_EQ(wnd.taken, (std::vector<UINT>{WM_CREATE, kAsk}));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd), &wnd);
    // Copied now, since destroying the window sets m_hWnd to null and the last check still needs
    // the handle.
    HWND hWnd = wnd;
    ASSERT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(wnd.destroyed);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST(CWnd, HandleMapIsPerThread) {
    RecordingWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd));
    // Starts out non-null, so the later check for null proves that the lookup ran in the other
    // thread.
    CWnd* seen = &wnd;
    CWnd* temporary = nullptr;
    std::thread other([&] {
        seen = CWnd::FromHandlePermanent(wnd);
        temporary = CWnd::FromHandle(wnd);
    });
    // Both pointers are written by the other thread and may be read only after the join.
    other.join();
    EXPECT_EQ(seen, nullptr);
    // The temporary object is owned by the map and so outlives the thread that asked for it.
    ASSERT_NE(temporary, nullptr);
    EXPECT_NE(temporary, &wnd);
}

TEST(CWnd, SubclassedControlPassesUntakenMessagesToItsOwnProcedure) {
    RecordingWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent));
    HWND edit = ::CreateWindowExA(0, "EDIT", "secret", WS_CHILD, 0, 0, 100, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    HiddenTextEdit hidden;
    ASSERT_TRUE(hidden.SubclassWindow(edit));
    char text[16] = "untouched";
    EXPECT_EQ(::SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_STREQ(text, "untouched");
    // The override does not take this message, so the control answers with the length of "secret".
    EXPECT_EQ(::SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 6);  // the edit's own procedure
    // Clears the object's handle, so its destructor leaves the control alone and the control goes
    // with its parent.
    EXPECT_EQ(hidden.UnsubclassWindow(), edit);
    // The same request now reaches the control directly and copies 6 characters.
    EXPECT_EQ(::SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 6);
}

TEST(CWnd, ParentReflectsColourMessagesToTheChild) {
    RecordingWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent));
    ColouredStatic label;
    ASSERT_TRUE(label.Create("STATIC", "x", WS_VISIBLE, RECT{0, 0, 50, 20}, &parent, 7));
    HDC dc = ::GetDC(label);
    // Sent by hand, so the test does not depend on painting. lParam names the label, which is how
    // the parent finds the object to reflect to.
    LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(label.m_hWnd));
    ::ReleaseDC(label, dc);
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(label.brush));
}

TEST(CWnd, LoopOffersKeysToTheParentsPreTranslateMessage) {
    KeyFilterWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent));
    RecordingWnd child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "", WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 1));
    CWinThread loop;
    ::PostMessageA(child, WM_KEYDOWN, 'A', 0);
    ::PostMessageA(child, kAsk, 1, 1);
    // One call for each posted message: the key should stop at the parent's filter, and kAsk
    // should reach the child.
    ASSERT_TRUE(loop.PumpMessage());
    ASSERT_TRUE(loop.PumpMessage());
    EXPECT_EQ(parent.keys, 1);
    EXPECT_EQ(child.taken.back(), kAsk);
}

}  // namespace
