/*
 * Checks the entity kinds against expected values worked out by hand, on top of the EngineWorld
 * fixture. Entities come from the engine's own factory, get their payload through the kind's
 * methods, and are then inspected through their records or the fakes' logs. Most cases use the
 * fixture's fake resource manager, while the freed-image test installs a real one behind an
 * adapter and puts the fake back after each round. Freeing is tested by destroying an entity and
 * looking at what its free callback left behind.
 */
#include "engine/core/EntityKinds.h"
#include "engine/base/BlockPool.h"
#include "engine/base/EngineRandom.h"

#include "engine/core/testing/EngineWorld.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/TestResourcePlatform.h"
#include "tests/fixtures/PpsWriter.h"

#include <vector>

namespace {

class EntityKindsTest : public EngineWorld {
protected:
    // Goes through the factory and AsKind, so a kind built under the wrong type code shows up as
    // null. The entity has a size but no payload until the test calls Create or a similar method.
    template <typename Kind>
    Kind* Make(int w = 10, int h = 10) {
        return AsKind<Kind>(system.CreateResourceObject(Kind::kTypeCode, nullptr, 0, 0, w, h, 0, 1, 1, 1.0));
    }
};

// Covers pure red, the key colour itself, which must get alpha 0, and three different bytes that
// would reveal a wrong swap.
TEST_F(EntityKindsTest, ToArgb) {
    EXPECT_EQ(ToArgb(0x0000FF, 0xFF00FF), 0xFFFF0000u);
    EXPECT_EQ(ToArgb(0xFF00FF, 0xFF00FF), 0x00FF00FFu);
    EXPECT_EQ(ToArgb(0x123456, 0xFF00FF), 0xFF563412u);
}

TEST_F(EntityKindsTest, CanvasCreateClearAndRefusals) {
    CCanvasResource* c = Make<CCanvasResource>();
    ASSERT_EQ(c->Create(100, 40, 0, kEngineNoColor), 1);
    EXPECT_EQ(c->GetWidth(), 100);
    EXPECT_EQ(c->Record()->style.height, 20);
    EXPECT_STREQ(c->Record()->style.faceName, "宋体");
    // Base colour and key are both kEngineNoColor here, so the fill has to be 0 and not the key's
    // colour bits.
    for (int i = 0; i < 100 * 40; ++i) ASSERT_EQ(c->Record()->pixels[i], 0u);
    c->SetBaseColor(0x0000FF);
    EXPECT_EQ(c->Record()->pixels[123], 0xFFFF0000u);
    // 8193 is one past the limit, and the largest pair would need far more memory than a canvas
    // may take. Each refusal must leave no payload, and such an entity cannot be attached to a
    // layer.
    const int sizes[][2] = {{0, 10}, {-1, 10}, {10, 0}, {100000, 100000}, {8193, 1}};
    for (const auto& s : sizes) {
        CCanvasResource* bad = Make<CCanvasResource>();
        EXPECT_EQ(bad->Create(s[0], s[1], 0, 0), 0) << s[0] << "x" << s[1];
        EXPECT_EQ(bad->GetPayload(), nullptr);
        EXPECT_EQ(bad->AttachToLayer(renderer, 1), 0u);
    }
}

TEST_F(EntityKindsTest, CanvasPixelsBorderKeyAndScale) {
    CCanvasResource* c = Make<CCanvasResource>();
    c->Create(4, 3, 0, 0x000000);
    // Both points lie just outside the 4 x 3 canvas and must be ignored; a missing check would
    // write before the buffer or into the next row.
    c->SetPixel(-1, 0, 0xFFFFFF);
    c->SetPixel(4, 0, 0xFFFFFF);
    c->DrawBorder(0x00FF00);
    const DWORD* px = c->Record()->pixels;
    EXPECT_EQ(px[0], 0xFF00FF00u);
    EXPECT_EQ(px[5], 0xFF000000u);  // the inside stays
    EXPECT_EQ(px[11], 0xFF00FF00u);
    // Index 5 is (1, 1), the inside pixel checked above. Painting it in the key colour must leave
    // it with alpha 0.
    c->SetPixel(1, 1, kEngineNoColor);
    c->ApplyColorKey();
    EXPECT_EQ(px[5] >> 24, 0u);
    c->SetSize(8, 6);
    EXPECT_EQ(c->Record()->width, 8);
    EXPECT_EQ(c->GetPayload()->width, 8);
    EXPECT_EQ(c->GetWidth(), 4);  // the entity keeps its own size
    EXPECT_EQ(c->Record()->pixels[0], 0xFF00FF00u);
    // A width of 0 is refused, so the record keeps the 8 from the scaling before.
    c->SetSize(0, 5);
    EXPECT_EQ(c->Record()->width, 8);
}

TEST_F(EntityKindsTest, CanvasDrawsOnlyWhatMeetsIt) {
    resources.AddImage(9, "pic", 4, 4, 1);
    CCanvasResource* c = Make<CCanvasResource>();
    c->Create(20, 20, 0, 0);
    ImageRef ref{9, 0, 0, 4, 4, nullptr};
    // The corner (2, 3) with size 4 x 4 has its centre at (4, 5), as half of 4 rounded up is 2.
    c->DrawImage(2, 3, ref, 4, 4, 0, 1.0, kEngineNoColor);
    ASSERT_EQ(drawing.sprites.size(), 1u);
    EXPECT_EQ(drawing.sprites[0].viewX, 4);
    EXPECT_EQ(drawing.sprites[0].viewY, 5);
    c->DrawImage(100, 100, ref, 4, 4, 0, 1.0, kEngineNoColor);  // off the canvas
    // Both the half width and the sum are near the int limit. The centre must stay at the top of
    // the range; wrapping round to a negative value could bring the box back onto the canvas.
    c->DrawImage(2147483647, 0, ref, 2147483647, 4, 0, 1.0, kEngineNoColor);
    c->DrawImage(0, 0, ImageRef{}, 4, 4, 0, 1.0, kEngineNoColor);  // no image
    EXPECT_EQ(drawing.sprites.size(), 1u);
    c->DrawImageCentered(10, 10, ref, 0, 0, 30, 1.0, kEngineNoColor);  // 0 = the canvas's size
    ASSERT_EQ(drawing.sprites.size(), 2u);
    EXPECT_EQ(drawing.sprites[1].width, 20);
}

TEST_F(EntityKindsTest, PictureFrames) {
    resources.AddImage(5, "five", 8, 20, 5, {10, 20, 30, 40, 50});
    CPictureResource* p = Make<CPictureResource>(8, 20);
    // Without SetImage there is no record, and the frame methods must answer 0 instead of reading
    // through null.
    EXPECT_EQ(p->GetFrameCount(), 0);
    EXPECT_EQ(p->SetFrame(3), 0);
    p->SetImage(5, 0, 0, 8, 20, kEngineNoColor);
    EXPECT_EQ(p->GetFrameCount(), 5);
    // 7 wraps to frame 2 of 5, whose delay is 30 and whose source row is 2 x 20 = 40. GetImageRef
    // works out the same 40 by its own route.
    EXPECT_EQ(p->SetFrame(7), 30);
    EXPECT_EQ(p->GetFrame(), 2);
    EXPECT_EQ(p->Record()->sourceY, 40);
    ImageRef ref;
    EXPECT_EQ(p->GetImageRef(&ref)->sourceY, 40);
    // 6 wraps to frame 1. The range 1 to 3 adds 20 and 30, and an end of 5 is refused because it
    // equals the frame count.
    EXPECT_EQ(p->GetFrameDelay(6), 20);
    EXPECT_EQ(p->GetTotalDuration(), 150);
    EXPECT_EQ(p->GetDurationRange(1, 3), 50);
    EXPECT_EQ(p->GetDurationRange(1, 5), 0);
    EXPECT_EQ(p->NextFrame(), 40);
    EXPECT_EQ(p->GetFrame(), 3);
}

TEST_F(EntityKindsTest, PictureFrameAtTime) {
    resources.AddImage(6, nullptr, 4, 4, 3, {100, 100, 200});
    CPictureResource* p = Make<CPictureResource>();
    p->SetImage(6, 0, 0, 4, 4, kEngineNoColor);
    EXPECT_EQ(p->SetFrameAtTime(450), 0);  // 50 in the loop: frame 0, already shown
    // The loop is 400 long: 150 falls in frame 1, which covers 100 to 199, and 250 in frame 2,
    // which covers 200 to 399. The return value is the new frame's delay.
    EXPECT_EQ(p->SetFrameAtTime(150), 100);
    EXPECT_EQ(p->GetFrame(), 1);
    EXPECT_EQ(p->SetFrameAtTime(250), 200);
    EXPECT_EQ(p->GetFrame(), 2);
    EXPECT_EQ(p->SetFrameAtTime(0), 0);
    // Two zero delays make a loop of length 0, which has to be caught before the time is divided
    // by it.
    resources.AddImage(7, nullptr, 4, 4, 2, {0, 0});
    CPictureResource* still = Make<CPictureResource>();
    still->SetImage(7, 0, 0, 4, 4, kEngineNoColor);
    EXPECT_EQ(still->SetFrameAtTime(123), 0);
    EXPECT_EQ(still->GetFrame(), 0);

    // Delays from a file beyond the int range are held at its top.
    resources.AddImage(8, nullptr, 4, 4, 3, {0xFFFFFFFFu, 0x80000000u, 10});
    CPictureResource* slow = Make<CPictureResource>();
    slow->SetImage(8, 0, 0, 4, 4, kEngineNoColor);
    EXPECT_EQ(slow->SetFrame(1), 0x7FFFFFFF);
    EXPECT_EQ(slow->GetFrameDelay(0), 0x7FFFFFFF);
    EXPECT_EQ(slow->GetTotalDuration(), 0x7FFFFFFF);
    EXPECT_EQ(slow->GetDurationRange(0, 2), 0x7FFFFFFF);
    EXPECT_EQ(slow->SetFrameAtTime(5), 0x7FFFFFFF);  // back in frame 0's time
    EXPECT_EQ(slow->GetFrame(), 0);
}

namespace {

// The engine's services with pictures from a real resource manager.
class ManagerImages : public FakeResourceManager {
public:
    // Keeps a reference, so the manager must be declared before this object and outlive it.
    explicit ManagerImages(CResourceManager& manager) : m_manager(manager) {}
    void* GetResourceData(DWORD id) override { return m_manager.GetResourceData(id); }

private:
    CResourceManager& m_manager;
};

// A 32-bit .pps picture of 4 x 4 frames with the given delays.
std::vector<BYTE> AnimationPps(const std::vector<DWORD>& delays) {
    PpsPicture s;
    s.codec = 1;
    s.flags = 0x10;
    s.width = 4;
    s.height = 4;
    for (DWORD delay : delays) {
        PpsFrame f;
        // The delay doubles as the fill byte of its frame, so a test can tell from one pixel which
        // version of the file it sees.
        f.pixels.assign(4 * 4 * 4, static_cast<BYTE>(delay));
        f.delay = delay;
        s.frames.push_back(f);
    }
    return WritePps(s);
}

}  // namespace

// A picture reads its image through its id: whatever the manager frees (a file registered again,
// an unloaded entry, the full release), the picture never reads the freed record (ASan).
TEST_F(EntityKindsTest, PicturesNeverReadFreedImages) {
    enum Path { kRegisteredAgain, kUnloaded, kReleased };
    for (Path path : {kRegisteredAgain, kUnloaded, kReleased}) {
        ResourcePlatformScope platform;
        CResourceManager manager;
        manager.SetResourceFolder("c:\\game\\");
        manager.AddRef();
        ManagerImages images(manager);
        // Replaces the fixture's manager for one round. It is put back at the end of the round,
        // before the adapter goes out of scope and would leave a dangling pointer.
        SetEngineResourceManager(&images);
        platform.files.Put("c:\\game\\anim.pps", AnimationPps({40, 50}));
        const DWORD id = manager.RegisterFile("anim.pps", nullptr, ".imge", 1, 1);
        ASSERT_NE(id, 0u);
        CPictureResource* p = Make<CPictureResource>(4, 4);
        p->SetImage(id, 0, 0, 4, 4, kEngineNoColor);
        ASSERT_EQ(p->GetFrameCount(), 2) << path;
        ImageRef ref;
        switch (path) {
        case kRegisteredAgain:
            platform.files.Put("c:\\game\\anim.pps", AnimationPps({60, 70, 80}));
            // The file comes back under the same id, so the picture finds the new image without
            // another SetImage: three frames now, with the new delays.
            ASSERT_EQ(manager.RegisterFile("anim.pps", nullptr, ".imge", 0, 1), id);
            EXPECT_EQ(p->GetFrameCount(), 3);
            EXPECT_EQ(p->SetFrame(2), 80);
            EXPECT_EQ(p->GetFrameDelay(1), 70);
            // The reference points at the start of the image, so the byte is frame 0's 60 although
            // frame 2 is showing.
            EXPECT_EQ(p->GetImageRef(&ref)->pixels[0], 60);
            break;
        case kUnloaded:
            manager.UnloadById(id);
            EXPECT_EQ(p->GetFrameCount(), 2);  // loaded again on use
            EXPECT_EQ(p->NextFrame(), 50);
            EXPECT_EQ(p->GetTotalDuration(), 90);
            break;
        case kReleased:
            // After the full release the id finds nothing, so every query must fall back to 0 or
            // null.
            manager.ReleaseResources();
            EXPECT_EQ(manager.GetResourceCount(), 0);
            EXPECT_EQ(p->GetFrameCount(), 0);
            EXPECT_EQ(p->NextFrame(), 0);
            EXPECT_EQ(p->GetFrameDelay(1), 0);
            EXPECT_EQ(p->GetImageRef(&ref)->pixels, nullptr);
            break;
        }
        EXPECT_TRUE(platform.alerts.exitCodes.empty()) << path;
        system.DestroyEntity(p->GetId());
        SetEngineResourceManager(&resources);
    }
}

TEST_F(EntityKindsTest, SequenceRateRepeatAndZeroTotal) {
    // One play lasts 300, which at rate 2 takes 150 on the clock. The single repeat makes two
    // plays in all.
    SequenceFrame frames[] = {{1, 0, 0, 100}, {2, 10, 0, 200}};
    SequenceDef def{16, 16, frames, 2, 300, nullptr};
    SequenceState s{};
    s.definition = &def;
    s.rate = 2.0;
    s.flags = kSequenceRunning | kSequenceRewind;
    s.repeatsLeft = 1;
    s.active = 1;
    EXPECT_EQ(StepAnimationSequence(&s, 1000), 1);
    EXPECT_EQ(s.imageId, 1u);
    EXPECT_EQ(StepAnimationSequence(&s, 1060), 1);  // 120 ms scaled: the second frame
    EXPECT_EQ(s.imageId, 2u);
    // 160 on the clock counts as 320, so one play is used up: the start moves from 1000 to 1150,
    // 20 remains, and the first frame shows again.
    EXPECT_EQ(StepAnimationSequence(&s, 1160), 1);  // second play (the repeat)
    EXPECT_EQ(s.imageId, 1u);
    // 1310 is 160 past the new start, again 320, but no repeat is left. Because of kSequenceRewind
    // the end is reported as 1, so active and the running flag are what prove it ended.
    EXPECT_EQ(StepAnimationSequence(&s, 1310), 1);  // ended after two plays
    EXPECT_EQ(s.active, 0u);
    EXPECT_EQ(s.flags & kSequenceRunning, 0u);

    SequenceDef empty{16, 16, frames, 0, 0, nullptr};
    SequenceState z{};
    z.definition = &empty;
    z.rate = 1.0;
    z.flags = kSequenceRunning | kSequenceHold;
    EXPECT_EQ(StepAnimationSequence(&z, 5), 0);  // a zero total cannot loop for ever
    EXPECT_EQ(z.active, 0u);
}

// Global because the release callback is a plain function that receives nothing but the entry's
// value.
std::vector<int> g_released;
void Release(std::uintptr_t v) { g_released.push_back(static_cast<int>(v)); }

TEST_F(EntityKindsTest, CallbackListReleasesInOrder) {
    g_released.clear();
    CCallbackListResource* list = Make<CCallbackListResource>();
    // Allocated with new[] because releaseInput 1 makes Create delete it. The middle entry has no
    // callback, so its 8 must be missing from the result while 7 and 9 keep their order.
    auto* input = new CallbackEntry[3]{{0, 7, 0, Release}, {0, 8, 0, nullptr}, {0, 9, 0, Release}};
    ASSERT_EQ(list->Create(input, 3, 1), 1);
    system.DestroyEntity(list->GetId());
    EXPECT_EQ(g_released, (std::vector<int>{7, 9}));
}

TEST_F(EntityKindsTest, ParticlesAndPoolAndCopy) {
    ImageRes* image = resources.AddImage(3, nullptr, 4, 4, 1);
    // Index 5 is (1, 1) in the 4-wide image, a marked pixel to check the copied rows against.
    reinterpret_cast<DWORD*>(image->pixels)[5] = 0xFF112233u;
    CParticleBurstResource* burst = Make<CParticleBurstResource>();
    EXPECT_EQ(burst->Create(3, 10, 10, 4, 4), 0);  // nothing of it on the image
    EXPECT_EQ(burst->Create(3, 2, 2, 2147483647, 2147483647), 1);  // cut to the 2 x 2 corner
    EXPECT_EQ(static_cast<ParticleRecord*>(burst->GetPayload()->record)->width, 2);
    // Repeats Create on the same entity, so the earlier burst must be replaced. The cut gives a 3
    // x 3 copy starting at (0, 0), and the marked pixel moves from index 5 to 4 because rows are
    // now 3 wide.
    ASSERT_EQ(burst->Create(3, -1, -1, 4, 4), 1);  // cut on every side
    auto* record = static_cast<ParticleRecord*>(burst->GetPayload()->record);
    EXPECT_EQ(record->width, 3);
    EXPECT_EQ(record->pixels[0], 0u);
    EXPECT_EQ(record->pixels[1 * 3 + 1], 0xFF112233u);

    CSeededRandom random(3);
    // The seeded generator is a local object, so the engine's generator is reset right after the
    // spawn and no pointer to it remains.
    SetEngineRandom(&random);
    Particle* p = SpawnParticle();
    SetEngineRandom(nullptr);
    EXPECT_GE(p->dx, -5);
    EXPECT_LE(p->dx, 4);
    int alive = 0;
    while (StepParticle(p)) ++alive;
    // Life starts at 100 and the hundredth step returns 0, so the loop counts 99. That final step
    // set the opacity from a life of 1, hence 0.01.
    EXPECT_EQ(alive, 99);
    EXPECT_NEAR(p->opacity, 0.01, 1e-9);
    delete p;

    CItemPoolResource* pool = Make<CItemPoolResource>();
    pool->Create();
    EXPECT_EQ(static_cast<ItemPoolRecord*>(pool->GetPayload()->record)->pool->BlockSize(), 768);

    CResourceObject* source = Node();
    source->SetSize(30, 40);
    CCopyResource* copy = Make<CCopyResource>();
    // The source is itself a copy, which must be refused before any payload is made.
    EXPECT_EQ(copy->CopyFrom(copy, 1), 0);
    ASSERT_EQ(copy->CopyFrom(source, 1), 1);
    EXPECT_EQ(copy->GetWidth(), 30);
    EXPECT_EQ(static_cast<CopyRecord*>(copy->GetPayload()->record)->layerItemKey, source->GetLayerKey());
}

TEST_F(EntityKindsTest, SequenceOwningItsDefinitionReturnsItsBlocks) {
    SequenceFrame frames[2] = {};
    SequenceDef def{16, 16, frames, 2, 200, nullptr};
    // The order is part of the check: frames first, then the definition that holds their address.
    // The fake lists returned blocks in freedBlocks, which is why stack objects can stand for them
    // here.
    const std::vector<void*> both = {frames, &def};
    struct Case {
        DWORD flags;
        bool returnsBlocks;
    };
    for (Case c : {Case{kSequenceOwnsDefinition | kSequenceRunning, true}, Case{kSequenceRunning, false}}) {
        resources.freedBlocks.clear();
        // The state is on the heap because its payload has a record size other than 0, so
        // destroying the entity deletes it. The definition goes back only in the case with
        // kSequenceOwnsDefinition.
        auto* state = new SequenceState{};
        state->definition = &def;
        state->flags = c.flags;
        CSequenceResource* s = Make<CSequenceResource>();
        s->SetOwnedPayload(new ResourcePayload{kKindSequence, 0, sizeof(SequenceState), 16, 16, state, 0});
        // The state goes with the entity (record size not 0); the leak checker sees it otherwise.
        system.DestroyEntity(s->GetId());
        EXPECT_EQ(resources.freedBlocks, c.returnsBlocks ? both : std::vector<void*>{}) << c.flags;
    }
    // Record size 0: the blocks go back, the state stays its owner's.
    SequenceState kept{};
    kept.definition = &def;
    kept.flags = kSequenceOwnsDefinition;
    resources.freedBlocks.clear();
    // Here the state is a local variable. Size 0 has to keep FreeSequenceState from deleting it,
    // while the ownership flag alone still sends both blocks back.
    FreeSequenceState(&kept, 0);
    EXPECT_EQ(resources.freedBlocks, both);
}

}  // namespace
