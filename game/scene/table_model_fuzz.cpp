// The table scene model fed with any sequence of game messages, engine messages, clock ticks and
// clicks after a deal: it must never crash, and once the engine has run everything it was given,
// the serial queue must be idle (no event left without its release) and every seat's members must
// be tiles that name that seat.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>

#include "game/scene/SceneTestUtil.h"
#include "game/scene/TableModel.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// An engine that runs what it is given in order, without a clock.
class Engine : public lc::ISceneOutput {
public:
    lc::CLongCardTableModel* model = nullptr;
    std::deque<std::function<void()>> pending;
    int restoring = 0;

    int SendGameRequest(std::int32_t, const std::vector<std::uint8_t>&, bool) override { return 10; }
    void RestoreTable(int flag) override {
        if (restoring) return;
        ++restoring;
        model->RebuildFromTable(flag);
        --restoring;
    }
    void AppendChat(const std::string&) override {}
    void PlayEffect(const std::string&) override {}
    void PlayVoice(int, const std::string&) override {}
    void ShowActionWord(int, int, bool) override {}
    void PostAfter(int, std::int32_t code, std::int32_t data, int seat) override {
        pending.push_back([=] {
            if (seat >= 0) model->OnSeatArrange(seat);
            else model->OnGameMessage(code, data);
        });
    }
    void DispatchQueued(const lc::SceneEvent& e, std::uint32_t ticket) override {
        pending.push_back([=] { model->OnQueuedEvent(e, ticket); });
    }
    void FlyTile(int index, lc::ScreenPoint, int) override {
        pending.push_back([=] { model->OnTileArrived(index); });
    }
    void ShowCentreTile(int, lc::ScreenPoint, std::uint32_t ticket) override {
        PostAfter(30, lc::EV_RECONCILE, static_cast<std::int32_t>(ticket), -1);
    }
    void DiscardTile(int, lc::ScreenPoint) override {}
    void PlayDeal() override { PostAfter(30, lc::EV_START_PLAY, 0, -1); }
    void FlashCaption() override {}
    void Log(const std::string&) override {}
    void SceneService(std::int32_t, std::int32_t) override {}

    void RunAll() {
        for (int guard = 0; guard < 20000 && !pending.empty(); ++guard) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
        Require(pending.empty());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Engine engine;
    lc::TableBlock block = lc::test::DealBlock();
    lc::CLongCardTableModel model(engine, block);
    engine.model = &model;
    model.SetOwnChair(data[0] % 3, (data[0] & 0x80) != 0);
    model.SetScreenReady(true);
    model.SetStarted(true);
    model.OnTableData();
    engine.RunAll();
    std::size_t pos = 1;
    while (pos + 2 <= size) {
        const std::uint8_t op = data[pos];
        const std::size_t length = data[pos + 1] * 8u;  // up to 2040 bytes
        pos += 2;
        const std::size_t n = std::min<std::size_t>(length, size - pos);
        const std::uint8_t* body = data + pos;
        pos += n;
        const std::int32_t value = n >= 4 ? static_cast<std::int32_t>(LoadLe32(body)) : (n ? body[0] : 0);
        switch (op % 6) {
        case 0:
        case 1: {  // a game message of the status or play range: a sub-code byte, then its data
            if (n == 0) break;
            const std::int32_t subCode = 19840324 + body[0] % 33;
            const auto message = lc::BuildGameMessage({}, 0, subCode, false, body + 1, n - 1);
            model.RouteGameMessage(message.data(), message.size());
            break;
        }
        case 2:
            model.OnGameMessage(210001 + static_cast<std::int32_t>(op) % 80, value);
            break;
        case 3:
            model.OnTurnTimer((op & 0x40) != 0);
            break;
        case 4:
            model.OnTileClick(static_cast<int>(static_cast<std::uint32_t>(value) % 110));
            break;
        default:
            if (op & 0x40) model.RebuildFromTable(op & 1);
            else block.status = value;
            break;
        }
        engine.RunAll();
        Require(!model.queue.Busy());
    }
    for (int c = 0; c < lc::kChairs; ++c) {
        for (int i : model.seats[c].Members()) Require(model.tiles[i].seat == c);
    }
    int members = 0;
    for (const lc::TileModel& t : model.tiles) members += t.seat >= 0;
    Require(members == static_cast<int>(model.seats[0].Members().size() + model.seats[1].Members().size() +
                                        model.seats[2].Members().size()));
    return 0;
}
