// CAsyncSocket: a non-blocking WinSock socket whose readiness (FD_READ, FD_WRITE, FD_OOB,
// FD_ACCEPT, FD_CONNECT, FD_CLOSE) arrives as calls of its On... operations on the thread that
// created or attached it, through a hidden window of that thread.
//
// Overridables: the destructor, Accept, Close, Receive, Send and the On... handlers.
#pragma once

#include <winsock2.h>
#include <windows.h>

// WSAStartup for WinSock 1.1; false when the library cannot be started.
BOOL AfxSocketInit();

class CAsyncSocket {
public:
    enum { allEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE };

    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // A TCP (or UDP) socket bound to the port (0: any) and address (null: any).
    BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = allEvents, const char* address = nullptr);
    BOOL Attach(SOCKET socket, long events = allEvents);
    // Gives up the handle without closing it; its notifications stop.
    SOCKET Detach();
    BOOL AsyncSelect(long events = allEvents);

    // Host name or dotted address; FALSE with WSAEWOULDBLOCK is the usual start.
    BOOL Connect(const char* host, UINT port);
    BOOL Connect(const SOCKADDR* address, int length);
    BOOL Listen(int backlog = 5);
    BOOL GetPeerName(SOCKADDR* address, int* length);

    virtual BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* length = nullptr);
    virtual void Close();
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual int Send(const void* buffer, int length, int flags = 0);

    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnOutOfBandData(int error);
    virtual void OnAccept(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

    static int GetLastError() { return WSAGetLastError(); }

    SOCKET m_hSocket = INVALID_SOCKET;

protected:
    virtual BOOL ConnectHelper(const SOCKADDR* address, int length);

private:
    static LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Register();
    void Unregister();
};
