/*
 * Sorts a web pane's address by its scheme and acts on it in two stages. HandleUrl posts page
 * addresses to the owner control and hall commands to the hall; OpenUrl then opens a page under
 * its http form. The address tests themselves live in weblinks.
 */
#include "framework/app/UrlCommand.h"

#include "framework/app/GameApp.h"
#include "framework/app/WebLinks.h"
#include "framework/common/Helpers.h"
#include "platform/compat/WindowMessages.h"
#include "utility/base/Log.h"

CUrlCommand::CUrlCommand(CCommandHtmlCtrl* owner, const char* address)
    : m_address(address ? address : ""), m_owner(owner) {}

BOOL CUrlCommand::IsOldScheme() { return weblinks::IsOldScheme(m_address); }
BOOL CUrlCommand::IsNewScheme() { return weblinks::IsNewScheme(m_address); }
BOOL CUrlCommand::IsBlank() { return weblinks::IsBlank(m_address); }
BOOL CUrlCommand::IsHttp() { return weblinks::IsHttp(m_address); }
BOOL CUrlCommand::IsAppScheme() { return weblinks::IsAppScheme(m_address); }
BOOL CUrlCommand::IsMemberClose() { return weblinks::IsMemberClose(m_address); }
std::string CUrlCommand::ToHttpUrl() { return weblinks::ToHttpUrl(m_address); }

BOOL CUrlCommand::HandleUrl() {
    if (IsOldScheme() || IsNewScheme()) {
        // The pointer is cast to the interface first because WPARAM loses its type and the
        // receiver can only cast back to one agreed type. This object must stay alive until that
        // message is handled.
        if (!m_owner || !m_owner->PostMessage(WM_URL_COMMAND, reinterpret_cast<WPARAM>(static_cast<IUrlCommand*>(this)), 0)) {
            return FALSE;
        }
        return TRUE;
    }
    if (!IsAppScheme()) return FALSE;
    CGameApp* app = GetGameApp();
    UINT message = 0;
    if (weblinks::IsChangeClothing(m_address)) {
        message = HALL_MSG_CHANGE_CLOTHING;
    } else if (weblinks::IsBecomeMember(m_address)) {
        message = HALL_MSG_BECOME_MEMBER;
    } else {
        // Closing is only recognised here and posts nothing; an unknown command gives FALSE.
        return IsMemberClose();
    }
    // Without an app nothing is posted, but the address still counts as handled.
    if (app) app->PostToHallFrame(message, static_cast<WPARAM>(app->GetUserId()), 0);
    return TRUE;
}

BOOL CUrlCommand::OpenUrl() {
    CGameApp* app = GetGameApp();
    const std::string address = ToHttpUrl();
    // The http form is checked, not the original address, because it is what gets opened.
    if (!app || !IsWebAddress(address)) {
        WriteLog("web: a command address whose http form is no web address is not opened");
        return TRUE;
    }
    const int signFlag = app->IsStandaloneMode() ? 0 : 1;
    if (IsNewScheme()) {
        app->OpenWebPage(address.c_str(), signFlag);
    } else if (IsOldScheme() && m_owner) {
        m_owner->Navigate(app->AppendHallSign(address.c_str(), signFlag).GetString());
    }
    return TRUE;
}

IUrlCommand* MakeUrlCommand(CCommandHtmlCtrl* owner, const char* address) { return new CUrlCommand(owner, address); }
