// CRQGameTableView: the window the engine lives in. It keeps the engine core (without owning
// it), starts it on 0x85B1, runs the frame step on a timer and hands window input to it.
//
// The frame step never runs inside itself: a modal loop opened by a handler (a message box, a
// popup menu) dispatches the frame timer again, and such a nested tick is skipped. Frames are
// paced by the engine clock, a frame invalidates only what it changed, and the timer waits for
// the next due Apply tick or frame instead of ticking every 1 or 5 ms; work that arrives from
// outside a frame step (queued records and messages, dirty layers) wakes it.
#pragma once

#include "engine/host/GameBaseSystem.h"
#include "framework/views/GameTableView.h"

#include <vector>

constexpr UINT kEngineStartMessage = 0x85B1;
constexpr UINT kTableTemplateId = 140;
// The longest the frame timer waits when nothing is due.
constexpr DWORD kLongestFramePeriod = 250;

class CRQGameTableView : public CGameTableView {
public:
    CRQGameTableView() : CGameTableView(kTableTemplateId) {}
    ~CRQGameTableView() override;

    // 1 when the core accepts the view; the view then sets it up (it does not own it).
    int AttachGameSystem(CGameBaseSystem* core);
    CGameBaseSystem* GetGameSystem() const { return m_core; }
    void SetEarlyScreenInit(int on) {
        if (!m_started) m_earlyScreen = on;
    }
    void KillEngineTimers();
    // The mean of the last 100 drawing times (unwritten entries count as 0).
    int AverageFrameTime(int t);
    int IsStarted() const { return m_started; }
    // Frame steps skipped because one was already running (a modal loop inside a handler).
    int GetSkippedFrameSteps() const { return m_skippedSteps; }
    // The frame timer's present period in ms (0 while it is stopped).
    UINT GetFramePeriod() const { return m_framePeriod; }

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The frame step of the timer-procedure mode.
    void RunFrame();

protected:
    void InitEngineScreen();
    void OnStartEngine();
    void OnEngineTimer(UINT_PTR id);
    // Draws when a frame is due; `applies` runs the Apply pass with it (the timer-message mode).
    void DrawDueFrame(bool applies);
    // Invalidates what the drawn frame changed (without erasing).
    void InvalidateChanged();
    // Sets the frame timer to the time until the next step has work: an Apply tick, a queued
    // message or record, or a frame for what changed; 1 or 5 ms at least, kLongestFramePeriod
    // at most (the music loop's poll). Input and the core's timers call it too.
    void PaceFrameTimer();
    // The entity system's and the renderer's hooks for work from outside a frame step.
    void SetWakeHooks(bool on);
    void WakeFrameTimer();
    void SetFrameTimer(UINT period);
    static void CALLBACK FrameTimerProc(HWND window, UINT, UINT_PTR, DWORD);

    CGameBaseSystem* m_core = nullptr;
    int m_times[100] = {};
    int m_ringIndex = 0;
    int m_pointerInside = 0;
    UINT_PTR m_frameTimer = 0;
    UINT_PTR m_trackTimer = 0;
    int m_started = 0;
    int m_earlyScreen = 0;
    bool m_inFrameStep = false;
    UINT m_framePeriod = 0;
    int m_skippedSteps = 0;
    std::vector<RECT> m_changed;  // kept between frames: no allocation per frame
};
