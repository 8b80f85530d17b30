/*
 * Runs the chat pane: it builds the output, input box, face button and picker, hands typed lines
 * and picked faces to the connection, and turns notices into marked-up lines. OnInitialUpdate
 * creates the controls once, and Layout does nothing until they exist. Text for the output goes
 * through AppendMarkup, which drops empty strings. Typed lines and faces share one send guard, so
 * each counts against the other. Enter, picked faces, link clicks and texts from elsewhere arrive
 * as window messages in OnWndMsg, where a pane record is read after TakePaneRecord has accepted
 * its pointer.
 */
#include "framework/panes/GameChatView.h"

#include <cstdio>
#include <cstring>

#include "framework/app/GameApp.h"
#include "framework/common/Drawing.h"
#include "framework/common/Helpers.h"
#include "framework/common/PostedPointers.h"
#include "framework/connection/GameConnection.h"
#include "framework/frame/GameFrameWnd.h"
#include "platform/compat/WindowMessages.h"
#include "utility/base/Log.h"

// Gathered anew for each notice, so a line is built with the ids, the flag and the title as they
// stand at that moment.
ChatFacts ChatFactsOf(CGameApp& app) {
    ChatFacts facts{app.Records()};
    facts.userId = app.GetUserId();
    facts.gameId = app.GetGameId();
    facts.lookerOnFlag = app.GetLookerOnFlag();
    facts.title = app.GetTitleText().str();
    return facts;
}

CGameChatView::~CGameChatView() {
    if (CGameApp* app = ::GetGameApp()) {
        // The application may still point at this pane when its window never existed.
        app->SetChatPane(nullptr);
    }
}

void CGameChatView::OnInitialUpdate() {
    // A second call would create the child controls again over the existing members, so the flag
    // is set before anything else runs.
    if (m_initialised) return;
    m_initialised = true;
    CGameFormView::OnInitialUpdate();
    CreateFonts();
    CreateFaceButton();
    CreateInputCombo();
    m_picker.SetNotifyWindow(m_hWnd);
    // The output and the button start with no size at all; the Layout call at the end of this
    // method gives them their real places.
    const RECT none{0, 0, 0, 0};
    m_output.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, none, this, kOutputId);
    m_output.SendMessage(EM_SETREADONLY, TRUE);
    // 300 is the resting limit. AppendLongText raises it for one text and then comes back to this
    // same value, so the two have to change together.
    SetMaxTagSize(300);
    m_output.SetDefaultFont();
    m_output.EnableLinks(FALSE);
    // A rich edit sends EN_LINK only when ENM_LINK is in its event mask; without it OnLinkNotify
    // would not run.
    m_output.SetEventMask(ENM_LINK);
    // The font and the controls must exist by now, which is why the Create methods come first.
    m_input.SetFont(m_font, TRUE);
    m_faceButton.SetFont(m_font, TRUE);
    ::SetFocus(m_input.m_hWnd);
    // The parts are joined without a separator, so the hall directory has to bring its own
    // trailing backslash.
    SetFaceFolder((GetHallDir() + "Share\\Image\\face\\").c_str());
    // Sizes that arrived before the controls existed were ignored by Layout, so the current client
    // area is applied here.
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
}

