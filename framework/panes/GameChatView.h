// CGameChatView: the framework's chat pane. The chat output (a read-only CChatRichEdit) above a
// one-line input box with the face button at its right. It sends the user's lines and faces to
// the server and shows the server's notices as marked-up lines (ChatLines.h).
//
// Messages: 0x85B1 the welcome and the notice download; 0x85B3 clear; 0x85B5 append markup;
// 0x85B6 set the input text; 0x85B7 a face picked; 0x85B8 a link clicked. Those that carry a
// pointer take only records of this process (SendPaneRecord).
#pragma once

#include <string>

#include "framework/controls/FacePickerWnd.h"
#include "framework/notify/NotifyPanes.h"
#include "framework/panes/ChatLines.h"
#include "framework/views/GameFormView.h"
#include "platform/mfc/CGdiObject.h"
#include "utility/ui/CChatRichEdit.h"
#include "utility/ui/CIconButton.h"

// The record of 0x85B8: the link's characters and its text.
struct ChatLinkRecord {
    CHARRANGE range{};
    std::string text;
};

class CGameChatView : public CGameFormView, public IChatPaneNotices {
public:
    static const UINT kTemplateId = 147;
    static const UINT kOutputId = 1005;
    static const UINT kInputId = 1;
    static const UINT kFaceButtonId = 2;

    explicit CGameChatView(UINT templateId = kTemplateId) : CGameFormView(templateId) {}
    ~CGameChatView() override;

    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual void SendChatLine();
    virtual void SendChatLineQuiet();
    virtual void SendFace(int face);
    virtual void AppendLongText(const char* text) override;
    virtual void ShowLookerOnEntered(const PlayerRecord& record);
    void ShowLookerOnLeft(const NotifyBody& body) override;
    void ShowChatLine(const NotifyBody& body) override;
    void ShowWhisper(const NotifyBody& body) override;
    void ShowSilverNotice(const NotifyBody& body) override;
    void ShowRechargeNotice(const NotifyBody& body) override;
    void ShowGameResult(const NotifyBody& body) override;
    void ShowMovedToTable(const NotifyBody& body) override;
    void ShowCallNotice(const NotifyBody& body) override;
    void ShowPlayerSeated(const PlayerRecord& record) override;
    void ShowPlayerLeftTable(const PlayerRecord& record) override;
    void ShowRandomTableAssigned() override;
    void ShowScoreAmulet(const NotifyBody& body) override;
    void OnNotification211910() override {}
    void ShowClothingChanged(const NotifyBody& body) override;
    void ShowMembershipChanged(const NotifyBody& body) override;
    void ShowLotteryStatusA(const NotifyBody& body) override;
    void ShowLotteryStatusB(const NotifyBody& body) override;
    void ShowLotteryDraw(const NotifyBody& body) override;
    void ShowLotteryBroadcast(const NotifyBody& body) override;
    void AppendSystemLine(const NotifyBody& body) override;
    virtual void SetMaxTagSize(int size) { m_output.SetMaxCharSize(size); }
    virtual void SetFaceButtonIcon(UINT iconId);
    virtual void SetFaceFolder(const char* folder);
    virtual void LoadPhrases(const char* fileName);
    virtual void SetLinksEnabled(BOOL enable);
    virtual void ShowFaceButton(BOOL show);

    // Appends a marked-up text to the output (what 0x85B5 does).
    void AppendMarkup(const std::string& text);
    CChatRichEdit& Output() { return m_output; }
    HWND InputBox() const { return m_input.m_hWnd; }
    // The input box's text.
    std::string InputText() const;
    void SetInputText(const char* text);

protected:
    virtual void CreateFonts();
    virtual void CreateInputCombo();
    virtual void CreateFaceButton();
    // 0x85B1.
    virtual void OnWelcome();
    // 0x85B8: the link's target (the link text when none is recorded) opens in the browser.
    virtual void OnLinkClicked(const ChatLinkRecord& link);
    virtual void OnFaceButton();
    void OnClearChat();
    // The ms tick count; a test may stand in its clock.
    virtual DWORD Now() const { return ::GetTickCount(); }
    // True when the window has the keyboard focus inside the input box.
    bool FocusInInput(HWND focus) const;

private:
    // Sends the typed line with the request code's operation; false when nothing was sent.
    bool SendTyped(bool quiet);
    void Layout(int cx, int cy);
    void OnLinkNotify(const ENLINK* link, LRESULT* result);

    chatlines::SendGuard m_guard;
    BOOL m_faceButtonShown = TRUE;
    CChatRichEdit m_output;
    CWnd m_input;
    CIconButton m_faceButton;
    CFacePickerWnd m_picker;
    CFont m_font;
    bool m_initialised = false;
};

class CGameApp;
// What the chat lines need of the application.
ChatFacts ChatFactsOf(CGameApp& app);
