// CLongCardStartWnd: the client's main window while the document frame with its panes is not
// built: it carries the title, receives the server's messages (and frees them) and, when closed,
// leaves the table and tells the hall.
#pragma once

#include "platform/mfc/CWnd.h"

class CLongCardStartWnd : public CWnd {
public:
    BOOL CreateMain(const char* title);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
