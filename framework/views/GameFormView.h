// CGameFormView: the base of every pane of the main frame. It keeps the pane's client size,
// paints its own background (no erasing) and overlaps the cell the frame gives it by one pixel
// on every side.
#pragma once

#include "framework/common/FormComHolder.h"
#include "platform/mfc/CView.h"

class CGameApp;

class CGameFormView : public CView {
public:
    explicit CGameFormView(UINT templateId) : m_templateId(templateId) {}
    ~CGameFormView() override;

    // Hides (0) after telling the skin library, or shows the pane; the ShowWindow result.
    virtual BOOL ShowPane(int command);
    // Invalidates the whole client area with erasing and updates the window at once.
    virtual BOOL RefreshPane();
    virtual CGameApp* GetGameApp();

    // 1 when (cx, cy) is a new non-empty size, which is then kept; else 0.
    int OnSize(UINT type, int cx, int cy);
    int GetViewWidth() const { return m_width; }
    int GetViewHeight() const { return m_height; }
    UINT GetTemplateId() const { return m_templateId; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    UINT m_templateId;
    int m_width = 0;
    int m_height = 0;
    HDC m_memoryDC = nullptr;
    HBITMAP m_memoryBitmap = nullptr;
    CFormComHolder m_com;
};
