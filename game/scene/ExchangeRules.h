// What the ticket exchange activity decides: the prize table and where a page puts its prizes,
// the exchange information the server sends (read through a bounded reader), the winners' lines, the check of a phone number, the choice a prize click makes and the exchange
// record sent to the server.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lc {

constexpr int kPrizeCount = 19;
constexpr int kPrizePages = 5;
constexpr int kPrizeCellsPerPage = 4;
constexpr int kExchangeWinners = 4;

struct Prize {
    std::int32_t tickets;
    const char* pageName;
    const char* winnerName;
};
// The prize at index 0..18.
const Prize& PrizeAt(int index);
bool IsPrizeIndex(int index);

struct CanvasPoint {
    int x, y;
};
// The canvas origin of a prize's cell: x 94 or 238, y 124 or 256.
CanvasPoint PrizeCellOrigin(int index);
// Where the page's name of the prize in that cell is drawn; false for an empty cell.
bool PrizeNamePoint(int page, int cell, CanvasPoint& out);

// The exchange information record (body of notification 401003), kept whole.
struct ExchangeInfo {
    static constexpr std::size_t kWireSize = 312;
    static constexpr std::size_t kFlagsOffset = 92;
    static constexpr std::size_t kWinnerIndexOffset = 168;
    static constexpr std::size_t kWinnerNameOffset = 184;
    static constexpr std::size_t kWinnerNameSize = 32;
    std::array<std::uint8_t, kWireSize> bytes;

    // Zero, with the four winner indices -1.
    ExchangeInfo();
    std::int32_t UserId() const;
    // Non-zero: the prize cannot be exchanged now.
    std::int32_t PrizeFlag(int index) const;
    std::int32_t WinnerPrize(int winner) const;
    // The winner's name, up to its first zero and never past its 32 bytes, cut on a character
    // boundary.
    std::string WinnerName(int winner) const;
};

// The lines "%s成功兑换%s" of the winners' list, stopping at the first prize index out of 0..18.
std::vector<std::string> WinnerLines(const ExchangeInfo& info);

// "%d", or "--" while the count is not known (negative).
std::string TicketCountText(int tickets);

// The text of a failure code of the exchange result.
const char* ExchangeFailureText(int code);

// More than 10 and at most 16 bytes (what the record holds), digits 0 to 9 only.
constexpr std::size_t kPhoneMinBytes = 11;
constexpr std::size_t kPhoneFieldBytes = 16;
constexpr std::size_t kSecondFieldBytes = 16;
constexpr std::size_t kThirdFieldBytes = 46;
bool IsValidPhoneNumber(const std::string& text);

// What a click on a prize does.
enum class PrizeClick {
    Refused,           // no such prize: "对不起，兑换失败！"
    NotEnoughTickets,  // "兑换券不够！"
    OpenEntry,         // the entry window opens for it
};
// An unknown count (negative) leaves the decision to the server.
PrizeClick DecidePrizeClick(int index, int tickets);

// The exchange record (body of request 401002).
struct ExchangeEntry {
    std::int32_t userId = 0;
    std::int32_t roomId = 0;
    std::int32_t tableNumber = 0;
    std::int32_t chair = 0;
    std::int32_t prize = -1;
    std::string userName;
    std::string phone;
    std::string second;  // control 1119
    std::string third;   // control 1120
};
constexpr std::size_t kExchangeRecordSize = 144;
// Every text cut on a character boundary to its field: the name to 31 bytes (it stays
// terminated), the others to their whole fields; the rest zero.
std::array<std::uint8_t, kExchangeRecordSize> BuildExchangeRecord(const ExchangeEntry& entry);

// The body of notification 401003; false for one shorter than the record.
bool ReadExchangeInfo(const void* body, std::size_t size, ExchangeInfo& out, std::string* error = nullptr);

}  // namespace lc
