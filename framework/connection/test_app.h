// The application's side for the connection's tests, and byte helpers for expected bodies.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/connection/GameAppServices.h"
#include "utility/base/LeReader.h"

using Bytes = std::vector<BYTE>;

const char kMachineId[] = "00aabbccddeeff00000000000000000";

// The application's side, with fields a test sets.
class TestApp : public CGameAppServices {
public:
    int gameId = 7, roomId = 12, userId = 1001, table = 3, chair = 1, lookerOn = 0;
    BOOL bit1 = FALSE, bit6 = FALSE, bit7 = FALSE;
    int enterRecordValue = 0x304, enterValue = 0x48, major = 22, minor = 1, canOfferSafeBox = 1;
    CString title = "长牌一区";
    PlayerRecord own;
    bool hasOwn = true;
    std::map<int, int> chairs;  // user id -> chair
    std::vector<BYTE> tableData = std::vector<BYTE>(64, 0xEE);

    // What the requests did to the application.
    DWORD roomOptions = 0;
    int resuming = -1, idleInits = 0, idleStops = 0, activitiesEnabled = -1;
    std::vector<int> enabledActivities;
    std::map<int, std::string> links;
    std::vector<std::string> chatLines, asked;
    Bytes tableState;

    TestApp() {
        own.userId = userId;
        own.flags = 0x11;
        own.silver = 5000;
        std::strcpy(own.userName, "玩家甲");
    }

    int GetGameId() const override { return gameId; }
    int GetRoomId() const override { return roomId; }
    int GetUserId() const override { return userId; }
    int GetTable() const override { return table; }
    int GetChair() const override { return chair; }
    int GetLookerOnFlag() const override { return lookerOn; }
    CString GetTitleText() const override { return title; }
    BOOL IsRoomTypeBit1() const override { return bit1; }
    BOOL IsRoomTypeBit6() const override { return bit6; }
    BOOL IsRoomTypeBit7() const override { return bit7; }
    int GetEnterRecordValue() const override { return enterRecordValue; }
    int GetMajorVersion() const override { return major; }
    int GetMinorVersion() const override { return minor; }
    int GetEnterValue() override { return enterValue; }
    int CanOfferSafeBox() override { return canOfferSafeBox; }
    void SetRoomOptions(DWORD options) override { roomOptions = options; }
    const PlayerRecord* FindPlayerRecord(int id) const override { return hasOwn && id == userId ? &own : nullptr; }
    const PlayerRecord* GetChairRecord(int c) const override { return hasOwn && c == chair ? &own : nullptr; }
    int GetPlayerChair(int id) const override {
        auto it = chairs.find(id);
        return it == chairs.end() ? -1 : it->second;
    }
    CString GetPlayerName(int id) const override {
        return FindPlayerRecord(id) ? CString(own.userName) : CString();
    }
    BYTE* GetTableDataBuffer() override { return tableData.data(); }
    std::size_t GetTableDataBufferSize() override { return tableData.size(); }
    void SetResumingFlag(int r) override { resuming = r; }
    void SetTableState(const BYTE* body, int length) override { tableState.assign(body, body + length); }
    void AskTakeSilver(const BYTE*, int length) override { asked.push_back("take " + std::to_string(length)); }
    void AskDepositSilver(const BYTE*, int length) override { asked.push_back("deposit " + std::to_string(length)); }
    int AppendChatText(const char* text) override {
        chatLines.push_back(text);
        return 1;
    }
    void SetActivitiesEnabled(int enabled) override { activitiesEnabled = enabled; }
    void AddEnabledActivity(int index) override { enabledActivities.push_back(index); }
    void SetActivityLink(int index, int width, int height, const CString& address) override {
        links[index] = std::to_string(width) + "," + std::to_string(height) + "," + address.GetString();
    }
    void InitIdleTimeout() override { ++idleInits; }
    void StopIdleTimer() override { ++idleStops; }
};

inline Bytes Ints(std::initializer_list<int> values) {
    Bytes out(values.size() * 4);
    std::size_t i = 0;
    for (int v : values) StoreLe32(&out[4 * i++], static_cast<std::uint32_t>(v));
    return out;
}

// An expected body: zeros with the named fields.
struct Field {
    std::size_t offset;
    int value;
    const char* text;  // non-null: a text field instead of an int
};

inline Bytes Layout(std::size_t size, std::initializer_list<Field> fields) {
    Bytes out(size, 0);
    for (const Field& f : fields) {
        if (f.text) {
            std::memcpy(&out[f.offset], f.text, std::strlen(f.text));
        } else {
            StoreLe32(&out[f.offset], static_cast<std::uint32_t>(f.value));
        }
    }
    return out;
}

