/*
 * Exercises the settings functions against a map that stands in for the INI file, and the table
 * buffer check of CLongCardData. The map's key/value pairs show what a write leaves behind, while
 * its list of writes shows the order and number of calls. No test touches the disk or needs a
 * window.
 */
#include "game/app/GameSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/app/LongCardData.h"

namespace {

// A settings file as its keys, with every write in order.
class Profile : public ISettingsProfile {
public:
    std::map<std::pair<std::string, std::string>, std::string> keys;
    std::vector<std::string> writes;
    int GetInt(const char* section, const char* key, int defaultValue) override {
        // Like the system's profile functions, an absent key gives the caller's default; a present
        // one must be numeric, since std::stoi throws otherwise.
        auto it = keys.find({section, key});
        return it == keys.end() ? defaultValue : std::stoi(it->second);
    }
    void WriteString(const char* section, const char* key, const std::string& value) override {
        keys[{section, key}] = value;
        writes.push_back(std::string(section) + "." + key + "=" + value);
    }
};

TEST(GameSettings, WithoutAFileEveryKeyIsZeroAndExitWritesTheFiveKeys) {
    Profile profile;
    GameSettings settings;
    // A non-zero start shows that the read overwrites a field even when its key is absent: 7
    // becomes 0.
    settings.music = 7;
    ReadGameSettings(profile, settings);
    EXPECT_EQ(settings.music, 0);
    WriteGameSettings(profile, settings);
    // Comparing the whole list pins the order and also fails on a sixth write.
    EXPECT_EQ(profile.writes, (std::vector<std::string>{"GAMESET.SoundEffect=0", "GAMESET.Music=0", "GAMESET.FaceID=0",
                                                        "GAMESET.RejectKanPaiAsk=0", "GAMESET.ColorTag=0"}));
    EXPECT_EQ(ReadAdvertSeconds(profile), 10);
    EXPECT_EQ(ReadAdvertMaxCount(profile), 3);
}

TEST(GameSettings, ARoundTripKeepsTheValuesAndEveryOtherKey) {
    Profile profile;
    profile.keys = {{{"GAMESET", "SoundEffect"}, "1"}, {{"GAMESET", "Music"}, "0"},   {{"GAMESET", "FaceID"}, "12"},
                    {{"GAMESET", "RejectKanPaiAsk"}, "1"}, {{"GAMESET", "ColorTag"}, "-3"},
                    {{"GAMESET", "AdvertACSencond"}, "25"}, {{"GAMESET", "Spare"}, "9"}, {{"SKIN", "Path"}, "x.ini"}};
    const auto before = profile.keys;
    GameSettings settings;
    ReadGameSettings(profile, settings);
    EXPECT_EQ(settings.soundEffect, 1);
    EXPECT_EQ(settings.faceId, 12);
    EXPECT_EQ(settings.rejectLookRequests, 1);
    EXPECT_EQ(settings.colorTag, -3);
    EXPECT_EQ(settings.spare, 0);
    EXPECT_EQ(ReadAdvertSeconds(profile), 25);
    settings.spare = 5;  // travels with the block, never written
    WriteGameSettings(profile, settings);
    // Equal maps prove that the spare value 5 went nowhere: the file's Spare key still holds 9.
    EXPECT_EQ(profile.keys, before);
    settings.music = 1;
    WriteGameSettings(profile, settings);
    EXPECT_EQ(profile.keys.at({"GAMESET", "Music"}), "1");
    // Music was replaced in place, so the key count stays the same.
    EXPECT_EQ(profile.keys.size(), before.size());
}

TEST(GameSettings, TheMusicButtonSwitchesOnlyWhenTheWantedStateDiffers) {
    GameSettings on, off;
    on.music = 1;
    EXPECT_FALSE(MusicNeedsSwitch(on, true));
    EXPECT_TRUE(MusicNeedsSwitch(on, false));
    EXPECT_TRUE(MusicNeedsSwitch(off, true));
    EXPECT_FALSE(MusicNeedsSwitch(off, false));
}

TEST(LongCardData, ABufferTheFrameworkFilledStandsOnlyWhenItReadsBack) {
    CLongCardData data;
    EXPECT_TRUE(data.CheckTableBuffer());  // all zero
    data.GetTableBlock().dealNumber = 3;
    data.GetTableBlock().currentChair = 1;
    EXPECT_TRUE(data.CheckTableBuffer());
    EXPECT_EQ(data.GetCurrentChair(), 1);
    // One field out of range condemns the whole block: the deal number 3 set above is gone as
    // well, not just the meld count.
    data.GetTableBlock().state.meldCount[1] = 8;  // more melds than a chair holds
    EXPECT_FALSE(data.CheckTableBuffer());
    EXPECT_EQ(data.GetDealNumber(), 0);
    EXPECT_EQ(data.GetTableBlock().state.meldCount[1], 0);
}

}  // namespace
