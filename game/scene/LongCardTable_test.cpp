// The table scene headless: started over the generated skin of the program folder (the test runs
// from it), fed a deal and the game messages of a few moves, frames rendered and fixed points of
// the picture compared with the skin's own pictures. A failing picture is written beside the
// test as a PNG.
#include "game/scene/LongCardTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/base/EngineFiles.h"
#include "engine/core/EngineClock.h"
#include "engine/host/EngineAdapters.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/SoundManager.h"
#include "engine/resources/ImageRes.h"
#include "game/scene/SceneTestUtil.h"
#include "game/scene/testing/FakeSceneHost.h"
#include "tests/fixtures/ImageWriter.h"

using namespace lc;
using namespace lc::test;

namespace {

// The time in milliseconds that the engine reads during a test. It stands still unless Run moves
// it, so two calls without a Run between them happen at the same instant.
DWORD g_now = 1000;
// Handed to the engine as its time source. It is a plain function without a fixture to refer to,
// which is why the time it returns is kept outside the fixture.
DWORD TestTime() { return g_now; }

// The pixels of a canvas entity (a seat's name box).
std::vector<DWORD> CanvasPixels(const CResourceObject* box) {
    // The engine's kind cast takes a non-const pointer, hence the const_cast; the entity is only
    // read.
    const auto* canvas = AsKind<CCanvasResource>(const_cast<CResourceObject*>(box));
    const CanvasRecord* r = canvas ? canvas->Record() : nullptr;
    // The pixels are copied, so a picture taken before a player change can be compared with the
    // one drawn after it. Without a canvas, a record or pixel memory the result is an empty
    // vector.
    return r && r->pixels ? std::vector<DWORD>(r->pixels, r->pixels + r->width * r->height) : std::vector<DWORD>();
}

// The fixture drives one scene through a fake host with a clock that only the test moves. Host
// calls are recorded in `host`, so a test acts by Send, Push or the mouse and key handlers, calls
// Run to let time pass, and then looks at the model, the entities, the picture and what the host
// noted.
class SceneTest : public ::testing::Test {
protected:
    // The screen size given to InitScreen. Shows also uses it to leave out pixels beyond the edge,
    // and the tests derive expected places from it, such as the centre (512, 384).
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override {
        InstallEngineServices();
        // The clock starts a second after the last time the engine saw, so time does not run
        // backwards from one test to the next. It must be set before TestTime is installed and the
        // scene starts.
        g_now = GetLastEngineTime() + 1000;
        SetEngineTimeSource(TestTime);
        StartScene();
    }
    // A scene over the host as it is set up, started as the host view starts it.
    void StartScene() {
        // A test may call this again after changing the host, so a scene that is already there is
        // shut down first. The assignment below builds the new scene before it deletes the old
        // one, which makes the explicit clean-up necessary at this point.
        if (scene) scene->CleanUpSystem();
        scene = std::make_unique<CLongCardTable>(host);
        // The calls from here on follow the scene's life in order: settings and attachment, then
        // the system, then the screen, and the start last. The start relies on what the steps
        // before it made ready.
        scene->LoadDefaultSettings();
        scene->OnAttached();
        scene->InitSystem();
        scene->InitScreen(nullptr, kWidth, kHeight);
        scene->OnScreenInit();
        scene->OnScreenReady();
        scene->OnStart();
        scene->OnStarted();
    }
    void TearDown() override {
        // The frame is written before the clean-up, because it is read from the scene's own
        // renderer. The test's name goes into the file name, so failures of different tests do not
        // overwrite each other.
        if (HasFailure()) WriteFrame(::testing::UnitTest::GetInstance()->current_test_info()->name());
        scene->CleanUpSystem();
        scene.reset();
        // The test clock is withdrawn only after the scene is gone, so the shutdown still runs on
        // the same time as the test.
        SetEngineTimeSource(nullptr);
    }

    // Engine passes of 30 ms for `ms` milliseconds, a frame drawn after each.
    void Run(int ms) {
        // The time is rounded up to whole passes: Run(100) makes 4 passes and moves the clock by
        // 120 ms, Run(300) makes 10 and moves it by exactly 300.
        for (int t = 0; t < ms; t += 30) {
            // The clock moves before the work of the pass, so a timer that falls due at the new
            // time can fire in this very pass.
            g_now += 30;
            CEntitySystem& e = scene->Entities();
            // Applies run before the messages, so a message posted by a finished animation is
            // handled in the same pass and its effect is already in the frame drawn below.
            if (e.GetActiveApplyCount() || e.GetPendingCount()) e.RunApplies();
            scene->ProcessEngineMessages();
            scene->DrawFrame();
        }
    }
    // An engine message to the scene as the core delivers it (the core frees the data).
    void Send(int code, std::int32_t value = 0) {
        // The message carries a four-byte value, 0 unless given. It is handled before Send
        // returns, but no time passes and no frame is drawn, so a test that looks at the picture
        // or an animation has to call Run afterwards.
        void* data = AllocMessageData(sizeof value);
        std::memcpy(data, &value, sizeof value);
        scene->Entities().PostMessage(code, data);
        scene->ProcessEngineMessages();
    }
    void Push(std::int32_t subCode, const std::vector<std::uint8_t>& data) {
        const auto body = Message(subCode, data);
        // The result 1 means the scene took the message. A fatal failure here leaves only Push,
        // not the calling test, which carries on with its next line.
        ASSERT_EQ(scene->RouteGameMessage(body.data(), body.size()), 1);
    }

