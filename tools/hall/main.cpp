// The stand-in hall: writes the machine file and the hall's settings, owns the hall window, starts
// the client with the hall's quoted command line and logs every message and record it receives.
// It answers 0x9105, once that message has returned, with the table hand-over (the user and two
// more players), and a sign request (0x910C) with the sign answer, both enciphered under the
// hall key of the settings file (default: mlkp.ini beside the client).
//   lc_standin_hall --client EXE --log FILE [--server HOST] [--port N] [--fields N] [--table N] [--chair N]
//           [--user N] [--settings FILE] [--answer-box yes|no] [--close-after-attach SECONDS]
//           [--destroy-after-attach SECONDS] [--forge-hand-over 1] [--records FILE] [--timeout SECONDS]
//           [--type-after-attach TEXT] [--room-type N] [--double-click-player ROW] [--answer-vote agree|refuse]
//           [--silver N] [--click-table X,Y] [--fill-amount N]
// --answer-box presses Yes (OK in a box without Yes) or No (Cancel) in the client's message boxes;
// --close-after-attach logs the child windows of the window of 0x9105 (with the chat output's text
// and every list's rows) and posts it WM_CLOSE that many seconds after 0x9105 came; message 0xB004
// posted to the hall's window (class "LcStandInHall") by the program that started it does the same
// at once;
// --destroy-after-attach destroys the hall window then and waits up to 10 s for the client;
// --forge-hand-over sends the hand-over from another window than the hall's;
// --type-after-attach types TEXT and Enter into the client's chat input (the drop-down combo box
// with id 1) once it shows, from 3 seconds after 0x9105 came; --room-type sets the room type word
// of the command line and the hand-over (default 0x1000000; decimal or 0x hex);
// --double-click-player double-clicks row ROW of the client's player list (the list of pane 0xE920)
// once it has that row, from 3 seconds after 0x9105 came; the hall answers each 0x9108 (show a
// user's details) with that player's record (kind 7) when the user is one of the hand-over's;
// the client's player detail and quit-vote popups are logged once each ("detail: NAME|SILVER|
// WATCHED", "quit vote: NAME|REASON"), and --answer-vote clicks the vote's "同意" or "拒绝";
// --silver gives the user's record that much silver (default 5000); --click-table clicks the table
// pane at (X, Y) of its client area (a negative X counts from the right, a negative Y from the
// bottom) 8 seconds after 0x9105 came; --fill-amount types N into the client's auto-fill dialog,
// ticks its switch and presses OK;
// --records sends the records of FILE, in order, 2 seconds after the hand-over (the client has
// entered its table by then). One record a line; blank lines and lines from '#' are skipped:
//   KIND BODY [MODIFIER...]
// BODY is one of
//   looker-on USER CHAIR     a player record (320 bytes) of that user, as the hand-over's
//   left USER CHAIR [TABLE]  the player-left record: the hall window, user, table (default --table), chair
//   bytes N HEX              N bytes starting with HEX, the rest zero
// and the modifiers are
//   forged   sent from another window of this program than the hall's
//   plain    not enciphered
//   size=N   the sent bytes (after enciphering) cut or zero-padded to N
// Every record is padded to whole 16-byte blocks and enciphered under the hall key otherwise.
// It ends when the client has ended (or at the time-out, or on WM_CLOSE to its window). Started
// without arguments (the client offering the hall), it only notes that in EXE.launched beside itself.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <vector>

#include "framework/common/Helpers.h"
#include "framework/hall/HallRecords.h"
#include "framework/hall/PlayerRecord.h"
#include "framework/hall/RecordView.h"
#include "framework/hall/TableRecords.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Paths.h"
#include "utility/base/Settings.h"
#include "utility/net/testing/TestCodes.h"