void CGameChatView::CreateFonts() {
    LOGFONTA font{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    m_font.CreateFontIndirect(&font);
}

void CGameChatView::CreateInputCombo() {
    const RECT rect{0, 0, 0, 200};
    m_input.Create("COMBOBOX", "", 0x40200442, rect, this, kInputId);
}

void CGameChatView::CreateFaceButton() {
    const RECT none{0, 0, 0, 0};
    m_faceButton.Create("", WS_CHILD | WS_VISIBLE, none, this, kFaceButtonId);
}

void CGameChatView::SetFaceButtonIcon(UINT iconId) { m_faceButton.SetIconIds(iconId, 0); }

// The picker and the output get the same folder, so that a face offered for picking and a face
// drawn in the chat come from one set of images.
void CGameChatView::SetFaceFolder(const char* folder) {
    m_picker.SetFolder(folder);
    m_output.SetEmoticonFolder(folder);
}

void CGameChatView::SetLinksEnabled(BOOL enable) {
    m_output.EnableLinks(enable);
    // The present mask is read back and ENM_LINK added, which keeps the other events. The bit is
    // set for FALSE as well, so turning links off does not stop link notifications.
    m_output.SetEventMask(static_cast<DWORD>(m_output.SendMessage(EM_GETEVENTMASK)) | ENM_LINK);
    m_output.EnableAutoUrlDetect(enable);
}

void CGameChatView::ShowFaceButton(BOOL show) {
    m_faceButtonShown = show;
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
}

void CGameChatView::Layout(int cx, int cy) {
    // WM_SIZE can arrive while the window is being created, before OnInitialUpdate has made the
    // controls.
    if (!m_input.m_hWnd || !m_output.m_hWnd || !m_faceButton.m_hWnd) return;
    RECT input;
    // Only the height of the input box is taken from the screen rectangle: top 300 and bottom 320
    // give 20. Its position comes from LayOutChat.
    m_input.GetWindowRect(&input);
    chatlines::ChatLayout layout;
    // When LayOutChat refuses the size, the three controls stay where they were.
    if (!chatlines::LayOutChat(cx, cy, input.bottom - input.top, m_faceButtonShown != FALSE, layout)) return;
    m_output.MoveWindow(layout.output);
    m_input.MoveWindow(layout.input);
    m_faceButton.MoveWindow(layout.faceButton);
}

std::string CGameChatView::InputText() const {
    // The text is cut to 255 bytes plus the terminator. The zeroed buffer also gives an empty
    // string when the box has no window.
    char text[256] = {};
    if (m_input.m_hWnd) m_input.GetWindowText(text, sizeof text);
    return text;
}

void CGameChatView::SetInputText(const char* text) {
    if (m_input.m_hWnd) m_input.SetWindowText(text);
}

bool CGameChatView::FocusInInput(HWND focus) const {
    // The edit field inside a combo box is a child window that takes the focus itself, so a
    // comparison with the box alone would miss it.
    return focus && m_input.m_hWnd && (focus == m_input.m_hWnd || ::IsChild(m_input.m_hWnd, focus));
}

void CGameChatView::AppendMarkup(const std::string& text) {
    // A line builder can return an empty string to show nothing.
    if (text.empty() || !m_output.m_hWnd) return;
    m_output.AppendMarkup(text.c_str());
}

// Cuts the typed text, asks the guard, sends, and then clears the box. A return of false leaves
// the typed text in place, so the user can try again.
bool CGameChatView::SendTyped(bool quiet) {
    const std::string line = chatlines::CutChatLine(InputText());
    if (line.empty()) return false;
    // One clock reading serves both the check and the record of the send, so the guard sees the
    // same time in both.
    const DWORD now = Now();
    if (!m_guard.CanSend(now)) return false;
    CGameApp* app = GetGameApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (connection) {
        if (quiet) {
            connection->SendChatQuiet(line.c_str());
        } else {
            connection->SendChat(line.c_str());
        }
    }
    // A quiet send shows no local echo; Enter takes this path.
    if (!quiet) AppendMarkup(chatlines::EchoLine(line));
    SetInputText("");
    // The sent line joins the drop-down entries of the box, the same list that LoadPhrases fills.
    m_input.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // Reached only after the guard has agreed, so refused attempts are not recorded as sends.
    m_guard.Sent(now);
    return true;
}

void CGameChatView::SendChatLine() { SendTyped(false); }

void CGameChatView::SendChatLineQuiet() { SendTyped(true); }

// Uses the same guard as typed lines. The server gets the text from FaceText, while the own output
// gets the separate markup from FaceEcho.
void CGameChatView::SendFace(int face) {
    const DWORD now = Now();
    if (!m_guard.CanSend(now)) return;
    CGameApp* app = GetGameApp();
    if (CGameConnection* connection = app ? app->GetConnection() : nullptr) {
        connection->SendChat(chatlines::FaceText(face).c_str());
    }
    AppendMarkup(chatlines::FaceEcho(face));
    m_guard.Sent(now);
}

// The tag limit and the links are widened around a single append and put back afterwards, so
// ordinary chat lines keep the narrow settings. A null text appends nothing but still runs through
// the restore.
void CGameChatView::AppendLongText(const char* text) {
    SetMaxTagSize(3000);
    SetLinksEnabled(TRUE);
    if (text) AppendMarkup(text);
    SetLinksEnabled(FALSE);
    SetMaxTagSize(300);
}

// Each notice: its line(s) from the application's facts, appended.
#define LC_CHAT_NOTICE(Operation, Builder, Argument)                        \
    void CGameChatView::Operation(Argument) {                               \
        if (CGameApp* app = GetGameApp()) {                                 \
            AppendMarkup(chatlines::Builder(ChatFactsOf(*app), value));     \
        }                                                                   \
    }

// The parameter in each use must be called value, because the macro body passes that name to the
// builder. Without an application the notice is dropped.
LC_CHAT_NOTICE(ShowLookerOnEntered, LookerOnEntered, const PlayerRecord& value)
LC_CHAT_NOTICE(ShowLookerOnLeft, LookerOnLeft, const NotifyBody& value)
LC_CHAT_NOTICE(ShowChatLine, ChatLine, const NotifyBody& value)
LC_CHAT_NOTICE(ShowWhisper, Whisper, const NotifyBody& value)
LC_CHAT_NOTICE(ShowSilverNotice, SilverNotice, const NotifyBody& value)
LC_CHAT_NOTICE(ShowRechargeNotice, RechargeNotice, const NotifyBody& value)
LC_CHAT_NOTICE(ShowGameResult, GameResult, const NotifyBody& value)
LC_CHAT_NOTICE(ShowCallNotice, CallNotice, const NotifyBody& value)
LC_CHAT_NOTICE(ShowPlayerSeated, PlayerSeated, const PlayerRecord& value)
LC_CHAT_NOTICE(ShowPlayerLeftTable, PlayerLeftTable, const PlayerRecord& value)
LC_CHAT_NOTICE(ShowScoreAmulet, ScoreAmulet, const NotifyBody& value)
LC_CHAT_NOTICE(ShowClothingChanged, ClothingChanged, const NotifyBody& value)
LC_CHAT_NOTICE(ShowMembershipChanged, MembershipChanged, const NotifyBody& value)
LC_CHAT_NOTICE(ShowLotteryStatusA, LotteryStatusA, const NotifyBody& value)
LC_CHAT_NOTICE(ShowLotteryStatusB, LotteryStatusB, const NotifyBody& value)
LC_CHAT_NOTICE(ShowLotteryDraw, LotteryDraw, const NotifyBody& value)
LC_CHAT_NOTICE(ShowLotteryBroadcast, LotteryBroadcast, const NotifyBody& value)

#undef LC_CHAT_NOTICE

void CGameChatView::ShowMovedToTable(const NotifyBody&) {
    // The body is not read; this line is built from the application's facts alone.
    if (CGameApp* app = GetGameApp()) AppendMarkup(chatlines::MovedToTable(ChatFactsOf(*app)));
}

void CGameChatView::ShowRandomTableAssigned() {
    if (CGameApp* app = GetGameApp()) AppendMarkup(chatlines::RandomTableAssigned(ChatFactsOf(*app)));
}

void CGameChatView::AppendSystemLine(const NotifyBody& body) { AppendMarkup(chatlines::SystemLine(body)); }

void CGameChatView::LoadPhrases(const char* fileName) {
    // A null name or a file that does not open leaves the drop-down list as it was.
    FILE* file = fileName ? std::fopen(fileName, "r") : nullptr;
    if (!file) return;
    char line[1024];
    // A line longer than 1023 bytes is read in pieces, and each piece becomes an entry of its own.
    while (std::fgets(line, sizeof line, file)) {
        // strcspn gives the index of the first CR or LF, or the length when there is none. So
        // "abc\r\n" is cut at 3, and a last line without a line end is left whole.
        line[std::strcspn(line, "\r\n")] = '\0';
        m_input.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TrimSpaces(line)));
    }
    std::fclose(file);
}