    // A reference to the renderer's live buffer, not a copy: the next frame drawn changes what it
    // shows. Values to be compared over time must be read out first, as Pixel does.
    const PixelBuffer& Frame() { return dynamic_cast<CScreenRenderer*>(scene->GetScreenRenderer())->WorkBuffer(); }
    DWORD Pixel(int x, int y) {
        const PixelBuffer& f = Frame();
        // The top byte is cleared, so the result is 0xRRGGBB and can be compared with ImagePixel.
        // The point is not checked against the buffer; callers have to stay inside the frame.
        return f.pixels[y * f.width + x] & 0x00FFFFFF;
    }
    // The picture's pixel as 0xRRGGBB, or 0xFFFFFFFF for a transparent one.
    DWORD ImagePixel(const char* name, int frame, int x, int y) {
        const ImageRes* image = GetEngineResourceManager()->GetImageByName(name);
        // An unknown picture or a point outside it counts as transparent, so callers need no range
        // check of their own.
        if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return 0xFFFFFFFF;
        const std::size_t at = static_cast<std::size_t>(y) * image->width + x;
        // The frame number wraps round: frame 5 of a picture with 3 frames is frame 2.
        const BYTE* p = image->Frame(frame % image->frameCount);
        // Without a palette a pixel is four bytes with the alpha on top. Only alpha 0 counts as
        // transparent; a half-transparent pixel gives its plain colour, which need not match the
        // blended one on the screen.
        if (!image->HasPalette()) {
            DWORD v;
            std::memcpy(&v, p + 4 * at, 4);
            return (v >> 24) == 0 ? 0xFFFFFFFF : v & 0x00FFFFFF;
        }
        const BYTE index = p[at * image->BytesPerPixel()];
        // The key index means transparent only when the picture carries the flag; otherwise it is
        // an ordinary colour.
        if ((image->flags & kImageTransparent) && index == image->key) return 0xFFFFFFFF;
        // The palette holds three bytes per colour, red first. Index 2 starts at byte 6, and the
        // bytes 0x12, 0x34, 0x56 become 0x123456.
        const BYTE* rgb = image->palette + 3 * index;
        return (DWORD(rgb[0]) << 16) | (DWORD(rgb[1]) << 8) | rgb[2];
    }
    static bool Near(DWORD a, DWORD b, int tolerance = 8) {
        // Each colour channel is compared by itself and the top byte is left out. With the default
        // tolerance 0x102030 and 0x182030 are near, differing by 8 in red, while 0x192030 is not.
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -tolerance || d > tolerance) return false;
        }
        return true;
    }
    // The share of opaque pixels of the picture's frame that the screen shows at its place (the
    // picture centred at (cx, cy)).
    double Shows(const char* name, int frame, int cx, int cy) {
        // Counting matching pixels instead of asking for an exact picture lets a test accept a
        // partly covered or blended one. The thresholds in the tests differ for that reason.
        const ImageRes* image = GetEngineResourceManager()->GetImageByName(name);
        if (!image) return 0;
        // Half the size is rounded up: a width of 42 puts the left edge at cx - 21, a width of 35
        // at cx - 18. This has to agree with the way the engine places a centred entity, or the
        // whole comparison shifts by a pixel.
        const int left = cx - (image->width + 1) / 2, top = cy - (image->height + 1) / 2;
        int opaque = 0, same = 0;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const DWORD want = ImagePixel(name, frame, x, y);
                const int sx = left + x, sy = top + y;
                // Transparent pixels and those off the screen are left out of both counts, so they
                // neither help nor harm the share.
                if (want == 0xFFFFFFFF || sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
                ++opaque;
                if (Near(Pixel(sx, sy), want)) ++same;
            }
        }
        // With 60 opaque pixels of which 54 match the share is 0.9. A picture with nothing to
        // compare gives 0, which avoids a division by zero and fails the tests that expect it to
        // be shown.
        return opaque ? static_cast<double>(same) / opaque : 0;
    }
    void WriteFrame(const std::string& name) {
        const PixelBuffer& f = Frame();
        // A scene that failed before it had a work buffer leaves no picture.
        if (!f.pixels) return;
        std::vector<BYTE> rgb;
        rgb.reserve(static_cast<std::size_t>(f.width) * f.height * 3);
        for (int i = 0; i < f.width * f.height; ++i) {
            // A pixel is 0xRRGGBB in a DWORD while the PNG writer takes separate bytes, red first;
            // the casts cut off the higher bits.
            rgb.push_back(static_cast<BYTE>(f.pixels[i] >> 16));
            rgb.push_back(static_cast<BYTE>(f.pixels[i] >> 8));
            rgb.push_back(static_cast<BYTE>(f.pixels[i]));
        }
        const std::vector<BYTE> png = WritePngRgb(f.width, f.height, rgb);
        std::ofstream(GetProgramFolder() + "scene-" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // Declared before the scene, which is built over it, so it is destroyed after it. Tests change
    // its fields to play the server, the settings and the player's purse.
    FakeHost host;
    std::unique_ptr<CLongCardTable> scene;
};

TEST_F(SceneTest, StartsOnTheGeneratedSkinWithSeatsAndButtons) {
    EXPECT_TRUE(scene->IsStarted());
    // Ten passes, so that the entities created at the start are drawn before pixels are read.
    Run(300);
    // The table's picture fills the background.
    EXPECT_TRUE(Near(Pixel(kWidth / 2, 40), ImagePixel("桌面", 0, kWidth / 2, 40)));
    // Three avatars at their seat points, the female one on chair 1.
    for (int c = 0; c < kChairs; ++c) {
        // The expected place comes from the model, so this checks that the drawn avatar agrees
        // with the model, not one particular layout.
        const ScreenPoint p = scene->Model().seats[c].AvatarPoint();
        EXPECT_GT(Shows(c == 1 ? "人物头像女" : "人物头像男", 0, p.x, p.y), 0.9) << "chair " << c;
    }
    // A table never entered waits for its start: the start button and the count-down.
    ASSERT_NE(scene->StartButton(), nullptr);
    EXPECT_TRUE(scene->StartButton()->IsVisible());
    EXPECT_TRUE(scene->TimerRunning(kStartTimer));
    // Exactly one query each: a start that asked twice would fail here as well as one that did not
    // ask.
    EXPECT_EQ(host.welfareQueries, 1);
    EXPECT_EQ(host.exchangeQueries, 1);
    // The appearance went out with the start.
    ASSERT_FALSE(host.requests.empty());
    EXPECT_EQ(host.requests.back().subCode, GM_APPEARANCE);
}

TEST_F(SceneTest, ADealFromTheTableBlockShowsTheOwnHandFaceUp) {
    // The deal comes from the table block in the host, which this test leaves as FakeHost fills
    // it. The run after it is long enough for the dealing animation to end.
    scene->OnTableData();
    Run(3000);
    CLongCardTableModel& m = scene->Model();
    // Stage frame 0 is the sign that the dealing is over. If it is still playing, the checks below
    // would look at tiles on their way, so the test stops.
    ASSERT_EQ(m.stageFrame, 0) << "the play did not start";
    ASSERT_TRUE(m.turnClock.visible);
    EXPECT_TRUE(scene->TurnClock()->IsVisible());
    EXPECT_TRUE(scene->TimerRunning(scene->TurnTimerId()));
    // The turn clock has a timer of its own. Sharing an id with the result or start clock would
    // let one of them end the other.
    EXPECT_NE(scene->TurnTimerId(), kResultTimer);
    EXPECT_NE(scene->TurnTimerId(), kStartTimer);
    int ownShown = 0, hiddenShown = 0;
    for (int i = 0; i < kTileCount; ++i) {
        const TileModel& t = m.tiles[i];
        CPictureResource* picture = scene->Tile(i)->Picture();
        if (t.state != TILE_IN_HAND) continue;
        ASSERT_TRUE(picture->IsVisible()) << "tile " << i;
        EXPECT_EQ(picture->GetX(), t.x);
        EXPECT_EQ(picture->GetY(), t.y);
        if (t.chair == 0 && t.tile >= 0) {
            ++ownShown;
            // Comparing pixels is slow next to the other checks, and three faces are enough to
            // show that the right frame is drawn for the tile's kind.
            if (ownShown <= 3) {
                EXPECT_GT(Shows("长牌亮", GetTileKind(t.tile), t.x, t.y), 0.6) << "tile " << t.tile;
            }
        } else if (t.chair != 0) {
            ++hiddenShown;
        }
    }
    EXPECT_EQ(ownShown, 20);
    // Twenty tiles for each of the two other chairs. Together with the own twenty this also proves
    // that the loop above did not pass for lack of tiles in hand.
    EXPECT_EQ(hiddenShown, 40);
    // The opening word of chair 0 shows 起 and 过 (slot 1 for 过).
    ASSERT_TRUE(scene->ActionButton(ACTION_PASS)->IsVisible());
    ASSERT_TRUE(scene->ActionButton(ACTION_OPEN)->IsVisible());
    EXPECT_FALSE(scene->ActionButton(ACTION_PENG)->IsVisible());
    // The places are worked out anew from the same word of allowed actions, and the buttons on the
    // screen have to stand exactly there.
    const auto places = PlaceActionButtons(ACTION_OPEN | ACTION_PASS, kWidth, kHeight);
    for (const ButtonPlace& p : places) {
        EXPECT_EQ(scene->ActionButton(p.button)->Entity()->GetX(), p.at.x);
        EXPECT_EQ(scene->ActionButton(p.button)->Entity()->GetY(), p.at.y);
    }
    // A click on 过 sends the pass.
    const CResourceObject* pass = scene->ActionButton(ACTION_PASS)->Entity();
    // The pointer comes onto the button and two passes go by before the press, as with a real
    // mouse, so the button can take its hover state first.
    scene->OnMouseMove(0, pass->GetX(), pass->GetY());
    Run(60);
    scene->OnLButtonDown(0, pass->GetX(), pass->GetY());
    scene->OnLButtonUp(0, pass->GetX(), pass->GetY());
    Run(60);
    ASSERT_FALSE(host.requests.empty());
    EXPECT_EQ(host.requests.back().subCode, GM_PASS);
    EXPECT_TRUE(host.requests.back().wait);
    // Hidden as soon as the pass has gone out, which keeps a second click from sending it again.
    EXPECT_FALSE(scene->ActionButton(ACTION_PASS)->IsVisible());
    // The banner line of the round went to the chat.
    bool banner = false;
    // Other lines may stand in the chat before or after the banner, so each one is searched and a
    // single hit is enough.
    for (const std::string& line : host.chat) banner = banner || line.find("【第1局】") != std::string::npos;
    EXPECT_TRUE(banner);
}

TEST_F(SceneTest, TheWaitingAnimationGoesWhenADealStartsAndComesBackAfterIt) {
    // Kept because the test sets the status to 0 for the waiting table and needs the old value
    // again for the deal.
    const std::int32_t status = host.table.status;
    // The animation's best-matching frame at its place.
    auto shown = [&] {
        double best = 0;
        const ImageRes* image = GetEngineResourceManager()->GetImageByName("waitsolo");
        // The animation may be at any of its frames when the screen is read, so each one is tried
        // and the best share counts. A missing picture skips the loop and gives 0, which the first
        // check then reports.
        for (int f = 0; image && f < image->frameCount; ++f) {
            // The centre is (512, 538): three quarters of 768 is 576, less 38.
            best = std::max(best, Shows("waitsolo", f, kWidth / 2, kHeight * 3 / 4 - 38));
        }
        return best;
    };
    host.table.status = 0;
    scene->ShowWaitingAnimation();
    Run(300);
    // Shown means above 0.05 and gone means below 0.01; the gap between the two leaves room for
    // background pixels that match by chance.
    ASSERT_GT(shown(), 0.05) << "not shown";
    // With the status of a running deal back in the block, the table data below deals the tiles
    // and must take the animation down.
    host.table.status = status;
    scene->OnTableData();
    Run(3000);
    EXPECT_LT(shown(), 0.01) << "the waiting animation stays on the dealt table";
    host.table.status = 0;
    scene->ShowWaitingAnimation();
    Run(300);
    EXPECT_GT(shown(), 0.05) << "a cleared table shows it no more";
}

TEST_F(SceneTest, ALongHoverOnAToolButtonShowsItsTip) {
    Run(60);
    const CResourceObject* button = scene->ScreenshotButton()->Entity();
    scene->OnMouseMove(0, button->GetX(), button->GetY());
    // Each round lasts 120 ms because Run rounds up, so the pointer rests for 960 ms and the scene
    // gets a track tick after each round. The tip depends on these ticks as well as on the time.
    for (int i = 0; i < 8; ++i) {
        Run(100);
        scene->OnTrackTick(0);
    }
    Run(300);
    CResourceObject* prompt = scene->PromptBox();
    ASSERT_TRUE(prompt->IsVisible());
    // The box is as wide as its text needs, so the width also tells that the tip is the one of
    // this button.
    EXPECT_EQ(prompt->GetWidth(), PromptWidth("截屏"));
    EXPECT_EQ(prompt->GetHeight(), 35);
    // More than half opaque is enough; the check does not depend on the moment at which the box is
    // fully there.
    EXPECT_GT(prompt->GetAlpha(), 0.5);
    // Leaving the button takes it down.
    scene->OnMouseMove(0, 5, 300);
    for (int i = 0; i < 3; ++i) {
        Run(100);
        scene->OnTrackTick(0);
    }
    EXPECT_FALSE(prompt->IsVisible());
}

TEST_F(SceneTest, TheSpaceKeyPassesOnlyWhilePassIsOffered) {
    scene->OnTableData();
    Run(3000);
    // Drops what was sent at the start and during the deal, so the counts below hold only what the
    // space key sends.
    host.requests.clear();
    scene->OnKeyDown(32, 1, 0);
    scene->OnKeyUp(32, 1, 0);
    Run(60);
    // Key down and key up together make one request, not two.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].subCode, GM_PASS);
    scene->OnKeyDown(32, 1, 0);
    scene->OnKeyUp(32, 1, 0);
    Run(60);
    EXPECT_EQ(host.requests.size(), 1u) << "过 is hidden now: nothing is sent";
}

TEST_F(SceneTest, AnOpeningFliesTheTileIntoTheHandAndTheQueueMovesOn) {
    scene->OnTableData();
    Run(3000);
    // The first number of Id is the tile's kind, which is also the frame of its face picture, and
    // the second tells tiles of one kind apart.
    const int taken = Id(12, 3);
    // Chair 0 opens, takes this tile and has the next turn itself, with the throw as its allowed
    // action.
    OpenRecord open = Open(0, taken, {}, {}, 0, ACTION_MUST_THROW | ACTION_THROW, STATUS_THROW);
    Push(GM_OPEN, EncodeOpenRecord(open));
    CLongCardTableModel& m = scene->Model();
    // No time has passed since the message, so the animation steps must still be waiting in the
    // queue.
    EXPECT_TRUE(m.queue.Busy());
    Run(4000);
    EXPECT_FALSE(m.queue.Busy()) << "the queue jammed";
    int index = -1;
    // The model decides which slot a tile gets, so the slot is looked up by the tile's id. If the
    // tile was not taken, the index stays -1 and the test stops before using it.
    for (int i = 0; i < kTileCount; ++i) {
        if (m.tiles[i].tile == taken) index = i;
    }
    ASSERT_GE(index, 0);
    const TileModel& t = m.tiles[index];
    EXPECT_EQ(t.state, TILE_IN_HAND);
    EXPECT_EQ(t.chair, 0);
    CPictureResource* picture = scene->Tile(index)->Picture();
    // The flight has to end at the very point the model holds; a picture left a pixel short would
    // fail.
    EXPECT_EQ(picture->GetX(), t.x);
    EXPECT_EQ(picture->GetY(), t.y);
    EXPECT_GT(Shows("长牌亮", GetTileKind(taken), t.x, t.y), 0.5);
    bool line = false;
    for (const std::string& l : host.chat) line = line || l.find("起:") != std::string::npos;
    EXPECT_TRUE(line);
    EXPECT_TRUE(scene->ActionButton(ACTION_THROW)->IsVisible());
}

TEST_F(SceneTest, ARebuildInTheMiddleOfAnAnimationLeavesNothingMovingOrQueued) {
    scene->OnTableData();
    Run(3000);
    // A second tile in the record keeps the queue filled while the first one flies, so the rebuild
    // meets both a moving tile and a waiting step.
    Push(GM_OPEN, EncodeOpenRecord(Open(0, Id(12, 3), {Id(13, 3)}, {}, 0, ACTION_THROW, STATUS_THROW)));
    Run(90);  // the first tile is on its way
    CLongCardTableModel& m = scene->Model();
    ASSERT_TRUE(m.queue.Busy());
    // The rebuild reads the host's table block, which must describe a running deal in its throwing
    // phase to agree with the opening just sent.
    host.table.status = STATUS_RUNNING | STATUS_THROW;
    ASSERT_EQ(scene->RebuildFromTable(0), 1);
    // Checked before any time passes: the rebuild itself has to empty the queue, not the steps
    // running out.
    EXPECT_FALSE(m.queue.Busy());
    // A leftover step or movement would show itself in these three seconds, by filling the queue
    // again or pulling a tile off its place.
    Run(3000);
    EXPECT_FALSE(m.queue.Busy());
    for (int i = 0; i < kTileCount; ++i) {
        const TileModel& t = m.tiles[i];
        // A free tile is not on the table, so its picture has no place to compare.
        if (t.state == TILE_FREE) continue;
        EXPECT_FALSE(scene->Tile(i)->IsMoving()) << i;
        EXPECT_EQ(scene->Tile(i)->Picture()->GetX(), t.x) << i;
        EXPECT_EQ(scene->Tile(i)->Picture()->GetY(), t.y) << i;
    }
    // The next message plays as usual.
    Push(GM_OPEN, EncodeOpenRecord(Open(0, Id(14, 3), {}, {}, 0, ACTION_THROW, STATUS_THROW)));
    Run(3000);
    EXPECT_FALSE(m.queue.Busy());
}

TEST_F(SceneTest, ATurnedUpTileGrowsIntoTheCentreAndItsRequestRepliesAreRouted) {
    scene->OnTableData();
    Run(3000);
    // The pass is answered with the next turn's message, routed before the request returns.
    const int up = Id(3, 4);
    // The fake host calls this for each request, and the bytes returned are the server's reply. An
    // empty vector means no reply.
    host.answer = [&](std::int32_t subCode, const std::vector<std::uint8_t>&) {
        if (subCode != GM_PASS) return std::vector<std::uint8_t>{};
        // Chair 0 has acted, the turn is with chair 2 and the tile belongs to chair 2, so it must
        // grow at that seat's centre point, checked below.
        TurnRecord t = Turn(0, 2, up, 2, STATUS_RUNNING | STATUS_ANSWER);
        return Message(GM_NEXT_TURN, EncodeTurnRecord(t));
    };
    // Triggers the pass by its message code, without a mouse click.
    Send(210009);
    EXPECT_EQ(host.requests.back().subCode, GM_PASS);
    Run(3000);
    CLongCardTableModel& m = scene->Model();
    EXPECT_FALSE(m.queue.Busy());
    int index = -1;
    for (int i = 0; i < kTileCount; ++i) {
        // The state is compared too, so the test fails if the tile is known but was put somewhere
        // other than face up in the centre.
        if (m.tiles[i].tile == up && m.tiles[i].state == TILE_TURNED_UP) index = i;
    }
    ASSERT_GE(index, 0);
    CPictureResource* picture = scene->Tile(index)->Picture();
    const ScreenPoint at = m.seats[2].CentrePoint();
    EXPECT_EQ(picture->GetX(), at.x);
    EXPECT_EQ(picture->GetY(), at.y);
    // The full size of the large picture: the growing must have ended, not merely begun.
    EXPECT_EQ(picture->GetWidth(), 42);
    EXPECT_EQ(picture->GetHeight(), 165);
    EXPECT_GT(Shows("长牌大", GetTileKind(up), at.x, at.y), 0.5);
}

TEST_F(SceneTest, TheRoundResultShowsItsPanelForFifteenSeconds) {
    scene->OnTableData();
    Run(3000);
    RoundResultBlock& r = host.result;
    // -1 marks an empty slot. All the hands are emptied first, so only the winner's tiles are
    // filled in below.
    for (auto& hand : r.hands) std::fill(hand, hand + kHandSlots, -1);
    r.winner = 1;
    // Twenty different tiles: i from 0 to 10 gives the kinds 10 to 20 with second number 2, and i
    // from 11 to 19 the kinds 10 to 18 with 3. For i = 13 it is Id(12, 3).
    for (int i = 0; i < 20; ++i) r.hands[1][i] = Id(10 + i % 11, 2 + i / 11);
    r.tileCounts[1] = 20;
    r.baseFan = 1;
    r.totalFans = 4;
    r.value = 38;
    r.end.scoreResults[1] = 8;
    scene->OnRoundEnd();
    Run(300);
    CResourceObject* panel = scene->ResultPanel();
    ASSERT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetX(), kWidth / 2);
    // 3 * 768 / 7 is 329 in whole numbers, a little above the middle of the screen.
    EXPECT_EQ(panel->GetY(), 3 * kHeight / 7);
    // The frame's border shows at the panel's corner; the winner's avatar at (20, 20).
    const int left = panel->GetLeft(), top = panel->GetTop();
    // Three pixels in from the left edge lies the border, so the same point of the frame's own
    // picture can be compared directly.
    EXPECT_TRUE(Near(Pixel(left + 3, top + 160), ImagePixel("结果框", 0, 3, 160)));
    EXPECT_FALSE(scene->TurnClock()->IsVisible());
    EXPECT_TRUE(scene->StartButton()->IsVisible());
    EXPECT_EQ(host.gameEndsShown, 1) << "the player list gets the round's game-end record";
    EXPECT_FALSE(scene->TimerRunning(kStartTimer)) << "the deal stopped the start count-down";
    // The hidden hand of chair 1 turned face up.
    int faceUp = 0;
    // The condition adds 1 for each tile of chair 1 that is in the hand and face up, and 0
    // otherwise.
    for (const TileModel& t : scene->Model().tiles) faceUp += t.chair == 1 && t.state == TILE_IN_HAND && t.faceUp;
    EXPECT_EQ(faceUp, 20);
    // With the 300 ms above, about 15.4 seconds have passed since the round ended, just past the
    // panel's time.
    Run(15100);
    EXPECT_FALSE(panel->IsVisible()) << "the result clock closes the panel";
    // Closing the panel clears the table's status, and only then does the start count-down run
    // again; while the panel was up it had to stay off.
    EXPECT_EQ(host.table.status, 0);
    EXPECT_TRUE(scene->TimerRunning(kStartTimer));
}