namespace {

struct Options {
    std::string client;
    std::string log;
    std::string server = "127.0.0.1";
    int port = 21231;
    int fields = 15;
    int table = 2;
    int chair = 1;
    int user = 1001;
    std::string settings;   // the settings file with the hall key; empty: mlkp.ini beside the client
    std::string answerBox;  // "yes", "no" or empty: leave the box alone
    int closeAfterAttach = 0;  // seconds; 0: never
    int destroyAfterAttach = 0;  // seconds; 0: never
    bool forgeHandOver = false;
    std::string records;  // the scenario of records sent after the hand-over; empty: none
    int timeoutSeconds = 120;
    std::string typeAfterAttach;  // a chat line typed once the client shows its chat input
    int roomType = 0x1000000;     // the room type word (0x2: a room that starts by itself)
    int doubleClickPlayer = -1;   // the player list's row to double-click; -1: none
    std::string answerVote;       // "agree", "refuse" or empty: leave the quit vote alone
    int silver = kTestPlayerSilver;  // the user's silver
    bool clickTable = false;
    int clickX = 0, clickY = 0;   // where the table pane is clicked (negative: from the right, the bottom)
    std::string fillAmount;       // typed into the auto-fill dialog; empty: leave it alone
};

// Messages the hall posts to itself, so that it answers after the client's message has returned.
enum : UINT { HALL_SEND_HAND_OVER = 0xB001, HALL_SEND_SIGN = 0xB002, HALL_SEND_DETAILS = 0xB003 };
// Posted by the program that started the hall: log the client's panes and close it.
constexpr UINT HALL_LOG_AND_CLOSE = 0xB004;
const UINT_PTR kPollTimer = 1, kCloseTimer = 2, kDestroyTimer = 3, kRecordsTimer = 4, kTypeTimer = 5,
                 kClickTimer = 6, kTableClickTimer = 7;
const UINT kTableClickDelayMs = 8000;
const UINT kTypeDelayMs = 3000, kTypeRetryMs = 500;
const int kTypeTries = 60;
const UINT kRecordsDelayMs = 2000;
const int kRoomOptions = 0x4;

Options g_options;
const int kWelfareOfferText = 1914, kWelfareDeniedText = 1915;
FILE* g_log = nullptr;
PROCESS_INFORMATION g_client{};
HWND g_hall = nullptr;
HWND g_clientFrame = nullptr;
HWND g_forger = nullptr;      // another window of this process, the sender of a forged record
DWORD g_hallDestroyedAt = 0;  // tick count; 0 while the hall window lives
CHallCipher g_cipher;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    if (!g_log) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(g_log, format, args);
    va_end(args);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

std::string Hex(const void* data, DWORD size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const BYTE* p = static_cast<const BYTE*>(data);
    for (DWORD i = 0; p && i < size && i < 4096; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

bool ParseOptions(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--client") g_options.client = value;
        else if (key == "--log") g_options.log = value;
        else if (key == "--server") g_options.server = value;
        else if (key == "--port") g_options.port = std::atoi(value);
        else if (key == "--fields") g_options.fields = std::atoi(value);
        else if (key == "--table") g_options.table = std::atoi(value);
        else if (key == "--chair") g_options.chair = std::atoi(value);
        else if (key == "--user") g_options.user = std::atoi(value);
        else if (key == "--answer-box") g_options.answerBox = value;
        else if (key == "--settings") g_options.settings = value;
        else if (key == "--timeout") g_options.timeoutSeconds = std::atoi(value);
        else if (key == "--close-after-attach") g_options.closeAfterAttach = std::atoi(value);
        else if (key == "--destroy-after-attach") g_options.destroyAfterAttach = std::atoi(value);
        else if (key == "--forge-hand-over") g_options.forgeHandOver = std::atoi(value) != 0;
        else if (key == "--records") g_options.records = value;
        else if (key == "--type-after-attach") g_options.typeAfterAttach = value;
        else if (key == "--double-click-player") g_options.doubleClickPlayer = std::atoi(value);
        else if (key == "--answer-vote") g_options.answerVote = value;
        else if (key == "--silver") g_options.silver = std::atoi(value);
        else if (key == "--fill-amount") g_options.fillAmount = value;
        else if (key == "--click-table") {
            g_options.clickTable = std::sscanf(value, "%d,%d", &g_options.clickX, &g_options.clickY) == 2;
            if (!g_options.clickTable) return false;
        }
        else if (key == "--room-type") g_options.roomType = static_cast<int>(std::strtoul(value, nullptr, 0));
        else return false;
    }
    return !g_options.client.empty();
}

// The machine file names this program as the hall; the hall folder holds its proxy settings.
void WriteHallFiles() {
    char self[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string machineFile = GetMachineFilePath();
    ::WritePrivateProfileStringA("SYSTEM", "ExePath", self, machineFile.c_str());
    std::string folder;
    GetPathParts(self, PATH_DRIVE | PATH_DIR, folder);
    std::string settings = folder + "ZiroVivu.ini";
    ::WritePrivateProfileStringA("PROXY", "Need", "0", settings.c_str());
    Log("machine file %s, hall settings %s", machineFile.c_str(), settings.c_str());
}

bool LoadHallKey() {
    std::string path = g_options.settings;
    if (path.empty()) {
        GetPathParts(g_options.client.c_str(), PATH_DRIVE | PATH_DIR, path);
        path += "mlkp.ini";
    }
    KeySettings keys;
    std::string error;
    if (!LoadKeySettings(path, keys, error) || !g_cipher.SetKey(keys.hallKey)) {
        Log("no hall key: %s", error.c_str());
        return false;
    }
    return true;
}

// How a record is sent: from which window, enciphered or not, and cut or padded to a size.
struct SendForm {
    HWND sender = nullptr;  // null: the hall window
    bool encipher = true;
    long size = -1;  // the bytes sent; -1: as enciphered
};

// Pads the record to whole cipher blocks, enciphers it and sends it to `target` as from `sender`.
void SendRecord(HWND target, DWORD kind, std::vector<BYTE> record, const SendForm& form = SendForm()) {
    record.resize((record.size() + 15) / 16 * 16, 0);
    std::vector<BYTE> sealed;
    if (!form.encipher) {
        sealed = record;
    } else if (!g_cipher.Encipher(record.data(), record.size(), sealed)) {
        Log("record of kind %lu not enciphered", static_cast<unsigned long>(kind));
        return;
    }
    if (form.size >= 0) {
        sealed.resize(static_cast<std::size_t>(form.size), 0);
    }
    HWND sender = form.sender ? form.sender : g_hall;
    COPYDATASTRUCT data{kind, static_cast<DWORD>(sealed.size()), sealed.data()};
    ::SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
    Log("sent kind=%lu size=%lu to 0x%x from 0x%x", static_cast<unsigned long>(kind),
        static_cast<unsigned long>(sealed.size()), static_cast<unsigned>(reinterpret_cast<UINT_PTR>(target)),
        static_cast<unsigned>(reinterpret_cast<UINT_PTR>(sender)));
}

void PutPlayer(std::vector<BYTE>& out, std::int32_t userId, std::int32_t chair, const char* name,
               const char* level = "") {
    PlayerRecord player;
    player.userId = userId;
    player.chair = chair;
    player.silver = userId == g_options.user ? g_options.silver : kTestPlayerSilver;
    player.score = kTestPlayerScore;
    SetFieldText(player.userName, sizeof player.userName, name);
    SetFieldText(player.levelText, sizeof player.levelText, level);
    BYTE bytes[PlayerRecord::kSize];
    WritePlayerRecord(player, bytes);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
}

// The hand-over's players: the user and the next two users at the chairs after the user's.
struct TablePlayer {
    std::int32_t user, chair;
    const char* name;
    const char* level;
};
std::vector<TablePlayer> TablePlayers() {
    return {{g_options.user, g_options.chair, "我", kTestPlayerLevels[0]},
            {g_options.user + 1, (g_options.chair + 1) % 3, "下家", kTestPlayerLevels[1]},
            {g_options.user + 2, (g_options.chair + 2) % 3, "上家", kTestPlayerLevels[2]}};
}

// The table hand-over: header, block, the user's record and two more players, no lookers-on, no
// text table and no rooms.
std::vector<BYTE> BuildHandOver() {
    std::vector<BYTE> out(kTableHeaderSize + kTableBlockSize, 0);
    StoreLe32(&out[16], kRoomOptions);
    SetFieldText(reinterpret_cast<char*>(&out[20]), 64, "测试场");
    SetFieldText(reinterpret_cast<char*>(&out[212]), 64, "测试房间");
    StoreLe32(&out[280], 0);  // no notice downloads
    StoreLe32(&out[292], g_options.roomType);
    StoreLe32(&out[kTableHeaderSize + 8], 3);
    for (const TablePlayer& p : TablePlayers()) PutPlayer(out, p.user, p.chair, p.name, p.level);
    return out;
}

// Builds the record of one line of the records file; false when the line is not understood.
bool ParseRecordLine(const std::string& line, DWORD& kind, std::vector<BYTE>& record, SendForm& form) {
    std::istringstream in(line);
    std::string body;
    unsigned long k = 0;
    if (!(in >> k >> body)) {
        return false;
    }
    kind = static_cast<DWORD>(k);
    record.clear();
    if (body == "looker-on") {
        std::int32_t user = 0, chair = 0;
        if (!(in >> user >> chair)) return false;
        PutPlayer(record, user, chair, "旁观者");
    } else if (body == "left") {
        std::int32_t user = 0, chair = 0;
        if (!(in >> user >> chair)) return false;
        std::int32_t table = g_options.table;
        std::streampos at = in.tellg();
        if (!(in >> table)) {
            in.clear();
            in.seekg(at);
            table = g_options.table;
        }
        record.assign(16, 0);
        StoreLe32(&record[0], static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(g_hall)));
        StoreLe32(&record[4], static_cast<std::uint32_t>(user));
        StoreLe32(&record[8], static_cast<std::uint32_t>(table));
        StoreLe32(&record[12], static_cast<std::uint32_t>(chair));
    } else if (body == "bytes") {
        std::size_t n = 0;
        std::string hex;
        if (!(in >> n >> hex) || n > 65536 || hex.size() % 2 != 0 || hex.size() / 2 > n) return false;
        record.assign(n, 0);
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            record[i] = static_cast<BYTE>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
        }
    } else {
        return false;
    }
    form = SendForm();
    for (std::string modifier; in >> modifier;) {
        if (modifier == "forged") form.sender = g_forger;
        else if (modifier == "plain") form.encipher = false;
        else if (modifier.compare(0, 5, "size=") == 0) form.size = std::atol(modifier.c_str() + 5);
        else return false;
    }
    return form.size <= 65536;
}

// Sends the records of the records file to the client's frame, in order.
void SendScriptedRecords() {
    std::ifstream in(g_options.records);
    if (!in) {
        Log("records file %s not read", g_options.records.c_str());
        return;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') {
            continue;
        }
        DWORD kind = 0;
        std::vector<BYTE> record;
        SendForm form;
        if (!ParseRecordLine(line, kind, record, form)) {
            Log("records line %d not understood: %s", number, line.c_str());
            continue;
        }
        Log("records line %d: %s", number, line.c_str());
        SendRecord(g_clientFrame, kind, record, form);
    }
}

