// The operating-system flag word.
#pragma once

#include "platform/compat/compat.h"

enum : DWORD {
    OS_WIN32S = 0x1,
    OS_WIN95 = 0x2,
    OS_WIN98 = 0x4,
    OS_WINME = 0x8,
    OS_WINNT4 = 0x10,
    OS_WIN2000 = 0x20,
    OS_WINXP = 0x40,
    OS_VISTA = 0x80,
    OS_WIN7 = 0x100,
    OS_WIN8 = 0x200,
    OS_SERVER2003 = 0x400,
    OS_SERVER2003R2 = 0x800,
    OS_SERVER2008 = 0x1000,
    OS_SERVER2008R2 = 0x2000,
    OS_SERVER2012 = 0x4000,
    OS_WIN81 = 0x8000,
    OS_SERVER2012R2 = 0x100000,
    OS_WIN10 = 0x200000,
    OS_SERVER2016 = 0x400000,
    OS_NT_ABOVE_10 = 0x10000000,
    OS_WORKSTATION = 0x10000,
    OS_WORKSTATION_TYPE = 0x20000,
    OS_SERVER = 0x40000,
    OS_DOMAIN_CONTROLLER = 0x80000,
};

// What the version queries told.
struct OsVersionInfo {
    DWORD platform;        // 0 Win32s, 1 the 9x family, 2 NT
    DWORD major;
    DWORD minor;
    bool extended;         // the extended record was read: productType is valid
    BYTE productType;      // 1 workstation, 2 domain controller, 3 server
    const char* productOptions;  // ProductType from the registry when not extended (may be null)
    bool serverR2;         // the system reports the R2 marker
};

// The flag word for a version.
DWORD MapOsVersionFlags(const OsVersionInfo& info);

// Computes the word once and caches it; non-zero when known (0 off Windows, or when no
// version query answered; the next call then tries again).
int GetOsVersionFlags(DWORD* flags);
