// The game's user settings: section GAMESET of the game's settings file, read at start and
// written back at exit, key by key, so that every other key and section of the file stays.
#pragma once

#include <cstdint>
#include <string>

// The six-int settings block: five values the application owns and a spare one that is never
// read or written and travels with the block.
struct GameSettings {
    std::int32_t soundEffect = 0;
    std::int32_t music = 0;
    std::int32_t spare = 0;
    std::int32_t faceId = 0;
    std::int32_t rejectLookRequests = 0;  // RejectKanPaiAsk
    std::int32_t colorTag = 0;
};

// A settings file, key by key (the profile functions on Windows).
class ISettingsProfile {
public:
    virtual ~ISettingsProfile() = default;
    // The key's integer value; the default when the file or the key is missing.
    virtual int GetInt(const char* section, const char* key, int defaultValue) = 0;
    virtual void WriteString(const char* section, const char* key, const std::string& value) = 0;
};

extern const char kGameSetSection[];

void ReadGameSettings(ISettingsProfile& profile, GameSettings& settings);
// The five owned keys as decimal text, in the order SoundEffect, Music, FaceID, RejectKanPaiAsk,
// ColorTag; AdvertACSencond and AdvertACMaxCount, which the score pane reads, are never written.
void WriteGameSettings(ISettingsProfile& profile, const GameSettings& settings);

// The score pane's two keys: seconds before the score list returns to the banner, and how many
// times it does.
int ReadAdvertSeconds(ISettingsProfile& profile);   // AdvertACSencond, 10
int ReadAdvertMaxCount(ISettingsProfile& profile);  // AdvertACMaxCount, 3

// What the music button must do after the settings changed: true when the wanted state (music
// on or off) differs from the music being open and playing.
bool MusicNeedsSwitch(const GameSettings& settings, bool musicOpenAndPlaying);
