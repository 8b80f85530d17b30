// CUrlCommand: what a web pane's command address asks of the client. "zorold:" and "zornew:"
// addresses are pages (opened in place or in the browser under their http form); "zorapp:"
// addresses are commands to the client or the hall. The command control makes one per address
// (MakeUrlCommand) and runs, then deletes it.
#pragma once

#include <string>

#include "utility/ui/HtmlControls.h"

class CUrlCommand : public IUrlCommand {
public:
    CUrlCommand(CCommandHtmlCtrl* owner, const char* address);

    BOOL IsOldScheme() override;
    BOOL IsNewScheme() override;
    virtual BOOL IsBlank();
    virtual BOOL IsHttp();
    virtual BOOL IsAppScheme();
    BOOL IsMemberClose() override;
    // 1 when the address was taken care of: a page is posted to the owner (WM_URL_COMMAND), a
    // hall command is posted to the hall's frame window with the user id.
    BOOL HandleUrl() override;
    // Opens the http form: "zornew:" in the browser (OpenWebPage), "zorold:" in the owner pane,
    // with the hall's sign unless the client runs stand-alone. Only http and https forms open.
    BOOL OpenUrl() override;
    virtual std::string ToHttpUrl();

private:
    std::string m_address;
    CCommandHtmlCtrl* m_owner;
};

// The command control's factory.
IUrlCommand* MakeUrlCommand(CCommandHtmlCtrl* owner, const char* address);