std::vector<BYTE> BuildSignAnswer(DWORD token) {
    std::vector<BYTE> out(kSignAnswerSize, 0);
    StoreLe32(&out[0], static_cast<std::uint32_t>(g_options.user));
    char sign[32];
    std::snprintf(sign, sizeof sign, "sign-%lu", static_cast<unsigned long>(token));
    std::memcpy(&out[8], sign, std::strlen(sign));
    StoreLe32(&out[268], token);
    return out;
}

std::string CommandLineFields() {
    char line[512];
    std::snprintf(line, sizeof line, "%d|%s|%d|%u|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d", 7, g_options.server.c_str(), 12,
                  static_cast<unsigned>(reinterpret_cast<UINT_PTR>(g_hall)), 0, g_options.user, g_options.table,
                  g_options.chair, 0, 0, "长牌 测试房间", g_options.port, kRoomOptions, g_options.roomType, 0);
    // The first N fields only, when asked for fewer.
    std::string fields = line;
    std::size_t at = 0;
    for (int i = 0; i < g_options.fields && at != std::string::npos; ++i) {
        at = fields.find('|', at ? at + 1 : 0);
    }
    if (at != std::string::npos) {
        fields.resize(at);
    }
    return "\"" + fields + "\"";
}

bool StartClient() {
    std::string line = CommandLineFields();
    std::string folder;
    GetPathParts(g_options.client.c_str(), PATH_DRIVE | PATH_DIR, folder);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string buffer = line;
    if (!::CreateProcessA(g_options.client.c_str(), &buffer[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &g_client)) {
        Log("client not started: error %lu", static_cast<unsigned long>(::GetLastError()));
        return false;
    }
    Log("client started: %s", line.c_str());
    return true;
}

// The client's message boxes (text control 0xFFFF), count-down boxes (message 1010) and quit
// requests (button 1912, logged by their caption): each is logged once, and answered when
// --answer-box says so.
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
    static std::vector<HWND> logged;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    char cls[32] = "";
    ::GetClassNameA(window, cls, sizeof cls);
    const bool quitRequest = ::GetDlgItem(window, 1912) != nullptr;
    int textId = 0;
    for (int id : {0xFFFF, 1010, kWelfareOfferText, kWelfareDeniedText}) {
        if (!textId && ::GetDlgItem(window, id)) textId = id;
    }
    if (pid != g_client.dwProcessId || std::strcmp(cls, "#32770") != 0 || !::IsWindowVisible(window) ||
        (!textId && !quitRequest)) {
        return TRUE;
    }
    char text[512] = "";
    if (textId) {
        ::GetDlgItemTextA(window, textId, text, sizeof text);
    } else {
        ::GetWindowTextA(window, text, sizeof text);
    }
    if (std::find(logged.begin(), logged.end(), window) == logged.end()) {
        logged.push_back(window);
        Log("box: %s", text);
    }
    if (g_options.answerBox.empty()) return TRUE;
    const bool yes = g_options.answerBox == "yes";
    const bool yesNo = ::GetDlgItem(window, IDYES) != nullptr;
    int button = yes ? (yesNo ? IDYES : IDOK) : (yesNo ? IDNO : IDCANCEL);
    if (textId == kWelfareDeniedText) button = IDCANCEL;  // its one button, "确定", is the cancel
    Log("box answered: %s", g_options.answerBox.c_str());
    ::PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
    return FALSE;
}

