// What the resource manager needs of the system: files, a message box with the end of the
// process, and cursors. The system implementations are the defaults; tests install their own.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An open file, read at given offsets.
class IResourceFile {
public:
    virtual ~IResourceFile() = default;
    virtual std::uint64_t Size() = 0;
    // Reads exactly `length` bytes at `offset`; false when fewer exist or the read fails.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) = 0;
};

class IResourceFiles {
public:
    virtual ~IResourceFiles() = default;
    // Opens a file for reading by its GBK path (either separator); nullptr when it cannot.
    virtual std::unique_ptr<IResourceFile> Open(const std::string& path) = 0;
};

class IResourceAlerts {
public:
    virtual ~IResourceAlerts() = default;
    // A message box with an OK button; returns when it is closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // Ends the process with the exit code (only test doubles return).
    virtual void EndProcess(int exitCode) = 0;
};

// A cursor handle (HCURSOR on Windows); null when none.
using CursorHandle = void*;

class ICursorLoader {
public:
    virtual ~ICursorLoader() = default;
    // Loads a cursor file (.cur or .ani) by its GBK path; null when it cannot.
    virtual CursorHandle LoadCursorFile(const std::string& path) = 0;
};

// The current implementations; null restores the system's. The caller keeps ownership.
IResourceFiles& ResourceFiles();
void SetResourceFiles(IResourceFiles* files);
IResourceAlerts& ResourceAlerts();
void SetResourceAlerts(IResourceAlerts* alerts);
ICursorLoader& CursorLoader();
void SetCursorLoader(ICursorLoader* loader);

// The system's implementations.
IResourceFiles& SystemResourceFiles();
IResourceAlerts& SystemResourceAlerts();
ICursorLoader& SystemCursorLoader();

// Files larger than this are refused, so that a length and its terminator fit 32 bits.
constexpr std::uint64_t kMaxResourceFileSize = 0x7FFFFFFF;

// Reads a whole file through ResourceFiles(); false when it cannot be opened, is too large or
// reads short.
bool ReadWholeResourceFile(const std::string& path, std::vector<BYTE>& out);

#ifndef _WIN32
// A GBK path with either separator as the file system's UTF-8 path with "/".
std::string NativeFilePath(const std::string& path);
#endif
