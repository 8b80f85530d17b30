// Writes the default skin into a program folder: every picture, palette, cursor, pack, skin
// file, script and sound of the skin manifest.
//   default_skin <program folder> <TrueType font>
#include "tests/fixtures/ImageWriter.h"
#include "tests/fixtures/PackWriter.h"
#include "tests/fixtures/PpsWriter.h"
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinManifest.h"
#include "tools/skin/SkinSounds.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Replaces a file already at the path. A failed folder creation is not tested here, because fopen
// then fails and gives the result. Binary mode keeps the runtime from changing line ends inside
// picture or sound bytes.
bool Save(const fs::path& path, const std::vector<BYTE>& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the handle is released even after a short
    // write. Its own result counts too: buffered bytes may reach the disk only at the close, so a
    // full disk can show up here.
    return std::fclose(f) == 0 && ok;
}

// Copies the bytes without conversion or a closing zero. The two script literals have no u8
// prefix, so the compiler's execution character set decides the encoding in the written file.
std::vector<BYTE> Text(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// Blue, green, red, alpha: the engine's pixel bytes.
std::vector<BYTE> Bgra(const SkinCanvas& c) {
    std::vector<BYTE> out;
    out.reserve(c.Pixels().size() * 4);
    for (Argb p : c.Pixels())
        for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<BYTE>(p >> shift));
    return out;
}

// Red comes first here, the reverse of Bgra. The bitmap takes three bytes a pixel, while the PNG
// and the icon ask for alpha as a fourth.
std::vector<BYTE> Rgb(const SkinCanvas& c, bool alpha) {
    std::vector<BYTE> out;
    for (Argb p : c.Pixels()) {
        out.push_back(static_cast<BYTE>(p >> 16));
        out.push_back(static_cast<BYTE>(p >> 8));
        out.push_back(static_cast<BYTE>(p));
        if (alpha) out.push_back(static_cast<BYTE>(p >> 24));
    }
    return out;
}

// Needs at least one frame, since the first one gives the size of the whole picture. The frames
// share that size because DrawSkinPicture rejects a set with a differing canvas.
std::vector<BYTE> Pps(const std::vector<SkinCanvas>& frames) {
    PpsPicture picture;
    picture.codec = 6;
    // Bit 0x10 is set only for more than one frame, so a single picture gets 8 and a series 0x18.
    picture.flags = 8 | (frames.size() > 1 ? 0x10 : 0);
    picture.width = static_cast<WORD>(frames[0].Width());
    picture.height = static_cast<WORD>(frames[0].Height());
    for (const SkinCanvas& c : frames) {
        PpsFrame f;
        f.pixels = Bgra(c);
        f.delay = 120;
        f.alphaPlane = true;
        f.zlib = true;
        picture.frames.push_back(f);
    }
    return WritePps(picture);
}

std::string BaseName(const std::string& path) { return fs::path(path).stem().string(); }

// The table's palette: a 6 x 6 x 6 colour cube, then greys.
std::vector<BYTE> Palette() {
    std::vector<BYTE> triples;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                for (int v : {r, g, b}) triples.push_back(static_cast<BYTE>(v * 51));
    // The division by 39 makes the last grey reach full white: k=0 gives 0, k=20 gives 130 and
    // k=39 gives 255.
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 3; ++i) triples.push_back(static_cast<BYTE>(k * 255 / 39));
    return triples;
}

// The frame's skin: its metrics, colours and pictures (GBK text).
const char kSkinIni[] =
    "[SKIN]\r\nName=青绿\r\n"
    "[DLGBAR]\r\nAdvertLeft=3\r\nAdvertTop=3\r\nBTNWidth=56\r\nBTNHeight=24\r\nBTNTopOffset=8\r\nBTNInterval=4\r\n"
    "[SPLITTER]\r\nVerWidth=8\r\nHorHeight=6\r\n"
    "[FRAMECOLOR]\r\nLeftIn=18 64 70\r\nLeftOut=36 110 112\r\nRightIn=190 214 206\r\nRightOut=255 255 255\r\n"
    "[BitmapResource]\r\nCommDlgBK=CommDlg.bmp\r\nSplitterVerBK=SplitterVer.bmp\r\nSplitterHorBK=SplitterHor.bmp\r\n"
    "Operate2BK=Operate2.bmp\r\nDialogBK=Dialog.bmp\r\n"
    "[SkinColors]\r\nColor2=120 150 150\r\nDialog=240 236 226\r\n"
    "[CommColors]\r\nWaitBarfg=36 110 112\r\nWaitBarbg=190 214 206\r\n";

