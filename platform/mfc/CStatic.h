// CStatic: a static control.
#pragma once

#include "platform/mfc/CWnd.h"

// Wraps the system's STATIC window class: creation goes through CWnd::Create, and SetBitmap
// returns the image handle that STM_SETIMAGE reports as the previous one.
class CStatic : public CWnd {
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
        return CWnd::Create("STATIC", text, style, rect, parent, id);
    }
    HBITMAP SetBitmap(HBITMAP bitmap) const {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
};
