/*
 * Holds the welfare decisions as functions without shared state, so they can run without a window
 * or a connection. Bytes from the server become a WelfareRecord or WelfareConfig, the
 * configuration is wrapped with its user for the cache, and JudgeEligibility turns it into a
 * Verdict whose text the callers show. The one outside call is the safe-box callback, made only
 * when the answer depends on it.
 */
#include "game/dialogs/WelfareRules.h"

#include <cstdio>

#include "platform/compat/LeReader.h"

namespace welfare {

const char kCacheSection[] = "WelfareConfig";

namespace {

// Every placeholder in format must be %lld, because the arguments are passed as long long; unused
// ones are ignored. Text beyond 255 bytes is cut off.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::int32_t IntAt(const BYTE* record, std::size_t offset) {
    return static_cast<std::int32_t>(LoadLe32(record + offset));
}

}  // namespace

// Nine ints of 4 bytes make the 36 that are needed; bytes after them are ignored.
bool ReadWelfareRecord(const BYTE* body, std::size_t length, WelfareRecord& record) {
    LeReader in(body, length);
    WelfareRecord read;
    for (std::int32_t& v : read.values) {
        if (!in.ReadI32(v)) return false;
    }
    record = read;
    return true;
}

bool ReadWelfareConfig(const BYTE* record, std::size_t length, WelfareConfig& config) {
    // One length check covers all the reads below: the last field ends at 92 + 4 = 96, within the
    // 124 bytes.
    if (!record || length < WelfareConfig::kSize) return false;
    config.activityId = IntAt(record, 4);
    config.beginTime = IntAt(record, 64);
    config.endTime = IntAt(record, 68);
    config.status = IntAt(record, 72);
    config.line = IntAt(record, 80);
    config.recordTime = IntAt(record, 92);
    return true;
}

std::vector<BYTE> WriteWelfareConfig(const WelfareConfig& config) {
    std::vector<BYTE> record(WelfareConfig::kSize, 0);
    // These offsets must stay the same as those in ReadWelfareConfig, which reads this record
    // back.
    const std::pair<std::size_t, std::int32_t> fields[] = {
        {4, config.activityId}, {64, config.beginTime}, {68, config.endTime},
        {72, config.status},    {80, config.line},      {92, config.recordTime}};
    for (const auto& f : fields) StoreLe32(&record[f.first], static_cast<std::uint32_t>(f.second));
    return record;
}

// An age of exactly one hour still counts: at now = 10000 a record time of 6400 is valid and 6399
// is not.
bool IsCacheValid(const WelfareCache& cache, std::int64_t userId, std::int64_t now) {
    return cache.userId == userId && cache.recordTime != 0 && cache.recordTime <= now &&
           now - cache.recordTime <= kCacheSeconds;
}

WelfareCache CacheOfConfig(const WelfareConfig& config, std::int64_t userId) {
    WelfareCache cache;
    cache.userId = userId;
    // The age runs from the time inside the server's record, not from the moment the answer
    // arrived.
    cache.recordTime = config.recordTime;
    cache.config = config;
    return cache;
}

// ReadWelfareCache picks the values by position, so the order here is part of the contract. The
// keys are string literals and outlive the vector.
std::vector<std::pair<const char*, std::int64_t>> CacheEntries(const WelfareCache& cache) {
    return {{"UserID", cache.userId},
            {"RecordTime", cache.recordTime},
            {"ActivityID", cache.config.activityId},
            {"BeginTime", cache.config.beginTime},
            {"EndTime", cache.config.endTime},
            {"WelfareLine", cache.config.line},
            {"Status", cache.config.status}};
}

Verdict Sorry(const char* text) { return {false, Refusal::Sorry, text}; }

// The order matters: a bad activity, date or status is reported before any silver is counted. With
// a line of 1000 an automatic attempt compares with 500: 501 in the game is denied without asking
// the safe box, 500 asks it but is denied even if it is empty, and 499 with an empty box is
// eligible.
Verdict JudgeEligibility(const WelfareConfig& config, std::int64_t now, int silver, bool automatic,
                         const std::function<int()>& safeBoxSilver) {
    if (config.activityId <= 0) return Sorry("抱歉，找不到该补助金活动！");
    // Both end points belong to the activity's period.
    if (now < config.beginTime || now > config.endTime) return Sorry("抱歉，该补助金活动已过期！");
    if (config.status == 2) return Sorry("抱歉，该补助金活动已关闭！");
    const std::int64_t line = automatic ? config.line / 2 : config.line;
    if (silver > line) return {false, Refusal::Denied, Format("您该游戏中有%lld两", silver)};
    // Widened before adding, so two large int amounts cannot overflow.
    const std::int64_t total = static_cast<std::int64_t>(silver) + (safeBoxSilver ? safeBoxSilver() : 0);
    if (total < line) return {true, Refusal::None, std::string()};
    return {false, Refusal::Denied, Format("您该游戏中和保险箱总银两为%lld两", total)};
}

// Returns an empty string and never null, because OnWelfareButton reads the first character to see
// whether there is a refusal.
const char* ButtonRefusal(bool gameRunning, bool ownChairReady, const WelfareRecord& record) {
    if (gameRunning) return "抱歉，游戏中不能领取补助金！";
    if (ownChairReady) return "抱歉，游戏准备后不能领取补助金！";
    if (record.Valid() == 0) return "抱歉，获取补助金信息失败！";
    return "";
}

std::string OfferText(const WelfareRecord& record) {
    if (record.ActivityId() <= 0) return std::string();
    return Format("您符合领取补助金的条件\n\n说明：当您的游戏和保险箱的总银两低于%lld两时，可以领取补助金到%lld两",
                  record.Line(), record.TopUp());
}

std::string DeniedText(const WelfareRecord& record, const std::string& reason) {
    std::string text = Format("您不符合领取补助金的条件\n\n说明：当您的游戏和保险箱的总银两低于%lld两时，可以领取补助金到%lld两",
                              record.Line(), record.TopUp());
    // Appended outside Format, so a long reason is not cut at its buffer size.
    return text + "（" + reason + "）";
}

// The second figure is the amount actually granted, not the top-up from the record.
std::string GiftText(const WelfareRecord& record, int amount) {
    return Format("您的银子已经少于%lld两，系统赠送给您%lld两，每天限送%lld次。", record.Line(), amount,
                  record.GrantsPerDay());
}

// The lines are 19 apart, and the first sentence runs over three of them, so its wording has to be
// changed across all three together.
std::vector<std::pair<int, std::string>> NoteLines(const WelfareRecord& record) {
    return {{16, "1.当您的游戏和保险箱的"},
            {35, Format("总银两低于%lld两时，可", record.Line())},
            {54, Format("以领取补助金到%lld两", record.TopUp())},
            {73, Format("2.每天限领%lld次", record.GrantsPerDay())},
            {92, "3.游戏准备后以及游戏"},
            {111, "过程中不可领取"}};
}

}  // namespace welfare
