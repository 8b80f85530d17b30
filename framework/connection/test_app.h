// The application's side for the connection's tests, and byte helpers for expected bodies.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/connection/GameConnectionCore.h"
#include "platform/compat/LeReader.h"

using Bytes = std::vector<BYTE>;

// A fixed id, which FuzzConnection copies with its terminator. The test over the real connection
// takes the machine's own id instead.
const char kMachineId[] = "00aabbccddeeff00000000000000000";

// The application's side, with fields a test sets.
class TestApp : public CGameAppServices {
public:
    // The ids, table and chair all differ, so a swapped field shows up in a body. SEAT and the
    // layouts below repeat these numbers as literals; change both together.
    int gameId = 7, roomId = 12, userId = 1001, table = 3, chair = 1, lookerOn = 0;
    BOOL bit1 = FALSE, bit6 = FALSE, bit7 = FALSE;
    // In the enter request 0x304 is expected at offset 88 and 0x48 at offset 72. The version 22.1
    // is the one the version test's table is built around.
    int enterRecordValue = 0x304, enterValue = 0x48, major = 22, minor = 1, canOfferSafeBox = 1;
    CString title = "长牌一区";
    PlayerRecord own;
    // Set to false, it makes both record lookups return null and the player's name empty.
    bool hasOwn = true;
    std::map<int, int> chairs;  // user id -> chair
    // The 0xEE fill makes bytes that were written stand out. GetTableDataBuffer hands out a
    // pointer into this vector, so resizing it invalidates a pointer taken before.
    std::vector<BYTE> tableData = std::vector<BYTE>(64, 0xEE);

    // What the requests did to the application.
    DWORD roomOptions = 0;
    // The -1 means the setter has not been called, which keeps that apart from a call with 0.
    int resuming = -1, idleInits = 0, idleStops = 0, activitiesEnabled = -1;
    std::vector<int> enabledActivities;
    std::map<int, std::string> links;
    std::vector<std::string> chatLines, asked;
    Bytes tableState;

    // The record copies userId once, here. A test that changes userId later must change own.userId
    // too, since the lookups compare with the field and then return this record.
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
    // Only the user's own record exists. Another id, such as 2002, gives null even when chairs has
    // a seat for it.
    const PlayerRecord* FindPlayerRecord(int id) const override { return hasOwn && id == userId ? &own : nullptr; }
    const PlayerRecord* GetChairRecord(int c) const override { return hasOwn && c == chair ? &own : nullptr; }
    // A player without an entry gets -1, which "call unknown" expects to find in its body.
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
    // Copies the bytes, so the check does not depend on how long the reply body lives.
    void SetTableState(const BYTE* body, int length) override { tableState.assign(body, body + length); }
    // Only the kind and length are kept: a body of 64 bytes is recorded as "take 64".
    void AskTakeSilver(const BYTE*, int length) override { asked.push_back("take " + std::to_string(length)); }
    void AskDepositSilver(const BYTE*, int length) override { asked.push_back("deposit " + std::to_string(length)); }
    int AppendChatText(const char* text) override {
        chatLines.push_back(text);
        return 1;
    }
    void SetActivitiesEnabled(int enabled) override { activitiesEnabled = enabled; }
    void AddEnabledActivity(int index) override { enabledActivities.push_back(index); }
    // Joined into one string for a single comparison, as in "640,480," followed by the address. A
    // second link for the same index replaces the first.
    void SetActivityLink(int index, int width, int height, const CString& address) override {
        links[index] = std::to_string(width) + "," + std::to_string(height) + "," + address.GetString();
    }
    void InitIdleTimeout() override { ++idleInits; }
    void StopIdleTimer() override { ++idleStops; }
};

// Four little-endian bytes for each value: 1001 becomes E9 03 00 00. The cast keeps the bit
// pattern of negatives, so -1 becomes four FF bytes. An empty list gives an empty body, as the
// loop never indexes it.
inline Bytes Ints(std::initializer_list<int> values) {
    Bytes out(values.size() * 4);
    std::size_t i = 0;
    for (int v : values) StoreLe32(&out[4 * i++], static_cast<std::uint32_t>(v));
    return out;
}

// An expected body: zeros with the named fields.
struct Field {
    // Counted in bytes from the start of the body. When text is set, value is ignored.
    std::size_t offset;
    int value;
    const char* text;  // non-null: a text field instead of an int
};

