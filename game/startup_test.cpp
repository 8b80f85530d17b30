// The client started by the stand-in hall against the loopback server.
#include "platform/audio/SoundDecode.h"
#include "utility/net/testing/TestCodes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int ServerPort(const char* variable) {
    const char* file = std::getenv(variable);
    if (!file) {
        return 0;
    }
    std::ifstream in(file);
    int port = 0;
    in >> port;
    return port;
}

// The lines of a text file.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    return lines;
}

// The hall's log of that name in the temp folder.
std::string HallLogPath(const char* name = "lc_hall_test.log") {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// Starts the hall with the options and its time-out, logging to `log`; null when it did not start.
HANDLE StartHall(const std::string& options, int timeoutSeconds, const std::string& log = HallLogPath()) {
    ::DeleteFileA(log.c_str());
    std::string line = std::string("\"") + LC_HALL_EXE + "\" --client \"" + LC_CLIENT_EXE + "\" --log \"" + log +
                       "\" --timeout " + std::to_string(timeoutSeconds) + " " + options;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "hall not started";
        return nullptr;
    }
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits for the hall to end and returns its log, line by line.
std::vector<std::string> EndHall(HANDLE hall, DWORD waitMs, const std::string& log = HallLogPath()) {
    if (!hall) return {};
    EXPECT_EQ(::WaitForSingleObject(hall, waitMs), WAIT_OBJECT_0);
    ::CloseHandle(hall);
    return ReadLines(log);
}

// Runs the hall with the options and returns its log, line by line.
std::vector<std::string> RunHall(const std::string& options) { return EndHall(StartHall(options, 60), 90000); }

std::string Find(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines) {
        if (l.compare(0, prefix.size(), prefix) == 0) {
            return l;
        }
    }
    return "";
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
        if (l == text) {
            return true;
        }
    }
    return false;
}

// The int at `offset` of the hex data of a copydata log line.
long RecordInt(const std::string& line, int offset) {
    std::size_t at = line.find("data=");
    if (at == std::string::npos || line.size() < at + 5 + 2 * (offset + 4)) {
        return -1;
    }
    std::string hex = line.substr(at + 5 + 2 * offset, 8);
    unsigned long v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16);
    }
    return static_cast<long>(v);
}

// The client's log files (Game<date>.log beside the program).
std::vector<std::string> ClientLogFiles() {
    std::string folder = LC_CLIENT_EXE;
    folder.resize(folder.find_last_of("\\/") + 1);
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "Game*.log").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            files.push_back(folder + found.cFileName);
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    return files;
}

