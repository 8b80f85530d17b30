// The icon button's colour and placement rules. Portable.
#pragma once

#include "platform/compat/compat.h"

namespace ui {

// Adds offset to each channel, the offset first reduced so that no channel leaves 0..255 (the
// channel nearest its limit decides, so the hue stays). False, unchanged, for an offset outside
// -255..255.
bool OffsetColorChannels(COLORREF& color, int offset);

struct IconPlacement {
    POINT icon;    // top-left of the icon
    RECT text;     // what is left for the caption
};

// The icon at 3 pixels from the left beside a caption, centred without one; always centred
// vertically; moved by (1, 1) while pressed outside check mode.
IconPlacement PlaceIcon(const RECT& item, int iconWidth, int iconHeight, bool hasCaption, bool pressedOffset);

}  // namespace ui