// Layout(36, {SEAT, {16, -5, nullptr}}) puts the seat in bytes 0 to 15, FB FF FF FF in 16 to 19,
// and leaves 20 to 35 zero. Fields are written in list order, so on an overlap the later one wins.
// Each must end within size, since nothing here checks it.
inline Bytes Layout(std::size_t size, std::initializer_list<Field> fields) {
    Bytes out(size, 0);
    for (const Field& f : fields) {
        if (f.text) {
            // The terminator is not copied; the zeros already in place serve as one, provided the
            // text ends before the next field.
            std::memcpy(&out[f.offset], f.text, std::strlen(f.text));
        } else {
            StoreLe32(&out[f.offset], static_cast<std::uint32_t>(f.value));
        }
    }
    return out;
}

// Every framework request of TestApp's user, with the code, body, wait flag and time-out it must
// go out with. The round-trip report comes first, while no request has been measured.
struct RequestCase {
    const char* name;
    // Takes the core class, so the same list can drive the real connection or a test's own
    // subclass. The lambdas in FrameworkRequests capture nothing and can outlive the app passed to
    // it.
    std::function<void(CGameConnectionCore&)> call;
    int code;
    Bytes body;
    // Whether the request asks for a reply; the server logs it as wait=1 or wait=0.
    bool wait;
    // Does not appear in the server's log line, so the test over the real connection cannot check
    // it.
    DWORD timeoutMs;
};

// The seat quad of TestApp: user, room, table, chair.
#define SEAT {0, 1001, nullptr}, {4, 12, nullptr}, {8, 3, nullptr}, {12, 1, nullptr}
// Uses whatever is called machineId where it is expanded, so it works only where that name is in
// scope. MID(24) becomes {24, 0, machineId}.
#define MID(offset) {offset, 0, machineId}

