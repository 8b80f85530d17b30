// The game's requests to the server: their codes, the bodies they carry and the connection
// operations that send them. TLongCardConnection adds the game's requests to a framework
// connection: CLongCardConnection is it over the real socket connection, and the tests put it
// over a connection core of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/connection/GameConnectionCore.h"
#include "game/scene/GameMessages.h"

// The game's request codes; every code above 220000 is the game's and waits 5 seconds.
enum : int {
    kGameRequestFloor = 220000,
    kReqGameMessage = 229510,
    kReqLookCards = 229550,
    kReqLookPermission = 229560,
    kReqQuitRequest = 400006,
    kReqQuitAnswer = 400007,
    kReqWelfareRecord = 400009,
    kReqExchangeTickets = 400012,
    kReqSubmitExchange = 401002,
    kReqExchangeInfo = 401003,
    kResultRestore = 10100,  // the server asks for a table restore; also a strict request that failed
};

const int kGameRequestTimeoutSeconds = 5;
const std::size_t kQuitReasonSize = 64;
const std::size_t kExchangeRecordSize = 144;

// The common head of the application's current user, room, table and chair.
lc::CommonHead CommonHeadOf(const CGameAppServices& app);

// The request bodies, byte for byte.
std::vector<BYTE> LookCardsBody(const lc::CommonHead& head);                                  // 229550
std::vector<BYTE> LookPermissionBody(const lc::CommonHead& head, int userId, bool allow);     // 229560
// 400006: the reason in 64 bytes, cut on a character boundary and padded with zero bytes.
std::vector<BYTE> QuitRequestBody(const lc::CommonHead& head, const char* reason);
std::vector<BYTE> QuitAnswerBody(const lc::CommonHead& head, int requesterId, bool agree);    // 400007
std::vector<BYTE> WelfareRecordBody(const lc::CommonHead& head);                              // 400009
std::vector<BYTE> ExchangeInfoBody(const lc::CommonHead& head);                               // 401003
std::vector<BYTE> ExchangeTicketsBody(const lc::CommonHead& head);                            // 400012
// 229510 of the application's user: the data cut to 1400 bytes with a line in the engine log.
std::vector<BYTE> BuildGameRequestBody(CGameAppServices* app, std::int32_t subCode, int length, const void* data,
                                       bool strict);
void LogRefusedTableBlock(int length, const std::string& error);

// The game's side of the connection over Base, a CGameConnectionCore. RestoreTable is the
// application's table restore, which a strict game request that fails calls.
template <class Base>
class TLongCardConnection : public Base {
public:
    using Base::Base;

    // Game codes: the framework's exchange, then a strict request that failed or was answered
    // 10100 restores the table and gives 0; a non-strict one gives 1 whatever happened. The
    // strict flag is the framework's wait flag: a non-strict request is sent without a wait.
    int SendRequestAndWait(CString& text, int code, int& length, const BYTE* body, int& resultCode,
                           BYTE*& replyBody, int strict) override {
        if (code <= kGameRequestFloor) {
            return Base::SendRequestAndWait(text, code, length, body, resultCode, replyBody, strict);
        }
        const int ok = Base::SendRequestAndWait(text, code, length, body, resultCode, replyBody, strict);
        if (!strict) return 1;
        if (!ok || resultCode == kResultRestore) {
            RestoreTable(0);
            return 0;
        }
        return 1;
    }
    int GetRequestTimeout(int code) override {
        return code > kGameRequestFloor ? kGameRequestTimeoutSeconds : Base::GetRequestTimeout(code);
    }
    // The activity configuration is never asked for.
    int GetActivityConfig() override { return 1; }
    // A table block is stored only whole and when every field is in range.
    int StoreTableData(const BYTE* data, int length) override {
        lc::TableBlock block;
        std::string error;
        if (!data || length < static_cast<int>(lc::TableBlock::kWireSize) ||
            !lc::ReadTableBlock(data, static_cast<std::size_t>(length), block, &error)) {
            LogRefusedTableBlock(length, error);
            return 0;
        }
        return Base::StoreTableData(data, static_cast<int>(lc::TableBlock::kWireSize));
    }

