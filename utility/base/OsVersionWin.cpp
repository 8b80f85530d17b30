// The version queries of Windows.
#include <windows.h>

#include <atomic>

#include "utility/base/OsVersion.h"

namespace {

// Zero means not yet computed. Threads that meet here at the start may each run the queries, and
// each stores its own result.
std::atomic<DWORD> g_cachedFlags{0};

typedef LONG(WINAPI* RtlGetVersionProc)(OSVERSIONINFOEXW*);

}  // namespace

// Takes the version numbers from RtlGetVersion where it answers and the product type from
// GetVersionExA or the registry. A null flags just fills the cache.
int GetOsVersionFlags(DWORD* flags) {
    DWORD cached = g_cachedFlags.load();
    if (cached == 0) {
        OSVERSIONINFOEXW rtl{};
        rtl.dwOSVersionInfoSize = sizeof(rtl);
        bool rtlAnswered = false;
        // GetVersionExA can report an older version to programs whose manifest does not name the
        // running one; RtlGetVersion does not. Status 0 means success.
        if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
            auto proc = reinterpret_cast<RtlGetVersionProc>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
            rtlAnswered = proc && proc(&rtl) == 0;
        }
        OSVERSIONINFOEXA ex{};
        ex.dwOSVersionInfoSize = sizeof(ex);
        OsVersionInfo info{};
        char options[32] = "";
        if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) {
            info.extended = true;
            info.productType = ex.wProductType;
        } else {
            // The extended record was refused, so the shorter one is tried. If that fails too,
            // neither the cache nor the caller's word is touched.
            ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
            if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) return 0;
            HKEY key;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                              KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
                // One byte is held back for the terminator, since a registry string need not be
                // stored with one.
                DWORD size = sizeof(options) - 1;
                if (RegQueryValueExA(key, "ProductType", nullptr, nullptr, reinterpret_cast<BYTE*>(options),
                                     &size) != ERROR_SUCCESS) {
                    // After a failed read the size is not a text length; 0 makes the text empty.
                    size = 0;
                }
                options[size < sizeof(options) ? size : sizeof(options) - 1] = '\0';
                RegCloseKey(key);
            }
            // Points to the local array, so info must not outlive this call.
            info.productOptions = options;
        }
        info.platform = rtlAnswered ? rtl.dwPlatformId : ex.dwPlatformId;
        info.major = rtlAnswered ? rtl.dwMajorVersion : ex.dwMajorVersion;
        info.minor = rtlAnswered ? rtl.dwMinorVersion : ex.dwMinorVersion;
        info.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
        cached = MapOsVersionFlags(info);
        g_cachedFlags.store(cached);
    }
    if (flags) *flags = cached;
    return 1;
}
