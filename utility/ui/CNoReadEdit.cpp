#include "utility/ui/CNoReadEdit.h"

LRESULT CNoReadEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Copying or cutting would hand the text to any window through the clipboard.
    if (!m_readAllowed &&
        (message == WM_GETTEXT || message == EM_GETLINE || message == WM_COPY || message == WM_CUT)) {
        return 0;
    }
    return CEdit::DefWindowProc(message, wParam, lParam);
}
