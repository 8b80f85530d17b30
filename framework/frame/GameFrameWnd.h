// CGameFrameWnd: the framework's main window, with the empty document and view of the
// single-document template. The game derives its frame from it and adds its panes in
// OnCreateClient. What the frame decides lives in CGameFrameCore; this class is the window
// around it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/frame/FrameSkin.h"
#include "framework/frame/GameFrameCore.h"
#include "framework/hall/HallDispatch.h"
#include "platform/mfc/CFrameWnd.h"

class CGameDoc : public CDocument {
    DECLARE_DYNCREATE(CGameDoc)
public:
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
};

class CGameView : public CView {
    DECLARE_DYNCREATE(CGameView)
};

class CGameFrameWnd : public CFrameWnd, protected IFrameHost, protected ICloseSteps, protected IHallRecordHandler {
    DECLARE_DYNCREATE(CGameFrameWnd)
public:
    CGameFrameWnd();
    ~CGameFrameWnd() override;

    // Refuses 0x8679 unless it carries the record OnGameRecord is handing on: its wParam is a
    // pointer, and any process can send the message. Derived frames take 0x8679 in OnWndMsg.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnClose() override;
    void ActivateFrame(int cmdShow = -1) override;

    // Overridables of the frame, in their order.
    virtual CWnd* GetDialogBar() { return nullptr; }
    virtual CWnd* GetTableView() { return nullptr; }
    virtual CWnd* GetChatView() { return nullptr; }
    virtual CWnd* GetPlayerView() { return nullptr; }
    virtual CWnd* GetSafeBoxWindow() { return nullptr; }
    void OnHallRecord13(const BYTE*, std::size_t) override {}
    virtual void OnSkinChanged() {}
    virtual void OnDisconnected();
    virtual void OnPlayerLeftGame(const PlayerLeftRecord& record);
    int ConfirmLeave() override;
    virtual int GetSeatPanelHeight();
    virtual void StartTimer5(int seconds) { m_core.StartTimer5(seconds); }
    virtual void StartLatencyReport() { StartTimer5(kLatencyReportSeconds); }

    // The skin object behind the skin menu: the application's skin object; null while there is
    // none (the menu then does nothing).
    virtual IFrameSkin* GetFrameSkin();

    // Asks the frame to show the skin menu `verticalOffset` pixels below its top (WM_USER+804 with
    // a registered record). FALSE when the message could not be posted.
    BOOL RequestSkinMenu(int verticalOffset);

    // The chat pane's welcome asks for the game's notice.
    void RequestNoticeDownload() { QueueNoticeDownload(); }

    BOOL IsActive() const { return m_core.IsActive() ? TRUE : FALSE; }
    void SetActive(BOOL active) { m_core.SetActive(active != FALSE); }

protected:
    // IFrameHost.
    UINT_PTR SetFrameTimer(UINT_PTR id, UINT ms) override { return SetTimer(id, ms); }
    void KillFrameTimer(UINT_PTR id) override { KillTimer(id); }
    void PostToFrame(UINT message) override { PostMessage(message); }
    void SendToFrame(UINT message) override { SendMessage(message); }
    bool MainWindowExists() override;
    void PostQuit() override { ::PostQuitMessage(0); }
    void Minimize() override { ShowWindow(SW_MINIMIZE); }
    void RestoreAndResize() override;
    bool HallWindowExists() override;
    bool IsStandaloneMode() override;
    bool IsTableTimerRunning() override;
    int GetLookerOnFlag() override;
    void SetDisconnectedWhilePlaying(int flag) override;
    void CloseConnection() override;
    DWORD GetConnectionId() override;
    void DispatchNotification(DWORD code, const BYTE* body, std::size_t length) override;
    void EndTableSession() override {}
    void ShowCountdownBoxModeless(const CountdownBox& box) override;
    void ShowStatusText(const std::string& text, int show) override;
    void ShowStatusTextFor(const std::string& text, int seconds) override;
    void Pause(unsigned ms) override { ::Sleep(ms); }
    void LoadChairPortraits() override;
    bool EnterGame(std::string& failure) override;
    void MarkGameEntered() override;
    void ReportRoundTrip() override;
    void QueueNoticeDownload() override;
    void ClearTableIdleTimer() override {}
    void SetPendingSkin(const std::string& path) override;
    std::string GetPendingSkin() override;
    void ApplySkin(const std::string& path) override;

    // ICloseSteps.
    bool LeaveCostsPenalty() override;
    int LeaveTable(std::string& refusal) override;
    void SendLeaveTable() override;
    void ShowRefusal(const std::string& text) override;
    void ReportExitToHall() override;
    void StopCommThread() override;

    // IHallRecordHandler.
    bool IsFrameActive() override { return m_core.IsActive(); }
    void OnTableHandedOver() override { PostMessage(FRAME_MSG_TABLE_HANDED_OVER); }
    void OnLookerOnEntered(const PlayerRecord& record) override;
    void OnPlayerLeft(const PlayerLeftRecord& record, bool sendLeave) override;
    void OnGameRecord(const BYTE* data, std::size_t length) override;

    CGameFrameCore& Core() { return m_core; }

private:
    void OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data);
    void OnServerMessage(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type);
    void OnShowSkinMenu(WPARAM wParam);
    void OnSkinCommand(int command);
    void SendSkinToWaitDialog(const std::string& path);

    // A notice download: shared by the frame's list and its thread, so that neither outlives it.
    struct NoticeJob {
        HWND frame = nullptr;
        volatile LONG done = 0;
        std::string address;
        std::string localFile;
    };
    static DWORD WINAPI NoticeDownloadThread(LPVOID param);
    void OnNoticeDownloaded(WPARAM wParam);
    void OnWebPageOpened(WPARAM wParam);

    std::vector<std::shared_ptr<NoticeJob>> m_noticeJobs;
    class NotifyHost;  // the notification handler's view of the frame and the application
    std::unique_ptr<NotifyHost> m_notifyHost;
    CGameFrameCore m_core;
    const BYTE* m_gameRecord = nullptr;  // the record of 0x8679 being sent, and its length
    std::size_t m_gameRecordLength = 0;
    std::unique_ptr<CGameSkinMenu> m_skinMenu;  // over the application's skin object
};