TEST_F(SceneTest, AWholeDealPlaysThroughTheEntities) {
    scene->OnTableData();
    Run(3000);
    CLongCardTableModel& m = scene->Model();
    std::map<std::int32_t, std::vector<std::uint8_t>> replies;  // the server's answer to each own request
    host.answer = [&](std::int32_t subCode, const std::vector<std::uint8_t>&) {
        auto it = replies.find(subCode);
        if (it == replies.end()) return std::vector<std::uint8_t>{};
        // The reply is copied out before its entry is erased. Each one serves a single request, so
        // a repeated request of the same code gets no answer unless the test has put in a new one.
        std::vector<std::uint8_t> reply = it->second;
        replies.erase(it);
        return reply;
    };
    auto turn = [](int acting, int turnChair, int tile, int owner, std::uint32_t status, int chair, std::uint32_t word) {
        TurnRecord t = Turn(acting, turnChair, tile, owner, status);
        // Only this chair gets a word of allowed actions; the other chairs keep what Turn gave
        // them.
        t.actions[chair] = static_cast<std::int32_t>(word);
        return EncodeTurnRecord(t);
    };
    // Finds the slot of a tile by its id, or -1. It is asked anew at each use, since a hidden tile
    // gets its id only when a message reveals it.
    auto tileOf = [&](int id) {
        for (const TileModel& t : m.tiles) {
            if (t.tile == id) return t.index;
        }
        return -1;
    };
    // Reads the position at the moment of the click, so the entity has to be at rest: the test
    // runs long enough before each click for tiles to land.
    auto click = [&](const CResourceObject* e) {
        scene->OnMouseMove(0, e->GetX(), e->GetY());
        Run(60);
        scene->OnLButtonDown(0, e->GetX(), e->GetY());
        scene->OnLButtonUp(0, e->GetX(), e->GetY());
        Run(60);
    };
    const std::uint32_t answer = STATUS_RUNNING | STATUS_ANSWER, throwing = STATUS_RUNNING | STATUS_THROW;

    // 起 by the button: chair 0 takes a tile; chairs 2 and 1 pass, chair 1 opens and gives chair 0
    // the first throw.
    replies[GM_OPEN] = Message(GM_OPEN, EncodeOpenRecord(Open(0, Id(15, 2), {}, {}, 2, ACTION_OPEN | ACTION_PASS,
                                                              STATUS_RUNNING | STATUS_OPENING)));
    // The reply had to be in the map before the click, because the answer comes back while the
    // request is being sent.
    click(scene->ActionButton(ACTION_OPEN)->Entity());
    Run(2000);
    // Tile and owner are -1 as no tile is involved in a pass during the opening.
    Push(GM_PASS, turn(2, 1, -1, -1, STATUS_RUNNING | STATUS_OPENING, 1, ACTION_OPEN));
    Push(GM_OPEN, EncodeOpenRecord(Open(1, -1, {}, {}, 0, ACTION_THROW | ACTION_MUST_THROW, throwing)));
    Run(2000);
    ASSERT_TRUE(scene->ActionButton(ACTION_THROW)->IsVisible());

    // Chair 0 throws a 2 by clicking it; chair 2 takes it with a peng and throws a 4.
    replies[GM_THROW] = Message(GM_THROW, turn(0, 2, Id(0, 0), 0, answer, 2, ACTION_PENG | ACTION_PASS));
    // The thrown tile must be in the own hand and the throw must be allowed, which the check of
    // the throw button above makes sure of.
    click(scene->Tile(tileOf(Id(0, 0)))->Picture());
    Run(1500);
    TurnRecord peng = Turn(2, 2, -1, -1, throwing);
    peng.actions[2] = static_cast<std::int32_t>(ACTION_THROW | ACTION_MUST_THROW);
    // The meld is the tile just thrown, Id(0, 0), with two from chair 2's hidden hand, which
    // become known to the model only through this message.
    peng.meld = Meld(kMeldPeng, {Id(0, 0), Id(0, 2), Id(0, 3)});
    Push(GM_ACTION, EncodeTurnRecord(peng));
    // Sent without a Run in between, so the throw arrives while the peng is still to be played and
    // has to wait its turn in the queue.
    Push(GM_THROW, turn(2, 0, Id(3, 2), 2, answer, 0, ACTION_PENG | ACTION_PASS));
    Run(2500);
    ASSERT_TRUE(scene->ActionButton(ACTION_PENG)->IsVisible());

    // Chair 0 takes the 4 with 碰 and throws a 3; chair 1 passes, the wall turns up a tile.
    TurnRecord own = Turn(0, 0, -1, -1, throwing);
    own.actions[0] = static_cast<std::int32_t>(ACTION_THROW | ACTION_MUST_THROW);
    // The tile thrown by chair 2 comes first, then the two from the own hand.
    own.meld = Meld(kMeldPeng, {Id(3, 2), Id(3, 0), Id(3, 1)});
    replies[GM_ACTION] = Message(GM_ACTION, EncodeTurnRecord(own));
    click(scene->ActionButton(ACTION_PENG)->Entity());
    Run(2000);
    replies[GM_THROW] = Message(GM_THROW, turn(0, 1, Id(1, 0), 0, answer, 1, ACTION_PASS));
    click(scene->Tile(tileOf(Id(1, 0)))->Picture());
    Run(1500);
    TurnRecord next = Turn(1, 1, Id(20, 4), 1, answer);
    // For chairs 0, 1 and 2 in turn: tiles in hand, discards, tiles in melds. Chair 0 had 20, took
    // 1, threw 1, laid 2 into its meld and threw 1 more: 17. Chair 2 had 20, laid 2 and threw 1:
    // also 17.
    const std::int32_t counts[9] = {17, 20, 17, 1, 0, 0, 3, 0, 3};
    std::memcpy(next.taken, counts, sizeof counts);
    Push(GM_NEXT_TURN, EncodeTurnRecord(next));
    Run(3000);

    // The counts in the last message match the model's, so the scene had no cause to ask for the
    // table again.
    EXPECT_TRUE(host.restores.empty()) << "the scene disagreed with the server";
    // The turn clock stands beside the turn chair's avatar, right of it on the left seat.
    const CResourceObject* avatar = scene->Seat(1)->Avatar();
    EXPECT_EQ(scene->TurnClock()->Entity()->GetX(), avatar->GetRight() + 20);
    EXPECT_EQ(scene->TurnClock()->Entity()->GetY(), avatar->GetY());
    EXPECT_FALSE(m.queue.Busy());
    EXPECT_EQ(m.seats[0].CountInHand(), 17);
    EXPECT_EQ(m.seats[0].CountMeldTiles(), 3);
    // Chair 0 threw twice, but its first tile went into chair 2's meld; only the second one lies
    // among its discards.
    EXPECT_EQ(m.seats[0].CountDiscards(), 1);
    EXPECT_EQ(m.seats[2].CountMeldTiles(), 3);
    // Every tile's picture stands where the model put it, with the picture of its state.
    for (const TileModel& t : m.tiles) {
        if (t.state == TILE_FREE) continue;
        CPictureResource* picture = scene->Tile(t.index)->Picture();
        EXPECT_FALSE(scene->Tile(t.index)->IsMoving()) << t.index;
        EXPECT_EQ(picture->GetX(), t.x) << t.index;
        EXPECT_EQ(picture->GetY(), t.y) << t.index;
    }
    const TileModel& up = m.tiles[tileOf(Id(20, 4))];
    EXPECT_EQ(up.state, TILE_TURNED_UP);
    // Frame 20 is the kind of Id(20, 4), the tile turned up from the wall.
    EXPECT_GT(Shows("长牌大", 20, up.x, up.y), 0.5);
    const TileModel& meld = m.tiles[tileOf(Id(3, 1))];
    EXPECT_EQ(meld.state, TILE_IN_MELD);
    EXPECT_GT(Shows("长牌亮", 3, meld.x, meld.y), 0.25);  // melds overlap row by row
    bool line = false;
    for (const std::string& l : host.chat) line = line || l.find("起:") != std::string::npos;
    EXPECT_TRUE(line);
}