std::string ItemText(HWND window, int id) {
    char text[256] = "";
    ::GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

// The client's player detail popup (item 1040) and quit vote (link 1909), each logged once; the
// vote answered when --answer-vote says so, by a click on its link.
BOOL CALLBACK LogPopup(HWND window, LPARAM) {
    static std::vector<HWND> logged;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    const bool detail = ::GetDlgItem(window, 1040) != nullptr, vote = ::GetDlgItem(window, 1909) != nullptr;
    if (pid != g_client.dwProcessId || !::IsWindowVisible(window) || (!detail && !vote) ||
        std::find(logged.begin(), logged.end(), window) != logged.end()) {
        return TRUE;
    }
    logged.push_back(window);
    if (detail) {
        Log("detail: %s|%s|%s", ItemText(window, 1040).c_str(), ItemText(window, 1044).c_str(),
            ItemText(window, 1056).c_str());
        return TRUE;
    }
    Log("quit vote: %s|%s", ItemText(window, 1908).c_str(), ItemText(window, 1913).c_str());
    if (g_options.answerVote.empty()) return TRUE;
    HWND link = ::GetDlgItem(window, g_options.answerVote == "agree" ? 1909 : 1910);
    ::PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    Log("quit vote answered: %s", g_options.answerVote.c_str());
    return TRUE;
}

// The client's auto-fill dialog (amount edit 1101, switch 1102): --fill-amount is typed, the switch
// ticked and OK pressed, once per dialog.
BOOL CALLBACK FillAutoFill(HWND window, LPARAM) {
    static std::vector<HWND> filled;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid != g_client.dwProcessId || !::IsWindowVisible(window) || !::GetDlgItem(window, 1101) ||
        !::GetDlgItem(window, 1102) || std::find(filled.begin(), filled.end(), window) != filled.end()) {
        return TRUE;
    }
    filled.push_back(window);
    ::SetDlgItemTextA(window, 1101, g_options.fillAmount.c_str());
    ::SendDlgItemMessageA(window, 1102, BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
    Log("auto fill: %s", g_options.fillAmount.c_str());
    return FALSE;
}

// Logs the client's wait-dialog text whenever it changes (control 1009 of a client window).
BOOL CALLBACK LogStatusText(HWND window, LPARAM) {
    static std::string last;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    HWND status = pid == g_client.dwProcessId ? ::GetDlgItem(window, 1009) : nullptr;
    if (!status) {
        return TRUE;
    }
    char text[256] = "";
    ::GetWindowTextA(status, text, sizeof text);
    bool visible = ::IsWindowVisible(window) != FALSE;
    std::string now = std::string(visible ? "shown " : "hidden ") + text;
    if (now != last) {
        last = now;
        Log("status %s", now.c_str());
    }
    return FALSE;
}

// Logs every child window of the client's frame, with its id, its parent's id and its rectangle
// in the frame's client coordinates, so that tests can check the frame's layout.
BOOL CALLBACK LogPane(HWND pane, LPARAM frame) {
    RECT r;
    ::GetWindowRect(pane, &r);
    ::MapWindowPoints(nullptr, reinterpret_cast<HWND>(frame), reinterpret_cast<POINT*>(&r), 2);
    HWND parent = ::GetParent(pane);
    Log("pane id=0x%x parent=0x%x x=%ld y=%ld w=%ld h=%ld", static_cast<unsigned>(::GetDlgCtrlID(pane)),
        parent == reinterpret_cast<HWND>(frame) ? 0u : static_cast<unsigned>(::GetDlgCtrlID(parent)), r.left, r.top,
        r.right - r.left, r.bottom - r.top);
    return TRUE;
}

// Memory in the client's process for the messages of its controls that take pointers.
class RemoteMemory {
public:
    explicit RemoteMemory(SIZE_T size)
        : m_at(g_client.hProcess ? static_cast<BYTE*>(::VirtualAllocEx(g_client.hProcess, nullptr, size, MEM_COMMIT,
                                                                       PAGE_READWRITE))
                                 : nullptr) {}
    ~RemoteMemory() {
        if (m_at) ::VirtualFreeEx(g_client.hProcess, m_at, 0, MEM_RELEASE);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    BYTE* At() const { return m_at; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
        return m_at && ::WriteProcessMemory(g_client.hProcess, m_at + offset, data, size, nullptr);
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        return m_at && ::ReadProcessMemory(g_client.hProcess, m_at + offset, data, size, nullptr);
    }

private:
    BYTE* m_at;
};

// The text of a cell of another process's list view.
std::string ListCell(HWND list, int row, int column) {
    RemoteMemory remote(sizeof(LVITEMA) + 256);
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<char*>(remote.At() + sizeof item);
    item.cchTextMax = 256;
    char text[257] = "";
    if (remote.Write(0, &item, sizeof item)) {
        ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.At()));
        remote.Read(sizeof item, text, 256);
    }
    return text;
}

