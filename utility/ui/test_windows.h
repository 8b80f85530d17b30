// What the controls' Windows tests share: a parent window, a 24-bit canvas to draw into and read
// back, and a message pump.
#pragma once

#include <windows.h>

#include "platform/mfc/CWnd.h"

namespace uitest {

// A popup window at the screen's top-left; a visible one (on top) lets mouse tests reach its
// children, but Wine takes about two seconds to destroy a visible window here.
class Parent : public CWnd {
public:
    explicit Parent(int width = 300, int height = 200, bool visible = false) {
        CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                                    reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                 "p", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, width, height, nullptr, nullptr);
    }
};

// A 24-bit DIB section selected into a memory DC.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas(int w, int h) {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = ::SelectObject(dc, bitmap);
    }
    ~Canvas() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};

// Handles the messages of this thread for about ms milliseconds.
inline void Pump(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(5);
    } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
}

// Pumps until done() or the time is up; done()'s last answer.
template <typename F>
bool PumpUntil(F done, DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    while (!done()) {
        if (static_cast<LONG>(end - ::GetTickCount()) <= 0) return false;
        Pump(10);
    }
    return true;
}

}  // namespace uitest