TEST_F(SceneTest, AFailedRestoreIsRetriedOnATimer) {
    host.restoresSucceed = 0;
    scene->RestoreTable(1);
    // The first attempt is made at once, without waiting for the timer.
    ASSERT_EQ(host.restores.size(), 1u);
    Run(3100);
    // Each stretch of 3.1 seconds has room for exactly one retry, so both a missing and a doubled
    // timer would show in the counts.
    EXPECT_EQ(host.restores.size(), 2u);
    host.restoresSucceed = 1;
    Run(3100);
    EXPECT_EQ(host.restores.size(), 3u);
    // Long enough for two more retries, had the timer been left running.
    Run(6200);
    EXPECT_EQ(host.restores.size(), 3u) << "a successful restore ends the retries";
}

TEST_F(SceneTest, TheChargeTipPlaysUntilClickedThatDay) {
    Run(60);
    // A click on the playing tip.
    const ScreenPoint at = scene->Model().layout.chargeTip;
    scene->OnMouseMove(0, at.x, at.y);
    Run(60);
    scene->OnLButtonDown(0, at.x, at.y);
    scene->OnLButtonUp(0, at.x, at.y);
    Run(60);
    EXPECT_EQ(host.payPages, 1);
    ASSERT_EQ(host.profile.size(), 1u);
    // Searching backwards from position 0 finds the text only at the very start, so this tests the
    // beginning of the key and leaves the rest of it open.
    EXPECT_EQ(host.profile.begin()->first.rfind("BeTipCharge/7At", 0), 0u);
    EXPECT_EQ(host.profile.begin()->second, "1");
}