std::vector<std::string> ClientLog() {
    std::vector<std::string> lines;
    for (const std::string& file : ClientLogFiles()) {
        std::vector<std::string> more = ReadLines(file);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

void ClearClientLog() {
    for (const std::string& file : ClientLogFiles()) {
        ::DeleteFileA(file.c_str());
    }
}

bool LogHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines) {
        if (l.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The request codes the server decoded in its latest session, in order.
std::vector<long> LastSessionRequests(const char* portFileVariable) {
    const char* portFile = std::getenv(portFileVariable);
    std::vector<long> codes;
    if (!portFile) {
        return codes;
    }
    std::string log = portFile;
    log.replace(log.size() - 5, 5, ".log");  // NAME.port -> NAME.log
    std::vector<std::string> lines = ReadLines(log);
    std::string session;
    for (const std::string& l : lines) {
        if (l.find(": greeting ok") != std::string::npos) {
            session = l.substr(0, l.find(':'));
            codes.clear();
        }
        const std::string request = session + ": request ";
        std::size_t at = l.find(" code=");
        if (!session.empty() && l.compare(0, request.size(), request) == 0 && at != std::string::npos) {
            codes.push_back(std::strtol(l.c_str() + at + 6, nullptr, 10));
        }
    }
    return codes;
}

// Whether `wanted` occurs in `codes` in this order (other codes may lie between).
bool InOrder(const std::vector<long>& codes, const std::vector<long>& wanted) {
    std::size_t next = 0;
    for (long c : codes) {
        if (next < wanted.size() && c == wanted[next]) {
            ++next;
        }
    }
    return next == wanted.size();
}

TEST(Startup, EqualVersionsTellTheHallTheWindowAndTable) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    // The loopback server says leaving costs a penalty: the hall confirms the leave box.
    std::vector<std::string> log =
        RunHall("--port " + std::to_string(port) + " --table 2 --close-after-attach 1 --answer-box yes");
    EXPECT_TRUE(HasLine(log, "status shown 正在连接游戏服务器......"));
    std::string attach = Find(log, "message 0x9105 ");
    ASSERT_NE(attach, "") << "no 0x9105";
    EXPECT_NE(attach.find(" lParam=2"), std::string::npos) << attach;
    unsigned long window = std::strtoul(attach.substr(attach.find("wParam=") + 7).c_str(), nullptr, 16);
    EXPECT_NE(window, 0u);
    // Closed by the hall: the exit record (kind 2) carries the main window.
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
    EXPECT_EQ(static_cast<unsigned long>(RecordInt(exit, 0)), window);
    EXPECT_EQ(RecordInt(exit, 4), 1001);  // user
    EXPECT_EQ(RecordInt(exit, 8), 2);     // table
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

TEST(Startup, TheClientEntersItsTableAndLeavesThroughTheCloseRoad) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log =
        RunHall("--port " + std::to_string(port) + " --table 2 --chair 1 --close-after-attach 2 --answer-box yes");
    std::string attach = Find(log, "message 0x9105 ");
    ASSERT_NE(attach, "") << "no 0x9105";
    const std::string window = attach.substr(attach.find("wParam=") + 7, attach.find(' ', attach.find("wParam=")) -
                                                                             attach.find("wParam=") - 7);
    // The hand-over (620 bytes of header and block, three player records) went to that window.
    const std::string hall = Find(log, "hall window ").substr(12);
    EXPECT_NE(Find(log, "sent kind=1 size=1584 to " + window + " from " + hall), "") << window;
    std::vector<std::string> client = ClientLog();
    EXPECT_FALSE(LogHas(client, "refused")) << "a hall record was refused";
    EXPECT_TRUE(LogHas(client, "Game entered: the frame starts its panes")) << "0x85B1 did not reach the frame";
    // Version check, entry, then at the close the leave question and the leave.
    std::vector<long> requests = LastSessionRequests("LC_SERVER_ENTRY_PORT_FILE");
    EXPECT_TRUE(InOrder(requests, {201001, 200110, 201130, 201120}));
    // The server says leaving costs a penalty: the quit request was offered and the force quit
    // chosen.
    EXPECT_TRUE(HasLine(log, "box: 请求退出"));
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
    EXPECT_EQ(static_cast<unsigned long>(RecordInt(exit, 0)), std::strtoul(window.c_str(), nullptr, 16));
    EXPECT_EQ(RecordInt(exit, 12), 1);  // chair
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

// The lines of the hall's log that begin with the prefix.
std::vector<std::string> LinesWith(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : log) {
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
}

TEST(Startup, ThePanesShowTheTableAndATypedChatLineReachesTheServer) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) +
                                           " --table 2 --chair 1 --type-after-attach 大家好 --close-after-attach 5 --answer-box yes");
    EXPECT_TRUE(HasLine(log, "typed: 大家好"));
    // The chat pane (row 3) welcomes the user at the table; the player list (row 2) holds the three
    // players of the hand-over in chair order, the score list (row 1) one row each.
    const std::vector<std::string> chat = LinesWith(log, "chat pane=0xe930 text: ");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_NE(chat[0].find("欢迎来到"), std::string::npos) << chat[0];
    EXPECT_NE(chat[0].find("第3桌"), std::string::npos) << chat[0];
    const std::vector<std::string> players = LinesWith(log, "list pane=0xe920 row=");
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].substr(0, 7), "0: 上家");
    EXPECT_EQ(players[1].substr(0, 6), "1: 我|");
    EXPECT_EQ(players[2].substr(0, 7), "2: 下家");
    EXPECT_EQ(LinesWith(log, "list pane=0xe910 row=").size(), 3u);
    // Enter (typed 3 s after the attach) sent the line without waiting (201211), before the close.
    EXPECT_TRUE(InOrder(LastSessionRequests("LC_SERVER_ENTRY_PORT_FILE"), {200110, 201211, 201130}));
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

// True when the parts stand in the text in that order.
bool InTextOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (const std::string& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos) return false;
        at += part.size();
    }
    return true;
}

// The wParam of the hall's log line of 0x9105: the client's main window.
std::string AttachedWindow(const std::vector<std::string>& log) {
    const std::string attach = Find(log, "message 0x9105 ");
    const std::size_t at = attach.find("wParam=");
    return at == std::string::npos ? std::string() : attach.substr(at, attach.find(' ', at) - at);
}

TEST(Startup, ADoubleClickOnAPlayerRowAsksTheHallForThatPlayersDetailsAndShowsItsAnswer) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    // Row 2 is 下家 (user 1002, chair 2); the hall gets the main window and that user.
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) +
                                           " --double-click-player 2 --close-after-attach 5 --answer-box yes");
    ASSERT_TRUE(HasLine(log, "double-clicked player row 2"));
    const std::string window = AttachedWindow(log);
    ASSERT_NE(window, "");
    EXPECT_TRUE(HasLine(log, "message 0x9108 " + window + " lParam=1002")) << window;
    EXPECT_EQ(LinesWith(log, "message 0x9108 ").size(), 1u);
    // The hall answers with that player's record (kind 7): the detail popup shows it.
    EXPECT_NE(Find(log, "sent kind=7 size=320 to "), "");
    EXPECT_TRUE(HasLine(log, "detail: 下家|5000两|"));
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

struct Pane {
    long x = 0, y = 0, w = 0, h = 0;
    bool found = false;
};

// The pane of the hall's layout log with that id under a parent of that id (0: the frame).
Pane FindPane(const std::vector<std::string>& log, unsigned id, unsigned parent) {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "pane id=0x%x parent=0x%x ", id, parent);
    Pane pane;
    const std::string line = Find(log, prefix);
    pane.found = !line.empty() && std::sscanf(line.c_str() + std::strlen(prefix), "x=%ld y=%ld w=%ld h=%ld", &pane.x,
                                              &pane.y, &pane.w, &pane.h) == 4;
    return pane;
}