void CGameChatView::OnWelcome() {
    // The input box is shown even when there is no application; the greeting and the notice
    // download need one.
    m_input.ShowWindow(SW_SHOW);
    CGameApp* app = GetGameApp();
    if (!app) return;
    AppendMarkup(chatlines::Welcome(ChatFactsOf(*app)));
    if (auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd())) frame->RequestNoticeDownload();
}

void CGameChatView::OnClearChat() {
    // A read-only edit ignores WM_CLEAR, so the flag is lifted for the deletion and set again
    // after it. The selection from 0 to -1 covers the whole text.
    m_output.SendMessage(EM_SETREADONLY, FALSE);
    m_output.SetSel(0, -1);
    m_output.SendMessage(WM_CLEAR);
    m_output.SendMessage(EM_SETREADONLY, TRUE);
}

void CGameChatView::OnFaceButton() {
    // The picker window is made on the first click and kept for later ones. If creation fails,
    // m_hWnd stays null and the next click tries again.
    if (!m_picker.m_hWnd) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        const char* cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
        if (!m_picker.CreateEx(0, cls, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, m_hWnd, nullptr)) {
            WriteLog("chat: the face picker could not be created");
            return;
        }
    }
    int width = 0, height = 0;
    m_picker.GetPickerSize(width, height);
    RECT button;
    m_faceButton.GetWindowRect(&button);
    // The picker sits on top of the button with their right edges aligned. A button with right 400
    // and top 300 and a picker of 200 by 150 give the position 200, 150.
    m_picker.SetWindowPos(HWND_TOP, button.right - width, button.top - height, width, height, SWP_SHOWWINDOW);
}

void CGameChatView::OnLinkClicked(const ChatLinkRecord& link) {
    ::ReleaseCapture();
    int sign = 0;
    CString target = m_output.GetLinkTarget(link.range, &sign);
    // The recorded target wins over the visible text. TrimSpaces then works on a terminated,
    // writable copy instead of the string's own storage.
    std::string address = target.IsEmpty() ? link.text : target.str();
    std::vector<char> buffer(address.begin(), address.end());
    buffer.push_back('\0');
    address = TrimSpaces(buffer.data());
    if (CGameApp* app = GetGameApp()) app->OpenWebPage(address.c_str(), sign);
}

