// The column layout of a list: groups of caption, width in pixels and format (decimal LVCFMT
// value) separated by '|', for example "用户名|140|0|银子|80|0|". Portable.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct ColumnEntry {
    std::string caption;
    int width = 0;   // atoi: a part that is no number gives 0
    int format = 0;
};

// The layout is cut into at most 1024 parts; an incomplete last group is ignored.
std::vector<ColumnEntry> ParseColumnLayout(const std::string& layout);

// The index of the first group whose caption equals the text, ASCII case ignored; -1 when none.
int FindColumnInLayout(const std::string& layout, const std::string& caption);

}  // namespace ui
