// CColorBandStatic: the busy strip of the wait dialog: six coloured stripes whose bright stripe
// runs from left to right on timer 1.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CStatic.h"
#include "utility/ui/ColorBand.h"

class CColorBandStatic : public CStatic {
public:
    CColorBandStatic();

    void SetColors(COLORREF start, COLORREF end);
    void Start(UINT intervalMs);
    void Stop();
    BOOL IsRunning() const { return m_running; }
    void Redraw();
    // Draws the strip into a DC the size of the client area.
    void Paint(HDC dc);
    const COLORREF (&Bands() const)[band::kBands] { return m_bands; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void MakeBrushes();

    COLORREF m_bands[band::kBands];
    COLORREF m_start;
    COLORREF m_end = RGB(255, 255, 255);
    CBrush m_brushes[band::kBands];
    BOOL m_horizontal = TRUE;
    BOOL m_moveRight = TRUE;
    int m_anchor = band::kAnchor;
    volatile BOOL m_running = FALSE;  // read by other threads to see the strip move
};
