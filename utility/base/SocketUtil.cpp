/*
 * Builds IPv4 addresses and asks Windows how long a socket has been connected. Winsock must be
 * started before these calls.
 */
#include "utility/base/SocketUtil.h"

#include <cstring>

#include "utility/base/OsVersion.h"

#ifndef SO_CONNECT_TIME
#define SO_CONNECT_TIME 0x700C
#endif

int ResolveAddress(const char* host, int port, sockaddr_in* address) {
    if (!address) return 0;
    std::memset(address, 0, sizeof(*address));
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<u_short>(port));
    if (!host || host[0] == '\0') {
        address->sin_addr.s_addr = htonl(INADDR_ANY);
        return 1;
    }
    if (std::strlen(host) > 127) {
        WSASetLastError(WSAEINVAL);
        return 0;
    }
    const unsigned long dotted = inet_addr(host);
    // inet_addr returns INADDR_NONE both for an error and for the broadcast address, so that one
    // is recognised by its text.
    if (dotted != INADDR_NONE || std::strcmp(host, "255.255.255.255") == 0) {
        address->sin_addr.s_addr = dotted;
        return 1;
    }
    const hostent* entry = gethostbyname(host);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]) {
        WSASetLastError(WSAEINVAL);
        return 0;
    }
    // Copied out because the hostent belongs to Winsock and a later lookup may overwrite it.
    std::memcpy(&address->sin_addr, entry->h_addr_list[0], sizeof(address->sin_addr));
    return 1;
}

int GetConnectTime(SOCKET socket) {
    if (socket == INVALID_SOCKET || socket == 0) return -1;
    DWORD flags = 0;
    // The Win32s and 9x bits all lie below OS_WINNT4: a word of just OS_WIN98 is 4 and returns 1.
    if (!GetOsVersionFlags(&flags) || flags < OS_WINNT4) return 1;
    int seconds = -1;
    int size = sizeof(seconds);
    // Windows reports an unconnected socket as all bits set, which reads as -1 in an int.
    if (getsockopt(socket, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds), &size) != 0) return -1;
    return seconds;
}

// Also true where the connect time cannot be told, since that gives 1.
bool IsSocketConnected(SOCKET socket) {
    return GetConnectTime(socket) != -1;
}
