// CHtmlView: a view that hosts the web browser control in its window, with the browser's events
// as overridables. The view's window is created even where the browser cannot show pages (the
// control or its HTML engine is not installed): the view then has no browser (HasBrowser()
// FALSE) and paints OnDraw.
//
// Overridables: OnBeforeNavigate2, OnDocumentComplete, OnNavigateError (and those of CView).
#pragma once

#include <exdisp.h>

#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/OleHost.h"

class CHtmlView : public CView, private IOleEventTarget {
public:
    CHtmlView() = default;
    ~CHtmlView() override;

    // The window (a child of the parent, with the id) and the browser control in it. FALSE only
    // when the window cannot be created.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, CCreateContext* context = nullptr);
    BOOL HasBrowser() const { return m_pBrowserApp != nullptr; }
    // Whether the browser control is to be hosted: only where its HTML engine is installed (a
    // browser without it fires its events but shows no page).
    virtual BOOL CanHostBrowser();
    // The browser's document (AddRef'd), or null.
    IDispatch* GetHtmlDocument() const;
    // The address of the page shown in the top frame; empty without a browser.
    CString GetLocationURL() const;

    // Before the browser goes to `url`; *cancel = TRUE keeps it where it is. Nothing here.
    virtual void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                   std::vector<BYTE>& postedData, const char* headers, BOOL* cancel);
    virtual void OnDocumentComplete(const char* url);
    virtual void OnNavigateError(const char* url, const char* frame, DWORD statusCode, BOOL* cancel);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    IWebBrowser2* m_pBrowserApp = nullptr;

protected:
    // True while an event of the top frame (not of a sub-frame) is being handled.
    bool IsEventFromTopFrame() const { return m_topFrameEvent; }

private:
    void OnControlEvent(DISPID id, DISPPARAMS* params) override;
    bool IsTopFrame(const VARIANT& frame) const;
    void CloseBrowser();

    COleControlHost* m_host = nullptr;
    bool m_oleInitialised = false;
    bool m_topFrameEvent = false;
};
