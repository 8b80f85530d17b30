// CFrameWnd: a top-level frame whose client area holds its panes. LoadFrame creates it; its
// WM_CREATE runs OnCreate, which creates the panes with OnCreateClient. The frame deletes itself
// when its window is destroyed, and ends the program when it is the main window.
//
// Overridables: OnCreate, OnCreateClient, RecalcLayout, ActivateFrame, OnClose, PreCreateWindow.
#pragma once

#include "platform/mfc/CView.h"
#include "platform/mfc/CWnd.h"

class CFrameWnd : public CWnd {
public:
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    // Returns 0 to go on creating, -1 to refuse.
    virtual int OnCreate(CREATESTRUCTA* cs);
    // Creates the view of the context as the pane AFX_IDW_PANE_FIRST.
    virtual BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context);
    // Gives the visible dialog bars their edges of the client area and fits the first pane to the rest.
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnClose();

    // Creates a view of the context's class as a child with the id; null on failure.
    CView* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    CView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CView* view) { m_activeView = view; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Only a frame whose window was created deletes itself; one refused in WM_CREATE is deleted by
    // its creator.
    void PostNcDestroy() override {
        if (m_autoDelete) {
            delete this;
        }
    }

private:
    CView* m_activeView = nullptr;
    bool m_autoDelete = false;
};