// What the panes show: the chat output's text (line ends as '|') and each list's rows.
BOOL CALLBACK LogPaneText(HWND window, LPARAM) {
    char cls[32] = "";
    ::GetClassNameA(window, cls, sizeof cls);
    const unsigned pane = static_cast<unsigned>(::GetDlgCtrlID(::GetParent(window)));
    if (lstrcmpiA(cls, "RichEdit20A") == 0) {
        std::vector<char> text(16384, '\0');
        ::SendMessageA(window, WM_GETTEXT, text.size() - 1, reinterpret_cast<LPARAM>(text.data()));
        std::string line = text.data();
        std::replace(line.begin(), line.end(), '\r', '|');
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        Log("chat pane=0x%x text: %s", pane, line.c_str());
    } else if (lstrcmpiA(cls, "SysListView32") == 0) {
        HWND header = reinterpret_cast<HWND>(::SendMessageA(window, LVM_GETHEADER, 0, 0));
        const int columns = header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
        const int rows = static_cast<int>(::SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            std::string cells;
            for (int column = 0; column < columns; ++column) cells += (column ? "|" : "") + ListCell(window, row, column);
            Log("list pane=0x%x row=%d: %s", pane, row, cells.c_str());
        }
    }
    return TRUE;
}

void LogPanes(HWND frame) {
    RECT client{};
    ::GetClientRect(frame, &client);
    Log("frame client w=%ld h=%ld", client.right, client.bottom);
    ::EnumChildWindows(frame, LogPane, reinterpret_cast<LPARAM>(frame));
    ::EnumChildWindows(frame, LogPaneText, 0);
}