// The table script: the scene loads it at start; no script of the table starts by itself.
const char kTableScript[] =
    "// 长牌桌面脚本\r\n"
    "脚本开始 桌面空闲();\r\n"
    "脚本结束;\r\n";

// The file's base name, without folder and extension, selects the painter, cursor or sound.
// Renaming a manifest path therefore also needs the matching name in the drawing or sound code.
bool WriteEntry(const fs::path& root, const SkinFileEntry& e, const SkinFont& font) {
    const fs::path path = root / fs::u8path(e.path);
    const std::string base = BaseName(fs::u8path(e.path).u8string());
    switch (e.kind) {
    case SkinFileKind::Picture: {
        const std::vector<SkinCanvas> frames = DrawSkinPicture(font, base, e.width, e.height, e.frames);
        // The count is compared before Pps runs, so an unknown name, which yields no frames, fails
        // without leaving a file.
        return static_cast<int>(frames.size()) == e.frames && Save(path, Pps(frames));
    }
    case SkinFileKind::Bitmap:
    case SkinFileKind::Png:
    case SkinFileKind::Icon: {
        const std::vector<SkinCanvas> frames = DrawSkinPicture(font, base, e.width, e.height, 1);
        if (frames.size() != 1) return false;
        if (e.kind == SkinFileKind::Bitmap) return Save(path, WriteBmp24(e.width, e.height, Rgb(frames[0], false)));
        if (e.kind == SkinFileKind::Png) return Save(path, WritePngRgba(e.width, e.height, Rgb(frames[0], true)));
        IcoImage icon;
        icon.width = e.width;
        icon.height = e.height;
        icon.bits = 32;
        icon.pixels = Rgb(frames[0], true);
        return Save(path, WriteIco({icon}));
    }
    case SkinFileKind::Palette: return Save(path, WriteQuad("pal", Palette()));
    case SkinFileKind::Cursor: {
        int hotX = 0, hotY = 0;
        // The drawing call also fills in the hot spot, so it has to run before the cursor bytes
        // are built from hotX and hotY.
        const SkinCanvas c = DrawSkinCursor(base, &hotX, &hotY);
        std::vector<DWORD> argb(c.Pixels().begin(), c.Pixels().end());
        return Save(path, WriteAnimatedCursorOf({WriteCursorArgb(hotX, hotY, argb)}, 10));
    }
    case SkinFileKind::Wave: {
        // The last folder name picks the synthesizer: three folders hold effects, the others
        // voices, and folder "10" changes the flag given to the voice.
        const std::string folder = fs::u8path(e.path).parent_path().filename().u8string();
        const std::vector<std::int16_t> samples =
            folder == "common" || folder == "button" || folder == "framework" ? SynthesizeEffect(base) : SynthesizeVoice(base, folder == "10");
        return !samples.empty() && Save(path, WriteWave16(samples, kSkinSoundRate));
    }
    case SkinFileKind::Music: return Save(path, WriteMusicLoop());
    case SkinFileKind::Script: return Save(path, Text(kTableScript));
    case SkinFileKind::Ini: return Save(path, Text(kSkinIni));
    case SkinFileKind::Pack: {
        PackWriter pack;
        for (const SkinFileEntry& p : SkinPackPictures()) {
            // Inside a pack, p.path is the picture name itself and is used without BaseName. One
            // bad picture abandons the pack before anything is saved.
            const std::vector<SkinCanvas> frames = DrawSkinPicture(font, p.path, p.width, p.height, p.frames);
            if (static_cast<int>(frames.size()) != p.frames) return false;
            pack.Add(p.path + ".imge", ".pps", Pps(frames));
        }
        return Save(path, pack.Build());
    }
    case SkinFileKind::Folder: {
        std::error_code error;
        fs::create_directories(path, error);
        // create_directories returns false for a folder that already exists, so the test asks
        // whether the folder is there now.
        return fs::is_directory(path);
    }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: default_skin <program folder> <TrueType font>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const SkinFont font(argv[2]);
    if (!font.Ok()) {
        std::fprintf(stderr, "default_skin: cannot read the font %s\n", argv[2]);
        return 1;
    }
    // A failed entry is reported and counted, and the loop goes on, so one run lists every entry
    // that could not be made. The exit code is still 1 if any failed; 2 is kept for wrong
    // arguments.
    int failed = 0;
    for (const SkinFileEntry& e : SkinManifest())
        if (!WriteEntry(argv[1], e, font)) {
            std::fprintf(stderr, "default_skin: cannot make %s\n", e.path.c_str());
            ++failed;
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("default_skin: %zu files in %s in %.2f s\n", SkinManifest().size() - failed, argv[1], seconds);
    return failed ? 1 : 0;
}
