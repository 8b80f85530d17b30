// The welfare grant's decisions that need no window: the offer of notification 400009, the
// activity's configuration (answer of 214010) and its one-hour cache, who may get a grant and
// why not, and the texts of the offer, the refusal, the note and the gift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/compat/compat.h"

namespace welfare {

// The nine ints of notification 400009: the query's head (user, room, table, chair), then the
// activity id, the grants a day, the line below which a grant is given, the amount a grant fills
// up to and the valid flag.
struct WelfareRecord {
    static const std::size_t kSize = 36;
    std::int32_t values[9] = {};

    std::int32_t ActivityId() const { return values[4]; }
    std::int32_t GrantsPerDay() const { return values[5]; }
    std::int32_t Line() const { return values[6]; }
    std::int32_t TopUp() const { return values[7]; }
    std::int32_t Valid() const { return values[8]; }
    // An offer to show and use: an activity, the valid flag and at least one grant a day.
    bool HasOffer() const { return ActivityId() != 0 && Valid() != 0 && GrantsPerDay() > 0; }
};
// False for a body shorter than 36 bytes (the record is left as it was).
bool ReadWelfareRecord(const BYTE* body, std::size_t length, WelfareRecord& record);

// The fields of the 124-byte configuration record the client uses.
struct WelfareConfig {
    static const std::size_t kSize = 124;
    std::int32_t activityId = 0;  // offset 4
    std::int32_t beginTime = 0;   // 64, seconds since 1970
    std::int32_t endTime = 0;     // 68
    std::int32_t status = 0;      // 72; 2 = closed
    std::int32_t line = 0;        // 80
    std::int32_t recordTime = 0;  // 92
};
bool ReadWelfareConfig(const BYTE* record, std::size_t length, WelfareConfig& config);
// The record as the server sends it (the loopback server's answer); other bytes 0.
std::vector<BYTE> WriteWelfareConfig(const WelfareConfig& config);

// Section "WelfareConfig" of the settings file.
struct WelfareCache {
    std::int64_t userId = -1;
    std::int64_t recordTime = 0;
    WelfareConfig config;
};
const std::int64_t kCacheSeconds = 3600;
// Valid for its user while its record time is set, not in the future and at most an hour old.
bool IsCacheValid(const WelfareCache& cache, std::int64_t userId, std::int64_t now);
WelfareCache CacheOfConfig(const WelfareConfig& config, std::int64_t userId);
// The keys in the order they are written, with their values.
std::vector<std::pair<const char*, std::int64_t>> CacheEntries(const WelfareCache& cache);
extern const char kCacheSection[];

// Why a grant is refused: a "Sorry" refusal is a notice (the count-down box), a "Denied" one
// shows the offer's terms with the reason (the denied dialog).
enum class Refusal { None, Sorry, Denied };
struct Verdict {
    bool eligible = false;
    Refusal refusal = Refusal::None;
    std::string text;
};
Verdict Sorry(const char* text);

// Steps 3 to 8 of the eligibility check with the configuration in hand: the activity, its dates
// and status, then the silver in the game against the line (half of it for an automatic
// attempt), and only when that is not above it the safe box (safeBoxSilver: 0 when its request
// fails). Sums in 64 bits.
Verdict JudgeEligibility(const WelfareConfig& config, std::int64_t now, int silver, bool automatic,
                         const std::function<int()>& safeBoxSilver);

// The button's refusals before the check, in their order; empty when the check may run.
const char* ButtonRefusal(bool gameRunning, bool ownChairReady, const WelfareRecord& record);

std::string OfferText(const WelfareRecord& record);   // empty without an activity
std::string DeniedText(const WelfareRecord& record, const std::string& reason);
// The gift message of engine message 210048 with the granted amount.
std::string GiftText(const WelfareRecord& record, int amount);
// The six lines of the welfare button's note: (y, text), all at x = 34.
std::vector<std::pair<int, std::string>> NoteLines(const WelfareRecord& record);
const int kNoteX = 34;

}  // namespace welfare
