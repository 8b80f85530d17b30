/*
 * Turns Enter into a sent chat line, a command or a line shown only in this pane, and limits which
 * folder links reach the shell. PreTranslateMessage catches the key and calls HandleChatInput,
 * which lets gamepanes::ClassifyChatInput sort the text and then acts on the kind it gets back.
 * The game's own lines are worded by gamepanes functions from ids and flags read out of raw
 * records. The services pointer may be null, so each use tests it first. The blank second pane
 * shares none of this and only paints itself white.
 */
#include "game/panes/ChatView.h"

#include <shellapi.h>

#include "framework/app/GameApp.h"
#include "framework/hall/RecordView.h"
#include "game/panes/PaneRules.h"
#include "platform/compat/WindowMessages.h"
#include "utility/base/Log.h"

IMPLEMENT_DYNCREATE(CChatView)
IMPLEMENT_DYNCREATE(CChatView2)

namespace {

const UINT kFaceIcon = 152;

}  // namespace

void CChatView::OnInitialUpdate() {
    CGameChatView::OnInitialUpdate();
    SetFaceButtonIcon(kFaceIcon);
    // With wParam 0 the control takes the colour from lParam. OnWndMsg gives the input box the
    // same constant, so the two must change together.
    Output().SendMessage(EM_SETBKGNDCOLOR, 0, kBackground);
}

void CChatView::HandleChatInput() {
    const std::string text = InputText();
    std::string local;
    const gamepanes::ChatInput kind = gamepanes::ClassifyChatInput(text, local);
    // An empty line also counts as Send. This path returns before the services are asked and
    // before the input box is emptied below.
    if (kind == gamepanes::ChatInput::Send) {
        SendChatLineQuiet();
        return;
    }
    // The services are offered each slash line first, "/clear" included. A non-zero answer skips
    // the switch, but the input is still emptied.
    if (!m_services || !m_services->OnChatCommand(text)) {
        switch (kind) {
            case gamepanes::ChatInput::Clear:
                OnClearChat();
                break;
            case gamepanes::ChatInput::CheckOnline:
                if (m_services) m_services->CheckOnline();
                break;
            case gamepanes::ChatInput::AutoPlay:
                if (m_services) m_services->ToggleAutoPlay();
                AppendMarkup(gamepanes::kAutoPlayLine);
                break;
            default:
                // A local line: shown as typed, never sent.
                Output().SendMessage(EM_SETTARGETDEVICE, 0, 0);
                // Typed tags take effect here, because the text is not neutralised. A lone "/"
                // adds just a line break.
                Output().AppendMarkup((local + "\r\n").c_str());
                break;
        }
    }
    ::SendMessageA(InputBox(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    SetInputText("");
}

BOOL CChatView::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        if (FocusInInput(msg->hwnd) || FocusInInput(::GetFocus())) HandleChatInput();
        NMHDR notice{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), static_cast<UINT>(NM_RETURN)};
        if (HWND parent = ::GetParent(m_hWnd)) {
            ::SendMessageA(parent, WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
        }
        // TRUE stops the key from being translated and dispatched, so Enter reaches neither the
        // focused control nor the base class.
        return TRUE;
    }
    return CGameChatView::PreTranslateMessage(msg);
}

void CChatView::AppendStartedLine(const NotifyBody& body) {
    CGameApp* app = GetGameApp();
    std::int32_t userId = 0;
    if (!app || !RecordView(body.data, body.length).Int(0, userId)) return;
    AppendMarkup(gamepanes::StartedLine(app->Records().GetPlayerDisplayName(userId)));
}

void CChatView::AppendLookLine(const BYTE* record, std::size_t length) {
    CGameApp* app = GetGameApp();
    const RecordView view(record, length);
    std::int32_t decider = 0, other = 0, allow = 0;
    // The flag is a 32-bit value at 20, so a full record runs to at least 24 bytes. If one read
    // fails, no line is added.
    if (!app || !view.Int(0, decider) || !view.Int(16, other) || !view.Int(20, allow)) return;
    AppendMarkup(gamepanes::LookLine(app->GetPlayerName(decider).str(), allow != 0, app->GetPlayerName(other).str()));
}

bool CChatView::OpenFolder(const std::string& folder) {
    const INT_PTR result = reinterpret_cast<INT_PTR>(::ShellExecuteA(nullptr, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; lower values are error codes, not
    // handles.
    return result > 32;
}

void CChatView::OnLinkClicked(const ChatLinkRecord& link) {
    ::ReleaseCapture();
    CGameApp* app = GetGameApp();
    const std::string screenshots = app ? app->GetAppFolder().str() + "temp\\" : std::string();
    std::string folder;
    if (gamepanes::FolderLink(link.text, screenshots, folder)) {
        // Returning here keeps a link to another place away from the base class, which does get
        // ordinary links and folders the shell refused.
        if (folder.empty()) {
            WriteLog("chat: a folder link to another place is not opened");
            return;
        }
        if (OpenFolder(folder)) return;
    }
    CGameChatView::OnLinkClicked(link);
}

BOOL CChatView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        // The control paints with the returned brush after this call ends, so it is a member,
        // created once at the first request.
        if (!m_background.GetSafeHandle()) m_background.CreateSolidBrush(kBackground);
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, kBackground);
        if (message == WM_CTLCOLORLISTBOX) ::SetBkMode(dc, TRANSPARENT);
        *result = reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_background));
        return TRUE;
    }
    return CGameChatView::OnWndMsg(message, wParam, lParam, result);
}

BOOL CChatView2::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        *result = 1;
        return TRUE;
    }
    return CGameFormView::OnWndMsg(message, wParam, lParam, result);
}
