// Writes the picture of the exchange entry window among the client's resources
// (res/exchange_entry.png, resource 300), from the default skin's art.
//   entry_picture <file> <TrueType font>
#include "tests/fixtures/ImageWriter.h"
#include "tools/skin/SkinArt.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: entry_picture <file> <TrueType font>\n");
        return 2;
    }
    const SkinFont font(argv[2]);
    const int width = 578, height = 399;
    const std::vector<SkinCanvas> frames = font.Ok() ? DrawSkinPicture(font, "exchange_entry", width, height, 1)
                                                     : std::vector<SkinCanvas>();
    if (frames.size() != 1) {
        std::fprintf(stderr, "entry_picture: cannot draw the picture\n");
        return 1;
    }
    std::vector<BYTE> rgba;
    for (Argb p : frames[0].Pixels())
        for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<BYTE>(p >> shift));
    const std::vector<BYTE> png = WritePngRgba(width, height, rgba);
    std::FILE* f = std::fopen(argv[1], "wb");
    const bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f) std::fclose(f);
    return ok ? 0 : 1;
}
