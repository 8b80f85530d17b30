// The helpers that ask Windows: adapters, the machine file, sounds and the screen's DPI.
#include "framework/common/Helpers.h"

#include <iphlpapi.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "utility/base/Log.h"
#include "utility/base/Paths.h"
#include "utility/base/RandomId.h"

int GetAdapterMacs(BYTE* out, std::size_t size) {
    ULONG length = 0;
    // The call without a buffer only asks for the size, so ERROR_BUFFER_OVERFLOW is the answer
    // wanted here.
    if (GetAdaptersInfo(nullptr, &length) != ERROR_BUFFER_OVERFLOW || length == 0) {
        return -1;
    }
    std::vector<BYTE> storage(length);
    IP_ADAPTER_INFO* list = reinterpret_cast<IP_ADAPTER_INFO*>(storage.data());
    // The list may have grown since its size was asked; that too ends in -1.
    if (GetAdaptersInfo(list, &length) != ERROR_SUCCESS) {
        return -1;
    }
    std::size_t written = 0;
    for (const IP_ADAPTER_INFO* a = list; a; a = a->Next) {
        const std::size_t n = a->AddressLength;
        // An address that no longer fits is skipped whole, never cut, and a shorter one later in
        // the list may still go in. With no Ethernet adapter the result is 0, which
        // ComposeMachineId treats like -1.
        if (a->Type != MIB_IF_TYPE_ETHERNET || n > sizeof a->Address || written + n > size) {
            continue;
        }
        std::memcpy(out + written, a->Address, n);
        written += n;
    }
    return static_cast<int>(written);
}

std::string GetMachineFilePath() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\wnfe.ini";
}

void GetMachineUniqueID(char* out) {
    BYTE addresses[kAdapterBufferSize] = {};
    const int length = GetAdapterMacs(addresses, sizeof addresses);
    const std::string file = GetMachineFilePath();
    char stored[kMachineIdSize] = {};
    // The stored id is read only when the adapters gave nothing, so hardware addresses take
    // precedence over it.
    if (length <= 0) {
        GetPrivateProfileStringA("SYSTEM", "UniqueID", "", stored, sizeof stored, file.c_str());
    }
    ComposeMachineId(addresses, length, stored, out);
    // Writing the new id back lets the next call without adapter addresses find the same one.
    if (*out == '\0' && MakeRandomIdIfEmpty(out)) {
        WritePrivateProfileStringA("SYSTEM", "UniqueID", out, file.c_str());
    }
}

std::string GetHallExePath() {
    char path[MAX_PATH] = {};
    // A missing file or key gives the empty default, which GetHallDir passes on as an empty
    // folder.
    GetPrivateProfileStringA("SYSTEM", "ExePath", "", path, MAX_PATH, GetMachineFilePath().c_str());
    return path;
}

std::string GetHallDir() {
    std::string dir;
    const std::string exe = GetHallExePath();
    if (!exe.empty()) {
        // The folder keeps its closing backslash, so callers append names directly. When it is
        // empty, the paths built on it are relative.
        GetPathParts(exe.c_str(), PATH_DRIVE | PATH_DIR, dir);
    }
    return dir;
}

std::string GetAdvertDomainFile() {
    return GetHallDir() + "Share\\advert\\domain.dat";
}

BOOL PlayResourceSoundFlags(UINT resourceId, UINT flags) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(resourceId), "sound");
    if (!resource) {
        return FALSE;
    }
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* sound = loaded ? LockResource(loaded) : nullptr;
    if (!sound) {
        return FALSE;
    }
    // SND_MEMORY makes the first argument the sound data itself. Asynchronous play needs that data
    // to outlive this call, which a resource of the loaded executable does.
    return sndPlaySoundA(static_cast<LPCSTR>(sound), flags | SND_NODEFAULT | SND_MEMORY);
}

void PlayResourceSound(UINT resourceId) {
    // With SND_NOSTOP a sound that is already playing goes on and the new one is dropped.
    PlayResourceSoundFlags(resourceId, SND_ASYNC | SND_NOSTOP);
}

void PlayHallSound(const char* folder, const char* fileName, DWORD flags) {
    const std::string path = GetHallDir() + "share\\sound\\" + folder + "\\" + fileName;
    PlaySoundA(path.c_str(), nullptr, flags | SND_FILENAME);
}

namespace {

BOOL OpenWithShell(const char* address) {
    const INT_PTR result =
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; anything lower is an error code.
    if (result <= 32) {
        WriteLog("the system could not open a web address (%d)", static_cast<int>(result));
        return FALSE;
    }
    return TRUE;
}

std::atomic<SystemBrowserHandler> g_browserHandler{&OpenWithShell};

}  // namespace

SystemBrowserHandler SetSystemBrowserHandler(SystemBrowserHandler handler) {
    // Null brings back the default, so the stored handler is never null and OpenInSystemBrowser
    // can call it unchecked.
    return g_browserHandler.exchange(handler ? handler : &OpenWithShell);
}

BOOL OpenInSystemBrowser(const std::string& address) {
    // The check comes before the handler is fetched, so a replacement also gets only addresses
    // that passed it. The log line gives the length, not the rejected text.
    if (!IsWebAddress(address)) {
        WriteLog("not opened: not a web address (%u characters)", static_cast<unsigned>(address.size()));
        return FALSE;
    }
    return g_browserHandler.load()(address.c_str());
}

namespace {

// 0 means not read yet. DpiScaleX and DpiScaleY read the values on first use and then reuse them.
int g_dpiX = 0;
int g_dpiY = 0;

void ReadDpi() {
    HDC screen = GetDC(nullptr);
    g_dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    g_dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
}

}  // namespace

int DpiScaleX(int value) {
    if (g_dpiX == 0) ReadDpi();
    return DpiScale(value, g_dpiX);
}

int DpiScaleY(int value) {
    if (g_dpiY == 0) ReadDpi();
    return DpiScale(value, g_dpiY);
}

BOOL MoveWindowDpi(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // Reads the DPI afresh on each call, which also renews the values that later DpiScaleX and
    // DpiScaleY calls use.
    ReadDpi();
    return MoveWindow(window, DpiScale(x, g_dpiX), DpiScale(y, g_dpiY), DpiScale(width, g_dpiX),
                      DpiScale(height, g_dpiY), repaint);
}
