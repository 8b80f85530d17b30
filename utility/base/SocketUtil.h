// Socket helpers of the client socket (Windows).
#pragma once

#include <winsock2.h>

// Family AF_INET; an empty host gives the any-address, a dotted address is taken as is, else
// the first address the name resolves to. A name that does not resolve (or is longer than
// 127 characters) sets WSAEINVAL as the last socket error and returns 0.
int ResolveAddress(const char* host, int port, sockaddr_in* address);

// Seconds since the socket connected; -1 for an invalid handle or an unconnected socket;
// 1 on systems that cannot tell.
int GetConnectTime(SOCKET socket);
bool IsSocketConnected(SOCKET socket);
