// CDialog: a dialog from a template in the program's resources, modal (DoModal) or modeless
// (Create). The dialog window is subclassed at WM_INITDIALOG, so its messages reach OnWndMsg like
// those of any other window; what a dialog does not take goes to the dialog manager.
//
// Overridables: OnInitDialog, OnOK, OnCancel (and those of CWnd).
#pragma once

#include "platform/mfc/CWnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}

    // Runs the dialog modally: the owner is disabled and a message loop of our own runs until
    // EndDialog, so that every message passes the PreTranslateMessage of its window and of the
    // dialog first. The EndDialog result, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (hidden unless its template says WS_VISIBLE).
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Creates the dialog modeless from a template in memory (DLGTEMPLATE); the caller keeps it.
    BOOL CreateIndirect(const void* dialogTemplate, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Ends a modal dialog with the result; hides a modeless one.
    void EndDialog(int result);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND ParentHandle() const;
    BOOL PreTranslateModal(MSG* msg);

    UINT m_templateId;
    CWnd* m_parent;
    bool m_inModalLoop = false;
    INT_PTR m_modalResult = -1;
};
