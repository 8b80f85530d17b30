/*
 * Parses a '|' separated column layout and looks captions up in it. SplitParts cuts the text,
 * ParseColumnLayout groups the parts by three, and FindColumnInLayout parses afresh on each call,
 * so its index matches the parsed list.
 */
#include "utility/ui/ColumnLayout.h"

#include <cstdlib>

namespace ui {
namespace {

const std::size_t kMaxParts = 1024;

std::vector<std::string> SplitParts(const std::string& layout) {
    std::vector<std::string> parts;
    if (layout.empty()) return parts;
    std::size_t start = 0;
    // Text behind the 1024th part is dropped. A closing bar yields one empty part more: "a|10|0|"
    // gives four.
    while (parts.size() < kMaxParts) {
        const std::size_t bar = layout.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(layout.substr(start));
            break;
        }
        parts.push_back(layout.substr(start, bar - start));
        start = bar + 1;
    }
    return parts;
}

// Bytes other than A to Z must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::vector<ColumnEntry> ParseColumnLayout(const std::string& layout) {
    const std::vector<std::string> parts = SplitParts(layout);
    std::vector<ColumnEntry> columns;
    // Written as i + 3 <= size because size() - 3 would wrap for fewer than three parts.
    for (std::size_t i = 0; i + 3 <= parts.size(); i += 3) {
        columns.push_back({parts[i], std::atoi(parts[i + 1].c_str()), std::atoi(parts[i + 2].c_str())});
    }
    return columns;
}

int FindColumnInLayout(const std::string& layout, const std::string& caption) {
    const std::vector<ColumnEntry> columns = ParseColumnLayout(layout);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (EqualsNoCase(columns[i].caption, caption)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ui
