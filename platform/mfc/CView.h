// CView: a child window that shows a document; it draws in OnDraw and deletes itself when its
// window is destroyed.
//
// Overridables: OnDraw, OnInitialUpdate (and those of CWnd).
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWnd.h"

// The id of a frame's first pane (a view or a splitter).
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// What a frame passes to the panes it creates.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
};

class CView : public CWnd {
public:
    CDocument* GetDocument() const { return m_pDocument; }
    CDocument* m_pDocument = nullptr;

    // Creates the view as a child of the parent with the id.
    BOOL CreateView(HWND parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);
    virtual void OnDraw(CDC*) {}
    virtual void OnInitialUpdate() {}

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Only a view whose window was created deletes itself.
    void PostNcDestroy() override {
        if (m_autoDelete) {
            delete this;
        }
    }

private:
    bool m_autoDelete = false;
};
