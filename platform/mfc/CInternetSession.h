// CInternetSession and CInternetFile: reading a web page over WinINet. OpenURL gives null where
// the class library would throw (the address cannot be opened); the caller owns the file.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <memory>

class CInternetFile {
public:
    explicit CInternetFile(HINTERNET handle) : m_handle(handle) {}
    ~CInternetFile() { Close(); }
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    // Up to count bytes; 0 at the end of the page or on an error.
    UINT Read(void* buffer, UINT count);
    void Close();

private:
    HINTERNET m_handle;
};

class CInternetSession {
public:
    explicit CInternetSession(const char* agent = nullptr, DWORD context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, DWORD flags = 0);
    ~CInternetSession() { Close(); }
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    std::unique_ptr<CInternetFile> OpenURL(const char* url, DWORD context = 1,
                                           DWORD flags = INTERNET_FLAG_TRANSFER_BINARY);
    void Close();

private:
    HINTERNET m_session;
    DWORD m_context;
};
