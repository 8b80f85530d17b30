/*
 * Moves the settings between the profile and the block through one table of key names and members,
 * so reading and writing cover the same keys. The spare member is not in the table and stays
 * untouched.
 */
#include "game/app/GameSettings.h"

#include <cstddef>

const char kGameSetSection[] = "GAMESET";

namespace {

struct OwnedKey {
    const char* key;
    std::int32_t GameSettings::*value;
};

// The owned keys in their order.
const OwnedKey kOwnedKeys[] = {
    {"SoundEffect", &GameSettings::soundEffect},
    {"Music", &GameSettings::music},
    {"FaceID", &GameSettings::faceId},
    {"RejectKanPaiAsk", &GameSettings::rejectLookRequests},
    {"ColorTag", &GameSettings::colorTag},
};

}  // namespace

void ReadGameSettings(ISettingsProfile& profile, GameSettings& settings) {
    // A missing key sets its member to 0, replacing whatever the block held.
    for (const OwnedKey& k : kOwnedKeys) settings.*k.value = profile.GetInt(kGameSetSection, k.key, 0);
}

void WriteGameSettings(ISettingsProfile& profile, const GameSettings& settings) {
    for (const OwnedKey& k : kOwnedKeys) {
        profile.WriteString(kGameSetSection, k.key, std::to_string(settings.*k.value));
    }
}

int ReadAdvertSeconds(ISettingsProfile& profile) { return profile.GetInt(kGameSetSection, "AdvertACSencond", 10); }

int ReadAdvertMaxCount(ISettingsProfile& profile) { return profile.GetInt(kGameSetSection, "AdvertACMaxCount", 3); }

bool MusicNeedsSwitch(const GameSettings& settings, bool musicOpenAndPlaying) {
    // Any non-zero value counts as on: music 2 while nothing plays gives true, and while it plays
    // false.
    return (settings.music != 0) != musicOpenAndPlaying;
}
