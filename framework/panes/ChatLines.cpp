/*
 * Turns notification bodies and player records into marked-up chat lines, and also cuts typed text
 * and computes the pane's rectangles. A notice builder typically reads its ints at fixed offsets
 * through Body, looks names up in the records held by ChatFacts, passes outside text through Safe
 * and formats the result with Fmt. An empty string means there is nothing to show, whether the
 * body was short, the kind unknown or the notice not meant for this user. The functions keep no
 * state between calls, so a line depends on its arguments and on what the records hold at that
 * moment; update the records first when a line should show new values.
 */
#include "framework/panes/ChatLines.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "framework/hall/RecordView.h"
#include "platform/compat/Gbk.h"
#include "utility/base/Log.h"
#include "utility/ui/ChatMarkup.h"

namespace chatlines {

namespace {

#if defined(__GNUC__)
// Lets the compiler check the arguments against the format, which is parameter 1, with the values
// starting at parameter 2. The attribute is a GNU extension, hence the guard.
__attribute__((format(printf, 1, 2)))
#endif
std::string Fmt(const char* format, ...) {
    // Formats in two passes, so no line is cut to a fixed size: the first call measures and the
    // second writes. The first call uses up args, which is why the second needs its own copy. For
    // "<><z=%d>" with 12, n is 8 and the buffer has 9 bytes.
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A negative n is a formatting error and 0 is an empty result; both leave out empty.
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

// Outside text as it may stand in the markup.
std::string Safe(const std::string& text) { return chat::NeutraliseText(text); }

// Bounds-checked reading of one notification body. The code is used in log lines and kept as a
// bare pointer, so pass a string literal.
class Body {
public:
    Body(const NotifyBody& body, const char* code) : m_view(body.data, body.length), m_code(code) {}

    // All the ints at the offsets, or false (logged) when the body ends before one of them.
    bool Ints(std::initializer_list<std::pair<std::size_t, std::int32_t*>> fields) const {
        // Fields are read in the order given and reading stops at the first that does not fit.
        // Earlier targets may already be written by then, so a caller must not use the values
        // after false.
        for (const auto& field : fields) {
            if (!m_view.Int(field.first, *field.second)) {
                WriteLog("notification %s: body of %u bytes too short for the chat line", m_code,
                         static_cast<unsigned>(m_view.Length()));
                return false;
            }
        }
        return true;
    }
    // The zero-terminated text at offset, never read past the body (empty past its end).
    std::string Text(std::size_t offset) const {
        // This test must come before the subtraction below: with an offset past the end, the
        // unsigned difference would wrap to a huge length.
        if (offset >= m_view.Length()) return std::string();
        return FieldText(reinterpret_cast<const char*>(m_view.Data()) + offset, m_view.Length() - offset);
    }

private:
    RecordView m_view;
    const char* m_code;
};

// An empty result is how callers such as ChatLine notice an id that the records do not know, and
// they then drop the line.
std::string Name(const ChatFacts& facts, std::int32_t userId) { return Safe(facts.records.GetPlayerName(userId)); }

// "我" for the user, else the name.
std::string NameOrMe(const ChatFacts& facts, std::int32_t userId) {
    return userId == facts.userId ? std::string("我") : Name(facts, userId);
}

// Rooms that seat players at random show a player nothing of the other tables.
bool HidesOtherTables(const ChatFacts& facts) { return facts.records.IsRoomTypeBit3() && facts.lookerOnFlag == 0; }

// Tables count from 0 in the records and from 1 on screen, so table 4 is shown as 5. The seat is
// the user's own, even in lines that name another player.
int TableNumber(const ChatFacts& facts) { return facts.records.Seat().table + 1; }

// Lookers-on other than the user are not announced.
bool IsOtherLookerOn(const ChatFacts& facts, std::int32_t userId) {
    return userId != facts.userId && facts.records.IsLookerOn(userId);
}

}  // namespace

// The text goes into the markup unchanged, so callers must pass outside text through Safe first,
// as SystemLine and LotteryDraw do.
std::string SystemNotice(const std::string& text) { return "<c=255>【系统】<>" + text + "\r\n"; }

std::string LookerOnEntered(const ChatFacts& facts, const PlayerRecord& record) {
    // The cast matches %d, since COLORREF is unsigned.
    return Fmt(" <c=%d>%s进入旁观 \r\n", static_cast<int>(kLookerOnColor), Name(facts, record.userId).c_str());
}

std::string LookerOnLeft(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t userId = 0;
    if (!Body(body, "211020").Ints({{0, &userId}})) return std::string();
    return Fmt(" <c=%d>%s退出旁观 \r\n", static_cast<int>(kLookerOnColor), Name(facts, userId).c_str());
}

std::string ChatLine(const ChatFacts& facts, const NotifyBody& body) {
    const Body b(body, "201210");
    std::int32_t userId = 0;
    if (!b.Ints({{0, &userId}})) return std::string();
    const std::string name = Name(facts, userId);
    if (name.empty()) return std::string();
    // The temporaries behind c_str() live until the whole expression ends, so the pointers stay
    // valid while Fmt runs.
    return Fmt(" %s说：<c=%d>%s\r\n", name.c_str(), static_cast<int>(kEchoColor), Safe(b.Text(48)).c_str());
}

std::string Whisper(const ChatFacts& facts, const NotifyBody& body) {
    const Body b(body, "211200");
    std::int32_t sender = 0, kind = 0;
    if (!b.Ints({{0, &sender}, {8, &kind}})) return std::string();
    // Kind 2 is a ready text: it is shown without a sender's name and without an added line end.
    // Kind 8 is spoken by the sender, and other kinds show nothing.
    if (kind == 2) return Safe(b.Text(36));
    if (kind != 8) return std::string();
    const std::string name = NameOrMe(facts, sender);
    if (name.empty()) return std::string();
    return Fmt(" %s说：%s\r\n", name.c_str(), Safe(b.Text(36)).c_str());
}

std::string CallNotice(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t caller = 0, called = 0;
    if (!Body(body, "201200").Ints({{0, &caller}, {16, &called}})) return std::string();
    return Fmt(" %s呼叫 <c=%d>%s\r\n", Name(facts, caller).c_str(), static_cast<int>(kCallColor),
               Name(facts, called).c_str());
}

std::string PlayerSeated(const ChatFacts& facts, const PlayerRecord& record) {
    if (HidesOtherTables(facts)) return std::string();
    return Fmt(" <c=255>%s进入第%d桌 \r\n", Safe(record.UserName()).c_str(), TableNumber(facts));
}

std::string PlayerLeftTable(const ChatFacts& facts, const PlayerRecord& record) {
    if (HidesOtherTables(facts)) return std::string();
    const std::string name = record.userId == facts.userId ? std::string("您") : Safe(record.UserName());
    return Fmt(" <c=255>%s离开第%d桌 \r\n", name.c_str(), TableNumber(facts));
}

std::string RandomTableAssigned(const ChatFacts& facts) {
    // Where other tables are hidden, the player is told that the game starts but not the table
    // number.
    if (HidesOtherTables(facts)) return " <c=255>随机分桌成功，游戏开始\r\n";
    return Fmt(" <c=255>您已经被随机分配到第%d桌\r\n", TableNumber(facts));
}

std::string MovedToTable(const ChatFacts& facts) {
    // Tests the room type alone, not HidesOtherTables, so lookers-on in such a room get no line
    // either.
    if (facts.records.IsRoomTypeBit3()) return std::string();
    return Fmt(" <c=255>您已经被换到第%d桌\r\n", TableNumber(facts));
}

std::string ScoreAmulet(const ChatFacts& facts, const NotifyBody& body) {
    const Body b(body, "211900");
    std::int32_t flags = 0;
    if (!b.Ints({{0, &flags}}) || (flags & 1) == 0) return std::string();
    std::string lines;
    // Eight slots in two parallel arrays: user ids at 4 to 32 and amounts at 36 to 64, so a full
    // body has 68 bytes. Slot 2, for example, has its id at 12 and its amount at 44.
    for (std::size_t i = 0; i < 8; ++i) {
        std::int32_t userId = 0, amount = 0;
        // A body that ends inside the arrays keeps the lines built so far. With 40 bytes, slot 0
        // is read in full and the loop ends at slot 1, whose amount would start at 40.
        if (!b.Ints({{4 + 4 * i, &userId}, {36 + 4 * i, &amount}})) break;
        if (amount <= 0 || !facts.records.IsPlayerMember(userId)) continue;
        lines += Fmt(" <c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=255>%d<>分\r\n", static_cast<int>(kAmuletColor),
                     Name(facts, userId).c_str(), static_cast<int>(kAmuletColor), amount);
    }
    return lines;
}

std::string SilverNotice(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t userId = 0, kind = 0, amount = 0, total = 0, base = 0, destination = 0;
    // All six ints are required whatever the kind, so a body under 28 bytes gives no line even if
    // its kind would not use the last ones.
    if (!Body(body, "211420").Ints({{0, &userId}, {8, &kind}, {12, &amount}, {16, &total}, {20, &base}, {24, &destination}})) {
        return std::string();
    }
    const std::string name = Name(facts, userId);
    std::string lines;
    switch (kind) {
        case 1:
            lines = Fmt("【保险箱】<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", name.c_str(), amount, total);
            break;
        case 2:
            lines = Fmt("【保险箱】<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n", name.c_str(), amount, total);
            break;
        case 3:
            lines = Fmt("<c=255>【系统】<>%s领取了低保到%s, 共<c=255>%d<>两银子 \r\n", name.c_str(),
                        destination == 0 ? "游戏" : "后备箱", amount);
            break;
        case 4:
            lines = Fmt(" <z=zr系统通知> <c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n", name.c_str(),
                        amount, total);
            break;
        default:
            break;
    }
    // Appended to whatever the switch built, so an unknown kind with a positive base still gives
    // this line. Kinds 3 and 4 carry the system heading, the others that of the safe box.
    if (base > 0) {
        lines += (kind == 3 || kind == 4) ? Fmt("<c=255>【系统】<>当前基础银为<c=255>%d<>两 \r\n", base)
                                          : Fmt("【保险箱】当前基础银为<c=255>%d<>两 \r\n", base);
    }
    return lines;
}

std::string RechargeNotice(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t userId = 0, place = 0, currency = 0, gameId = 0, total = 0, amount = 0, flags = 0;
    if (!Body(body, "230000").Ints({{0, &userId}, {4, &place}, {8, &currency}, {12, &gameId}, {24, &total}, {32, &amount},
                                    {40, &flags}})) {
        return std::string();
    }
    // Bit 0 wins over bit 1: flags 3 reads as a plain recharge, and with neither bit the prefix is
    // empty.
    const char* prefix = (flags & 1) ? "充值成功 " : (flags & 2) ? "充值活动奖励成功 " : "";
    std::string item, sentence;
    // Both wordings are prepared here because the place is looked at later: sentence, with the new
    // total, serves place 2, and item serves the two boxes. An unknown currency returns at once
    // with a general line, whatever the place.
    switch (currency) {
        case 0:
            item = Fmt("银子<c=255>%d<>两", amount);
            sentence = Fmt("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", prefix, amount, total);
            break;
        case 1:
            item = Fmt("积分<c=255>%d<>", amount);
            sentence = Fmt("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", prefix, amount, total);
            break;
        case 2:
            item = Fmt("通宝<c=255>%d<>", amount);
            sentence = Fmt("%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n", prefix, amount, total);
            break;
        default:
            return " <z=zr系统通知> 充值成功 \r\n";
    }
    switch (place) {
        case 2:
            // The game is compared before the user, so a recharge in another game is worded
            // without looking at userId. With gameId 7 here, a body that says 8 takes this branch.
            if (gameId != facts.gameId) return " <z=zr系统通知> 您在其他游戏" + sentence;
            if (userId == facts.userId) return " <z=zr系统通知> 您" + sentence;
            return Fmt(" <z=zr系统通知> 玩家[%s]%s", Name(facts, userId).c_str(), sentence.c_str());
        case 0:
            return Fmt(" <z=zr系统通知> 您%s得到了%s, 请到保险箱领取 \r\n", prefix, item.c_str());
        case 1:
            return Fmt(" <z=zr系统通知> 您%s得到了%s, 请到后备箱领取 \r\n", prefix, item.c_str());
        default:
            return std::string();
    }
}

std::string GameResult(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t table = 0, chair = 0, score = 0;
    if (!Body(body, "230002").Ints({{4, &table}, {8, &chair}, {12, &score}})) return std::string();
    // Table and chair are printed as they stand in the body, without the step from 0-based to
    // 1-based that TableNumber makes.
    return Fmt("<c=255>【系统】<>您刚刚进行的[%s]游戏桌号[%d]，椅子号[%d],结果为：积分<c=255>%d<>。 \r\n",
               Safe(facts.title).c_str(), table, chair, score);
}

std::string ClothingChanged(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t userId = 0;
    // The order of the conditions matters: userId is filled by Ints before IsOtherLookerOn reads
    // it.
    if (!Body(body, "211430").Ints({{0, &userId}}) || IsOtherLookerOn(facts, userId)) return std::string();
    const std::string name = NameOrMe(facts, userId);
    if (name.empty()) return std::string();
    return Fmt(" <c=255>%s穿上了一件新服装! \r\n", name.c_str());
}

std::string MembershipChanged(const ChatFacts& facts, const NotifyBody& body) {
    std::int32_t userId = 0, flag = 0;
    if (!Body(body, "211440").Ints({{0, &userId}, {8, &flag}}) || IsOtherLookerOn(facts, userId)) return std::string();
    const std::string name = NameOrMe(facts, userId);
    if (name.empty()) return std::string();
    // Both formats take exactly one %s; keep it so, since they share the argument list.
    return Fmt(flag ? " <c=255>%s成为了会员 \r\n" : " <c=255>%s的会员身份到期 \r\n", name.c_str());
}

namespace {

// Takes five ints in this order: remaining, played, games per draw, maximum, used. Each caller has
// to bring its body's ints into this order.
const char kLotteryCounts[] = "剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n";

// The two status notices differ in where their text stands and in the order of their ints.
std::string LotteryStatus(const ChatFacts& facts, const NotifyBody& body, const char* code, std::size_t textOffset,
                          const int (&order)[6]) {
    // v[i] is the int at offset 4 * i. order[0] picks the one printed as ntfID, and order[1] to
    // order[5] pick the five counts for kLotteryCounts. A text in the body replaces all of these
    // numbers.
    const Body b(body, code);
    std::int32_t v[6] = {};
    if (!b.Ints({{0, &v[0]}, {4, &v[1]}, {8, &v[2]}, {12, &v[3]}, {16, &v[4]}, {20, &v[5]}})) return std::string();
    const std::string text = b.Text(textOffset);
    if (!text.empty()) return Safe(text);
    return Fmt("myID=%d, ntfID=%d, \r\n", facts.userId, v[order[0]]) +
           Fmt(kLotteryCounts, v[order[1]], v[order[2]], v[order[3]], v[order[4]], v[order[5]]);
}

}  // namespace

std::string LotteryStatusA(const ChatFacts& facts, const NotifyBody& body) {
    static const int kOrder[6] = {0, 1, 2, 3, 4, 5};
    return LotteryStatus(facts, body, "214100", 40, kOrder);
}

std::string LotteryStatusB(const ChatFacts& facts, const NotifyBody& body) {
    // With the ints 1 to 6 in the body, this order prints ntfID 1, remaining 4, played 5, 3 games
    // per draw, maximum 2 and used 6.
    static const int kOrder[6] = {0, 3, 4, 2, 1, 5};
    return LotteryStatus(facts, body, "214101", 24, kOrder);
}

std::string LotteryDraw(const ChatFacts&, const NotifyBody& body) {
    const Body b(body, "214102");
    std::int32_t kind = 0, amount = 0, v12 = 0, v16 = 0, v20 = 0, v24 = 0, v28 = 0;
    if (!b.Ints({{4, &kind}, {8, &amount}, {12, &v12}, {16, &v16}, {20, &v20}, {24, &v24}, {28, &v28}})) {
        return std::string();
    }
    const std::string prize = Safe(b.Text(32));
    // A negative kind, or kind 0 with amount 0, means nothing was won: the prize text is then the
    // whole message, and no counts follow.
    if (kind < 0 || (kind == 0 && amount == 0)) return SystemNotice(prize);
    const std::string code = Safe(b.Text(48));
    // The used count stands second in the body, at 16, but last in the line, so v16 moves to the
    // end.
    const std::string counts = Fmt(kLotteryCounts, v12, v20, v24, v28, v16);
    // Without a code the amount follows the prize name; with one the code is shown and the amount
    // is left out.
    if (code.empty()) return Fmt("抽中%s%d\r\n", prize.c_str(), amount) + counts;
    return Fmt("抽中%s, 代号%s\r\n", prize.c_str(), code.c_str()) + counts;
}

std::string LotteryBroadcast(const ChatFacts&, const NotifyBody& body) {
    const Body b(body, "214103");
    std::int32_t flag = 0;
    // Only flag 1 is meant for the chat. Either text may lie past the end of a short body, where
    // Text gives an empty string.
    if (!b.Ints({{16, &flag}}) || flag != 1) return std::string();
    return Fmt("<c=255>【系统】<>收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n", Safe(b.Text(20)).c_str(), Safe(b.Text(52)).c_str());
}

std::string SystemLine(const NotifyBody& body) {
    // The text starts at offset 16, so 16 bytes or fewer hold none. This also stops a default
    // body, whose data is null, before it is read.
    if (body.length <= 16) {
        WriteLog("notification 60031: body of %u bytes holds no text", static_cast<unsigned>(body.length));
        return std::string();
    }
    return SystemNotice(Safe(Body(body, "60031").Text(16)));
}

std::string Welcome(const ChatFacts& facts) {
    const std::string place = Safe(facts.records.GetPlaceName());
    const std::string room = Safe(facts.records.GetRoomName());
    // The exact opposite of HidesOtherTables: the table number is shown unless a player is in a
    // room that seats at random.
    if (!facts.records.IsRoomTypeBit3() || facts.lookerOnFlag != 0) {
        return Fmt(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", static_cast<int>(kWelcomeColor), place.c_str(),
                   room.c_str(), TableNumber(facts));
    }
    return Fmt(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s \r\n", static_cast<int>(kWelcomeColor), place.c_str(), room.c_str());
}

std::string EchoLine(const std::string& text) {
    // The user's own text is neutralised too, so a typed "<c=1>" shows as text here.
    return Fmt(" 我说：<c=%d>%s<>\r\n", static_cast<int>(kEchoColor), Safe(text).c_str());
}

std::string FaceText(int face) { return Fmt("<><z=%d>", face); }

std::string FaceEcho(int face) { return " 我说：" + FaceText(face) + "\r\n"; }

std::string CutChatLine(const std::string& typed) {
    // The cut may come out shorter than the limit, so that no two-byte character is split: 31 such
    // characters make 62 bytes and are cut to 60, not 61.
    return typed.substr(0, gbk::CutLength(typed.c_str(), typed.size(), kMaxChatBytes));
}

bool LayOutChat(int cx, int cy, int inputHeight, bool faceButton, ChatLayout& layout) {
    // On false the layout is left untouched, so the caller must not use it unless it was filled
    // before.
    if (cx <= 0 || cy <= 0) return false;
    const int h = inputHeight > 0 ? inputHeight : 20;
    // The input strip has height h at the bottom. For 300 by 200 with h 20, the output ends at 180
    // and the face button, as wide as it is high, starts at 280.
    layout.output = RECT{0, 0, cx, cy - h};
    if (faceButton) {
        layout.input = RECT{0, cy - h, cx - h, cy};
        layout.faceButton = RECT{cx - h, cy - h, cx, cy};
    } else {
        layout.input = RECT{0, cy - h, cx, cy};
        layout.faceButton = RECT{cx, cy, cx, cy};
    }
    return true;
}

}  // namespace chatlines
