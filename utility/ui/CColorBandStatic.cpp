/*
 * Paints a strip of coloured stripes and shifts the colours one stripe along at each timer step.
 * SetColors computes the colours and makes their brushes; a timer step rotates the colours, makes
 * the brushes again and draws at once, while WM_PAINT goes through the same Paint. Paint reads
 * only the brushes and m_end, so a change of m_bands shows nothing until MakeBrushes has run.
 */
#include "utility/ui/CColorBandStatic.h"

#include "platform/compat/WindowMessages.h"
#include "platform/mfc/CDC.h"

CColorBandStatic::CColorBandStatic() : m_start(RGB(255, 255, 255)) {
    for (COLORREF& c : m_bands) {
        c = m_end;
    }
}

void CColorBandStatic::MakeBrushes() {
    for (int i = 0; i < band::kBands; ++i) {
        m_brushes[i].CreateSolidBrush(m_bands[i]);
    }
}

void CColorBandStatic::SetColors(COLORREF start, COLORREF end) {
    m_start = start;
    m_end = end;
    band::ComputeBands(start, end, m_bands);
    MakeBrushes();
}

void CColorBandStatic::Start(UINT intervalMs) {
    KillTimer(BAND_TIMER_STEP);
    m_running = SetTimer(BAND_TIMER_STEP, intervalMs) != 0;
}

void CColorBandStatic::Stop() {
    KillTimer(BAND_TIMER_STEP);
    m_running = FALSE;
}

void CColorBandStatic::Redraw() {
    CClientDC dc(m_hWnd);
    Paint(dc);
}

void CColorBandStatic::Paint(HDC hdc) {
    CDC dc;
    dc.Attach(hdc);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, m_end);
    for (int i = 0; i < band::kBands; ++i) {
        int left = 0, right = 0;
        band::StripeSpan(client.right, i, left, right);
        RECT stripe{client.left + left, client.top, client.left + right, client.bottom};
        // Before the first SetColors there are no brushes, and the strip stays plain in m_end.
        if (m_brushes[i].m_hObject) {
            dc.FillRect(stripe, m_brushes[i]);
        }
    }
    // The DC belongs to the caller; left attached, it would be deleted with the local CDC.
    dc.Detach();
}

BOOL CColorBandStatic::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_TIMER:
        if (wParam == BAND_TIMER_STEP) {
            band::RotateRight(m_bands);
            MakeBrushes();
            Redraw();
            *result = 0;
            return TRUE;
        }
        break;
    case WM_PAINT: {
        // Constructing it validates the update region; otherwise WM_PAINT would keep coming.
        CPaintDC dc(m_hWnd);
        Paint(dc);
        *result = 0;
        return TRUE;
    }
    default:
        break;
    }
    return CStatic::OnWndMsg(message, wParam, lParam, result);
}
