// CDC: a device context with the drawing calls the controls use. A CDC made by CreateCompatibleDC
// deletes its DC; one made by Attach leaves it to its owner. Selections made through SelectObject
// are put back before the DC is deleted or released.
#pragma once

#include <windows.h>

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(HDC dc);
    BOOL DeleteDC();

    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }
    // Puts back the objects that SelectObject replaced.
    void RestoreSelections();

    void FillSolidRect(const RECT& rect, COLORREF color) const;
    void FillRect(const RECT& rect, HBRUSH brush) const { ::FillRect(m_hDC, &rect, brush); }
    void FrameRect(const RECT& rect, HBRUSH brush) const { ::FrameRect(m_hDC, &rect, brush); }
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight) const;
    BOOL BitBlt(int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) const {
        return ::BitBlt(m_hDC, x, y, width, height, src, srcX, srcY, rop);
    }
    BOOL StretchBlt(int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop) const {
        return ::StretchBlt(m_hDC, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
    }
    int SetBkMode(int mode) const { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetBkColor(COLORREF color) const { return ::SetBkColor(m_hDC, color); }
    COLORREF SetTextColor(COLORREF color) const { return ::SetTextColor(m_hDC, color); }
    int IntersectClipRect(const RECT& r) const { return ::IntersectClipRect(m_hDC, r.left, r.top, r.right, r.bottom); }
    int SaveDC() const { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) const { return ::RestoreDC(m_hDC, saved); }

protected:
    bool m_owned = false;  // the DC was created here and is deleted here

private:
    static constexpr int kMaxSelections = 8;
    HGDIOBJ m_replaced[kMaxSelections] = {};
    int m_selections = 0;
};

// The DC of a WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND m_wnd;
};

// The client-area DC of a window, released in the destructor.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND wnd);
    ~CClientDC() override;

private:
    HWND m_wnd;
};