    // 229510: the reply code; after a failed exchange the failure code (1030, 1031, 10100);
    // 10100 whenever a strict message failed or was answered 10100 (the table is then restored).
    int SendGameMessage(std::int32_t subCode, int length, const void* data, int strict) {
        BYTE* reply = nullptr;
        int code = kResultRestore;
        const int ok = SendGame(subCode, length, data, strict != 0, code, reply);
        delete[] reply;
        if (strict && !ok) return kResultRestore;
        return code;
    }
    // 229510, strict: the reply body (the caller frees it with delete[]) and its length, with the
    // reply code; no body and code 10100 when the exchange failed.
    BYTE* SendGameMessageForReply(std::int32_t subCode, int& replyCode, int length, const void* data,
                                  int* replyLength = nullptr) {
        BYTE* reply = nullptr;
        replyCode = kResultRestore;
        const int n = SendGame(subCode, length, data, true, replyCode, reply, replyLength);
        if (!n) {
            delete[] reply;
            replyCode = kResultRestore;
            if (replyLength) *replyLength = 0;
            return nullptr;
        }
        return reply;
    }
    virtual int AskLookCards() { return SendHeadRequest(kReqLookCards, LookCardsBody); }
    virtual int SetLookPermission(int userId, int allow) {
        return SendNonStrict(kReqLookPermission, LookPermissionBody(Head(), userId, allow != 0));
    }
    virtual int QueryWelfareRecord() { return SendHeadRequest(kReqWelfareRecord, WelfareRecordBody); }
    virtual int QueryExchangeInfo() { return SendHeadRequest(kReqExchangeInfo, ExchangeInfoBody); }
    virtual int QueryExchangeTickets() { return SendHeadRequest(kReqExchangeTickets, ExchangeTicketsBody); }
    // The ticket entry's 144-byte record, unchanged.
    virtual int SubmitExchange(const BYTE* record) {
        if (!record) return 0;
        return SendNonStrict(kReqSubmitExchange, std::vector<BYTE>(record, record + kExchangeRecordSize));
    }
    int SendQuitRequest(const char* reason) { return SendNonStrict(kReqQuitRequest, QuitRequestBody(Head(), reason)); }
    int SendQuitAnswer(int requesterId, int agree) {
        return SendNonStrict(kReqQuitAnswer, QuitAnswerBody(Head(), requesterId, agree != 0));
    }

protected:
    virtual void RestoreTable(int flag) = 0;

private:
    lc::CommonHead Head() {
        CGameAppServices* app = this->GetGameApp();
        return app ? CommonHeadOf(*app) : lc::CommonHead{};
    }
    int SendHeadRequest(int code, std::vector<BYTE> (*build)(const lc::CommonHead&)) {
        return SendNonStrict(code, build(Head()));
    }
    int SendNonStrict(int code, const std::vector<BYTE>& body) {
        CString text;
        int length = static_cast<int>(body.size()), resultCode = 0;
        BYTE* reply = nullptr;
        SendRequestAndWait(text, code, length, body.data(), resultCode, reply, 0);
        delete[] reply;
        return 1;
    }
    int SendGame(std::int32_t subCode, int length, const void* data, bool strict, int& code, BYTE*& reply,
                 int* replyLength = nullptr) {
        CGameAppServices* app = this->GetGameApp();
        const std::vector<BYTE> body = BuildGameRequestBody(app, subCode, length, data, strict);
        CString text;
        int n = static_cast<int>(body.size());
        const int ok = SendRequestAndWait(text, kReqGameMessage, n, body.data(), code, reply, strict ? 1 : 0);
        if (replyLength) *replyLength = ok && reply ? n : 0;
        return ok;
    }
};
