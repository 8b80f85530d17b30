// Our GIF decoder: every frame composed on the logical screen as a viewer shows it, in RGBA.
// stb_image's animated-GIF path is not used: it restores "previous" disposals from freed memory.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <string>
#include <vector>

struct GifFrames {
    int width = 0;
    int height = 0;
    int frameCount = 0;
    std::vector<BYTE> rgba;      // width x height x 4 a frame, rows top to bottom; clear pixels 0
    std::vector<DWORD> delays;   // milliseconds, one a frame
};

// Decodes every frame. Pixels outside a frame's rectangle stay as the previous frame and its
// disposal left them; on the first frame they are clear (disposal 2 clears too). A transparent index,
// or an index past the frame's palette, draws nothing. Frames reaching past the logical screen are
// cut to it. Data that ends inside a frame keeps the pixels decoded so far. False, with the reason,
// when the bytes are not a GIF, hold no frame, hold a code that is not in the table, or the frames
// pass `pixelBudget` pixels.
bool DecodeGifFrames(const BYTE* data, std::size_t length, std::size_t pixelBudget, GifFrames& out,
                     std::string& error);

// Position after the data sub-blocks that start at `pos`, or the end of the data.
std::size_t SkipGifSubBlocks(const BYTE* data, std::size_t length, std::size_t pos);
