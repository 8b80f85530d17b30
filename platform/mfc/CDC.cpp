/*
 * Manages a GDI device context, either owned or borrowed, and the objects selected into it.
 * SelectObject notes what it replaces, and Detach and DeleteDC put that back before the DC is let
 * go. CPaintDC and CClientDC borrow their DC and detach it before EndPaint or ReleaseDC, so the
 * base destructor finds nothing left to delete.
 */
#include "platform/mfc/CDC.h"

CDC::~CDC() { DeleteDC(); }

BOOL CDC::Attach(HDC dc) {
    if (m_hDC || !dc) {
        return FALSE;
    }
    m_hDC = dc;
    m_owned = false;
    return TRUE;
}

HDC CDC::Detach() {
    RestoreSelections();
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_owned = false;
    return dc;
}

BOOL CDC::CreateCompatibleDC(HDC dc) {
    if (m_hDC) {
        return FALSE;
    }
    m_hDC = ::CreateCompatibleDC(dc);
    m_owned = m_hDC != nullptr;
    return m_owned;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) {
        return FALSE;
    }
    RestoreSelections();
    // A borrowed DC is only forgotten, which counts as success.
    BOOL ok = m_owned ? ::DeleteDC(m_hDC) : TRUE;
    m_hDC = nullptr;
    m_owned = false;
    return ok;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    HGDIOBJ old = ::SelectObject(m_hDC, object);
    if (old && m_selections < kMaxSelections) {
        // Only the first replacement of each kind needs putting back.
        DWORD kind = ::GetObjectType(old);
        bool seen = false;
        for (int i = 0; i < m_selections; ++i) {
            seen = seen || ::GetObjectType(m_replaced[i]) == kind;
        }
        if (!seen) {
            // Selecting pen A and then pen B records only the pen from before A, which is the one
            // to restore.
            m_replaced[m_selections++] = old;
        }
    }
    return old;
}

void CDC::RestoreSelections() {
    while (m_selections > 0) {
        ::SelectObject(m_hDC, m_replaced[--m_selections]);
    }
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) const {
    // Opaque text output without any text fills the rectangle with the background colour, so no
    // brush is needed.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) const {
    int w = r.right - r.left, h = r.bottom - r.top;
    // The top and left edges stop one pixel short: in a 10 by 10 box they cover 0 to 8, and the
    // shared corners go to bottomRight.
    FillSolidRect(RECT{r.left, r.top, r.left + w - 1, r.top + 1}, topLeft);
    FillSolidRect(RECT{r.left, r.top, r.left + 1, r.top + h - 1}, topLeft);
    FillSolidRect(RECT{r.left + w - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect(RECT{r.left, r.top + h - 1, r.right, r.bottom}, bottomRight);
}

CPaintDC::CPaintDC(HWND wnd) : m_wnd(wnd) { Attach(::BeginPaint(wnd, &m_ps)); }

CPaintDC::~CPaintDC() {
    Detach();
    ::EndPaint(m_wnd, &m_ps);
}

CClientDC::CClientDC(HWND wnd) : m_wnd(wnd) { Attach(::GetDC(wnd)); }

CClientDC::~CClientDC() {
    HDC dc = Detach();
    if (dc) {
        ::ReleaseDC(m_wnd, dc);
    }
}