TEST_F(SceneTest, TheWelfareButtonShowsWithAnOfferAndItsNoteWhileThePointerIsOnIt) {
    Run(60);
    CEngineButton* button = scene->WelfareButton();
    CResourceObject* note = scene->WelfareNote();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(button->IsVisible()) << "no offer yet";
    scene->ShowWelfareButton(34, {{16, "1.当您的游戏和保险箱的"}, {35, "总银两低于1000两时，可"}});
    Run(60);
    ASSERT_TRUE(button->IsVisible());
    // The offer shows the button alone; the note waits for the pointer.
    EXPECT_FALSE(note->IsVisible());
    const ScreenPoint at = scene->Model().layout.welfareButton;
    scene->OnMouseMove(0, at.x, at.y);
    Run(60);
    ASSERT_TRUE(note->IsVisible()) << "the pointer on the button shows the note";
    // The note's picture at its place, with the lines over it in the note's colour (COLORREF
    // 0xAECD1B).
    const ScreenPoint place = scene->Model().layout.welfareHover;
    EXPECT_EQ(note->GetX(), place.x);
    EXPECT_EQ(note->GetY(), place.y);
    EXPECT_GT(Shows("dibaonote", 0, place.x, place.y), 0.6);
    const int left = place.x - note->GetWidth() / 2, top = place.y - note->GetHeight() / 2;
    int inked = 0;
    for (int y = top + 14; y < top + 52; ++y) {
        // A COLORREF keeps red in its lowest byte, so 0xAECD1B is 0x1BCDAE in the order of the
        // screen. The wider tolerance of 24 also counts text pixels that are slightly blended with
        // the note.
        for (int x = left + 34; x < left + 200; ++x) inked += Near(Pixel(x, y), 0x1BCDAE, 24) ? 1 : 0;
    }
    // The rows 14 to 51 cover both lines, given at 16 and 35, and the columns begin at 34, the
    // number passed with them.
    EXPECT_GT(inked, 40) << "the note's two lines";
    scene->OnLButtonDown(0, at.x, at.y);
    scene->OnLButtonUp(0, at.x, at.y);
    Run(60);
    EXPECT_EQ(host.welfareButtons, 1);
    scene->OnMouseMove(0, 5, 300);
    Run(60);
    EXPECT_FALSE(note->IsVisible());
    scene->HideWelfareButton();
    Run(60);
    EXPECT_FALSE(button->IsVisible());
    // A looker-on never gets the button.
    host.lookerOn = true;
    scene->ShowWelfareButton(34, {});
    Run(60);
    EXPECT_FALSE(button->IsVisible());
}