TEST(Startup, TheFrameSplitsTheTableFromTheRightColumn) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --close-after-attach 1 --answer-box yes");
    const bool small = ::GetSystemMetrics(SM_CYSCREEN) < 601;
    const long screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const unsigned first = 0xE900;
    const Pane outer = FindPane(log, first, 0), table = FindPane(log, first, first);
    const Pane column = FindPane(log, first + 1, first);
    ASSERT_TRUE(outer.found && table.found && column.found) << "no splitter panes";
    // The table pane is a form view: it overlaps its cell by one pixel on every side.
    EXPECT_EQ(table.w, screenWidth * 13 / 18 + (small ? 55 : 40) + 2);
    EXPECT_GT(column.x, table.x + table.w);
    // The right column: operation bar, score and banner, player list, then the chat pane with the rest;
    // each a form view over its cell and a pixel beyond on every side.
    const long heights[] = {50 + 2, (small ? 116L : 140L) + 2, (small ? 104L : 168L) + 2};
    long bottom = column.y;
    for (unsigned row = 0; row < 4; ++row) {
        const Pane pane = FindPane(log, first + row * 16, first + 1);
        ASSERT_TRUE(pane.found) << "row " << row;
        if (row < 3) {
            EXPECT_EQ(pane.h, heights[row]) << "row " << row;
        }
        EXPECT_GE(pane.y, bottom) << "row " << row;
        EXPECT_GE(pane.x, column.x);
        bottom = pane.y + pane.h;
        if (row == 3) {
            EXPECT_GT(pane.h, 0);
            EXPECT_GE(bottom, column.y + column.h - 4) << "the chat pane does not take the rest";
        }
    }
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

bool Has(const std::vector<long>& codes, long code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

TEST(Startup, TheClientEndsByItselfWhenTheHallWindowIsGone) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --destroy-after-attach 2");
    ASSERT_TRUE(HasLine(log, "hall window destroyed"));
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
    EXPECT_NE(Find(log, "client ended "), "");  // with the time it took
    // Entered, then gone without the close road.
    std::vector<long> requests = LastSessionRequests("LC_SERVER_ENTRY_PORT_FILE");
    EXPECT_TRUE(Has(requests, 200110));
    EXPECT_FALSE(Has(requests, 201130));
    EXPECT_FALSE(Has(requests, 201120));
}

TEST(Startup, AHandOverFromAnotherWindowChangesNothing) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) +
                                           " --forge-hand-over 1 --close-after-attach 2 --answer-box yes");
    ASSERT_NE(Find(log, "sent kind=1 "), "");
    std::vector<std::string> client = ClientLog();
    EXPECT_TRUE(LogHas(client, "Hall record of kind 1 refused: it does not come from the hall's window"));
    EXPECT_FALSE(LogHas(client, "Game entered"));
    std::vector<long> requests = LastSessionRequests("LC_SERVER_ENTRY_PORT_FILE");
    EXPECT_FALSE(Has(requests, 200110)) << "entered on a forged hand-over";
    EXPECT_TRUE(InOrder(requests, {201001, 201130, 201120}));
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

