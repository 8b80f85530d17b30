// The Windows implementations: files and cursors opened by their GBK paths through the wide
// API (code page 936 whatever the system's code page), and the message box.
#include "engine/resources/ResourcePlatform.h"

#include <windows.h>

namespace {

// The first conversion call only measures and the second fills the string. The length is passed
// explicitly, so no terminator is counted in n. Empty input returns early because the API treats a
// zero length as an error.
std::wstring Wide(const std::string& gbk) {
    if (gbk.empty()) return std::wstring();
    int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), &out[0], n);
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return out;
}

// Owns the handle and closes it on destruction; Open builds one only from a valid handle.
class Win32File : public IResourceFile {
public:
    explicit Win32File(HANDLE h) : m_handle(h) {}
    ~Win32File() override { CloseHandle(m_handle); }
    // A failed query gives 0, which callers cannot tell from an empty file.
    std::uint64_t Size() override {
        LARGE_INTEGER size;
        return GetFileSizeEx(m_handle, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    }
    // Seeks from the start of the file each time, so a call does not depend on where the last one
    // ended.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(m_handle, at, nullptr, FILE_BEGIN)) return false;
        BYTE* dst = static_cast<BYTE*>(buffer);
        while (length > 0) {
            // ReadFile counts in 32 bits, so longer reads are split: 0x18000000 bytes take one
            // chunk of 0x10000000 and then one of 0x8000000.
            DWORD chunk = length > 0x10000000 ? 0x10000000 : static_cast<DWORD>(length);
            DWORD read = 0;
            // Success with zero bytes read means the end of the file; without this test the loop
            // would never finish.
            if (!ReadFile(m_handle, dst, chunk, &read, nullptr) || read == 0) return false;
            dst += read;
            length -= read;
        }
        return true;
    }

private:
    HANDLE m_handle;
};

class Win32Files : public IResourceFiles {
public:
    std::unique_ptr<IResourceFile> Open(const std::string& path) override {
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // CreateFileW reports failure with this value, not with null.
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        return std::unique_ptr<IResourceFile>(new Win32File(h));
    }
};

class MessageBoxAlerts : public IResourceAlerts {
public:
    void ShowMessage(const std::string& text) override {
        MessageBoxW(nullptr, Wide(text).c_str(), L"", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
    void EndProcess(int exitCode) override { ExitProcess(static_cast<UINT>(exitCode)); }
};

class FileCursors : public ICursorLoader {
public:
    CursorHandle LoadCursorFile(const std::string& path) override {
        return LoadCursorFromFileW(Wide(path).c_str());
    }
};

} // namespace

IResourceFiles& SystemResourceFiles() {
    // Built on the first call and kept until the process exits, so the returned reference stays
    // valid between calls.
    static Win32Files files;
    return files;
}

IResourceAlerts& SystemResourceAlerts() {
    static MessageBoxAlerts alerts;
    return alerts;
}

ICursorLoader& SystemCursorLoader() {
    static FileCursors cursors;
    return cursors;
}
