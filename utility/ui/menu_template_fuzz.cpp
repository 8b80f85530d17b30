#include <cstddef>
#include <cstdint>
#include <vector>

#include "utility/ui/MenuTemplate.h"

namespace {

std::size_t Count(const std::vector<ui::MenuNode>& nodes, int depth) {
    if (!nodes.empty() && depth > 16) __builtin_trap();  // deeper than the parser allows
    std::size_t n = nodes.size();
    for (const ui::MenuNode& node : nodes) n += Count(node.children, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<ui::MenuNode> top;
    if (ui::ParseMenuTemplate(data, size, top)) {
        // Every item takes at least four bytes of the template.
        if (Count(top, 1) * 4 > size) __builtin_trap();
    }
    return 0;
}
