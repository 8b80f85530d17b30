/*
 * Keeps the replaceable file, alert and cursor services in three pointers; each getter falls back
 * to the system's implementation while its pointer is null. Whole-file reading asks the same
 * getter on every call, so an installed double serves it too.
 */
#include "engine/resources/ResourcePlatform.h"

namespace {
IResourceFiles* g_files = nullptr;
IResourceAlerts* g_alerts = nullptr;
ICursorLoader* g_cursors = nullptr;
} // namespace

IResourceFiles& ResourceFiles() { return g_files ? *g_files : SystemResourceFiles(); }
void SetResourceFiles(IResourceFiles* files) { g_files = files; }
IResourceAlerts& ResourceAlerts() { return g_alerts ? *g_alerts : SystemResourceAlerts(); }
void SetResourceAlerts(IResourceAlerts* alerts) { g_alerts = alerts; }
ICursorLoader& CursorLoader() { return g_cursors ? *g_cursors : SystemCursorLoader(); }
void SetCursorLoader(ICursorLoader* loader) { g_cursors = loader; }

bool ReadWholeResourceFile(const std::string& path, std::vector<BYTE>& out) {
    if (path.empty()) return false;
    std::unique_ptr<IResourceFile> file = ResourceFiles().Open(path);
    if (!file) return false;
    std::uint64_t size = file->Size();
    if (size > kMaxResourceFileSize) return false;
    // The size check comes first, so a refused file leaves out untouched, whereas a short read
    // leaves it already resized.
    out.assign(static_cast<std::size_t>(size), 0);
    return file->ReadAt(0, out.data(), out.size());
}
