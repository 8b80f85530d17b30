/*
 * Parses arbitrary bytes as an address and traps if its parts or the allow-list verdict break the
 * rules below.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "utility/ui/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    web::ParsedAddress parsed;
    if (web::ParseAddress(address, parsed)) {
        // A parsed host is never empty and never carries what separates it from what follows.
        if (parsed.host.empty() || parsed.host.find_first_of("@/\\?#%") != std::string::npos) __builtin_trap();
        // A port of -1 means none was given, so only the upper bound is tested.
        if (parsed.port > 65535) __builtin_trap();
    }
    static const std::vector<std::string> list = {"x.y", "[::1]"};
    if (web::IsAddressAllowed(address, list)) {
        const std::string& h = parsed.host;
        // Size above 4 keeps the subtraction from wrapping and requires a label before the suffix:
        // a.x.y (5) passes, .x.y (4) fails.
        const bool under = h == "x.y" || h == "[::1]" || (h.size() > 4 && h.compare(h.size() - 4, 4, ".x.y") == 0);
        if (!under || (parsed.scheme != "http" && parsed.scheme != "https")) __builtin_trap();
    }
    web::RouteNavigation(address, true, address, true, list);
    return 0;
}
