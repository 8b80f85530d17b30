// The stand-in hall: writes the machine file and the hall's settings, owns the hall window, starts
// the client with the hall's quoted command line and logs every message and record it receives.
//   lc_standin_hall --client EXE --log FILE [--server HOST] [--port N] [--fields N] [--table N] [--chair N]
//           [--user N] [--answer-box yes|no] [--close-after-attach] [--timeout SECONDS]
// It ends when the client has ended (or at the time-out, or on WM_CLOSE to its window). Started
// without arguments (the client offering the hall), it only notes that in EXE.launched beside itself.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/common/Helpers.h"
#include "framework/hall/HallRecords.h"
#include "utility/base/Paths.h"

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
    std::string answerBox;  // "yes", "no" or empty: leave the box alone
    bool closeAfterAttach = false;
    int timeoutSeconds = 120;
};

Options g_options;
FILE* g_log = nullptr;
PROCESS_INFORMATION g_client{};
HWND g_hall = nullptr;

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
        else if (key == "--timeout") g_options.timeoutSeconds = std::atoi(value);
        else if (key == "--close-after-attach") { g_options.closeAfterAttach = std::atoi(value) != 0; }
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

std::string CommandLineFields() {
    char line[512];
    std::snprintf(line, sizeof line, "%d|%s|%d|%u|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d", 7, g_options.server.c_str(), 12,
                  static_cast<unsigned>(reinterpret_cast<UINT_PTR>(g_hall)), 0, g_options.user, g_options.table,
                  g_options.chair, 0, 0, "长牌 测试房间", g_options.port, 0x4, 0x1000000, 0);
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

BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    char cls[32] = "";
    ::GetClassNameA(window, cls, sizeof cls);
    if (pid != g_client.dwProcessId || std::strcmp(cls, "#32770") != 0 || !::IsWindowVisible(window)) {
        return TRUE;
    }
    char text[512] = "";
    ::GetDlgItemTextA(window, 0xFFFF, text, sizeof text);  // the message box's text
    int button = g_options.answerBox == "yes" ? IDYES : IDNO;
    Log("box: %s", text);
    Log("box answered: %s", g_options.answerBox.c_str());
    ::PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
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

LRESULT CALLBACK HallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Log("copydata from=0x%x kind=%lu size=%lu data=%s", static_cast<unsigned>(wParam),
            static_cast<unsigned long>(data ? data->dwData : 0), static_cast<unsigned long>(data ? data->cbData : 0),
            data ? Hex(data->lpData, data->cbData).c_str() : "");
        return TRUE;
    }
    if (message >= WM_USER && message < 0xC000) {
        Log("message 0x%x wParam=0x%x lParam=%ld", message, static_cast<unsigned>(wParam),
            static_cast<long>(lParam));
        if (message == HALL_MSG_ATTACH && g_options.closeAfterAttach) {
            ::PostMessageA(reinterpret_cast<HWND>(wParam), WM_CLOSE, 0, 0);
        }
        return 1;
    }
    switch (message) {
    case WM_TIMER: {
        if (!g_options.answerBox.empty()) {
            ::EnumWindows(&AnswerBox, 0);
        }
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
    Log("hall window 0x%x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(g_hall)));
    WriteHallFiles();
    if (!g_hall || !StartClient()) {
        return 1;
    }
    ::SetTimer(g_hall, 1, 100, nullptr);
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
    ::CloseHandle(g_client.hThread);
    ::CloseHandle(g_client.hProcess);
    if (g_log) {
        std::fclose(g_log);
    }
    return 0;
}
