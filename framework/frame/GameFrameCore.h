// The main frame's behaviour apart from its window: its timers, the server message route, the
// disconnection prompt, the steps of entering the table, the skin switch and the close road.
// The window forwards its messages here and supplies what the core needs through IFrameHost.
#pragma once

#include <cstddef>
#include <string>

#include "framework/frame/FrameRules.h"
#include "platform/compat/compat.h"

class IFrameHost {
public:
    virtual ~IFrameHost() = default;
    // The frame window.
    virtual UINT_PTR SetFrameTimer(UINT_PTR id, UINT ms) = 0;  // 0 on failure
    virtual void KillFrameTimer(UINT_PTR id) = 0;
    virtual void PostToFrame(UINT message) = 0;
    virtual void SendToFrame(UINT message) = 0;
    virtual bool MainWindowExists() = 0;
    virtual void PostQuit() = 0;
    virtual void Minimize() = 0;
    virtual void RestoreAndResize() = 0;  // SW_RESTORE, then WM_SIZE with the current size
    // The hall and the application.
    virtual bool HallWindowExists() = 0;
    virtual bool IsStandaloneMode() = 0;
    virtual bool IsTableTimerRunning() = 0;
    virtual int GetLookerOnFlag() = 0;
    virtual void SetDisconnectedWhilePlaying(int flag) = 0;
    virtual void CloseConnection() = 0;
    virtual DWORD GetConnectionId() = 0;
    virtual void DispatchNotification(DWORD code, const BYTE* body, std::size_t length) = 0;
    virtual void EndTableSession() = 0;  // the table view's OnSessionEnd, when there is one
    virtual void ShowCountdownBoxModeless(const CountdownBox& box) = 0;  // closes the main window at its end
    virtual void ShowStatusText(const std::string& text, int show) = 0;
    virtual void ShowStatusTextFor(const std::string& text, int seconds) = 0;
    virtual void Pause(unsigned ms) = 0;
    virtual void LoadChairPortraits() = 0;
    virtual bool EnterGame(std::string& failure) = 0;  // request 200110
    virtual void MarkGameEntered() = 0;                // later hand-overs are ignored
    virtual void ReportRoundTrip() = 0;                // request 201020
    virtual void QueueNoticeDownload() = 0;
    virtual void ClearTableIdleTimer() = 0;            // the table view's idle-timer id
    // The skin object's pending skin: written by the switch, read when timer 4 applies it.
    virtual void SetPendingSkin(const std::string& path) = 0;
    virtual std::string GetPendingSkin() = 0;
    // Applies the pending skin (skin object, wait dialog, skin library, OnSkinChanged); may throw.
    virtual void ApplySkin(const std::string& path) = 0;
};

class CGameFrameCore {
public:
    explicit CGameFrameCore(IFrameHost& host) : m_host(host) {}

    void OnCreate();   // timer 1
    void OnDestroy();  // every timer stopped
    void OnTimer(UINT_PTR id);

    // A server message (already taken off the registry of records in flight).
    ServerRoute OnServerMessage(DWORD connectionId, DWORD code, const BYTE* body, std::size_t length, DWORD now);
    // The defaults of the frame's overridables.
    void OnDisconnected(const std::string& placeName, const std::string& roomName);
    void OnPlayerLeftGame(const std::string& displayName);
    void StartTimer5(int seconds);
    void StartLatencyReport() { StartTimer5(kLatencyReportSeconds); }

    // 0x8615 and 0x8616.
    void OnTableHandedOver(std::int32_t noticePeriodSeconds);
    bool OnEnterGame();

    // A chosen skin: minimise, make it the skin object's pending skin and apply it on timer 4.
    void BeginSkinSwitch(const std::string& path);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    bool IsGameEntered() const { return m_entered; }
    DWORD LastServerMessageTime() const { return m_lastServerMessage; }
    UINT_PTR TimerId(int which) const;  // 1, 2, 3 or 5; 0 when not running

private:
    void Stop(UINT_PTR& id);

    IFrameHost& m_host;
    UINT_PTR m_hallWatch = 0;
    UINT_PTR m_notice = 0;
    UINT_PTR m_delayedClose = 0;
    UINT_PTR m_latency = 0;
    DWORD m_lastServerMessage = 0;
    bool m_active = true;
    bool m_entered = false;
};
