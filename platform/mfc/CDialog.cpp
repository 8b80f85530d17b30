/*
 * Runs dialog templates as CWnd objects, modal or modeless. Either way a modeless window is
 * created with the object's pointer as its parameter; DialogProc picks that up at WM_INITDIALOG
 * and subclasses the window, after which messages reach OnWndMsg. DoModal adds the modal part
 * itself: it disables the owner and pumps messages until EndDialog clears m_inModalLoop.
 */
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
    HWND owner = ParentHandle();
    // Climbs from a child window to its top-level window, because disabling just the child would
    // leave the rest usable.
    while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) {
        owner = ::GetParent(owner);
    }
    // Stays the result when the loop ends without EndDialog, for example when the window is
    // destroyed directly.
    m_modalResult = -1;
    m_inModalLoop = true;  // an EndDialog from OnInitDialog already counts
    HWND hWnd = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_templateId), owner, &DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    if (!hWnd) {
        m_inModalLoop = false;
        return -1;
    }
    // Remembered so that an owner that was already disabled, perhaps by an outer dialog, is not
    // enabled at the end.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        ::EnableWindow(owner, FALSE);
    }
    // A dialog that OnInitDialog has already ended is never shown.
    if (::IsWindow(hWnd) && m_inModalLoop) {
        ::ShowWindow(hWnd, SW_SHOWNORMAL);
    }
    MSG msg;
    while (m_inModalLoop && ::IsWindow(hWnd)) {
        // No window filter, so the thread's other windows keep getting their messages while the
        // dialog is up.
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
            break;
        }
        if (got == -1) {
            break;
        }
        if (!PreTranslateModal(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_inModalLoop = false;
    if (ownerWasEnabled) {
        ::EnableWindow(owner, TRUE);  // before the dialog goes, so that the owner is activated
    }
    if (::IsWindow(hWnd)) {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ::DestroyWindow(hWnd);
    }
    return m_modalResult;
}

// In a modal run this only stores the result and stops the loop. The window lives on until DoModal
// destroys it, so the handler that called this can still use it.
void CDialog::EndDialog(int result) {
    if (m_inModalLoop) {
        m_modalResult = result;
        m_inModalLoop = false;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
        return;
    }
    ::EndDialog(m_hWnd, result);
}

// The message's window and its parents up to the dialog see it first, then the dialog itself.
BOOL CDialog::PreTranslateModal(MSG* msg) {
    for (HWND h = msg->hwnd; h && h != m_hWnd && ::IsChild(m_hWnd, h); h = ::GetParent(h)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg)) {
            return TRUE;
        }
    }
    return PreTranslateMessage(msg);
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

BOOL CDialog::CreateIndirect(const void* dialogTemplate, CWnd* parent) {
    if (m_hWnd || !dialogTemplate) {
        return FALSE;
    }
    m_parent = parent;
    // Unlike Create, a null parent here means no owner at all, not the main window.
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), static_cast<LPCDLGTEMPLATEA>(dialogTemplate),
                                             parent ? parent->m_hWnd : nullptr, &DialogProc,
                                             reinterpret_cast<LPARAM>(this));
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
    // TRUE lets the system set the first focus; an override that sets the focus itself returns
    // FALSE.
    return self->OnInitDialog();
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A command without a control handle, such as Escape in a dialog that has no Cancel button,
    // goes straight to OnOK or OnCancel.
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
        // A click on the OK or Cancel button is offered to the base handling first; OnOK or
        // OnCancel is called only if nothing there took it.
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
        // Handles Tab, arrows, Enter and Escape. TRUE means the message has already been
        // processed, so the loop must not dispatch it again.
        return ::IsDialogMessageA(m_hWnd, msg);
    }
    return FALSE;
}
