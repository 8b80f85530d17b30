/*
 * Works out shifted colours and icon positions by plain arithmetic, with no drawing and no state
 * kept between calls.
 */
#include "utility/ui/IconButtonModel.h"

#include <algorithm>

namespace ui {

bool OffsetColorChannels(COLORREF& color, int offset) {
    if (offset < -255 || offset > 255) return false;
    int c[3] = {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF)};
    if (offset > 0) {
        // The brightest channel sets the room left: with channels 250, 10 and 10, an offset of 20
        // becomes 255 - 250 = 5.
        offset = std::min(offset, 255 - std::max({c[0], c[1], c[2]}));
    } else if (offset < 0) {
        offset = std::max(offset, -std::min({c[0], c[1], c[2]}));
    }
    for (int& v : c) v += offset;
    color = static_cast<COLORREF>(c[0] | c[1] << 8 | c[2] << 16);
    return true;
}

IconPlacement PlaceIcon(const RECT& item, int iconWidth, int iconHeight, bool hasCaption, bool pressedOffset) {
    const int margin = 3;
    IconPlacement p{{0, 0}, item};
    if (hasCaption) {
        p.icon.x = item.left + margin;
        // A 16-pixel icon moves the caption's left edge by 19. The pressed shift below moves the
        // icon only.
        p.text.left += iconWidth + margin;
    } else {
        p.icon.x = item.left + (item.right - item.left - iconWidth) / 2;
    }
    p.icon.y = item.top + (item.bottom - item.top - iconHeight) / 2;
    if (pressedOffset) {
        ++p.icon.x;
        ++p.icon.y;
    }
    return p;
}

}  // namespace ui