TEST_F(SceneTest, SoundSettingsMuteTheEffectsAndPressTheMusicButtonASecondLater) {
    CSoundManager* sound = scene->GetSoundManager();
    ASSERT_NE(sound, nullptr);
    ASSERT_FALSE(sound->IsMusicPlaying());
    // The first value switches the effects, 0 for muted; the second asks for a press of the music
    // button, which follows after a second.
    scene->ApplySoundSettings(0, true);
    EXPECT_EQ(sound->IsMuted(), 1);
    Run(960);
    EXPECT_FALSE(sound->IsMusicPlaying()) << "not before a second";
    // The clock goes from 960 to 1050 ms after the call, across the full second.
    Run(90);
    EXPECT_TRUE(sound->IsMusicPlaying()) << "the music button switched it on";
    EXPECT_EQ(host.settings.music, 1);
    scene->ApplySoundSettings(1, false);
    EXPECT_EQ(sound->IsMuted(), 0);
    // Well beyond the second after which a press would have come and switched the music off again.
    Run(1200);
    EXPECT_TRUE(sound->IsMusicPlaying()) << "no switch asked";
}

TEST_F(SceneTest, AutoFillTakesWhatIsMissingUpToTheLevel) {
    struct Case {
        std::int64_t silver, threshold;
        int enabled;
        std::vector<std::int64_t> taken;
    } cases[] = {
        {100, 100, 1, {}},                           // at the level: nothing
        {99, 100, 1, {1}},                           // one below: one
        {0, 5000000000LL, 1, {5000000000LL}},        // beyond 32 bits
        {10, 100, 0, {}},                            // the fill is off
    };
    // The amount taken is the level less the silver in hand: 100 - 99 gives one take of 1, while
    // 100 of 100 gives none.
    for (const Case& c : cases) {
        host.taken.clear();
        host.silver = c.silver;
        host.autoFill = {c.threshold, c.enabled};
        Send(210049);
        EXPECT_EQ(host.taken, c.taken) << c.silver << " of " << c.threshold;
    }
    host.taken.clear();
    host.takeSucceeds = 0;
    host.silver = 1;
    host.autoFill = {10, 1};
    // Nine are missing and the host refuses them. The fill must switch itself off here instead of
    // asking again and again.
    Send(210049);
    EXPECT_FALSE(scene->AutoFillEnabled()) << "a failed take turns the fill off until the keys are read again";
}

TEST_F(SceneTest, PanelsAndSmallServices) {
    // The grant-silver panel: both lines, shown at the screen centre even after a drag.
    CGrantSilverPanel* panel = scene->GrantSilverPanel();
    ASSERT_NE(panel, nullptr);
    panel->MoveTo(10, 10);
    // Seven numbers of four bytes make 28 bytes, so the 27 passed further down are one too few.
    const std::vector<std::uint8_t> grant = EncodeInts({0, 7, 0, 0, 0, 3, 150});
    scene->ShowGrantResult(grant.data(), grant.size());
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->Entity()->GetX(), kWidth / 2);
    EXPECT_EQ(panel->Entity()->GetY(), kHeight / 2);
    Send(CGrantSilverPanel::kCloseCode);
    EXPECT_FALSE(panel->IsVisible());
    scene->ShowGrantResult(grant.data(), 27);  // short: dropped
    EXPECT_FALSE(panel->IsVisible());

    // The welfare record feeds the silver gift's text.
    const std::vector<std::uint8_t> welfare = EncodeInts({0, 0, 0, 0, 1, 3, 500, 0, 1});
    // Nine numbers, 36 bytes. The 3 and the 500 among them come back in the text of the gift's box
    // below.
    scene->SetWelfareRecord(welfare.data(), welfare.size());
    EXPECT_EQ(host.welfareRecords, 1);
    // One byte short: the host's count must stay at 1.
    scene->SetWelfareRecord(welfare.data(), 35);
    EXPECT_EQ(host.welfareRecords, 1);
    Send(210048, 200);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_NE(host.boxes.back().find("少于500两"), std::string::npos);
    EXPECT_NE(host.boxes.back().find("限送3次"), std::string::npos);

    // Ticket animations 1..10 only.
    CEntitySystem& e = scene->Entities();
    // A new animation may be counted as pending or already as active, so the sum of both is
    // compared.
    const int before = e.GetActiveApplyCount() + e.GetPendingCount();
    // The values just outside the range on both sides, and a negative one; none of them may start
    // anything.
    for (int n : {0, 11, -1}) scene->PlayTicketAnimation(n);
    EXPECT_EQ(e.GetActiveApplyCount() + e.GetPendingCount(), before);
    scene->PlayTicketAnimation(10);
    EXPECT_EQ(e.GetActiveApplyCount() + e.GetPendingCount(), before + 1);
}

