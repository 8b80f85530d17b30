#include "platform/mfc/CDialog.h"

#include "platform/mfc/CWinApp.h"

HWND CDialog::ParentHandle() const {
    if (m_parent) {
        return m_parent->m_hWnd;
    }
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) {
        return -1;
    }
    return ::DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_templateId), ParentHandle(),
                             &DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd) {
        return FALSE;
    }
    m_templateId = templateId;
    m_parent = parent;
    HWND hWnd = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(templateId), ParentHandle(),
                                     &DialogProc, reinterpret_cast<LPARAM>(this));
    return hWnd != nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return FALSE;  // the subclassed window has seen the message already
    }
    auto* self = reinterpret_cast<CDialog*>(lParam);
    if (!self->SubclassWindow(hWnd)) {
        return TRUE;
    }
    self->m_current = {WM_INITDIALOG, 0, lParam};
    return self->OnInitDialog();
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 0) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            *result = 0;
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            *result = 0;
            return TRUE;
        }
    }
    if (message == WM_COMMAND && lParam != 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
        HIWORD(wParam) == BN_CLICKED) {
        if (CWnd::OnWndMsg(message, wParam, lParam, result)) {
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            OnOK();
        } else {
            OnCancel();
        }
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        return ::IsDialogMessageA(m_hWnd, msg);
    }
    return FALSE;
}
