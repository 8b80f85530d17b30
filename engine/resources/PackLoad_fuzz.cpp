// A pack from arbitrary bytes, read from memory: loaded, then every entry loaded by id.
#include "engine/resources/PackFile.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/TestResourcePlatform.h"
#include "platform/image/ImageDecoder.h"
#include "utility/base/NameHash.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool init = [] {
        InitLog("Game", LOG_LINE_END); // lines are formatted, not written to a file
        SetImagePixelBudget(1u << 20); // small pictures keep each input fast
        return true;
    }();
    (void)init;
    MemoryFiles files;
    RecordingAlerts alerts;
    SetResourceFiles(&files);
    SetResourceAlerts(&alerts);
    files.Put("fuzz.rqr", std::vector<BYTE>(data, data + size));
    {
        CResourceManager manager;
        manager.SetResourceFolder("");
        // Palettes first, so that pictures can bind them.
        manager.LoadPack("fuzz.rqr", RSHash(".quad"), 1);
        manager.LoadPack("fuzz.rqr", 0, 0);
        CPackFile pack("fuzz.rqr");
        for (DWORD i = 0; i < pack.GetEntryBound(); ++i) {
            const PackIndexEntry& e = pack.GetEntry(i);
            for (DWORD id : {e.nameHash1, e.nameHash2, e.nameHash3}) manager.GetResourceData(id);
        }
    }
    SetResourceFiles(nullptr);
    SetResourceAlerts(nullptr);
    return 0;
}
