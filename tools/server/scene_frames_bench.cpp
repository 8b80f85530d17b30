// The table scene's frame times under Wine over a recorded session: what the server sent in a
// replay log (table blocks, game messages, the replies to the client's game requests, round
// results) is fed at its recorded times to the scene in a real table view, and the view's own
// drawing times (its ring of the last 100 frames) are collected over the whole session. Prints the
// frame count, the median and the 99th percentile; a figure, not a test.
//   scene_frames_bench REPLAY_LOG [DEALS [SETTINGS]] [--speed N] [--hold MS]
// (runs from the program folder, beside the skin). DEALS (default all) stops the feed after that
// many round results; --speed N feeds N times faster than recorded; --hold MS keeps the table on
// the screen that long after the feed (3000 by default) and prints "round result shown" as the
// last round result is fed, so that a script can photograph the result panel.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/host/EngineAdapters.h"
#include "engine/host/RQGameTableView.h"
#include "game/rules/TableBlocks.h"
#include "game/scene/LongCardTable.h"
#include "game/scene/testing/FakeSceneHost.h"
#include "tools/server/GameWire.h"
#include "tools/server/ReplayLog.h"
#include "utility/base/Settings.h"
#include "utility/net/PacketFilter.h"

namespace {

constexpr int kWidth = 964, kHeight = 1000;  // the table pane of a 1280 x 1024 screen

// The host view with its drawing-time ring read out as it fills.
class CMeasuredView : public CRQGameTableView {
public:
    // Appends the drawing times written since the last call.
    void Collect(std::vector<int>& times) {
        const int now = m_ringIndex % 100;
        for (int i = m_seen; i != now; i = (i + 1) % 100) times.push_back(m_times[i]);
        m_seen = now;
    }

private:
    int m_seen = 0;
};

void Pump(std::vector<int>& times, CMeasuredView& view) {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageA(&m);
        view.Collect(times);
    }
    view.Collect(times);
}

// Pumps and collects the drawing times while `more` holds.
template <typename Condition>
void PumpWhile(std::vector<int>& times, CMeasuredView& view, Condition more) {
    while (more()) {
        Pump(times, view);
        ::Sleep(1);
    }
}

int Percentile(std::vector<int> times, int percent) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * percent / 100)];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int speed = 1, holdMs = 3000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--speed" || a == "--hold") && i + 1 < argc) {
            (a == "--speed" ? speed : holdMs) = std::atoi(argv[++i]);
        } else {
            args.push_back(a);
        }
    }
    if (args.empty() || speed < 1 || holdMs < 0) {
        std::fprintf(stderr, "usage: scene_frames_bench REPLAY_LOG [DEALS [SETTINGS]] [--speed N] [--hold MS]\n");
        return 2;
    }
    KeySettings keys;
    std::string error;
    const int deals = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    if (!LoadKeySettings(args.size() > 2 ? args[2].c_str() : "mlkp.ini", keys, error)) {
        std::fprintf(stderr, "scene_frames_bench: %s\n", error.c_str());
        return 1;
    }
    lc::ReplayLog log;
    std::vector<lc::ReplayMessage> messages;
    const FilterSettings filters{keys.serverKey.data(), 128, FILTER_CIPHER, 0, kMaxPieceBytes};
    if (!lc::ReadReplayLog(args[0], log, error) || !lc::DecodeReplay(log, filters, messages, error)) {
        std::fprintf(stderr, "scene_frames_bench: %s: %s\n", args[0].c_str(), error.c_str());
        if (messages.empty()) return 1;
    }

    InstallEngineServices();
    lc::test::FakeHost host;
    for (std::string& level : host.levelNames) level.clear();  // the fake's markup fixture, not a level
    CLongCardTable scene(host);
    HWND frame = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                   nullptr, nullptr);
    auto* view = new CMeasuredView();  // deletes itself with its window
    if (view->AttachGameSystem(&scene) != 1) return 1;
    view->CreateView(frame, 1);
    ::MoveWindow(view->m_hWnd, 0, 0, kWidth, kHeight, TRUE);
    ::SendMessageA(view->m_hWnd, kEngineStartMessage, 0, 0);

    // The client's game requests by sequence: their replies carry game messages.
    std::map<DWORD, long> requests;
    std::vector<int> times;
    const DWORD start = ::GetTickCount();
    int fed = 0, results = 0;
    for (const lc::ReplayMessage& m : messages) {
        if (deals > 0 && results >= deals) break;
        if (m.direction == lc::REPLAY_FROM_CLIENT) {
            if (m.kind == PIECE_START) requests[m.sequence] = m.code;
            continue;
        }
        const int due = static_cast<int>(m.ms / speed);
        PumpWhile(times, *view, [&] { return static_cast<int>(::GetTickCount() - start) < due; });
        const bool gameReply = m.kind == PIECE_REPLY && requests[m.sequence] == lc::CODE_GAME_REQUEST;
        if ((m.kind == PIECE_START && m.code == lc::CODE_GAME_MESSAGE) || (gameReply && !m.body.empty())) {
            scene.RouteGameMessage(m.body.data(), m.body.size());
        } else if (m.kind == PIECE_START && m.code == lc::CODE_TABLE_DATA) {
            if (!lc::ReadTableBlock(m.body.data(), m.body.size(), host.table)) continue;
            scene.OnTableData();
        } else if (m.kind == PIECE_START && m.code == lc::CODE_ROUND_RESULT) {
            if (!lc::ReadRoundResult(m.body.data(), m.body.size(), host.result)) continue;
            // Fed faster than recorded, the moves before it may still be playing: the result
            // comes once they have played, as it does at the recorded pace.
            const DWORD settle = ::GetTickCount();
            PumpWhile(times, *view, [&] { return scene.Model().queue.Busy() && ::GetTickCount() - settle < 5000; });
            scene.OnRoundEnd();
            if (++results == deals) {
                std::printf("scene_frames_bench: round result shown\n");
                std::fflush(stdout);
            }
        } else {
            continue;
        }
        ++fed;
    }
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(holdMs);  // the last animations
    PumpWhile(times, *view, [&] { return static_cast<int>(end - ::GetTickCount()) > 0; });
    std::printf("scene_frames_bench: %d messages of %d deals fed over %lu ms, %zu frames drawn: median %d ms, 99th "
                "percentile %d ms, longest %d ms\n",
                fed, results, static_cast<unsigned long>(::GetTickCount() - start), times.size(), Percentile(times, 50),
                Percentile(times, 99), times.empty() ? 0 : *std::max_element(times.begin(), times.end()));
    ::DestroyWindow(frame);
    return 0;
}
