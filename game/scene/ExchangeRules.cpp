/*
 * Keeps the activity's decisions as plain functions over fixed tables and byte records, without
 * drawing or sending anything. One prize index links it all: it selects the table row, the cell on
 * a page, the flag and winner entries in the server's record, and the prize field of the record
 * sent back. Incoming bytes pass the size check of ReadExchangeInfo before the accessors read
 * them, and IsPrizeIndex guards lookups where an index may be out of range.
 */
#include "game/scene/ExchangeRules.h"

#include <cstdio>
#include <cstring>

#include "platform/compat/Gbk.h"
#include "platform/compat/LeReader.h"

namespace lc {

namespace {

// The position of a row is the prize index used in both server records, so rows must not be
// reordered. The second name is the one WinnerLines prints.
const Prize kPrizes[kPrizeCount] = {
    {8000, "小米手机", "小米手机"},
    {4800, "豆浆机", "豆浆机"},
    {3700, "电磁炉", "电磁炉"},
    {2600, "落地电扇", "落地电扇"},
    {1450, "剃须刀", "剃须刀"},
    {300, "话费充值卡5元", "话费5元"},
    {500, "话费充值卡10元", "话费10元"},
    {800, "话费充值卡20元", "话费20元"},
    {1450, "话费充值卡50元", "话费50元"},
    {2600, "话费充值卡100元", "话费100元"},
    {500, "Morlen一卡通10元", "一卡通10元"},
    {800, "Morlen一卡通20元", "一卡通20元"},
    {1450, "Morlen一卡通50元", "一卡通50元"},
    {2600, "Morlen一卡通100元", "一卡通100元"},
    {300, "炫酷夏日（月）", "炫酷夏日"},
    {300, "匆匆那年（月）", "匆匆那年"},
    {500, "午夜蓝调（季）", "午夜蓝调"},
    {500, "椰林碧海（季）", "椰林碧海"},
    {800, "会员（月）", "会员（月）"},
};

// Page by page, the points of the four cells' names.
const CanvasPoint kNamePoints[kPrizePages][kPrizeCellsPerPage] = {
    {{68, 223}, {219, 223}, {75, 355}, {213, 355}},
    {{75, 223}, {196, 223}, {49, 355}, {192, 355}},
    {{49, 223}, {190, 223}, {49, 355}, {192, 355}},
    {{49, 223}, {190, 223}, {53, 355}, {197, 355}},
    {{53, 223}, {197, 223}, {66, 355}, {0, 0}},
};

// The offset must leave four bytes inside the record; callers check their index first. The cast
// turns a stored 0xFFFFFFFF into -1.
std::int32_t IntAt(const std::array<std::uint8_t, ExchangeInfo::kWireSize>& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(LoadLe32(bytes.data() + offset));
}

// Copies the text cut on a character boundary to at most `room` bytes into the field.
void PutText(std::uint8_t* field, std::size_t room, const std::string& text) {
    // Writes no terminator, so the field has to be zeroed beforehand.
    const std::size_t n = gbk::CutLength(text.data(), text.size(), room);
    std::memcpy(field, text.data(), n);
}

}  // namespace

// An index out of range yields prize 0, not an error, so callers that must tell the difference ask
// IsPrizeIndex first.
const Prize& PrizeAt(int index) { return kPrizes[IsPrizeIndex(index) ? index : 0]; }

bool IsPrizeIndex(int index) { return index >= 0 && index < kPrizeCount; }

CanvasPoint PrizeCellOrigin(int index) {
    // Cells fill two by two, left to right: index 5 is odd, giving x 238, and 5 % 4 = 1 gives the
    // upper row, y 124.
    return CanvasPoint{index % 2 == 0 ? 94 : 238, index % 4 < 2 ? 124 : 256};
}

bool PrizeNamePoint(int page, int cell, CanvasPoint& out) {
    if (page < 0 || page >= kPrizePages || cell < 0 || cell >= kPrizeCellsPerPage) return false;
    // Page 4, cell 3 would be prize 19, which does not exist, so the (0, 0) filler is not handed
    // out and `out` stays untouched.
    if (!IsPrizeIndex(page * kPrizeCellsPerPage + cell)) return false;
    out = kNamePoints[page][cell];
    return true;
}

ExchangeInfo::ExchangeInfo() {
    bytes.fill(0);
    // Zero is a valid prize, so an empty winner entry has to be -1.
    for (int i = 0; i < kExchangeWinners; ++i) StoreLe32(bytes.data() + kWinnerIndexOffset + 4 * i, 0xFFFFFFFFu);
}

std::int32_t ExchangeInfo::UserId() const { return IntAt(bytes, 0); }

std::int32_t ExchangeInfo::PrizeFlag(int index) const {
    return IsPrizeIndex(index) ? IntAt(bytes, kFlagsOffset + 4 * static_cast<std::size_t>(index)) : 1;
}

std::int32_t ExchangeInfo::WinnerPrize(int winner) const {
    if (winner < 0 || winner >= kExchangeWinners) return -1;
    return IntAt(bytes, kWinnerIndexOffset + 4 * static_cast<std::size_t>(winner));
}

std::string ExchangeInfo::WinnerName(int winner) const {
    if (winner < 0 || winner >= kExchangeWinners) return std::string();
    const char* name = reinterpret_cast<const char*>(bytes.data() + kWinnerNameOffset + kWinnerNameSize * winner);
    std::size_t length = 0;
    while (length < kWinnerNameSize && name[length] != '\0') ++length;
    // A lead byte whose trail byte would lie past the name is dropped.
    std::size_t kept = 0;
    // Walks from the start because a trail byte can have the same value as a lead byte; the last
    // byte alone would not tell. With 31 letters and a lead byte, `kept` stops at 31.
    while (kept < length) {
        const std::size_t step = gbk::IsLeadByte(static_cast<unsigned char>(name[kept])) ? 2 : 1;
        if (kept + step > length) break;
        kept += step;
    }
    return std::string(name, kept);
}

std::vector<std::string> WinnerLines(const ExchangeInfo& info) {
    std::vector<std::string> lines;
    for (int i = 0; i < kExchangeWinners; ++i) {
        const int prize = info.WinnerPrize(i);
        // The first invalid index ends the list, even if valid winners follow it.
        if (!IsPrizeIndex(prize)) break;
        lines.push_back(info.WinnerName(i) + "成功兑换" + PrizeAt(prize).winnerName);
    }
    return lines;
}

std::string TicketCountText(int tickets) { return tickets < 0 ? std::string("--") : std::to_string(tickets); }

const char* ExchangeFailureText(int code) {
    switch (code) {
        case 2: return "您的兑换券不够！";
        case 3: return "该奖品已被兑换完！";
        case 4: return "活动已过期！";
        default: return "未知错误，请重试！";
    }
}

bool IsValidPhoneNumber(const std::string& text) {
    // Counts bytes. The upper limit keeps PutText from silently shortening a number.
    if (text.size() < kPhoneMinBytes || text.size() > kPhoneFieldBytes) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

PrizeClick DecidePrizeClick(int index, int tickets) {
    if (!IsPrizeIndex(index)) return PrizeClick::Refused;
    // An equal count is enough: 300 tickets buy a prize of 300, 299 do not.
    if (tickets >= 0 && tickets < PrizeAt(index).tickets) return PrizeClick::NotEnoughTickets;
    return PrizeClick::OpenEntry;
}

std::array<std::uint8_t, kExchangeRecordSize> BuildExchangeRecord(const ExchangeEntry& entry) {
    // Zeroed first, which supplies the terminators and the gaps between fields.
    std::array<std::uint8_t, kExchangeRecordSize> record{};
    std::uint8_t* p = record.data();
    StoreLe32(p + 0, static_cast<std::uint32_t>(entry.userId));
    StoreLe32(p + 4, static_cast<std::uint32_t>(entry.roomId));
    StoreLe32(p + 8, static_cast<std::uint32_t>(entry.tableNumber));
    StoreLe32(p + 12, static_cast<std::uint32_t>(entry.chair));
    StoreLe32(p + 16, static_cast<std::uint32_t>(entry.prize));
    PutText(p + 20, 31, entry.userName);
    PutText(p + 52, kSecondFieldBytes, entry.second);
    PutText(p + 72, kPhoneFieldBytes, entry.phone);
    PutText(p + 92, kThirdFieldBytes, entry.third);
    return record;
}

bool ReadExchangeInfo(const void* body, std::size_t size, ExchangeInfo& out, std::string* error) {
    // Checked before the copy, so a failed read leaves `out` as it was; bytes beyond the record
    // are ignored.
    if (!body || size < ExchangeInfo::kWireSize) {
        if (error) {
            char text[96];
            std::snprintf(text, sizeof text, "401003: %u bytes, %u needed", static_cast<unsigned>(body ? size : 0),
                          static_cast<unsigned>(ExchangeInfo::kWireSize));
            *error = text;
        }
        return false;
    }
    std::memcpy(out.bytes.data(), body, ExchangeInfo::kWireSize);
    return true;
}

}  // namespace lc
