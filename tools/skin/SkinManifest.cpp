/*
 * Builds two lists once and hands out references to them: the skin's files with kind, size and
 * frame count, and the pictures inside the exchange pack. Build adds the .pps pictures through
 * Picture, which supplies folder and extension, and writes the other entries with their own paths.
 * The pack is one file in the first list, while BuildPack names its contents. Sizes and frame
 * counts have to agree with the files on disk, because the tests decode pictures and compare them.
 * A new file below skins or sound needs an entry here, or the folder test fails.
 */
#include "tools/skin/SkinManifest.h"

#include <string>

// The header declares this extern, which gives the const external linkage. The u8 literals here
// convert to const char* only up to C++17, since C++20 makes them char8_t.
const char* const kSkinExchangePack = u8"skins/Common/ExchangeAct.rqr";

namespace {

const char* const kCommon = u8"skins/Common/";

// Width and height are those of a single frame, so 长牌 with 32, 126, 21 stands for 21 frames of 32
// by 126 each. Pictures with one frame omit the count and get 1.
void Picture(std::vector<SkinFileEntry>& out, const std::string& name, int width, int height, int frames = 1) {
    out.push_back({kCommon + name + ".pps", SkinFileKind::Picture, width, height, frames});
}

std::vector<SkinFileEntry> Build() {
    std::vector<SkinFileEntry> out;
    // The table: background, tiles in their five looks, halo and hints.
    Picture(out, u8"桌面", 1024, 768);
    Picture(out, u8"长牌", 32, 126, 21);
    Picture(out, u8"长牌亮", 32, 126, 21);
    Picture(out, u8"长牌左", 126, 32, 21);
    Picture(out, u8"长牌右", 126, 32, 21);
    Picture(out, u8"长牌大", 42, 165, 21);
    Picture(out, u8"长牌背面", 32, 126);
    Picture(out, u8"光晕", 66, 189);
    Picture(out, u8"等待玩家操作", 168, 34);
    Picture(out, u8"请出牌", 120, 40);
    Picture(out, u8"庄", 34, 34);
    Picture(out, u8"提示框", 200, 40);
    Picture(out, u8"阶段图片", 200, 48, 4);
    // Scene buttons: frames normal, hover, pressed.
    Picture(out, u8"Pelora开始", 104, 44, 3);
    for (const char* action : {u8"碰", u8"吃", u8"起", u8"过", u8"打", u8"偷", u8"扣", u8"胡", u8"消"})
        Picture(out, std::string(u8"按钮") + action, 46, 46, 3);
    Picture(out, u8"扣牌详细", 84, 30, 3);
    Picture(out, u8"请求看牌", 84, 30);
    for (const char* tool : {u8"截图按钮", u8"音乐按钮", u8"排序按钮", u8"头像按钮"}) Picture(out, tool, 38, 38, 3);
    // These two buttons keep each look in a file of its own, so the loop adds six one-frame
    // pictures, such as 杀_正常.pps, instead of two with three frames.
    for (const char* look : {u8"_正常", u8"_接触", u8"_点击"}) {
        Picture(out, std::string(u8"杀") + look, 46, 46);
        Picture(out, std::string(u8"吐火") + look, 46, 46);
    }
    Picture(out, u8"关闭按钮", 84, 32, 3);
    // Digits (ten in a row) and the characters of the digit clocks.
    Picture(out, u8"Pelora数字14", 240, 34);
    Picture(out, u8"Pelora数字15", 240, 34);
    Picture(out, u8"Pelora数字16", 240, 34);
    Picture(out, u8"Pelora数字20", 180, 26);
    // All ten digits share one frame: 150 / 10 gives 15 by 20 for a digit, the same cell as the
    // minus and plus signs below.
    Picture(out, u8"Pelora数字23", 150, 20);
    Picture(out, u8"减号", 15, 20);
    Picture(out, u8"加号", 15, 20);
    Picture(out, u8"分", 20, 20);
    Picture(out, u8"两", 20, 20);
    Picture(out, u8"基础分", 57, 16);
    Picture(out, u8"基础银", 57, 16);
    // The round result.
    Picture(out, u8"结果框", 352, 315);
    Picture(out, u8"黄牌", 220, 100);
    Picture(out, u8"胡番", 180, 26, 7);
    Picture(out, u8"图标包", 20, 20);
    // Seats: ready mark, avatars (frames = avatar numbers 0 to 18), bubbles by side, action words.
    Picture(out, u8"准备", 56, 30);
    Picture(out, u8"人物头像男", 80, 108, 19);
    Picture(out, u8"人物头像女", 80, 108, 19);
    for (int side = 0; side < 3; ++side) Picture(out, u8"聊天泡泡" + std::to_string(side), 117, 118);
    Picture(out, u8"效果字", 80, 40, 10);
    Picture(out, u8"包子动画", 40, 40, 4);
    // Pictures the scene registers by file.
    Picture(out, u8"waitsolo", 220, 40, 8);
    Picture(out, u8"补助金", 64, 64, 3);
    Picture(out, u8"自动补银", 76, 30, 3);
    Picture(out, u8"btnShowAct", 64, 64, 3);
    for (int n = 1; n <= 10; ++n) Picture(out, "aniGetTickets" + std::to_string(n), 120, 60, 6);
    Picture(out, u8"二维码充值", 120, 120);
    Picture(out, u8"提示充值", 96, 96, 6);
    Picture(out, u8"换桌按钮", 84, 30, 3);
    Picture(out, u8"glimmerfox", 320, 120);

    // Kinds without a picture size leave width and height at 0 and frames at 1, the defaults of
    // SkinFileEntry.
    out.push_back({std::string(kCommon) + "pal.quad", SkinFileKind::Palette});
    for (const char* cursor : {u8"标准", u8"抓牌", u8"出牌", u8"看牌"})
        out.push_back({std::string(kCommon) + cursor + ".ani", SkinFileKind::Cursor, 32, 32});
    out.push_back({std::string(kCommon) + u8"游戏脚本.rqs", SkinFileKind::Script});
    out.push_back({kSkinExchangePack, SkinFileKind::Pack});
    out.push_back({std::string(kCommon) + "dibaonote.png", SkinFileKind::Png, 210, 135});
    out.push_back({std::string(kCommon) + "TicketEditBK.bmp", SkinFileKind::Bitmap, 578, 399});
    out.push_back({u8"skins/reswebcharge/btnChargeClose.bmp", SkinFileKind::Bitmap, 136, 23});
    out.push_back({u8"skins/reswebcharge/charge_frame.bmp", SkinFileKind::Bitmap, 462, 416});

    // The frame's skin.
    out.push_back({u8"skins/skin1/skin.ini", SkinFileKind::Ini});
    out.push_back({u8"skins/skin1/skin.ico", SkinFileKind::Icon, 16, 16});
    out.push_back({u8"skins/skin1/SplitterVer.bmp", SkinFileKind::Bitmap, 8, 64});
    out.push_back({u8"skins/skin1/SplitterHor.bmp", SkinFileKind::Bitmap, 64, 6});
    out.push_back({u8"skins/skin1/Operate2.bmp", SkinFileKind::Bitmap, 240, 40});
    out.push_back({u8"skins/skin1/CommDlg.bmp", SkinFileKind::Bitmap, 300, 76});
    out.push_back({u8"skins/skin1/Dialog.bmp", SkinFileKind::Bitmap, 64, 64});

    // Effects, music and the two voices (00 male, 10 female).
    for (const char* effect : {u8"警告", u8"起牌", u8"洗牌", u8"表演阶段", u8"黄牌", u8"接触到牌", u8"扣牌",
                               u8"包牌", u8"过牌", u8"偷牌"})
        out.push_back({std::string(u8"sound/common/") + effect + ".wav", SkinFileKind::Wave});
    out.push_back({u8"sound/common/default.mid", SkinFileKind::Music});
    // The program's own sounds, compiled into it as resources (res/mlkp.rc): the engine buttons'
    // press and hover (29010, 29011) and the framework's call (29012), count-down box (29014)
    // and popup (29015).
    for (const char* sound : {"press", "hover"})
        out.push_back({std::string("sound/button/") + sound + ".wav", SkinFileKind::Wave});
    for (const char* sound : {"call", "countdown", "popup"})
        out.push_back({std::string("sound/framework/") + sound + ".wav", SkinFileKind::Wave});
    // Each voice folder gets five words and 21 tile kinds, 26 files, so both give 52. The kinds
    // run from 0 to 20, the range SynthesizeVoice accepts.
    for (const char* voice : {"00", "10"}) {
        const std::string folder = std::string("sound/") + voice + "/";
        for (const char* word : {u8"胡牌", u8"吃牌", u8"碰牌", u8"杀牌", u8"吐火"})
            out.push_back({folder + word + ".wav", SkinFileKind::Wave});
        for (int kind = 0; kind < 21; ++kind)
            out.push_back({folder + std::to_string(kind) + ".wav", SkinFileKind::Wave});
    }
    // A folder has no content to decode; the test only asks that it exists as a directory. It lies
    // outside skins and sound, so files in it need no entry.
    out.push_back({"temp", SkinFileKind::Folder});
    return out;
}

// Names carry no folder or extension, since they are looked up inside the pack: the test appends
// .imge and hashes the result. The list comes to 32 pictures, five of them page buttons 0 to 4 and
// 19 prizes 0 to 18.
std::vector<SkinFileEntry> BuildPack() {
    std::vector<SkinFileEntry> out;
    auto add = [&](const std::string& name, int w, int h, int frames = 1) {
        out.push_back({name, SkinFileKind::Picture, w, h, frames});
    };
    add("picExchangeAct", 578, 454);
    add("picExchangeSucceed", 578, 399);
    add("picExchangeFailed", 578, 399);
    add("picGrantSilverResult", 457, 288);
    add("btnClose", 28, 28, 3);
    for (int i = 0; i < 5; ++i) add("btnPage" + std::to_string(i), 18, 18, 3);
    add("btnExchange", 64, 24, 3);
    add("btnSure", 96, 32, 3);
    add("btnContinueChange", 96, 32, 3);
    for (int j = 0; j < 19; ++j) add("bitPrizePic" + std::to_string(j), 100, 80);
    return out;
}

} // namespace

// The static is filled on the first call, once even when threads race for it, and the reference
// stays valid until the program's statics are destroyed.
const std::vector<SkinFileEntry>& SkinManifest() {
    static const std::vector<SkinFileEntry> files = Build();
    return files;
}

const std::vector<SkinFileEntry>& SkinPackPictures() {
    static const std::vector<SkinFileEntry> pictures = BuildPack();
    return pictures;
}