TEST_F(SceneTest, TheActivityButtonOpensTheExchangePanelOfTheGeneratedPack) {
    CExchangeActPanel* panel = scene->ExchangePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(scene->ExchangeResultPanel(), nullptr);
    EXPECT_FALSE(panel->IsVisible());
    // Read before the panel opens, at (512, 184), where its title bar will be, so that the later
    // reading can prove a change.
    const DWORD before = Pixel(kWidth / 2, kHeight / 2 - 200);
    Send(210050);
    Run(60);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->Entity()->GetX(), kWidth / 2);
    // Every picture of the panel comes from the pack at its size.
    ASSERT_NE(panel->CloseButton(), nullptr);
    ASSERT_NE(panel->CloseButton()->Entity(), nullptr);
    EXPECT_EQ(panel->CloseButton()->Entity()->GetWidth(), 28);
    for (int j = 0; j < kPrizeCount; ++j) {
        ASSERT_NE(panel->PrizePicture(j), nullptr) << j;
        EXPECT_EQ(panel->PrizePicture(j)->GetWidth(), 100) << j;
        ASSERT_NE(panel->ExchangeButton(j), nullptr) << j;
        EXPECT_NE(panel->ExchangeButton(j)->Entity(), nullptr) << j;
    }
    EXPECT_NE(Pixel(kWidth / 2, kHeight / 2 - 200), before);  // the panel's title bar
    Send(210056);
    EXPECT_EQ(panel->GetPage(), 4);
    Send(210051);
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(SceneTest, TheTicketAnswerShowsTheActivityButtonAndAClickOnItOpensTheExchangePanel) {
    // Asked at the start and at every deal until the answer comes; not after it.
    EXPECT_EQ(host.exchangeQueries, 1);
    scene->OnTableData();
    Run(3000);
    // One query from the start and one from this deal, since no answer has come yet.
    EXPECT_EQ(host.exchangeQueries, 2);
    CEngineButton* button = scene->ActivityButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsVisible());
    // Even a refusal counts as an answer: the button stays hidden, and the next deal does not ask
    // again, so the count remains 2.
    scene->OnTicketQueryAnswered(false);
    EXPECT_FALSE(button->IsVisible());
    scene->OnTableData();
    Run(3000);
    EXPECT_EQ(host.exchangeQueries, 2);

    scene->OnTicketQueryAnswered(true);
    Run(60);
    ASSERT_TRUE(button->IsVisible());
    const ScreenPoint at = scene->Model().layout.activityButton;
    // Its glossy top is translucent over the table (no welfare offer: no welfare button under it).
    EXPECT_GT(Shows("btnShowAct", 0, at.x, at.y), 0.85);
    // The click asks for the information and opens page 0; the user's information fills it.
    scene->OnMouseMove(0, at.x, at.y);
    Run(60);
    scene->OnLButtonDown(0, at.x, at.y);
    scene->OnLButtonUp(0, at.x, at.y);
    Run(60);
    EXPECT_EQ(host.exchangeInfoQueries, 1);
    CExchangeActPanel* panel = scene->ExchangePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetPage(), 0);
    ExchangeInfo info;
    // The block begins with the user's id, lowest byte first, which marks the information as this
    // player's own.
    StoreLe32(info.bytes.data(), static_cast<std::uint32_t>(host.UserId()));
    panel->TakeInfo(info.bytes.data(), info.bytes.size());
    EXPECT_TRUE(panel->IsInfoReceived());
}

TEST_F(SceneTest, EachSeatShowsItsNameAndUnderItItsLevelNameAsText) {
    // Counts the pixels with an alpha other than 0, that is, those on which text was drawn.
    auto inked = [](const std::vector<DWORD>& p) {
        return std::count_if(p.begin(), p.end(), [](DWORD v) { return (v >> 24) != 0; });
    };
    Run(60);
    for (int c = 0; c < 3; ++c) {
        CPlayerSeatCtrl* seat = scene->Seat(c);
        ASSERT_NE(seat->SecondNameBox(), nullptr);
        EXPECT_TRUE(seat->SecondNameBox()->IsVisible()) << c;
        EXPECT_EQ(seat->SecondNameBox()->GetX(), seat->NameBox()->GetX()) << c;
        EXPECT_EQ(seat->SecondNameBox()->GetY(), seat->NameBox()->GetY() + 25) << c;
        EXPECT_GT(inked(CanvasPixels(seat->NameBox())), 0) << c;
    }
    // Chair 0's level in its colour; chair 2 has none.
    const std::vector<DWORD> level = CanvasPixels(scene->Seat(0)->SecondNameBox());
    // The level's colour 0xD0C939 as a COLORREF, in screen order and fully opaque. Only pixels
    // wholly covered by a letter have exactly this value.
    EXPECT_GT(std::count(level.begin(), level.end(), 0xFF39C9D0u), 0);
    EXPECT_EQ(inked(CanvasPixels(scene->Seat(2)->SecondNameBox())), 0);

    // A tag in a level or a name is drawn as text; a changed player brings the new level.
    const std::vector<DWORD> tagged = CanvasPixels(scene->Seat(1)->SecondNameBox());
    host.levelNames[1] = "＜c=255>高手";
    scene->OnPlayerChanged(1);
    // The same picture as before shows that the opening sign of the host's tag had been drawn as
    // its full-width form and not read as a tag.
    EXPECT_EQ(CanvasPixels(scene->Seat(1)->SecondNameBox()), tagged);
    host.levelNames[1] = "高手";
    scene->OnPlayerChanged(1);
    // The picture does follow the level's text, so the equal pictures above are not just a box
    // that was never redrawn.
    EXPECT_NE(CanvasPixels(scene->Seat(1)->SecondNameBox()), tagged);
    scene->OnPlayerLeft(1);
    EXPECT_EQ(inked(CanvasPixels(scene->Seat(1)->SecondNameBox())), 0);
}

TEST_F(SceneTest, ANameIsFittedIntoItsBoxAndTheLevelIsDrawnInItsStyleAtItsPoint) {
    // Keeps only the alpha of each pixel, so two texts compare equal in shape whatever their
    // colours.
    auto coverage = [](std::vector<DWORD> p) {
        for (DWORD& v : p) v >>= 24;
        return p;
    };
    // The text drawn as the fitting of that very text into an 80 x 25 box places it; the level
    // in the same style at the same point.
    auto fitted = [](const char* text, COLORREF colour, const char* fitTo) {
        ITextRenderer* shared = GetEngineResourceManager()->GetTextRenderer();
        TextStyle saved{}, style{};
        // The renderer is shared with the scene, so its style is saved here and put back after
        // drawing; otherwise the scene's next text would come out in the test's style.
        shared->GetStyle(&saved);
        style = saved;
        std::string fit = fitTo;
        // The fitting may shorten the text in place and changes the style, so it works on copies.
        // The returned value packs both coordinates of the text's point.
        const std::uint64_t at = FitTextInBox(80, 25, &fit[0], &style, 0, 0, 0);
        // The expected text already fits, so fitting it must leave it as it is; if not, the case
        // itself is wrong.
        EXPECT_STREQ(fit.c_str(), fitTo);
        // Set after the fitting, which has filled in the rest of the style.
        style.color = colour;
        std::vector<DWORD> box(80 * 25, 0);
        shared->SetStyle(style);
        shared->DrawMarkupText(box.data(), 80, 25, FitPointX(at), FitPointY(at), text);
        shared->SetStyle(saved);
        return box;
    };
    // The name as the host gives it and the text expected in the box: short names stay, long ones
    // are cut at a whole character and end in two dots, and a tag's opening sign becomes
    // full-width.
    struct Case {
        const char* name;
        const char* drawn;
    } cases[] = {
        {"玩家0", "玩家0"},
        {"一二三四五六七八", "一二三四.."},
        // "丂" is 0x81 0x40: the cut at four bytes from the end would split one.
        {"丂丂丂丂丂丂c", "丂丂丂丂.."},
        {"<c=255>", "＜c=255>"},
    };
    host.levelNames[0] = "新手";
    for (const Case& c : cases) {
        host.names[0] = c.name;
        scene->OnPlayerChanged(0);
        CPlayerSeatCtrl* seat = scene->Seat(0);
        // The name's colour follows the ready state: its coverage is compared.
        const std::vector<DWORD> name = coverage(CanvasPixels(seat->NameBox()));
        // The 255 is an arbitrary colour here, as coverage drops it again.
        EXPECT_EQ(name, coverage(fitted(c.drawn, 255, c.drawn))) << c.name;
        // The level is compared in colour too. Its style and point come from fitting the name, not
        // the level, so they change with each case although the level stays the same.
        EXPECT_EQ(CanvasPixels(seat->SecondNameBox()), fitted("新手", 0xD0C939, c.drawn)) << c.name;
        // The ink keeps off the box's edges.
        for (int y = 0; y < 25; ++y) {
            for (int x : {0, 1, 78, 79}) EXPECT_EQ(name[y * 80 + x], 0u) << c.name << " " << x << "," << y;
        }
        // Makes sure there is real ink, so that an empty box cannot pass as a match.
        EXPECT_GT(std::count_if(name.begin(), name.end(), [](DWORD v) { return v != 0; }), 40) << c.name;
    }
}

