/*
 * Turns timer ticks, server messages and table events into calls on the host, keeping for itself
 * little more than timer ids, the time of the last server message and the active and entered
 * flags. Longer actions are split over the message loop: OnTableHandedOver posts the message that
 * leads to OnEnterGame, and BeginSkinSwitch starts the timer whose tick applies the skin. The host
 * reference must stay valid as long as the core is used.
 */
#include "framework/frame/GameFrameCore.h"


#include "framework/hall/TableRecords.h"

void CGameFrameCore::OnCreate() { m_hallWatch = m_host.SetFrameTimer(FRAME_TIMER_HALL_WATCH, kHallWatchMs); }

// Takes the stored id by reference so that killing and clearing go together. A second call on the
// same field finds 0 and does nothing, which lets callers stop a timer without asking whether it
// runs.
void CGameFrameCore::Stop(UINT_PTR& id) {
    if (id) m_host.KillFrameTimer(id);
    id = 0;
}

void CGameFrameCore::OnDestroy() {
    Stop(m_hallWatch);
    Stop(m_notice);
    Stop(m_delayedClose);
    Stop(m_latency);
}

UINT_PTR CGameFrameCore::TimerId(int which) const {
    // The skin timer, number 4, keeps no id here, so it reads as 0 even while it is running.
    switch (which) {
    case 1: return m_hallWatch;
    case 2: return m_notice;
    case 3: return m_delayedClose;
    case 5: return m_latency;
    default: return 0;
    }
}

void CGameFrameCore::OnTimer(UINT_PTR id) {
    switch (id) {
    case FRAME_TIMER_HALL_WATCH:
        if (!m_host.IsStandaloneMode() && !m_host.HallWindowExists()) m_host.PostQuit();
        break;
    case FRAME_TIMER_NOTICE:
        m_host.QueueNoticeDownload();
        break;
    case FRAME_TIMER_DELAYED_CLOSE:
        // Killed by its constant and not through Stop: when the window started this timer itself,
        // m_delayedClose is 0 and Stop would leave it ticking.
        m_host.KillFrameTimer(FRAME_TIMER_DELAYED_CLOSE);
        m_delayedClose = 0;
        if (m_active && m_host.MainWindowExists()) m_host.PostToFrame(FRAME_MSG_CLOSE);
        break;
    case FRAME_TIMER_SKIN_APPLY: {
        // The timer repeats every millisecond until killed, so it must end before the switch,
        // which may take far longer than that.
        m_host.KillFrameTimer(FRAME_TIMER_SKIN_APPLY);
        try {
            // Read at the tick and not carried over from BeginSkinSwitch, so the path written last
            // is the one applied. An empty path skips the switch but still restores the frame.
            const std::string path = m_host.GetPendingSkin();
            if (!path.empty()) m_host.ApplySkin(path);
        } catch (...) {
            // A failed switch still brings the frame back.
        }
        m_host.RestoreAndResize();
        break;
    }
    case FRAME_TIMER_LATENCY:
        m_host.ReportRoundTrip();
        break;
    case FRAME_TIMER_IDLE:
        m_host.KillFrameTimer(FRAME_TIMER_IDLE);
        m_host.ClearTableIdleTimer();
        m_host.ShowCountdownBoxModeless(IdleKickBox());
        break;
    default:
        break;
    }
}

ServerRoute CGameFrameCore::OnServerMessage(DWORD connectionId, DWORD code, const BYTE* body, std::size_t length,
                                            DWORD now) {
    // Stamped before the routing, so messages that are then dropped move the time forward too.
    m_lastServerMessage = now;
    const ServerRoute route = RouteServerMessage(connectionId, m_host.GetConnectionId(), code);
    if (route == ServerRoute::Dispatch) m_host.DispatchNotification(code, body, length);
    return route;
}

void CGameFrameCore::OnDisconnected(const std::string& placeName, const std::string& roomName) {
    // Read once, before the connection and the session are ended, so that the stored flag and the
    // prompt agree whatever those steps change.
    const bool running = m_host.IsTableTimerRunning();
    m_host.SetDisconnectedWhilePlaying(running ? 1 : 0);
    m_host.CloseConnection();
    const CountdownBox box = DisconnectPrompt(running, m_host.GetLookerOnFlag(), placeName, roomName);
    m_host.EndTableSession();
    if (m_host.MainWindowExists()) m_host.ShowCountdownBoxModeless(box);
}

void CGameFrameCore::OnPlayerLeftGame(const std::string& displayName) {
    m_host.ShowStatusTextFor(PlayerLeftText(displayName), 3);
    // Another player leaving within the three seconds restarts the wait.
    Stop(m_delayedClose);
    m_delayedClose = m_host.SetFrameTimer(FRAME_TIMER_DELAYED_CLOSE, kDelayedCloseMs);
}

void CGameFrameCore::StartTimer5(int seconds) {
    // Stopping first replaces a running period; zero or negative seconds therefore just switch the
    // report off.
    Stop(m_latency);
    if (seconds > 0) m_latency = m_host.SetFrameTimer(FRAME_TIMER_LATENCY, static_cast<UINT>(seconds) * 1000u);
}

void CGameFrameCore::OnTableHandedOver(std::int32_t noticePeriodSeconds) {
    Stop(m_notice);
    const unsigned period = NoticeTimerPeriodMs(noticePeriodSeconds);
    if (period) m_notice = m_host.SetFrameTimer(FRAME_TIMER_NOTICE, period);
    m_host.LoadChairPortraits();
    m_host.PostToFrame(FRAME_MSG_ENTER_GAME);
}

bool CGameFrameCore::OnEnterGame() {
    if (m_entered) return true;
    std::string failure;
    if (m_host.EnterGame(failure)) {
        // Set before the start message, which is sent and so handled at once: a repeated enter
        // message arriving during it must find the game entered.
        m_entered = true;
        m_host.MarkGameEntered();
        m_host.SendToFrame(FRAME_MSG_START);
        StartLatencyReport();
        return true;
    }
    m_host.ShowStatusText(failure, 1);
    // Holds the frame for three seconds so that the failure text can be read before the close
    // message is handled. m_entered stays false.
    m_host.Pause(3000);
    m_host.PostToFrame(FRAME_MSG_CLOSE);
    return false;
}

void CGameFrameCore::BeginSkinSwitch(const std::string& path) {
    m_host.Minimize();
    m_host.SetPendingSkin(path);
    m_host.SetFrameTimer(FRAME_TIMER_SKIN_APPLY, 1);
}