int CountLines(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

struct RecordCase {
    const char* logPart;  // in the client's log
    int count;            // how often
};

TEST(Startup, TheHallsRecordsAfterTheEntryAreTakenOnlyWhenWhole) {
    int port = ServerPort("LC_SERVER_ENTRY_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    // The last record (the player at chair 2 leaves) ends the game: the client closes by itself.
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --records \"" + LC_RECORDS_FILE +
                                           "\" --answer-box yes");
    ASSERT_EQ(CountLines(log, "records line "), 10) << "the records file was not read whole";
    EXPECT_EQ(CountLines(log, "not understood"), 0);
    const std::vector<std::string> client = ClientLog();
    ASSERT_TRUE(LogHas(client, "Game entered"));
    const RecordCase cases[] = {
        {"Looker-on 2001 entered", 1},
        {"Hall record of kind 7 used (320 bytes)", 1},
        {"Hall record of kind 13 used (16 bytes)", 1},
        {"Hall record of kind 4 refused: it does not come from the hall's window", 1},
        {"Looker-on 2002 entered", 0},
        {"Hall record of kind 4 refused: shorter than its kind needs (304 bytes)", 1},
        {"Looker-on 2003 entered", 0},
        {"Hall record of kind 13 refused: length is not a multiple of 16 (40 bytes)", 1},
        {"Hall record of kind 6 refused: it does not come from the hall's window", 1},
        {"Hall record of kind 6 not used: player-left record for another table", 1},
        {"Looker-on 2004 entered", 0},
        {"Hall record of kind 6 used (16 bytes)", 1},
    };
    for (const RecordCase& c : cases) {
        EXPECT_EQ(CountLines(client, c.logPart), c.count) << c.logPart;
    }
    EXPECT_TRUE(HasLine(log, "status shown 下家已经退出,游戏结束。"));
    // The leaving player's leave, then the close road of the game that ended.
    std::vector<long> requests = LastSessionRequests("LC_SERVER_ENTRY_PORT_FILE");
    EXPECT_TRUE(InOrder(requests, {201001, 200110, 201120, 201130, 201120}));
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

TEST(Startup, ADroppedConnectionShowsTheDisconnectionPrompt) {
    int port = ServerPort("LC_SERVER_DROP_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --close-after-attach 10");
    EXPECT_TRUE(LogHas(ClientLog(), "Game entered"));
    EXPECT_TRUE(HasLine(log, "box: 与服务器连接断开。"));
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

TEST(Startup, TheServersPlayerNotificationsAfterTheEntryUpdateTheTableRecords) {
    int port = ServerPort("LC_SERVER_PLAYERS_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --close-after-attach 2 --answer-box yes");
    const std::vector<std::string> client = ClientLog();
    EXPECT_TRUE(LogHas(client, "Game entered"));
    // Each notification changed the records it names (the update reports 1 only on a change).
    for (long code : {211028L, 211700L, 211910L, 230000L, 230001L, 230002L, 211430L, 211440L}) {
        EXPECT_TRUE(LogHas(client, "Notification " + std::to_string(code) + " updated the table records: 1")) << code;
    }
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_EQ(RecordInt(exit, 12), 1);  // the chair of the lists
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

TEST(Startup, TheTableBlockAndRoundResultTheServerPushesReachTheGameData) {
    int port = ServerPort("LC_SERVER_TABLE_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log =
        RunHall("--port " + std::to_string(port) + " --chair 0 --close-after-attach 3 --answer-box yes" +
                " --room-type 0x1000002");  // a room without quit requests: the plain leave question
    const std::vector<std::string> client = ClientLog();
    EXPECT_TRUE(LogHas(client, "Game entered"));
    EXPECT_TRUE(LogHas(client, "Table block stored: deal 3, status 0x3"));
    EXPECT_TRUE(LogHas(client, "Round result stored: winner 0"));
    // The score pane's first row (我, chair 0): the total, then the round's column (silver and fee).
    const std::vector<std::string> scores = LinesWith(log, "list pane=0xe910 row=");
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0], "0: 我|190|190") << scores[0];
    for (int row = 1; row < 3; ++row) {
        EXPECT_TRUE(InTextOrder(scores[row], {std::to_string(row) + ": ", "|-100|-100"})) << scores[row];
    }
    EXPECT_FALSE(LogHas(client, "refused"));
    // Closing asks the game's leave question, then leaves: the leave query, then the leave.
    EXPECT_TRUE(HasLine(log, "box: 游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"));
    EXPECT_TRUE(InOrder(LastSessionRequests("LC_SERVER_TABLE_PORT_FILE"), {201001, 200110, 201130, 201120}));
    std::string exit = Find(log, "copydata from=");
    ASSERT_NE(exit, "");
    EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

struct VersionCase {
    const char* portFile;
    const char* text;
    long requiredMajor, requiredMinor;
};

TEST(Startup, OtherServerVersionsEndTheClientWithTheExitRecord) {
    const VersionCase cases[] = {
        {"LC_SERVER_V23_PORT_FILE", "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 23, 0},
        {"LC_SERVER_V21_PORT_FILE", "服务正在更新中，请稍候再试。", 0, 0},
    };
    for (const VersionCase& c : cases) {
        int port = ServerPort(c.portFile);
        ASSERT_NE(port, 0) << c.portFile;
        std::vector<std::string> log = RunHall("--port " + std::to_string(port));
        EXPECT_TRUE(HasLine(log, std::string("status shown ") + c.text)) << c.portFile;
        EXPECT_EQ(Find(log, "message 0x9105 "), "") << c.portFile;
        std::string exit = Find(log, "copydata from=");
        ASSERT_NE(exit, "") << c.portFile;
        EXPECT_NE(exit.find(" kind=2 "), std::string::npos) << exit;
        EXPECT_EQ(RecordInt(exit, 0), 0) << "no window after a failed start-up";
        EXPECT_EQ(RecordInt(exit, 16), c.requiredMajor) << c.portFile;
        EXPECT_EQ(RecordInt(exit, 32), c.requiredMinor) << c.portFile;
        EXPECT_TRUE(HasLine(log, "client ended: 1")) << c.portFile;
    }
}

TEST(Startup, EightFieldsOfferTheHall) {
    std::vector<std::string> log = RunHall("--fields 8 --answer-box no");
    EXPECT_TRUE(HasLine(log, "box: 该程序必须从游戏大厅中启动,是否启动游戏大厅？"));
    EXPECT_EQ(Find(log, "copydata from="), "");  // nothing is sent to the hall
    EXPECT_EQ(Find(log, "message 0x9105 "), "");
    EXPECT_TRUE(HasLine(log, "client ended: 1"));
}

TEST(Startup, EightFieldsAndYesStartTheHallWithAnEmptyLine) {
    std::string note = std::string(LC_HALL_EXE) + ".launched";
    ::DeleteFileA(note.c_str());
    std::vector<std::string> log = RunHall("--fields 8 --answer-box yes");
    EXPECT_TRUE(HasLine(log, "box answered: yes"));
    EXPECT_TRUE(HasLine(log, "client ended: 1"));
    std::string line;
    for (int i = 0; i < 500 && line.empty(); ++i) {  // the hall the client started may still run
        std::ifstream in(note);
        std::getline(in, line);
        ::Sleep(10);
    }
    EXPECT_EQ(line.rfind("started with the command line", 0), 0u) << line;
    ::DeleteFileA(note.c_str());
}

TEST(Startup, TheServersFrameworkNotificationsAfterTheEntryReachWhatTheClientShows) {
    int port = ServerPort("LC_SERVER_NOTICES_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --close-after-attach 4 --answer-box yes");
    const std::vector<std::string> client = ClientLog();
    ASSERT_TRUE(LogHas(client, "Game entered"));
    // Every body was whole: nothing was refused or cut short, every code had its handler.
    EXPECT_FALSE(LogHas(client, "too short"));
    EXPECT_FALSE(LogHas(client, "refused")) << "a notification was refused";
    EXPECT_FALSE(LogHas(client, "has no handler"));
    EXPECT_TRUE(LogHas(client, "Notification 211030 updated the table records: 1"));
    // 211025 went on to the hall with the main window and the body's int.
    const std::string window = AttachedWindow(log);
    ASSERT_NE(window, "");
    EXPECT_TRUE(HasLine(log, "message 0x9107 " + window + " lParam=42")) << window;
    // The chat pane shows their lines; the player list the scores and the deposit.
    const std::vector<std::string> chat = LinesWith(log, "chat pane=0xe930 text: ");
    ASSERT_EQ(chat.size(), 1u);
    for (const char* line : {"下家说：大家好", "下家说：悄悄话", "下家呼叫 我", "【保险箱】下家存入500两银子到保险箱, 现有4500两银子",
                             "【系统】服务器将于今晚维护", "新来的进入第"}) {
        EXPECT_NE(chat[0].find(line), std::string::npos) << line;
    }
    const std::vector<std::string> rows = LinesWith(log, "list pane=0xe920 row=");
    const auto row = [&](const std::string& name) {
        for (const std::string& r : rows) {
            const std::size_t at = r.find(": ");
            if (at != std::string::npos && r.compare(at + 2, name.size() + 1, name + "|") == 0) return r.substr(at + 2);
        }
        return std::string();
    };
    EXPECT_EQ(row("我"), "我|6000|秀才|250|");
    EXPECT_EQ(row("下家"), "下家|4500|童生|90|");
    // None of them ends the client: its only box is the close road's quit request.
    EXPECT_EQ(CountLines(log, "box: "), 1);
    EXPECT_TRUE(HasLine(log, "box: 请求退出"));
    EXPECT_TRUE(InOrder(LastSessionRequests("LC_SERVER_NOTICES_PORT_FILE"), {201001, 200110, 201130, 201120}));
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

TEST(Startup, EveryNoticeThatEndsTheTableShowsItsBoxAndTheClientEndsWithIt) {
    int port = ServerPort("LC_SERVER_NOTICES_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    struct Case {
        int table;
        const char* answer;
        const char* box;  // the box's first line as the hall logs it
    } cases[] = {
        {3, "yes", "box: 下家的银子不够了，这一桌游戏结束。"},
        {4, "yes", "box: 下家的积分不够了，这一桌游戏结束。"},
        {5, "yes", "box: 下家的积分超出限制，这一桌游戏结束。"},
        {6, "yes", "box: 下家的总局数超出限制(500局)，这一桌游戏结束。"},
        {7, "yes", "box: 这一桌的局数超出限制(300局)，游戏结束。"},
        {8, "yes", "box: 已超出限定时间，不能继续游戏。下列时间段开放："},
        {9, "yes", "box: 本桌游戏已经结束。"},
        {10, "no", "box: 请查看本局成绩"},   // 退出: the link is not opened
        {11, "yes", "box: 请查看本局成绩"},  // 查看成绩 on a file address: refused
    };
    // The halls run side by side, each with its own log.
    std::vector<HANDLE> halls;
    std::vector<std::string> logs;
    for (const Case& c : cases) {
        const std::string name = "lc_hall_notice_" + std::to_string(c.table) + ".log";
        logs.push_back(HallLogPath(name.c_str()));
        halls.push_back(StartHall("--port " + std::to_string(port) + " --table " + std::to_string(c.table) +
                                      " --answer-box " + c.answer,
                                  60, logs.back()));
    }
    for (std::size_t i = 0; i < halls.size(); ++i) {
        const Case& c = cases[i];
        const std::vector<std::string> log = EndHall(halls[i], 90000, logs[i]);
        EXPECT_NE(Find(log, c.box), "") << "table " << c.table;  // a box of several lines logs their ends too
        EXPECT_NE(Find(log, "copydata from="), "") << "table " << c.table << ": no exit record";
        EXPECT_TRUE(HasLine(log, "client ended: 0")) << "table " << c.table;
        if (c.table == 8) {
            EXPECT_NE(Find(log, "8点00分 ~ 12点00分"), "");
            EXPECT_NE(Find(log, "13点30分 ~ 23点00分"), "");
        }
    }
    const std::vector<std::string> client = ClientLog();
    EXPECT_EQ(CountLines(client, "not opened: not a web address"), 1);
}

// The server's log beside its port file (NAME.port -> NAME.log).
std::string ServerLogPath(const char* portFileVariable) {
    const char* portFile = std::getenv(portFileVariable);
    std::string log = portFile ? portFile : "";
    if (log.size() > 5) log.replace(log.size() - 5, 5, ".log");
    return log;
}

// The index of the first line at or after `from` that holds `part`, or lines.size().
std::size_t FindFrom(const std::vector<std::string>& lines, std::size_t from, const std::string& part) {
    while (from < lines.size() && lines[from].find(part) == std::string::npos) ++from;
    return from;
}

// The integer after `key` in the line, or `fallback`.
long IntAfter(const std::string& line, const std::string& key, long fallback = -999) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? fallback : std::strtol(line.c_str() + at + key.size(), nullptr, 10);
}

// The cells of a list row as the hall logs it ("ROW: a|b|c").
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string rest = row.substr(row.find(": ") == std::string::npos ? 0 : row.find(": ") + 2);
    for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1)) {
        cells.push_back(rest.substr(0, bar));
    }
    cells.push_back(rest);
    return cells;
}

// The stand-in hall's message that logs the client's panes and closes its window.
constexpr UINT kHallLogAndClose = 0xB004;

// The stand-in hall's own window (class "LcStandInHall") in the hall's process.
struct HallWindowSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindHallWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<HallWindowSearch*>(data);
    DWORD process = 0;
    char cls[32] = "";
    ::GetWindowThreadProcessId(window, &process);
    ::GetClassNameA(window, cls, sizeof cls);
    if (process != search->process || std::strcmp(cls, "LcStandInHall") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

HWND HallWindowOf(HANDLE hall) {
    HallWindowSearch search{::GetProcessId(hall), nullptr};
    for (int i = 0; i < 50 && !search.found; ++i) {
        ::EnumWindows(FindHallWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) ::Sleep(100);
    }
    return search.found;
}

// The body of the server log's last request with the code, as hex.
std::string LastRequestBody(const char* portFileVariable, long code) {
    const std::vector<std::string> lines = ReadLines(ServerLogPath(portFileVariable));
    const std::string key = " code=" + std::to_string(code) + " ";
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t body = line->find(" body=");
        if (line->find(key) != std::string::npos && body != std::string::npos) return line->substr(body + 6);
    }
    return "";
}

TEST(Startup, AnotherPlayersQuitRequestIsPutToTheVoteAndTheAnswerReachesTheServer) {
    int port = ServerPort("LC_SERVER_NOTICES_PORT_FILE");
    ASSERT_NE(port, 0);
    const std::vector<std::string> log = RunHall("--port " + std::to_string(port) +
                                                 " --table 12 --answer-vote agree --close-after-attach 5 --answer-box yes");
    // The popup names the requester and shows the reason; its "同意" was clicked.
    EXPECT_TRUE(HasLine(log, "quit vote: 下家|有事先走"));
    EXPECT_TRUE(HasLine(log, "quit vote answered: agree"));
    const std::vector<std::string> chat = LinesWith(log, "chat pane=0xe930 text: ");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_TRUE(InTextOrder(chat[0], {"下家请求退出", "我答应下家的退出请求"})) << chat[0];
    // 400007 before the close, with the requester (1002) at 16 and the agreement at 20.
    EXPECT_TRUE(InOrder(LastSessionRequests("LC_SERVER_NOTICES_PORT_FILE"), {200110, 400007, 201130}));
    const std::string body = LastRequestBody("LC_SERVER_NOTICES_PORT_FILE", 400007);
    ASSERT_EQ(body.size(), 80u) << body;
    EXPECT_EQ(body.substr(32, 16), "ea03000001000000");
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

// One seeded deal against the server's game mode in a room that starts by itself: the hall types
// the self-playing switch, the client plays its own turns to the round result, and the next deal
// starts; then the client is closed.
TEST(WholeDeal, TheClientPlaysASeededDealToItsResultAndTheNextDealStarts) {
    const int port = ServerPort("LC_SERVER_DEAL_PORT_FILE");
    ASSERT_NE(port, 0);
    ClearClientLog();
    const std::string serverLog = ServerLogPath("LC_SERVER_DEAL_PORT_FILE");
    const std::size_t first = ReadLines(serverLog).size();
    HANDLE hall = StartHall("--port " + std::to_string(port) +
                                " --chair 0 --room-type 0x1000002 --type-after-attach /Fcqfzu0951 --answer-box yes",
                            300);
    ASSERT_NE(hall, nullptr);
    // The deal's round result, then the next deal's start (at most four minutes).
    std::vector<std::string> server;
    std::size_t result = 0, next = 0;
    for (int i = 0; i < 2400; ++i) {
        server = ReadLines(serverLog);
        result = FindFrom(server, first, ": round result sent");
        next = FindFrom(server, result, ": deal started");
        if (next < server.size() || ::WaitForSingleObject(hall, 0) == WAIT_OBJECT_0) break;
        ::Sleep(100);
    }
    // The hall logs what the panes show and closes the client.
    const std::string attach = Find(ReadLines(HallLogPath()), "message 0x9105 ");
    const HWND hallWindow = HallWindowOf(hall);
    const HWND frame = reinterpret_cast<HWND>(std::strtoul(attach.c_str() + attach.find("wParam=") + 7, nullptr, 16));
    if (!attach.empty()) ::PostMessageA(hallWindow ? hallWindow : frame, hallWindow ? kHallLogAndClose : WM_CLOSE, 0, 0);
    EXPECT_NE(hallWindow, nullptr) << "no hall window";
    const std::vector<std::string> log = EndHall(hall, 60000);
    ASSERT_NE(attach, "") << "no 0x9105";
    EXPECT_TRUE(HasLine(log, "typed: /Fcqfzu0951"));
    ASSERT_LT(result, server.size()) << "no round result";
    EXPECT_LT(next, server.size()) << "the next deal did not start";
    // The client only ever made moves the table allowed.
    for (std::size_t i = first; i < server.size(); ++i) {
        EXPECT_EQ(server[i].find("refused"), std::string::npos) << server[i];
    }
    // The client took the round result the server sent, and its result panel and revealed hands
    // show it: the winner, each chair's points and silver, each hand's tiles.
    const std::string& sent = server[result];
    const std::vector<std::string> client = ClientLog();
    EXPECT_TRUE(LogHas(client, "Round result stored: winner " + std::to_string(IntAfter(sent, "winner "))))
        << sent;
    EXPECT_TRUE(LogHas(client, "Round end shown: " + sent.substr(sent.find("winner ")))) << sent;
    EXPECT_TRUE(LogHas(client, "Table block stored: deal 2,")) << "the next deal did not reach the client";
    // The score pane has one row per chair with the round's column (the silver with the fee),
    // so far also the total; the player list shows each player's score and silver after it.
    const std::size_t totalsAt = FindFrom(server, result, ": round totals:");
    ASSERT_LT(totalsAt, server.size());
    const std::string& totals = server[totalsAt];
    const std::vector<std::string> scores = LinesWith(log, "list pane=0xe910 row=");
    const std::vector<std::string> players = LinesWith(log, "list pane=0xe920 row=");
    ASSERT_EQ(scores.size(), 3u);
    for (int chair = 0; chair < 3; ++chair) {
        const std::string c = "chair " + std::to_string(chair) + " ";
        const long silver = IntAfter(sent.substr(sent.find(c)), " silver ");
        const std::vector<std::string> row = Cells(scores[static_cast<std::size_t>(chair)]);
        ASSERT_EQ(row.size(), 3u) << scores[static_cast<std::size_t>(chair)];
        EXPECT_EQ(row[1], std::to_string(silver)) << sent;
        EXPECT_EQ(row[2], std::to_string(silver)) << sent;
        const std::string after = totals.substr(totals.find(c));
        std::vector<std::string> player;
        for (const std::string& p : players) {
            if (Cells(p).size() == 5 && Cells(p)[0] == row[0]) player = Cells(p);
        }
        ASSERT_EQ(player.size(), 5u) << "no player row of " << row[0];
        // Silver right after the name, else after the level and the score.
        const bool silverFirst = !player[1].empty() && player[1].find_first_not_of("-0123456789") == std::string::npos;
        EXPECT_EQ(player[silverFirst ? 1 : 3], std::to_string(IntAfter(after, " silver "))) << totals;
        EXPECT_EQ(player[silverFirst ? 3 : 2], std::to_string(IntAfter(after, " score "))) << totals;
        EXPECT_EQ(player[silverFirst ? 2 : 1], kTestPlayerLevels[chair]) << "the level text of " << row[0];
    }
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

// The client's settings file (beside the program).
std::string ClientSettingsPath() {
    std::string path = LC_CLIENT_EXE;
    path.resize(path.find_last_of("\\/") + 1);
    return path + "mlkp.ini";
}

// The lines of the server's log from `from` on that hold `part`.
std::vector<std::string> ServerLinesWith(const char* portFileVariable, std::size_t from, const std::string& part) {
    const std::vector<std::string> lines = ReadLines(ServerLogPath(portFileVariable));
    std::vector<std::string> found;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(part) != std::string::npos) found.push_back(lines[i]);
    }
    return found;
}

// The welfare button of the table scene (64 pixels square at (50, H - 180) of the table; clicked
// 25 pixels below its centre, clear of the activity button at (40, H - 200)) against the server's game
// mode, whose offer is one activity with the line 1000, three grants a day and a top-up to 2000.
// With 400 in the game and 500 in the safe box the player qualifies: the button opens the offer,
// its "我要领取" claims the grant, and the client shows the 1600 granted. With 5000 in the game the
// denied window names that silver.
TEST(Welfare, TheTablesButtonOpensTheOfferAndItsClaimShowsTheGrant) {
    const int port = ServerPort("LC_SERVER_WELFARE_PORT_FILE");
    ASSERT_NE(port, 0);
    struct Case {
        int silver;
        std::vector<std::string> boxes;  // the client's windows, in order
        std::vector<long> requests;       // the welfare requests, in order
        std::vector<long> absent;         // and those never made
    } cases[] = {
        {400, {"box: 您符合领取补助金的条件", "box: 已赠送银子1600两到游戏中!"}, {214010, 200040, 214001}, {}},
        // Above the line in the game alone: the safe box is not asked.
        {5000, {"box: 您不符合领取补助金的条件"}, {214010}, {200040, 214001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silver);
        // No cached configuration: the button asks the server for it.
        ::WritePrivateProfileStringA("WelfareConfig", nullptr, nullptr, ClientSettingsPath().c_str());
        const std::vector<std::string> log = RunHall("--port " + std::to_string(port) + " --chair 0 --silver " +
                                                     std::to_string(c.silver) +
                                                     " --click-table 50,-155 --answer-box yes --close-after-attach 16");
        ASSERT_NE(Find(log, "clicked the table at 50,"), "");
        std::size_t at = 0;
        for (const std::string& box : c.boxes) {
            while (at < log.size() && log[at].compare(0, box.size(), box) != 0) ++at;
            EXPECT_LT(at, log.size()) << "no " << box;
        }
        const std::vector<long> requests = LastSessionRequests("LC_SERVER_WELFARE_PORT_FILE");
        EXPECT_TRUE(InOrder(requests, c.requests));
        for (long code : c.absent) EXPECT_FALSE(Has(requests, code)) << code;
        EXPECT_TRUE(HasLine(log, "client ended: 0"));
    }
}

// After a game the client claims the grant on its own once when the player qualifies at half the
// line (400 in the game, as the hall and the server both give it; an empty safe box): the server grants 1600, and the scene shows the gift
// with the offer's line and grants a day.
TEST(Welfare, AfterAGameThePlayerBelowHalfTheLineGetsTheGrantOnItsOwn) {
    const int port = ServerPort("LC_SERVER_POOR_PORT_FILE");
    ASSERT_NE(port, 0);
    const std::string serverLog = ServerLogPath("LC_SERVER_POOR_PORT_FILE");
    const std::size_t first = ReadLines(serverLog).size();
    HANDLE hall = StartHall("--port " + std::to_string(port) +
                                " --chair 0 --silver 400 --room-type 0x1000002 --type-after-attach /Fcqfzu0951 --answer-box yes",
                            300);
    ASSERT_NE(hall, nullptr);
    const std::string gift = "box: 您的银子已经少于1000两，系统赠送给您1600两，每天限送3次。";
    std::size_t result = 0;
    bool gifted = false;
    for (int i = 0; i < 2400 && !gifted; ++i) {
        result = FindFrom(ReadLines(serverLog), first, ": round result sent");
        gifted = !Find(ReadLines(HallLogPath()), gift).empty();
        if (::WaitForSingleObject(hall, 0) == WAIT_OBJECT_0) break;
        ::Sleep(100);
    }
    const std::string attach = Find(ReadLines(HallLogPath()), "message 0x9105 ");
    if (!attach.empty()) {
        ::PostMessageA(reinterpret_cast<HWND>(std::strtoul(attach.c_str() + attach.find("wParam=") + 7, nullptr, 16)),
                       WM_CLOSE, 0, 0);
    }
    const std::vector<std::string> log = EndHall(hall, 60000);
    ASSERT_NE(attach, "") << "no 0x9105";
    EXPECT_LT(result, ReadLines(serverLog).size()) << "no round result";
    EXPECT_TRUE(gifted) << "no gift after the game";
    const std::vector<long> requests = LastSessionRequests("LC_SERVER_POOR_PORT_FILE");
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 214001L), 1) << "one claim for one game end";
    EXPECT_TRUE(HasLine(log, "client ended: 0"));
}

// The auto-fill button (at (W - 40, H - 50) of the table) opens the auto-fill dialog; its OK with
// the switch on and a level above the 400 in the game takes what is missing from the safe box of
// 500 at once: the server takes 400 for a level of 800 and refuses 1600 for a level of 2000.
TEST(AutoFill, TheTablesButtonSetsTheLevelAndTakesWhatIsMissingFromTheSafeBox) {
    const int port = ServerPort("LC_SERVER_WELFARE_PORT_FILE");
    ASSERT_NE(port, 0);
    struct Case {
        const char* level;
        const char* serverLine;
    } cases[] = {
        {"800", "safe box: take 400 with the right answer: taken"},
        {"2000", "safe box: take 1600 with the right answer: refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::size_t from = ReadLines(ServerLogPath("LC_SERVER_WELFARE_PORT_FILE")).size();
        const std::vector<std::string> log =
            RunHall("--port " + std::to_string(port) + " --chair 0 --silver 400 --click-table -40,-50 --fill-amount " +
                    c.level + " --answer-box yes --close-after-attach 14");
        ASSERT_NE(Find(log, "clicked the table at "), "");
        EXPECT_TRUE(HasLine(log, std::string("auto fill: ") + c.level));
        EXPECT_EQ(ServerLinesWith("LC_SERVER_WELFARE_PORT_FILE", from, c.serverLine).size(), 1u) << c.serverLine;
        EXPECT_TRUE(InOrder(LastSessionRequests("LC_SERVER_WELFARE_PORT_FILE"), {200043, 200041}));
        EXPECT_TRUE(HasLine(log, "client ended: 0"));
    }
}

// The program's own sounds are WAV resources of type "sound" (the audio library's and the
// framework's); the engine buttons' press and hover also of type WAVE (PlaySound's), the same bytes.
TEST(ClientResources, TheProgramsSoundsAreWaves) {
    HMODULE client = ::LoadLibraryExA(LC_CLIENT_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(client, nullptr);
    for (int id : {29010, 29011, 29012, 29014, 29015}) {
        std::vector<std::vector<std::uint8_t>> copies;
        for (const char* type : {"sound", "WAVE"}) {
            if (id > 29011 && type[0] == 'W') break;
            HRSRC found = ::FindResourceA(client, MAKEINTRESOURCEA(id), type);
            ASSERT_NE(found, nullptr) << id << " " << type;
            const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(client, found)));
            ASSERT_NE(bytes, nullptr);
            copies.emplace_back(bytes, bytes + ::SizeofResource(client, found));
            DecodedSound sound;
            std::string error;
            EXPECT_TRUE(DecodeWave(copies.back().data(), copies.back().size(), sound, &error)) << id << ": " << error;
            EXPECT_GT(sound.Frames(), 0u);
        }
        if (copies.size() == 2) {
            EXPECT_EQ(copies[0], copies[1]) << id;
        }
    }
    ::FreeLibrary(client);
}

}  // namespace
