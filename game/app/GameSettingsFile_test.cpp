/*
 * Checks against a real INI file in the temp directory that the settings reader and writer touch
 * only their own keys, going through CProfileFile and the system's profile functions.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/app/LongCardApp.h"

namespace {

TEST(GameSettingsFile, WritingBackKeepsEveryKeyTheClientDidNotChange) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "lc_gameset_test.ini";
    {
        // The stream lives only in this block: leaving it flushes and closes the file before the
        // profile functions open it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "[SKIN]\r\nPath=skins\\skin1\\skin.ini\r\n[GAMESET]\r\nSoundEffect=1\r\nFaceID=7\r\n"
               "AdvertACSencond=25\r\nUnknown=kept\r\n[BeTipCharge]\r\n1001At20261219=1\r\n";
    }
    CProfileFile profile(path);
    GameSettings settings;
    ReadGameSettings(profile, settings);
    EXPECT_EQ(settings.soundEffect, 1);
    EXPECT_EQ(settings.faceId, 7);
    // The seed has no Music key, so the read gives 0.
    EXPECT_EQ(settings.music, 0);
    settings.music = 1;
    WriteGameSettings(profile, settings);

    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    for (const char* kept : {"Path=skins\\skin1\\skin.ini", "AdvertACSencond=25", "Unknown=kept", "1001At20261219=1",
                             "SoundEffect=1", "Music=1", "FaceID=7", "RejectKanPaiAsk=0", "ColorTag=0"}) {
        EXPECT_NE(file.find(kept), std::string::npos) << kept << " in\n" << file;
    }
    // A key that was absent and is not one of the settings must not appear after the write.
    EXPECT_EQ(file.find("AdvertACMaxCount"), std::string::npos);
    GameSettings again;
    ReadGameSettings(profile, again);
    EXPECT_EQ(again.music, 1);
    ::DeleteFileA(path.c_str());
}

}  // namespace
