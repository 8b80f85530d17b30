#include "utility/ui/CNoReadEdit.h"

LRESULT CNoReadEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_readAllowed && (message == WM_GETTEXT || message == EM_GETLINE)) {
        return 0;
    }
    return CEdit::DefWindowProc(message, wParam, lParam);
}
