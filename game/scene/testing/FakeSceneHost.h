// A table-scene host for the tests: it records what the scene asks of the application and
// answers as the test sets it up.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/scene/GameMessages.h"
#include "game/scene/SceneTestUtil.h"
#include "game/scene/TableSceneHost.h"

namespace lc::test {

// Stands in for the application behind a table scene, with no window, network or settings store.
// Calls from the scene are counted or appended to public vectors, and the answers come from public
// fields that a test may change at any time, even between two calls. The table, the round result
// and the settings live here as well, so a test prepares them before it runs the scene and reads
// them afterwards. Several queries, such as OwnChair and UserId, have fixed answers.
class FakeHost : public ITableSceneHost {
public:
    // The result is cleared as raw bytes, so its type must stay a plain struct without strings or
    // virtual methods.
    FakeHost() : table(DealBlock()) { std::memset(&result, 0, sizeof result); }

    // The request is recorded before the answer is made, so an answer function can already find it
    // in requests. The reply is left untouched unless the call waits, passes a buffer and an
    // answer is set. The return value is requestsSucceed in every case.
    int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& data, bool wait,
                        std::vector<std::uint8_t>* reply) override {
        requests.push_back({subCode, data, wait});
        if (wait && reply && answer) *reply = answer(subCode, data);
        return requestsSucceed;
    }
    int RestoreTable(int flag) override {
        restores.push_back(flag);
        return restoresSucceed;
    }
    // A refused start is counted too. The error text is written on refusal alone, and the caller
    // may pass null for it.
    int SendStart(std::string* error) override {
        ++starts;
        if (!startSucceeds && error) *error = "refused";
        return startSucceeds;
    }
    // Returns the running count, so the first call gives 1 and each later call a larger non-zero
    // value.
    int SendLookRequest() override { return ++lookRequests; }
    void QueryWelfareRecord() override { ++welfareQueries; }
    void QueryExchangeTickets() override { ++exchangeQueries; }
    // Fills in one callback and leaves the others as the struct's defaults. The callback holds
    // this host's address, so the host must outlive the services and stay where it is.
    ExchangeServices ExchangeActivityServices() override {
        ExchangeServices s;
        s.queryExchangeInfo = [this] { ++exchangeInfoQueries; };
        return s;
    }
    int ChangeTable() override { return ++tableChanges; }
    // Records the amount but leaves silver as it is; a test that needs a lower balance sets it
    // itself.
    int TakeSilver(std::int64_t amount) override {
        taken.push_back(amount);
        return takeSucceeds;
    }
    void OnWelfareRecord(const std::int32_t*) override { ++welfareRecords; }
    void SendIdlePlayerAway() override { ++sentAway; }
    void AppendChat(const std::string& markup) override { chat.push_back(markup); }
    void FlashCaption() override {}
    void BringToFront() override {}
    void OpenPayPage() override { ++payPages; }
    void ShowGameEndInPlayerList() override { ++gameEndsShown; }
    // Text and seconds are joined into one entry, so "Wait" for 30 seconds is stored as "Wait/30".
    // The last two strings are dropped.
    void ShowCountdownBox(const std::string& text, int seconds, const std::string&, const std::string&) override {
        boxes.push_back(text + "/" + std::to_string(seconds));
    }
    void OnWelfareButton() override { ++welfareButtons; }
    void OpenAutoFillDialog() override { ++autoFillDialogs; }
    int OwnChair() const override { return 0; }
    bool IsLookerOn() const override { return lookerOn; }
    bool IsEnteredAsPlayer() const override { return false; }
    bool IsRestarted() const override { return false; }
    bool IsSmallScreen() const override { return false; }
    bool IsStandalone() const override { return standalone; }
    // A chair outside 0 to 2 gives an empty name and does not index the array.
    std::string ChairPlayerName(int chair) const override { return chair >= 0 && chair < 3 ? names[chair] : ""; }
    std::string ChairPlayerDisplayName(int chair) const override { return ChairPlayerName(chair); }
    std::string ChairLevelName(int chair) const override { return chair >= 0 && chair < 3 ? levelNames[chair] : ""; }
    bool IsChairFemale(int chair) const override { return chair == 1; }
    int UserId() const override { return 7; }
    std::uint32_t RoomType() const override { return roomType; }
    bool IsForcedEnd() const override { return false; }
    std::int64_t OwnSilver() const override { return silver; }
    bool IsTableTimerRunning() const override { return false; }
    AutoFill ReadAutoFill() const override { return autoFill; }
    // Hands out the member itself, so the test and the scene see each other's changes to the table
    // at once.
    TableBlock& Table() override { return table; }
    const RoundResultBlock& RoundResult() const override { return result; }
    // Returns a copy, so settings fetched earlier do not follow a later SetMusicSetting or
    // SetFaceIdSetting.
    SceneSettings Settings() const override { return settings; }
    void SetMusicSetting(int on) override { settings.music = on; }
    void SetFaceIdSetting(int faceId) override { settings.faceId = faceId; }
    // Looks the value up under "section/key" and does not store the fallback when it is missing. A
    // stored text that does not start with a number makes std::stoi throw.
    int ReadSettingInt(const char* section, const std::string& key, int fallback) const override {
        auto it = profile.find(std::string(section) + "/" + key);
        return it == profile.end() ? fallback : std::stoi(it->second);
    }
    void WriteSetting(const char* section, const std::string& key, const std::string& value) override {
        profile[std::string(section) + "/" + key] = value;
    }

    struct Request {
        std::int32_t subCode;
        std::vector<std::uint8_t> data;
        bool wait;
    };
    TableBlock table;
    RoundResultBlock result;
    SceneSettings settings;
    bool lookerOn = false;
    std::uint32_t roomType = 0;
    int requestsSucceed = 1;
    int restoresSucceed = 1;
    int startSucceeds = 1;
    int starts = 0, lookRequests = 0, welfareQueries = 0, exchangeQueries = 0, exchangeInfoQueries = 0, payPages = 0, gameEndsShown = 0;
    int tableChanges = 0, welfareRecords = 0, sentAway = 0, takeSucceeds = 1, welfareButtons = 0, autoFillDialogs = 0;
    std::int64_t silver = 0;
    AutoFill autoFill;
    std::vector<std::int64_t> taken;
    // Empty by default, in which case a waiting request keeps the caller's reply unchanged.
    std::function<std::vector<std::uint8_t>(std::int32_t, const std::vector<std::uint8_t>&)> answer;
    std::vector<Request> requests;
    std::vector<int> restores;
    std::vector<std::string> chat, boxes;
    bool standalone = false;
    std::string names[3] = {"玩家0", "玩家1", "玩家2"};
    // Chair 1 has a tag inside its level name and chair 2 has none at all, so both cases are there
    // without any setup.
    std::string levelNames[3] = {"新手", "<c=255>高手", ""};
    std::map<std::string, std::string> profile;
};

// A game message as the server sends it.
inline std::vector<std::uint8_t> Message(std::int32_t subCode, const std::vector<std::uint8_t>& data) {
    // Empty data is allowed: the size is then 0 and the pointer may be null.
    CommonHead head{7, 1, 1, 0};
    return BuildGameMessage(head, 1, subCode, false, data.data(), data.size());
}

}  // namespace lc::test
