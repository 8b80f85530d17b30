// Shared by the screenshot tests: a written file's bytes and the JPEG decoded from it.
#pragma once

#include "engine/resources/ImageDecode.h"

#include <cstdio>
#include <string>
#include <vector>

// The JPEG file decoded into the image (4 bytes a pixel, top row first); false when the file
// cannot be read or decoded.
inline bool DecodeJpegFile(const std::string& path, ImageRes& image) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<BYTE> bytes;
    BYTE buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    image = ImageRes{};
    image.key = kDefaultKeyColour;
    return !bytes.empty() && DecodeImageFile(bytes.data(), bytes.size(), ".jpg", image) == 1;
}
