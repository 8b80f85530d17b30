// Fuzz target: every framework request answered by a server that says anything. Each answer is
// taken from the input: [code pick][body length][body]; the pick chooses one of the codes the
// operations look at (or the next four bytes as a raw code). Each operation writes only into
// the records it is given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "framework/connection/test_app.h"

namespace {

// A pick of 0 gives 10 and a pick of 29 gives 0; from 30 upwards the code is read raw. Changing
// the order or number of entries changes what stored inputs mean.
const int kCodes[] = {10,     60031,  200500, 200510, 210085, 210086, 210087, 210090, 210091, 210092,
                      210030, 211421, 211422, 211424, 211425, 60005,  60042,  60070,  60071,  60086,
                      60092,  60095,  1011,   60029,  10100,  1000,   210070, 60017,  60060,  0};

// Replaces only the transport, the machine id and the clock, so the operations of the core run as
// they are. The input is borrowed and must outlive the object.
class FuzzConnection : public CGameConnectionCore {
public:
    FuzzConnection(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Exhausted() const { return m_pos >= m_size; }

protected:
    bool IsServerConnected() override { return true; }
    bool ExchangeRequest(int, const BYTE*, int, bool wantReply, DWORD, int& replyCode, BYTE*& replyBody,
                         int& replyLength, bool& timedOut) override {
        // A request sent without waiting uses up no input.
        if (!wantReply) return true;
        // With the input spent, the exchange ends as a time-out, so an operation still under way
        // can finish.
        if (Exhausted()) {
            timedOut = true;
            return false;
        }
        const std::uint8_t pick = Next();
        const std::size_t count = sizeof kCodes / sizeof kCodes[0];
        if (pick < count) {
            replyCode = kCodes[pick];
        } else {
            replyCode = static_cast<int>(Next() | (Next() << 8) | (Next() << 16) | (static_cast<unsigned>(Next()) << 24));
        }
        // The length byte counts in eights: 5 asks for 40 bytes, and if only 12 remain the reply
        // has 12. The largest body is 255 * 8 = 2040 bytes.
        std::size_t length = Next() * 8;
        if (length > m_size - m_pos) length = m_size - m_pos;
        replyLength = static_cast<int>(length);
        replyBody = nullptr;
        if (length > 0) {
            // Allocated at exactly the reply's length, so a memory checker can notice a read past
            // it. The array passes to the caller; an empty reply leaves the pointer null.
            replyBody = new BYTE[length];
            std::memcpy(replyBody, m_data + m_pos, length);
            m_pos += length;
        }
        return true;
    }
    void GetMachineId(char* out) override { std::strcpy(out, kMachineId); }
    // A standing clock makes the same input take the same path on each run.
    DWORD GetTickCount32() override { return 0; }

private:
    // Past the end it returns zeros without moving on, so m_pos never exceeds m_size and the
    // subtraction above cannot wrap.
    std::uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Records with a guard behind them: an operation that writes past its record trips the check.
template <std::size_t N>
struct Guarded {
    BYTE bytes[N + 16];
    Guarded() { std::memset(bytes, 0xA5, sizeof bytes); }
    BYTE* Get() { return bytes; }
    // The trap kills the process, which makes the fuzzer keep the input.
    void Check() const {
        for (std::size_t i = N; i < sizeof bytes; ++i)
            if (bytes[i] != 0xA5) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TestApp app;
    app.bit1 = app.bit6 = app.bit7 = TRUE;
    FuzzConnection conn(data, size);
    Guarded<kSafeBoxRecordSize> safeBox;
    // Shared by two operations: TakeSilverFromSafeBox reads what QueryProtectPassword stored. In
    // the first round the query comes later, so the take sees the 0xA5 fill.
    Guarded<kProtectAnswerSize> answer;
    Guarded<kWelfareConfigSize> welfare;
    CString text;
    // These keep their values from one operation to the next; amount is set back to 100 before
    // each save because other calls write to it.
    int a = 0, b = 0, amount = 0, code = 0;
    const std::function<void()> operations[] = {
        [&] { conn.QueryLeaveGame(); },
        [&] { conn.RefreshTableData(); },
        [&] { conn.CheckVersion(text, a, b); },
        [&] { conn.GetActivityConfig(); },
        [&] { conn.EnterGame(text); },
        [&] { conn.RequestSilverReward(text, 1); },
        [&] { conn.LeaveTable(text, app.userId, app.chair); },
        [&] { conn.SendStartChecked(text); },
        [&] { conn.ChangeTable(text); },
        [&] { conn.SendRoomStartChecked(text); },
        [&] { conn.OpenSafeBox(text, safeBox.Get()); },
        [&] { amount = 100; conn.SaveSilverToSafeBox(text, amount, code); },
        [&] { conn.TakeSilverFromSafeBox(text, 100, answer.Get()); },
        [&] { conn.QueryProtectPassword(text, answer.Get(), code); },
        [&] { conn.QueryWelfareConfig(text, 1, welfare.Get()); },
        [&] { conn.RequestWelfare(text, 1, 0, amount); },
        [&] { conn.RequestWelfareByMachine(text, 1, 1, amount); },
    };
    // Runs the 17 operations in turn, the 18th step being the first again. Only exchanges that
    // want a reply bring the end nearer, so the list must contain some. Empty input runs none.
    for (std::size_t i = 0; !conn.Exhausted(); ++i) {
        operations[i % (sizeof operations / sizeof operations[0])]();
    }
    safeBox.Check();
    answer.Check();
    welfare.Check();
    return 0;
}
