// CGameTableView: the framework's base of the table pane. A choice of three cursors, a copy of
// a background bitmap stretched to the view, a one-second timer of the view, the idle-kick
// timer on the main window, the table-change and reward requests behind a status text, and the
// empty notification hooks the notification dispatcher calls.
#pragma once

#include "framework/hall/PlayerRecord.h"
#include "framework/views/GameFormView.h"

constexpr UINT kSecondTimerId = 1000;
constexpr UINT kIdleTimerId = 1005;

class CGameTableView : public CGameFormView {
public:
    explicit CGameTableView(UINT templateId);
    ~CGameTableView() override;

    void OnInitialUpdate() override {}

    virtual UINT_PTR StartSecondTimer();
    virtual void StopSecondTimer();
    virtual void OnPlayerSeated(PlayerRecord*) {}
    virtual void OnPlayerLeftTable(PlayerRecord*) {}
    virtual void OnRandomTableAssigned() {}
    virtual void OnMovedToTable(const BYTE*) {}
    virtual void OnScoreAmulet(const BYTE*) {}
    virtual void OnSilverNotice(const BYTE*) {}
    virtual void OnNotification211910() {}
    virtual void OnNotification211920(const BYTE*) {}
    virtual void OnClothingChanged(const BYTE*) {}
    virtual void OnMembershipChanged(const BYTE*) {}
    virtual void OnLotteryStatusA(const BYTE*) {}
    virtual void OnLotteryStatusB(const BYTE*) {}
    virtual void OnLotteryDraw(const BYTE*) {}
    virtual void OnLotteryBroadcast(const BYTE*) {}
    virtual void OnSystemText(const char*) {}
    virtual void OnSessionEnd() {}
    virtual void OnExtraTableEvent(int, int) {}
    virtual void RequestChangeTable();
    virtual void Request201302();
    virtual void RestartIdleTimer() { StartIdleTimer(); }
    virtual void InitIdleTimeout();
    virtual UINT_PTR StartIdleTimer();
    virtual void StopIdleTimer();
    // The welfare requests behind a status text, their results to the application's welfare hooks.
    virtual void RequestWelfareConfig(int n);
    virtual void ClaimWelfare(int a, int b);
    virtual void ClaimWelfareByMachine(int a, int b);
    virtual void ClaimSilverReward(int n);

    // Takes the bitmap (the view deletes it) and rebuilds the cache at the view's size.
    void SetBackgroundBitmap(HBITMAP source);
    HBITMAP GetBackgroundCache() const { return m_backgroundCache; }
    // 1 when the cache was rebuilt, 0 without a source.
    int RebuildBackgroundCache();
    void SetCursorMode(int mode) { m_cursorMode = mode; }
    int GetCursorMode() const { return m_cursorMode; }
    UINT_PTR GetSecondTimerId() const { return m_secondTimer; }
    UINT_PTR GetIdleTimerId() const { return m_idleTimer; }
    int GetIdleSeconds() const { return m_idleSeconds; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The size handling: 1 when the view took a new size (invalidated, cache rebuilt).
    int OnTableSize(UINT type, int cx, int cy);
    void OnSetCursor();
    void ClaimWelfareThrough(int a, int b, bool byMachine);

    int m_cursorMode = 0;
    HBITMAP m_backgroundSource = nullptr;
    HBITMAP m_backgroundCache = nullptr;
    HCURSOR m_hand = nullptr;
    HCURSOR m_arrow = nullptr;
    HCURSOR m_move = nullptr;
    UINT_PTR m_secondTimer = 0;
    UINT_PTR m_idleTimer = 0;
    int m_idleSeconds = 0;
};
