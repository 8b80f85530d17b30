/*
 * Maps the address of an origin to that of its record under one mutex, so the two numbers of a
 * posted message can be checked before they are used as pointers. A pair leaves the map when it is
 * taken or discarded, so a second take of the same message fails.
 */
#include "utility/net/PostedRecords.h"

#include <map>
#include <mutex>

#include "utility/net/WireFormat.h"

namespace {

std::mutex g_lock;
std::map<std::uintptr_t, std::intptr_t>& Registry() {
    static std::map<std::uintptr_t, std::intptr_t> registry;
    return registry;
}

}  // namespace

void RegisterPostedRecords(MessageOrigin* origin, PacketRecord* record) {
    std::lock_guard<std::mutex> guard(g_lock);
    Registry()[reinterpret_cast<std::uintptr_t>(origin)] = reinterpret_cast<std::intptr_t>(record);
}

bool TakePostedRecords(std::uintptr_t wParam, std::intptr_t lParam, MessageOrigin** origin, PacketRecord** record) {
    if (origin) *origin = nullptr;
    if (record) *record = nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Registry().find(wParam);
    // A known origin with a different record fails as well, and its entry stays for the genuine
    // message.
    if (it == Registry().end() || it->second != lParam || !origin || !record) return false;
    Registry().erase(it);
    *origin = reinterpret_cast<MessageOrigin*>(wParam);
    *record = reinterpret_cast<PacketRecord*>(lParam);
    return true;
}

bool IsPostedRecords(std::uintptr_t wParam, std::intptr_t lParam) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Registry().find(wParam);
    return it != Registry().end() && it->second == lParam;
}

void DiscardPostedRecords(MessageOrigin* origin, PacketRecord* record) {
    {
        // The lock covers the erase alone; the memory is freed once no lookup can find the pair.
        std::lock_guard<std::mutex> guard(g_lock);
        Registry().erase(reinterpret_cast<std::uintptr_t>(origin));
    }
    FreeMessage(origin, record);
}
