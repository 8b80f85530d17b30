// Menu resources and menu texts, portable: the standard menu template (a header of two 16-bit
// words, version and the offset of the first item after the header; then items of a 16-bit
// option word, a 16-bit command id unless the option has MF_POPUP, and a zero-terminated UTF-16
// text; MF_END marks the last item of a level), and the alignment of accelerator texts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/compat/compat.h"

namespace ui {

const WORD kMenuPopup = 0x10;  // MF_POPUP
const WORD kMenuEnd = 0x80;    // MF_END

struct MenuNode {
    WORD flags = 0;  // the option word without MF_END
    WORD id = 0;     // 0 for a popup
    std::u16string text;
    std::vector<MenuNode> children;  // a popup's items
};

// The top level's items. False for a template that is cut short, ends no level, or nests
// deeper than 16 levels.
bool ParseMenuTemplate(const BYTE* data, std::size_t size, std::vector<MenuNode>& top);

// Pads the part before the first tab of each text that has a tab with spaces until it is at
// least as wide as the widest item's part before its tab followed by one space (an item without
// a tab counts with its whole text). `width` measures a text.
void AlignAccelerators(std::vector<std::u16string>& texts, const std::function<int(const std::u16string&)>& width);

}  // namespace ui
