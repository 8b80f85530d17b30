// The framework's side of the game connection that needs no socket: the blocking send-and-wait
// with its time-outs, result texts and round-trip statistics, and one operation per framework
// request. CGameConnection supplies the exchange over the client socket; the game's connection
// overrides SendRequestAndWait, GetRequestTimeout and GetActivityConfig.
//
// Request operations return 1 when the exchange succeeded as the operation wants, else 0, and
// leave a text for the user in their text argument. A refused request sends nothing and leaves
// the text alone. Reply bodies are heap blocks (new BYTE[]); whoever receives one frees it with
// delete[].
#pragma once

#include <cstddef>
#include <mutex>

#include "framework/connection/GameAppServices.h"
#include "platform/compat/compat.h"
#include "platform/mfc/CString.h"

// Result codes the connection makes itself.
enum : int {
    kResultOk = 10,
    kResultTimedOut = 1030,
    kResultNotConnected = 1031,
    kResultServerText = 60031,
};

// Sizes of the records the operations hand in and out.
const std::size_t kEnterRecordSize = 108;
const std::size_t kEnterDetailSize = kUserInfoSize;
const std::size_t kSafeBoxRecordSize = 32;
const std::size_t kProtectAnswerSize = 24;
const std::size_t kWelfareConfigSize = 124;
const int kChatTextLimit = 61;

class CGameConnectionCore {
public:
    CGameConnectionCore();
    virtual ~CGameConnectionCore();

    // (text, request code, in/out body length, body, out result code, out reply body, wait flag):
    // 1 when a reply came (or, with wait flag 0, the request was sent), else 0; see the .cpp for
    // the table of outcomes. Holds one lock for the whole exchange.
    virtual int SendRequestAndWait(CString& text, int code, int& length, const BYTE* body, int& resultCode,
                                   BYTE*& replyBody, int wait);
    // Seconds to wait for the reply to a request code.
    virtual int GetRequestTimeout(int code);
    virtual void GetResultText(CString& text, int resultCode);
    virtual void GetSafeBoxResultText(CString& text, int resultCode);
    virtual void GetServiceResultText(CString& text, int resultCode);
    virtual CGameAppServices* GetGameApp();

    virtual int QueryLeaveGame();
    virtual int RefreshTableData();
    virtual int CheckVersion(CString& text, int& requiredMajor, int& requiredMinor);
    virtual int GetActivityConfig();
    virtual int EnterGame(CString& text);
    virtual int RequestSilverReward(CString& text, int n);
    virtual int SendStartGame(CString& text);
    virtual int SendLeaveTable(int userId, int chair);
    virtual int LeaveTable(CString& text, int userId, int chair);
    virtual int SendChat(const char* text);
    virtual int SendChatQuiet(const char* text);
    virtual int CallPlayer(int userId);
    virtual int SendRequest201180(int value);
    virtual int ReportRoundTrip();
    virtual int SendRequest214102();
    virtual int SendRequest214104();
    virtual int BuildEnterRecord(BYTE* record);  // kEnterRecordSize bytes
    virtual int BuildEnterDetail(BYTE* detail);  // kEnterDetailSize bytes
    virtual int StoreTableData(const BYTE* data, int length);
    virtual int SendStartChecked(CString& text);
    virtual int ChangeTable(CString& text);
    virtual int SendRoomStartChecked(CString& text);
    virtual int OpenSafeBox(CString& text, BYTE* record);  // kSafeBoxRecordSize bytes
    virtual int SaveSilverToSafeBox(CString& text, int& amount, int& resultCode);
    virtual int TakeSilverFromSafeBox(CString& text, int amount, const BYTE* answer);  // kProtectAnswerSize
    virtual int QueryProtectPassword(CString& text, BYTE* answer, int& resultCode);
    virtual int QueryWelfareConfig(CString& text, int n, BYTE* config);  // kWelfareConfigSize bytes
    virtual int RequestWelfare(CString& text, int a, int b, int& amount);
    virtual int RequestWelfareByMachine(CString& text, int a, int b, int& amount);

protected:
    // What the socket side provides.
    virtual bool IsServerConnected() = 0;
    // Sends the request and, when wanted, waits up to timeoutMs for its reply, which it stores
    // in replyCode, replyBody (a heap block or null) and replyLength. On failure timedOut tells
    // whether the wait ended without a reply (true) or the request was not sent (false).
    virtual bool ExchangeRequest(int code, const BYTE* body, int length, bool wantReply, DWORD timeoutMs,
                                 int& replyCode, BYTE*& replyBody, int& replyLength, bool& timedOut) = 0;
    // The machine id (32 bytes).
    virtual void GetMachineId(char* out) = 0;
    virtual DWORD GetTickCount32() = 0;

private:
    int SendNoWait(int code, BYTE* body, int length);
    int SendSeatQuadNoWait(int code);
    int ExchangeSeatQuad(CString& text, int code, int& resultCode, BYTE*& reply, int& length);
    int SendStartRequest(CString& text, int code);
    int SendChatRequest(int code, const char* text);
    int Send214Request(int code);
    int SendWelfareRequest(CString& text, int code, int a, int b, int& amount, bool withMachineId);
    void FillSeatQuad(BYTE* body, CGameAppServices* app);

    std::mutex m_exchangeLock;
    unsigned int m_totalMs = 0;
    unsigned int m_measured = 0;
    unsigned int m_longestMs = 0;
};
