/*
 * Opens a WinINet session in the constructor and reads addresses through it, each opened address
 * getting its own handle in a CInternetFile. A session that failed to open shows up only as null
 * from OpenURL. Both Close methods clear the handle, so the destructor's later call does nothing.
 */
#include "platform/mfc/CInternetSession.h"

UINT CInternetFile::Read(void* buffer, UINT count) {
    DWORD read = 0;
    if (!m_handle || !::InternetReadFile(m_handle, buffer, count, &read)) return 0;
    return read;
}

void CInternetFile::Close() {
    if (m_handle) {
        ::InternetCloseHandle(m_handle);
        m_handle = nullptr;
    }
}

CInternetSession::CInternetSession(const char* agent, DWORD context, DWORD accessType, DWORD flags)
    : m_session(::InternetOpenA(agent ? agent : "", accessType, nullptr, nullptr, flags)), m_context(context) {}

std::unique_ptr<CInternetFile> CInternetSession::OpenURL(const char* url, DWORD context, DWORD flags) {
    if (!m_session || !url) return nullptr;
    // A `context` of 0 falls back to the session's; the declared default of 1 does not.
    HINTERNET file = ::InternetOpenUrlA(m_session, url, nullptr, 0, flags | INTERNET_FLAG_NO_UI,
                                        context ? context : m_context);
    if (!file) return nullptr;
    return std::unique_ptr<CInternetFile>(new CInternetFile(file));
}

void CInternetSession::Close() {
    if (m_session) {
        ::InternetCloseHandle(m_session);
        m_session = nullptr;
    }
}