void LogPanesAndClose() {
    LogPanes(g_clientFrame);
    Log("closing the client's window");
    ::PostMessageA(g_clientFrame, WM_CLOSE, 0, 0);
}

const unsigned kPlayerPane = 0xE920;
const unsigned kTablePane = 0xE900;

// The table pane: the first splitter's first pane, under the splitter of the same id.
BOOL CALLBACK FindTablePane(HWND window, LPARAM found) {
    if (static_cast<unsigned>(::GetDlgCtrlID(window)) != kTablePane ||
        static_cast<unsigned>(::GetDlgCtrlID(::GetParent(window))) != kTablePane) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Clicks the table pane with the mouse's messages at --click-table's point.
void ClickTable() {
    HWND pane = nullptr;
    if (g_clientFrame) ::EnumChildWindows(g_clientFrame, FindTablePane, reinterpret_cast<LPARAM>(&pane));
    RECT client{};
    if (!pane || !::GetClientRect(pane, &client)) {
        Log("clicked nothing: no table pane");
        return;
    }
    const int x = g_options.clickX < 0 ? client.right + g_options.clickX : g_options.clickX;
    const int y = g_options.clickY < 0 ? client.bottom + g_options.clickY : g_options.clickY;
    const LPARAM at = MAKELPARAM(x, y);
    ::PostMessageA(pane, WM_MOUSEMOVE, 0, at);
    ::PostMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(pane, WM_LBUTTONUP, 0, at);
    Log("clicked the table at %d,%d of %ldx%ld", x, y, client.right, client.bottom);
}

BOOL CALLBACK FindPlayerList(HWND window, LPARAM found) {
    char cls[32] = "";
    ::GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpiA(cls, "SysListView32") != 0 || static_cast<unsigned>(::GetDlgCtrlID(::GetParent(window))) != kPlayerPane) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Double-clicks the middle of the player list's row with the mouse's messages; false while the
// list does not have that row yet.
bool DoubleClickPlayer() {
    HWND list = nullptr;
    if (g_clientFrame) ::EnumChildWindows(g_clientFrame, FindPlayerList, reinterpret_cast<LPARAM>(&list));
    const int row = g_options.doubleClickPlayer;
    if (!list || ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) <= row) return false;
    RemoteMemory remote(sizeof(RECT));
    RECT bounds{LVIR_LABEL, 0, 0, 0};
    if (!remote.Write(0, &bounds, sizeof bounds) ||
        !::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.At())) ||
        !remote.Read(0, &bounds, sizeof bounds)) {
        return false;
    }
    const LPARAM at = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        ::PostMessageA(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    }
    Log("double-clicked player row %d", row);
    return true;
}