void CGameChatView::OnLinkNotify(const ENLINK* link, LRESULT* result) {
    if (link->msg == WM_LBUTTONDOWN) {
        CHARRANGE saved;
        m_output.GetSel(saved);
        ChatLinkRecord record;
        record.range = link->chrg;
        const LONG length = link->chrg.cpMax - link->chrg.cpMin;
        // An empty range, an end of -1 or a very long link leaves the text empty; OnLinkClicked
        // then has only the recorded target to go by.
        if (length > 0 && length < 4096) {
            // Two bytes for each character leave room for double-byte text, plus one for the
            // terminator: 10 characters need 21 bytes.
            std::vector<char> text(static_cast<std::size_t>(length) * 2 + 1, '\0');
            TEXTRANGEA range{link->chrg, text.data()};
            m_output.SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
            record.text = text.data();
        }
        // The user's selection is put back as it was before the link was read.
        m_output.SetSel(saved.cpMin, saved.cpMax);
        // The record lives on this stack frame, so its address is good only until this method
        // returns.
        SendPaneRecord(m_hWnd, WM_CHAT_LINK, &record, record.range.cpMin);
        *result = 1;
        return;
    }
    *result = link->msg == WM_LBUTTONUP ? 1 : 0;
}

BOOL CGameChatView::PreTranslateMessage(MSG* msg) {
    // Enter becomes a WM_COMMAND with a zero lParam, which OnWndMsg takes as a request to send.
    // Returning TRUE keeps the key itself from reaching the box.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && FocusInInput(msg->hwnd)) {
        SendMessage(WM_COMMAND, MAKEWPARAM(kInputId, 0), 0);
        return TRUE;
    }
    return CGameFormView::PreTranslateMessage(msg);
}

BOOL CGameChatView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_CREATE:
            // Registers the pane as soon as its window is being created; WM_DESTROY takes the
            // registration back. Both messages still go on to the base class.
            if (CGameApp* app = GetGameApp()) app->SetChatPane(this);
            break;
        case WM_DESTROY:
            if (CGameApp* app = GetGameApp()) app->SetChatPane(nullptr);
            break;
        case WM_SIZE:
            Layout(LOWORD(lParam), HIWORD(lParam));
            *result = 0;
            return TRUE;
        case WM_ERASEBKGND: {
            // The device context belongs to the system. Detach takes it out of the wrapper again,
            // so that the CDC destructor does not delete it.
            CDC dc;
            dc.Attach(reinterpret_cast<HDC>(wParam));
            RECT client;
            GetClientRect(&client);
            TileBitmap(&dc, client, nullptr, 0xFFFFF0);
            dc.Detach();
            *result = 1;
            return TRUE;
        }
        case WM_COMMAND:
            // Enter (from PreTranslateMessage) comes without a control; the box's own notices
            // carry the same id with its window.
            if (LOWORD(wParam) == kInputId && lParam == 0) {
                SendChatLineQuiet();
                *result = 0;
                return TRUE;
            }
            if (LOWORD(wParam) == kFaceButtonId && HIWORD(wParam) == BN_CLICKED) {
                CGameFormView::OnWndMsg(message, wParam, lParam, result);  // the button's own part
                OnFaceButton();
                *result = 0;
                return TRUE;
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->idFrom == kOutputId && header->code == EN_LINK) {
                OnLinkNotify(reinterpret_cast<const ENLINK*>(lParam), result);
                return TRUE;
            }
            break;
        }
        case FRAME_MSG_START:
            OnWelcome();
            *result = 0;
            return TRUE;
        case WM_CHAT_CLEAR:
            OnClearChat();
            *result = 0;
            return TRUE;
        case WM_CHAT_APPEND:
            // A pointer that TakePaneRecord refuses is never read; the message still counts as
            // handled and answers 0.
            if (TakePaneRecord(wParam)) AppendMarkup(reinterpret_cast<const char*>(wParam));
            *result = 0;
            return TRUE;
        case WM_CHAT_SET_INPUT:
            if (TakePaneRecord(wParam)) SetInputText(reinterpret_cast<const char*>(wParam));
            *result = 0;
            return TRUE;
        case WM_FACE_CHOSEN:
            // The face number travels in wParam itself, so there is no record to check.
            SendFace(static_cast<int>(wParam));
            *result = static_cast<LRESULT>(wParam);
            return TRUE;
        case WM_CHAT_LINK:
            if (TakePaneRecord(wParam)) OnLinkClicked(*reinterpret_cast<const ChatLinkRecord*>(wParam));
            *result = 0;
            return TRUE;
        default:
            break;
    }
    return CGameFormView::OnWndMsg(message, wParam, lParam, result);
}
