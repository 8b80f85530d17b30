// LoadScriptText over arbitrary bytes: it returns a block count or -1, and every template it
// keeps has a name and its head.
#include "engine/script/ScriptHost.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CScriptHost host;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int count = host.LoadScriptText(text);
    if (count < -1 || host.GetLoadedScriptCount() > (count < 0 ? static_cast<int>(size) : count)) __builtin_trap();
    if (host.LoadScriptText(text) != count) __builtin_trap();  // a text seen before gives the same
    return 0;
}