TEST_F(SceneTest, StandAloneTheOwnHandIsDealtWithoutAServer) {
    host.standalone = true;
    host.table = TableBlock{};
    host.requests.clear();
    // The host was changed after SetUp had started a scene, so a new one is started to see the
    // stand-alone mode and the blank table from the beginning.
    StartScene();
    // 20 tiles, each id once, and the own turn of a running game.
    const ChairRecord& own = host.table.chairs[0];
    ASSERT_EQ(own.tileCount, 20);
    // A set keeps each id once, so a size of 20 means no tile was dealt twice. It is sorted, which
    // makes its first and last elements the lowest and highest id.
    std::set<int> hand(own.tiles, own.tiles + 20);
    EXPECT_EQ(hand.size(), 20u);
    EXPECT_GE(*hand.begin(), 0);
    EXPECT_LT(*hand.rbegin(), kTileCount);
    EXPECT_EQ(host.table.status, STATUS_RUNNING | STATUS_THROW);
    Run(60);
    ASSERT_TRUE(scene->StartButton()->IsVisible());

    // The start button sends nothing: the box, then the deal of that hand, face up.
    const std::size_t sent = host.requests.size();
    Send(210002);
    EXPECT_EQ(host.starts, 0);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back(), "123/15");
    Run(4000);
    EXPECT_EQ(host.requests.size(), sent);
    std::set<int> dealt;
    for (const TileModel& t : scene->Model().tiles) {
        if (t.chair == 0 && t.state == TILE_IN_HAND) dealt.insert(t.tile);
    }
    // The tiles on the screen's model must be the very hand written into the table block at the
    // start, in any order.
    EXPECT_EQ(dealt, hand);
}

TEST_F(SceneTest, TheStartButtonStartsOrShowsTheRefusal) {
    Run(60);
    Send(210002);
    EXPECT_EQ(host.starts, 1);
    Run(60);
    EXPECT_FALSE(scene->StartButton()->IsVisible());
    EXPECT_FALSE(scene->TimerRunning(kStartTimer));
    EXPECT_EQ(scene->Model().ready[0], 1);

    host.startSucceeds = 0;
    // The first start hid the button; the flag brings it back in the model so that a second,
    // refused start can be tried.
    scene->Model().startButton = true;
    Send(210002);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes.back(), "refused/30");
    EXPECT_TRUE(scene->StartButton()->IsVisible()) << "a refused start leaves the table as it was";
}

TEST_F(SceneTest, AnotherTableReloadsTheSeatsAndMarksOnlyItsReadyChairs) {
    scene->OnTableData();
    Run(3000);
    // Drops the requests of the first table, so the first one found below belongs to the reload.
    host.requests.clear();
    scene->ReloadAvatarAndVoice({1, 7, -1, 3});
    Run(60);
    CLongCardTableModel& m = scene->Model();
    EXPECT_EQ(m.ready[0], 0);
    EXPECT_EQ(m.ready[1], 1);
    EXPECT_EQ(m.ready[2], 0);
    EXPECT_TRUE(scene->Seat(1)->ReadyMark()->IsVisible() == 0) << "a deal still runs: no ready marks";
    ASSERT_FALSE(host.requests.empty());
    EXPECT_EQ(host.requests.front().subCode, GM_APPEARANCE);
    EXPECT_TRUE(scene->StartButton()->IsVisible());
    EXPECT_TRUE(scene->TimerRunning(kStartTimer));
    // The reload clears the dealt tiles of the old table; none may stay behind on the new one.
    for (const TileModel& t : m.tiles) EXPECT_EQ(t.state, TILE_FREE);
}

TEST_F(SceneTest, TheTableChangesOnlyInARoomThatAllowsItAndNotDuringADeal) {
    // Changing needs both room flags, no deal running and a room that does not start by itself.
    // Each case after the first breaks one of these conditions.
    struct Case {
        std::uint32_t room;
        std::int32_t status;
        int changes;
    } cases[] = {
        {ROOM_CHANGE_TABLE_A | ROOM_CHANGE_TABLE_B, 0, 1},
        {ROOM_CHANGE_TABLE_A, 0, 0},
        {ROOM_CHANGE_TABLE_A | ROOM_CHANGE_TABLE_B | ROOM_STARTS_BY_ITSELF, 0, 0},
        {ROOM_CHANGE_TABLE_A | ROOM_CHANGE_TABLE_B, STATUS_RUNNING, 0},
    };
    for (const Case& c : cases) {
        host.tableChanges = 0;
        host.roomType = c.room;
        host.table.status = c.status;
        // Asks for the change as the table's own message does; the host counts the changes that
        // really go through.
        Send(210046);
        EXPECT_EQ(host.tableChanges, c.changes) << std::hex << c.room << " " << c.status;
    }
}

TEST_F(SceneTest, ScreenshotsTakenTogetherAreEachKept) {
    Run(60);
    std::vector<std::string> names;
    // No pass runs between the three shots, so the test's clock stands still and the names must
    // differ by more than that time.
    for (int i = 0; i < 3; ++i) {
        // Each shot writes three lines, so with an empty chat the folder is at index 1 and the
        // file name at index 2.
        host.chat.clear();
        Send(210042);
        ASSERT_EQ(host.chat.size(), 3u);
        EXPECT_EQ(host.chat[1], "<e=l>file:///" + GetProgramFolder() + "temp/");
        const std::string& line = host.chat[2];  // "<c=8388608>NAME.jpg\r\n"
        // The colour tag ends at the first '>', index 10 in the sample line, so the name starts at
        // 11 and runs up to the extension.
        const std::size_t start = line.find('>') + 1, end = line.find(".jpg\r\n");
        ASSERT_NE(end, std::string::npos) << line;
        names.push_back(line.substr(start, end - start));
        EXPECT_EQ(names.back().rfind("mlkp_" + std::to_string(host.UserId()) + "_", 0), 0u) << names.back();
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
        const std::string path = GetProgramFolder() + "temp/" + names[i] + ".jpg";
        std::ifstream file(path, std::ios::binary);
        EXPECT_TRUE(file.good()) << path;
        // The file is closed before it is removed, as Windows does not delete a file that is still
        // open this way.
        file.close();
        std::remove(path.c_str());
    }
}

TEST_F(SceneTest, AnIdlePlayerIsSentAwayAfterThirtySeconds) {
    // 967 passes, 29.01 seconds: just before the limit. The 37 passes that follow bring the clock
    // to 30.12 seconds, just after it.
    Run(29 * 1000);
    EXPECT_EQ(host.sentAway, 0);
    Run(1100);
    EXPECT_EQ(host.sentAway, 1);
    // The count-down stops once it has run out, so the player is sent away a single time.
    EXPECT_FALSE(scene->TimerRunning(kStartTimer));
}

}  // namespace
