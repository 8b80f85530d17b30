// Every file of the default skin that the client loads from its program folder, shared by the
// generator that writes them and the test that checks them. Paths are UTF-8 (as Chinese file
// names lie on disk), relative to the program folder, with "/" between folders.
#pragma once

#include <string>
#include <vector>

enum class SkinFileKind {
    Picture, // .pps: width and height of one frame, frame count
    Palette, // .quad
    Cursor,  // .ani
    Wave,    // PCM WAV
    Music,   // standard MIDI file
    Script,  // .rqs script text
    Bitmap,  // 24-bit BMP: its size
    Png,     // PNG: its size
    Pack,    // .rqr: the pictures of SkinPackPictures
    Ini,     // a skin.ini
    Icon,    // .ico
    Folder,  // a folder the client writes into
};

struct SkinFileEntry {
    std::string path;
    SkinFileKind kind;
    int width = 0;
    int height = 0;
    int frames = 1;
};

// The files, each path once.
const std::vector<SkinFileEntry>& SkinManifest();
// The pictures packed in the exchange activity's pack (path = the image name, kind Picture).
const std::vector<SkinFileEntry>& SkinPackPictures();
// The pack's path in SkinManifest.
extern const char* const kSkinExchangePack;