BOOL CALLBACK FindChatInput(HWND window, LPARAM found) {
    char cls[32] = "";
    ::GetClassNameA(window, cls, sizeof cls);
    if (::GetDlgCtrlID(window) != 1 || lstrcmpiA(cls, "ComboBox") != 0 || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Types the chat line into the client's chat input and presses Enter in it; false while the
// input is not there yet.
bool TypeChatLine() {
    HWND combo = nullptr;
    if (g_clientFrame) ::EnumChildWindows(g_clientFrame, FindChatInput, reinterpret_cast<LPARAM>(&combo));
    HWND edit = combo ? ::FindWindowExA(combo, nullptr, "Edit", nullptr) : nullptr;
    if (!edit) return false;
    ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(g_options.typeAfterAttach.c_str()));
    ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageA(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    Log("typed: %s", g_options.typeAfterAttach.c_str());
    return true;
}

LRESULT CALLBACK HallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Log("copydata from=0x%x kind=%lu size=%lu data=%s", static_cast<unsigned>(wParam),
            static_cast<unsigned long>(data ? data->dwData : 0), static_cast<unsigned long>(data ? data->cbData : 0),
            data ? Hex(data->lpData, data->cbData).c_str() : "");
        return TRUE;
    }
    if (message == HALL_SEND_HAND_OVER) {
        SendForm form;
        form.sender = g_options.forgeHandOver ? g_forger : g_hall;
        SendRecord(g_clientFrame, HALL_KIND_TABLE, BuildHandOver(), form);
        if (!g_options.records.empty()) {
            ::SetTimer(window, kRecordsTimer, kRecordsDelayMs, nullptr);
        }
        return 0;
    }
    if (message == HALL_LOG_AND_CLOSE) {
        if (g_clientFrame) LogPanesAndClose();
        return 0;
    }
    if (message == HALL_SEND_DETAILS) {
        for (const TablePlayer& p : TablePlayers()) {
            if (p.user != static_cast<std::int32_t>(lParam)) continue;
            std::vector<BYTE> record;
            PutPlayer(record, p.user, p.chair, p.name, p.level);
            SendRecord(g_clientFrame, HALL_KIND_FOR_GAME, record);
        }
        return 0;
    }
    if (message == HALL_SEND_SIGN) {
        SendRecord(reinterpret_cast<HWND>(wParam), HALL_KIND_SIGN_ANSWER, BuildSignAnswer(static_cast<DWORD>(lParam)));
        return 0;
    }
    if (message >= WM_USER && message < 0xC000) {
        Log("message 0x%x wParam=0x%x lParam=%ld", message, static_cast<unsigned>(wParam),
            static_cast<long>(lParam));
        if (message == HALL_MSG_ATTACH) {
            g_clientFrame = reinterpret_cast<HWND>(wParam);
            ::PostMessageA(window, HALL_SEND_HAND_OVER, 0, 0);
            if (g_options.closeAfterAttach > 0) {
                ::SetTimer(window, kCloseTimer, static_cast<UINT>(g_options.closeAfterAttach) * 1000, nullptr);
            }
            if (g_options.destroyAfterAttach > 0) {
                ::SetTimer(window, kDestroyTimer, static_cast<UINT>(g_options.destroyAfterAttach) * 1000, nullptr);
            }
            if (!g_options.typeAfterAttach.empty()) ::SetTimer(window, kTypeTimer, kTypeDelayMs, nullptr);
            if (g_options.doubleClickPlayer >= 0) ::SetTimer(window, kClickTimer, kTypeDelayMs, nullptr);
            if (g_options.clickTable) ::SetTimer(window, kTableClickTimer, kTableClickDelayMs, nullptr);
        } else if (message == HALL_MSG_USER_DETAILS) {
            ::PostMessageA(window, HALL_SEND_DETAILS, wParam, lParam);
        } else if (message == HALL_MSG_SIGN_REQUEST) {
            ::PostMessageA(window, HALL_SEND_SIGN, wParam, lParam);
        }
        return 1;
    }
    switch (message) {
    case WM_TIMER: {
        if (wParam == kRecordsTimer) {
            ::KillTimer(window, kRecordsTimer);
            SendScriptedRecords();
            return 0;
        }
        if (wParam == kTypeTimer) {
            static int tries = 0;
            ::SetTimer(window, kTypeTimer, kTypeRetryMs, nullptr);
            if (TypeChatLine() || ++tries >= kTypeTries) {
                if (tries >= kTypeTries) Log("typed nothing: the client shows no chat input");
                ::KillTimer(window, kTypeTimer);
            }
            return 0;
        }
        if (wParam == kClickTimer) {
            static int tries = 0;
            ::SetTimer(window, kClickTimer, kTypeRetryMs, nullptr);
            if (DoubleClickPlayer() || ++tries >= kTypeTries) {
                if (tries >= kTypeTries) Log("double-clicked nothing: the player list has no row %d", g_options.doubleClickPlayer);
                ::KillTimer(window, kClickTimer);
            }
            return 0;
        }
        if (wParam == kTableClickTimer) {
            ::KillTimer(window, kTableClickTimer);
            ClickTable();
            return 0;
        }
        if (wParam == kCloseTimer) {
            ::KillTimer(window, kCloseTimer);
            LogPanesAndClose();
            return 0;
        }
        if (wParam == kDestroyTimer) {
            Log("hall window destroyed");
            g_hallDestroyedAt = ::GetTickCount();
            ::DestroyWindow(window);
            return 0;
        }
        if (!g_options.fillAmount.empty()) ::EnumWindows(&FillAutoFill, 0);
        ::EnumWindows(&AnswerBox, 0);
        ::EnumWindows(&LogPopup, 0);
        ::EnumWindows(&LogStatusText, 0);
        DWORD code = 0;
        if (g_client.hProcess && ::WaitForSingleObject(g_client.hProcess, 0) == WAIT_OBJECT_0) {
            ::GetExitCodeProcess(g_client.hProcess, &code);
            Log("client ended: %lu", static_cast<unsigned long>(code));
            ::DestroyWindow(window);
        }
        return 0;
    }
    case WM_CLOSE:
        ::DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

// Started without arguments (as the client starts the hall it offers): notes it beside the program.
int NoteLaunchedByClient() {
    char self[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string note = std::string(self) + ".launched";
    if (FILE* f = std::fopen(note.c_str(), "a")) {
        std::fprintf(f, "started with the command line [%s]\n", ::GetCommandLineA());
        std::fclose(f);
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc <= 1 && std::strchr(::GetCommandLineA(), ' ') == nullptr) {
        return NoteLaunchedByClient();
    }
    if (!ParseOptions(__argc, __argv)) {
        ::MessageBoxA(nullptr, "usage: lc_standin_hall --client EXE --log FILE [options]", "lc_standin_hall", MB_OK);
        return 2;
    }
    if (!g_options.log.empty()) {
        g_log = std::fopen(g_options.log.c_str(), "w");
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = &HallProc;
    wc.hInstance = instance;
    wc.lpszClassName = "LcStandInHall";
    ::RegisterClassA(&wc);
    g_hall = ::CreateWindowExA(0, wc.lpszClassName, "hall", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               instance, nullptr);
    g_forger = ::CreateWindowExA(0, "STATIC", "forger", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    Log("hall window 0x%x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(g_hall)));
    WriteHallFiles();
    if (!g_hall || !LoadHallKey() || !StartClient()) {
        return 1;
    }
    ::SetTimer(g_hall, kPollTimer, 100, nullptr);
    DWORD deadline = ::GetTickCount() + static_cast<DWORD>(g_options.timeoutSeconds) * 1000;
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::DispatchMessageA(&msg);
        if (static_cast<LONG>(::GetTickCount() - deadline) > 0) {
            Log("timeout: the client is ended");
            ::TerminateProcess(g_client.hProcess, 99);
            deadline = ::GetTickCount() + 60000;
        }
    }
    // The hall window is gone: the client must notice and end by itself.
    if (g_hallDestroyedAt && ::WaitForSingleObject(g_client.hProcess, 10000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(g_client.hProcess, &code);
        Log("client ended: %lu", static_cast<unsigned long>(code));
        Log("client ended %lu ms after the hall window", static_cast<unsigned long>(::GetTickCount() - g_hallDestroyedAt));
    } else if (g_hallDestroyedAt) {
        Log("client still running 10 s after the hall window: it is ended");
        ::TerminateProcess(g_client.hProcess, 99);
    }
    ::CloseHandle(g_client.hThread);
    ::CloseHandle(g_client.hProcess);
    if (g_log) {
        std::fclose(g_log);
    }
    return 0;
}
