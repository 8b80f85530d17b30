/*
 * Turns the raw answers of the version queries into one flag word, without calling the system
 * itself. The product bits are set first, then the platform and version numbers choose the version
 * bit, which for NT 6.0 and later depends on the product bits.
 */
#include "utility/base/OsVersion.h"

#include <cstring>

namespace {

// Workstation and server values of the NT versions from 6.0 on.
struct NtPair {
    DWORD major, minor, workstation, server;
};
// Both numbers must match exactly; a pair not listed, such as 6.4, adds no version bit.
const NtPair kNtPairs[] = {
    {6, 0, OS_VISTA, OS_SERVER2008}, {6, 1, OS_WIN7, OS_SERVER2008R2}, {6, 2, OS_WIN8, OS_SERVER2012},
    {6, 3, OS_WIN81, OS_SERVER2012R2}, {10, 0, OS_WIN10, OS_SERVER2016},
};

}  // namespace

DWORD MapOsVersionFlags(const OsVersionInfo& info) {
    DWORD flags = 0;
    if (info.extended) {
        if (info.productType == 1) flags |= OS_WORKSTATION | OS_WORKSTATION_TYPE;
        else if (info.productType == 3) flags |= OS_SERVER;
        else if (info.productType == 2) flags |= OS_DOMAIN_CONTROLLER;
    } else if (info.productOptions) {
        // Any other text sets no product bit.
        if (std::strcmp(info.productOptions, "WINNT") == 0) flags |= OS_WORKSTATION;
        else if (std::strcmp(info.productOptions, "SERVERNT") == 0) flags |= OS_SERVER;
    }
    switch (info.platform) {
    case 0:
        flags |= OS_WIN32S;
        break;
    case 1:
        // Version 4.0 is told apart here, leaving 4.10 and 4.90 to the minor number.
        if (info.major < 4 || (info.major == 4 && info.minor == 0)) flags |= OS_WIN95;
        else if (info.minor == 10) flags |= OS_WIN98;
        else if (info.minor == 90) flags |= OS_WINME;
        break;
    case 2:
        if (info.major <= 4) {
            flags |= OS_WINNT4;
        } else if (info.major == 5) {
            if (info.minor == 0) flags |= OS_WIN2000;
            else if (info.minor == 1) flags |= OS_WINXP;
            else if (info.minor == 2) flags |= info.serverR2 ? OS_SERVER2003R2 : OS_SERVER2003;
        } else if (info.major > 10) {
            flags |= OS_NT_ABOVE_10;
        } else {
            for (const NtPair& p : kNtPairs) {
                if (p.major == info.major && p.minor == info.minor) {
                    // Whatever is not marked as a workstation, a domain controller included, gets
                    // the server value. Version 6.1 with product type 3 gives OS_SERVER |
                    // OS_SERVER2008R2, 0x42000.
                    flags |= (flags & OS_WORKSTATION) ? p.workstation : p.server;
                }
            }
        }
        break;
    default:
        break;
    }
    return flags;
}