// The app must still have its default fields, because the expected numbers are literals. Layout
// copies the id's text at once, so machineId is needed only during this call.
inline std::vector<RequestCase> FrameworkRequests(TestApp& app, const char* machineId) {
    // Gives player 2002 a seat, so "call known" expects chair 2 at offset 20, while 3003 stays
    // without one and expects -1.
    app.chairs[2002] = 2;
    // Some bodies differ only in small ways. "leave no wait" has 1 at offset 16 and "leave" has 0,
    // and both carry the user's own 1001 at offset 28, even when 2002 is the one leaving. "save"
    // and "take" both send the silver, 5000, at offset 80, then 1 or 2 at offset 84. The answer
    // bytes of "take" are two little-endian ints: E9 03 is 1001 and 39 30 is 12345, expected at
    // offsets 24 and 28.
    return {
        {"round trip", [](CGameConnectionCore& conn) { conn.ReportRoundTrip(); }, 201020, Layout(16, {{0, 1001, nullptr}}), false, 10000},
        {"query leave", [](CGameConnectionCore& conn) { conn.QueryLeaveGame(); }, 201130, Layout(32, {SEAT}), true, 5000},
        {"refresh", [](CGameConnectionCore& conn) { conn.RefreshTableData(); }, 201140, Layout(32, {SEAT}), true, 10000},
        {"version", [](CGameConnectionCore& conn) { int a = 0, b = 0; CString text; conn.CheckVersion(text, a, b); }, 201001, {}, true, 15000},
        {"activity", [](CGameConnectionCore& conn) { conn.GetActivityConfig(); }, 201308, {}, true, 10000},
        {"enter", [](CGameConnectionCore& conn) { CString text; conn.EnterGame(text); }, 200110,
         Layout(108, {{0, 1001, nullptr}, {4, 0x11, nullptr}, {8, 7, nullptr}, {12, 12, nullptr}, {16, 3, nullptr},
                      {20, 1, nullptr}, MID(24), {56, 0, nullptr}, {72, 0x48, nullptr}, {88, 0x304, nullptr}}),
         true, 30000},
        {"reward", [](CGameConnectionCore& conn) { CString text; conn.RequestSilverReward(text, 4); }, 201303,
         Layout(192, {{0, 1001, nullptr}, {4, 7, nullptr}, {8, 12, nullptr}, {12, 3, nullptr}, {16, 1, nullptr},
                      {20, 4, nullptr}, MID(28)}),
         true, 10000},
        {"start", [](CGameConnectionCore& conn) { CString text; conn.SendStartGame(text); }, 201160, Layout(32, {SEAT}), false, 10000},
        {"leave no wait", [](CGameConnectionCore& conn) { conn.SendLeaveTable(2002, 2); }, 201120,
         Layout(96, {{0, 2002, nullptr}, {4, 12, nullptr}, {8, 3, nullptr}, {12, 2, nullptr}, {16, 1, nullptr},
                     {20, 3, nullptr}, {24, 1, nullptr}, {28, 1001, nullptr}, MID(32)}),
         false, 10000},
        {"leave", [](CGameConnectionCore& conn) { CString text; conn.LeaveTable(text, 1001, 1); }, 201125,
         Layout(96, {{0, 1001, nullptr}, {4, 12, nullptr}, {8, 3, nullptr}, {12, 1, nullptr}, {16, 0, nullptr},
                     {20, 3, nullptr}, {24, 1, nullptr}, {28, 1001, nullptr}, MID(32)}),
         true, 5000},
        {"chat", [](CGameConnectionCore& conn) { conn.SendChat("你好 all"); }, 201210, Layout(128, {SEAT, MID(16), {48, 0, "你好 all"}}), false,
         10000},
        {"chat quiet", [](CGameConnectionCore& conn) { conn.SendChatQuiet("x"); }, 201211, Layout(128, {SEAT, MID(16), {48, 0, "x"}}), false,
         10000},
        {"call known", [](CGameConnectionCore& conn) { conn.CallPlayer(2002); }, 201200, Layout(40, {SEAT, {16, 2002, nullptr}, {20, 2, nullptr}}),
         false, 10000},
        {"call unknown", [](CGameConnectionCore& conn) { conn.CallPlayer(3003); }, 201200,
         Layout(40, {SEAT, {16, 3003, nullptr}, {20, -1, nullptr}}), false, 10000},
        {"201180", [](CGameConnectionCore& conn) { conn.SendRequest201180(-5); }, 201180, Layout(36, {SEAT, {16, -5, nullptr}}), false, 10000},
        {"214102", [](CGameConnectionCore& conn) { conn.SendRequest214102(); }, 214102, Layout(428, {SEAT, {28, 0, "玩家甲"}, MID(60)}), false,
         10000},
        {"214104", [](CGameConnectionCore& conn) { conn.SendRequest214104(); }, 214104, Layout(428, {SEAT, {28, 0, "玩家甲"}, MID(60)}), false,
         10000},
        {"start checked", [](CGameConnectionCore& conn) { CString text; conn.SendStartChecked(text); }, 201161, Layout(32, {SEAT}), true, 10000},
        {"change table", [](CGameConnectionCore& conn) { CString text; conn.ChangeTable(text); }, 201300, Layout(32, {SEAT}), true, 10000},
        {"open safe box", [](CGameConnectionCore& conn) { CString text; BYTE record[kSafeBoxRecordSize]; conn.OpenSafeBox(text, record); }, 200040,
         Layout(76, {{0, 1001, nullptr}, {4, 7, nullptr}, MID(12)}), true, 10000},
        {"save", [](CGameConnectionCore& conn) { CString text; int amount = 300, resultCode = 0; conn.SaveSilverToSafeBox(text, amount, resultCode); }, 200042,
         Layout(112, {{0, 1001, nullptr}, {4, 7, nullptr}, {8, 12, nullptr}, {12, 3, nullptr}, {16, 1, nullptr},
                      {20, 300, nullptr}, MID(48), {80, 5000, nullptr}, {84, 1, nullptr}}),
         true, 10000},
        {"take", [](CGameConnectionCore& conn) { CString text; const BYTE answer[kProtectAnswerSize] = {0xE9, 0x03, 0, 0, 0x39, 0x30}; conn.TakeSilverFromSafeBox(text, 250, answer); }, 200041,
         Layout(112, {{0, 1001, nullptr}, {4, 7, nullptr}, {8, 12, nullptr}, {12, 3, nullptr}, {16, 1, nullptr},
                      {20, 250, nullptr}, {24, 1001, nullptr}, {28, 12345, nullptr}, MID(48), {80, 5000, nullptr},
                      {84, 2, nullptr}}),
         true, 10000},
        {"protect", [](CGameConnectionCore& conn) { CString text; BYTE a[kProtectAnswerSize]; int resultCode = 0; conn.QueryProtectPassword(text, a, resultCode); }, 200043,
         Layout(76, {{0, 1001, nullptr}, {4, 7, nullptr}, MID(12)}), true, 10000},
        {"welfare config", [](CGameConnectionCore& conn) { CString text; BYTE c[kWelfareConfigSize]; conn.QueryWelfareConfig(text, 9, c); }, 214010,
         Layout(320, {SEAT, {20, 9, nullptr}}), true, 30000},
        {"welfare", [](CGameConnectionCore& conn) { CString text; int granted = 0; conn.RequestWelfare(text, 6, 1, granted); }, 214000,
         Layout(104, {SEAT, {16, 0, "玩家甲"}, {52, 6, nullptr}, {56, 1, nullptr}}), true, 30000},
        {"welfare by machine", [](CGameConnectionCore& conn) { CString text; int granted = 0; conn.RequestWelfareByMachine(text, 6, 0, granted); }, 214001,
         Layout(136, {SEAT, {16, 0, "玩家甲"}, {52, 6, nullptr}, {56, 0, nullptr}, MID(72)}), true, 30000},
    };
}
