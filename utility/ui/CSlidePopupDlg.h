// CSlidePopupDlg: the base of the notice popups. A modeless dialog that rises out of the bottom
// of the work area near its right end, stays for a few seconds, sinks back and deletes itself.
// Its background is a vertical gradient; its static controls are drawn transparently over it.
// Each popup open when a new one is constructed moves the new one 10 pixels further left.
//
// A popup is made with new and deletes itself when its window is gone.
#pragma once

#include "platform/mfc/CDialog.h"
#include "utility/ui/GradientFill.h"
#include "utility/ui/SlideMotion.h"

class CSlidePopupDlg : public CDialog {
public:
    CSlidePopupDlg();

    void RaiseBottom(int pixels) { m_workArea.bottom -= pixels; }
    void SetLeft(int x) { m_leftX = x; }
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    void SetStayTime(int seconds) { m_stayTime = seconds * 1000; }
    void SetStartColor(COLORREF color) { m_startColor = color; }
    void SetEndColor(COLORREF color) { m_endColor = color; }

    // Creates the popup from the template (the desktop its parent), brings `front` to the front
    // when it is a window, and starts the rise. FALSE when the dialog cannot be created; the
    // popup then counts as not open and the caller still owns the object.
    BOOL Show(UINT templateId, HWND front, int unused = 0);
    // Starts sinking at the next tick, also in the middle of the rise.
    void HideNow();

    // Popups whose windows exist.
    static int OpenCount();
    BOOL IsRising() const { return m_motion.rising; }

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

protected:
    ~CSlidePopupDlg() override = default;
    // Hooks, empty here: 54 the sinking popup fell to two thirds, 55 the rising one reached half
    // (both once a process, as 57), 56 fully shown, 57 the sinking one fell to half.
    virtual void OnSlideDownTwoThirds() {}
    virtual void OnSlideUpHalf() {}
    virtual void OnFullyShown() {}
    virtual void OnSlideDownHalf() {}

private:
    void OnTimer(UINT_PTR id);
    void PaintGradient(HDC dc) const;

    COLORREF m_endColor = 0xFFFFFF;
    COLORREF m_startColor = 0;
    int m_left = 0;
    int m_right = 0;
    ui::SlideMotion m_motion;
    RECT m_workArea{};
    int m_leftX = 0;
    int m_width = 240;
    int m_height = 120;
    int m_stayTime = 3000;
    CGradientFill m_gradient;
    bool m_counted = false;
};
