// CNoReadEdit: an edit control whose text other windows cannot read by message. WM_GETTEXT and
// EM_GETLINE are answered with 0, and WM_COPY and WM_CUT do nothing, while reading is not
// allowed; the owner allows it only around its own reading.
#pragma once

#include "platform/mfc/CEdit.h"

class CNoReadEdit : public CEdit {
public:
    void AllowRead(BOOL allow) { m_readAllowed = allow; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_readAllowed = FALSE;
};
