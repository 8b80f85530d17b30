/*
 * Drives a core object's creators and forwarders inside a small engine world and checks what
 * reaches the entity system, the resources and the controls. Creators only queue Applies, so the
 * tests call ActivatePending before FindActiveApply can see them. Resource calls are checked
 * through the text lines collected in resources.registered, usually by a prefix so that the rest
 * of the line may vary. Messages are checked through the codes that a recording object has
 * received, either at once or after the queue is drained.
 */
#include "engine/core/EngineObject.h"

#include "engine/base/EngineFiles.h"
#include "utility/base/NameHash.h"
#include "engine/core/EntityKinds.h"
#include "engine/core/testing/EngineWorld.h"

#include <cmath>
#include <cstdint>

namespace {

using EngineObjectTest = EngineWorld;

TEST_F(EngineObjectTest, IdentityAndEventIds) {
    // An object built directly, outside the fixture's system, answers 0 for its control and for a
    // new Event instead of failing.
    CCoreObject bare;
    EXPECT_EQ(bare.GetControlId(), 0u);
    EXPECT_EQ(bare.BeginEvent(), 0u);
    DWORD e = core->BeginEvent();
    EXPECT_NE(e, 0u);
    EXPECT_TRUE(system.HasEvent(e));  // the record exists at once, before any pass
    // Events and sequences draw their ids from one counter, so the next sequence id follows the
    // Event's id directly.
    EXPECT_EQ(core->NewSequenceId(), e + 1);
}

TEST_F(EngineObjectTest, CreatorsFillTheirParameters) {
    CResourceObject* e = Node();
    // Fractions are stored in hundredths: 0.1 becomes 10 and 0.5 becomes 50.
    DWORD fade = core->ApplyFade(e, 0.1, 0.5, 0, 0, 0, nullptr, 0, 0);
    // -0.0333 gives -3.33 in hundredths and is stored as -3. The 1 near the end is what sets
    // kApplyDestroyTarget.
    DWORD slow = core->ApplyFade(e, -0.0333, 0.0, 0, 0, 0, nullptr, 1, 0);
    system.ActivatePending();
    ASSERT_NE(system.FindActiveApply(fade), nullptr);
    EXPECT_EQ(system.FindActiveApply(fade)->params.param1, 10);
    EXPECT_EQ(system.FindActiveApply(fade)->params.param2, 50);
    EXPECT_EQ(system.FindActiveApply(fade)->params.interval, 30u);  // 0 = the frame interval
    EXPECT_EQ(system.FindActiveApply(slow)->params.param1, -3);
    EXPECT_EQ(system.FindActiveApply(slow)->flags & kApplyDestroyTarget, kApplyDestroyTarget);
    // 2.5 is stored as 250, and the explicit 40 replaces the default interval of 30.
    DWORD move = core->ApplyMove(e, 0, 5, 6, 2.5, 40, 3, nullptr, 0);
    system.ActivatePending();
    const ApplyRecord* m = system.FindActiveApply(move);
    EXPECT_EQ(m->params.param1, 250);
    EXPECT_EQ(m->params.targetX, 5);
    EXPECT_EQ(m->params.interval, 40u);
    EXPECT_EQ(m->level, 2u);
    // The starting size 40 by 30 reaches the entity inside the call, so the width is readable with
    // no ActivatePending in between.
    core->ApplyResize(e, 40, 30, 10, 10, -5, -5, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(e->GetWidth(), 40);  // set at once
}

TEST_F(EngineObjectTest, CreatorsRefuseNullAndHoldExtremeNumbers) {
    // A null target must give id 0 and also leave the queue empty, which the pending count below
    // checks.
    const DWORD refused[] = {
        core->ApplyMove(nullptr, 0, 1, 1, 1.0, 0, 0, nullptr, 0),
        core->ApplyAnimate(nullptr, 0, 1, 0, 0, 0, nullptr, 0),
        core->ApplyDestroy(nullptr, 0, 0, 0, nullptr),
        core->ApplyShow(nullptr, 1, 0, 0, 0, nullptr, 0),
        core->ApplyFade(nullptr, 0.1, 1.0, 0, 0, 0, nullptr, 0, 0),
        core->ApplyResize(nullptr, 1, 1, 2, 2, 1, 1, 0, 0, 0, nullptr, 0),
    };
    for (DWORD id : refused) EXPECT_EQ(id, 0u);
    EXPECT_EQ(system.GetPendingCount(), 0);

    CResourceObject* e = Node();
    // Times 100 these values no longer fit 32 bits, so they are held at the nearest limit instead
    // of wrapping. NaN has no nearest limit and becomes 0.
    DWORD fast = core->ApplyMove(e, 0, 1, 1, 1e12, 0, 0, nullptr, 0);
    DWORD back = core->ApplyMove(e, 0, 1, 1, -1e12, 0, 0, nullptr, 0);
    DWORD nan = core->ApplyFade(e, std::nan(""), 1e300, 0, 0, 0, nullptr, 0, 0);
    system.ActivatePending();
    EXPECT_EQ(system.FindActiveApply(fast)->params.param1, INT32_MAX);
    EXPECT_EQ(system.FindActiveApply(back)->params.param1, INT32_MIN);
    EXPECT_EQ(system.FindActiveApply(nan)->params.param1, 0);
    EXPECT_EQ(system.FindActiveApply(nan)->params.param2, INT32_MAX);
}

TEST_F(EngineObjectTest, AnimateModesAndDuration) {
    // Four frames of 100 make one loop of 400, the base of both durations below.
    resources.AddImage(21, "walk", 8, 8, 4, {100, 100, 100, 100});
    CPictureResource* p = core->CreatePicture(2, 0, 0, 21, 0, 0, 0, 0, 0, "walk", kEngineNoColor);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetWidth(), 8);  // the image's size for 0
    EXPECT_EQ(p->IsVisible(), 0);  // created hidden
    EXPECT_EQ(core->ApplyAnimate(p, 4, 1, 0, 0, 0, nullptr, 0), 0u);
    // A count of 2 gives 2 x 2 x 400 = 1600. The next call has count 1 and starts at frame 2, so
    // it gives 1 x 1 x 400 less 2 x 100, which is 200.
    DWORD id = core->ApplyAnimate(p, 0, 2, 0, 0, 0, nullptr, 0);
    DWORD later = core->ApplyAnimate(p, 0, 1, 2, 0, 0, nullptr, 0);
    system.ActivatePending();
    EXPECT_EQ(system.FindActiveApply(id)->params.duration, 1600u);  // count x count x loop
    EXPECT_EQ(system.FindActiveApply(later)->params.duration, 200u);  // 400 - the two frames before
}

TEST_F(EngineObjectTest, ImageFramesWrapAndUnknownIsZero) {
    resources.AddImage(31, "four", 10, 20, 4);
    ImageRef ref;
    // Frame 7 of 4 wraps to frame 3. Frames are stacked downwards, each 20 high, so the source row
    // is 3 x 20 = 60.
    EXPECT_EQ(core->GetImageFrameById(&ref, 31, 7)->sourceY, 60);
    EXPECT_EQ(ref.height, 20);
    EXPECT_EQ(core->GetImageFrame(&ref, "four", 1)->sourceY, 20);
    EXPECT_EQ(ref.imageId, 31u);
    // An unknown name must overwrite the reused ref, or the image found just before would still be
    // drawn.
    core->GetImageFrame(&ref, "none", 1);
    EXPECT_EQ(ref.imageId, 0u);
    EXPECT_EQ(ref.pixels, nullptr);
}

TEST_F(EngineObjectTest, RegisterImageAppliesTheKeyColour) {
    ImageRes* image = resources.AddImage(41, "keyed", 2, 1, 1);
    // A pixel is four bytes in the order blue, green, red, alpha, while RGB() takes red first.
    BYTE* px = image->pixels;
    // Pixel 0 is the key colour (red 0x10, green 0x20, blue 0x30), pixel 1 another colour.
    px[0] = 0x30, px[1] = 0x20, px[2] = 0x10, px[3] = 0x80;
    px[4] = 1, px[5] = 2, px[6] = 3, px[7] = 0;
    EXPECT_EQ(core->RegisterImage("keyed.png", 1, "keyed", RGB(0x10, 0x20, 0x30), 0), 41u);
    // The old alpha values do not count: the key pixel goes from 0x80 to 0 and the other one from
    // 0 to 255.
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[7], 255);
    EXPECT_EQ(image->flags & (kImageTransparent | kImageAlpha), DWORD{kImageTransparent | kImageAlpha});
    EXPECT_EQ(resources.registered.back().substr(0, 25), "keyed.png|keyed|.imge|01|");
}

std::vector<std::string> ListSome(const std::string&) { return {"a.pps", "B.PPS", "notes.txt", "xpps"}; }

TEST_F(EngineObjectTest, LoadImageFolderRestoresTheFolder) {
    SetFolderLister(ListSome);
    std::string before = resources.folder;
    EXPECT_EQ(core->LoadImageFolder("pics", 1), 3);
    // The lister is shared state, so it is put back before the assertions: a failed ASSERT leaves
    // the test at once and later tests would still get the false listing.
    SetFolderLister(nullptr);
    EXPECT_EQ(resources.folder, before);
    ASSERT_EQ(resources.registered.size(), 3u);
    // The upper-case extension of B.PPS is registered in lower case, while the base name keeps its
    // case.
    EXPECT_EQ(resources.registered[1].substr(0, 7), "B.pps||");
    EXPECT_NE(resources.registered[0].find(GetProgramFolder() + "pics"), std::string::npos);
    EXPECT_EQ(core->LoadImageFolder("missing", 1), 0);
    EXPECT_EQ(resources.folder, before);
}

TEST_F(EngineObjectTest, PackAndScriptForwarding) {
    EXPECT_EQ(core->LoadPack("a.rqr", 1, ".pps"), 3);
    // The extension travels as its hash, not as text. A null extension is passed on as 0, as the
    // next call shows.
    EXPECT_EQ(resources.registered.back(), "pack:a.rqr|" + std::to_string(RSHash(".pps")) + "|1");
    core->LoadPack("b.rqr", 0, nullptr);
    EXPECT_EQ(resources.registered.back(), "pack:b.rqr|0|0");
    core->RegisterScript("table.rqs", 1, 0);
    EXPECT_EQ(resources.registered.back().substr(0, 22), "table.rqs||.script|10|");
}

TEST_F(EngineObjectTest, ReleaseDeletesControlOwnerAndBoundEntity) {
    auto* button = CreateEngineObject(system, new RecordingObject);
    CResourceObject* e = Node();
    system.BindControl(button->GetControlRecord(), e, kControlDestroysEntity);
    // Both ids are read before Release, which deletes the button, so it must not be touched
    // afterwards.
    DWORD entity = e->GetId(), control = button->GetControlId();
    int objects = system.GetCoreObjectCount();
    EXPECT_EQ(button->Release(), 1);
    EXPECT_EQ(system.FindObject(entity), nullptr);
    EXPECT_EQ(system.FindControl(control), nullptr);
    EXPECT_EQ(system.GetCoreObjectCount(), objects - 1);
}

TEST_F(EngineObjectTest, CanvasCreatorsShareTheTextRenderer) {
    FakeTextRenderer text;
    text.style.height = 33;
    text.style.color = 0x123456;
    // The resources keep a plain pointer to this local renderer, so it has to be set back to null
    // before the test ends.
    resources.textRenderer = &text;
    CCanvasResource* c = core->CreateCanvas(4, 10, 10, 30, 20, 0x00FF00);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLayer(), 4);
    EXPECT_EQ(c->Record()->textRenderer, &text);
    // The canvas draws and measures in its own style (half its height by default, then its own
    // colour and font) and gives the shared renderer its style back.
    c->DrawText(2, 3, "ab");
    c->SetTextColor(0x00FF);
    c->SetFont(12, 700, "黑体");
    c->DrawText(0, 0, "c");
    ASSERT_EQ(text.drawn.size(), 2u);
    // The canvas is 20 high and no font is set yet, so the text height is 20 / 2 = 10.
    EXPECT_EQ(text.drawn[0].height, 10);
    EXPECT_EQ(text.drawn[0].x, 2);
    EXPECT_EQ(text.drawn[0].markup, "ab");
    EXPECT_EQ(text.drawn[1].height, 12);
    EXPECT_EQ(text.drawn[1].color, COLORREF{0x00FF});
    EXPECT_EQ(text.style.height, 33);
    EXPECT_EQ(text.style.color, COLORREF{0x123456});
    c->FitToText("abcde");
    EXPECT_EQ(c->Record()->width, 40);
    EXPECT_EQ(c->Record()->height, 12);
    c->FitToText("");  // nothing to fit: the size stays
    EXPECT_EQ(c->Record()->width, 40);
    resources.textRenderer = nullptr;
    int entities = system.GetEntityCount();
    // With width 0 and no text renderer the creator returns null, and the entity count shows that
    // no half-made entity stays registered.
    EXPECT_EQ(core->CreateCanvas(4, 0, 0, 0, 20, 0), nullptr);
    EXPECT_EQ(system.GetEntityCount(), entities);  // the refused canvas leaves nothing behind
    CResourceObject* node = core->CreateNodeObject(1, "n");
    EXPECT_EQ(node->IsOnLayer(), 1);
    EXPECT_EQ(core->AttachChild(node, c, kLinkMove), 1);
}

TEST_F(EngineObjectTest, ViewAndResourceForwarding) {
    renderer->InitScreen(nullptr, 1024, 768);
    EXPECT_EQ(core->GetScreenWidth(), 1024);
    EXPECT_EQ(core->GetScreenHeight(), 768);
    core->SetViewCenter(100, 200);
    ViewRect v;
    EXPECT_EQ(core->GetViewRect(&v)->centerX, 100);
    EXPECT_EQ(core->GetResourceManager(), &resources);
    resources.AddImage(51, "known", 4, 4, 1);
    // With no name given, the name is taken from the path without folder and extension, here
    // "known".
    EXPECT_EQ(core->FindOrRegisterImage("dir\\known.pps", nullptr, 0, 1), 51u);
    EXPECT_TRUE(resources.registered.empty());  // found by the file's base name
    core->FindOrRegisterImage("dir\\other.pps", nullptr, 0, 0);
    EXPECT_EQ(resources.registered.back().substr(0, 29), "dir\\other.pps|other|.imge|01|");
    EXPECT_EQ(core->RegisterCursor("c\\hand.cur", "", 1), 1);
    EXPECT_EQ(core->RegisterPalette("p.quad", 1), 1);
    CResourceObject* e = Node();
    CControlRecord* c = system.ApplyControl(e->GetId(), 0);
    // The stored code is the event number plus the offset: 3 + 100 = 103.
    EXPECT_EQ(c->SetEventHandlerOffset(3, 100, 0, nullptr), 0);
    EXPECT_EQ(c->GetEventHandler(3)->code, 103);
    // Clear undoes the binding on the entity's side too: its control id and its pickable state go
    // back to 0.
    c->Clear();
    EXPECT_EQ(e->GetControlId(), 0u);
    EXPECT_EQ(e->GetPickable(), 0);
    EXPECT_EQ(c->GetEventHandler(3)->code, 103);  // the table stays
    EXPECT_EQ(system.RemoveChildEntity(99999, 1), 0);
}

TEST_F(EngineObjectTest, MessagesToParentAndControls) {
    auto* parent = CreateEngineObject(system, new RecordingObject);
    auto* child = CreateEngineObject(system, new RecordingObject);
    // Without a parent there is no receiver and the result is 0. The same call succeeds once the
    // controls are linked.
    EXPECT_EQ(child->SendToParent(5, nullptr), 0);
    system.AddChildControl(parent->GetControlId(), child->GetControlId());
    EXPECT_EQ(child->SendToParent(5, nullptr), 1);
    EXPECT_EQ(parent->codes, std::vector<int>{5});
    EXPECT_EQ(child->SendToControl(6, nullptr, parent->GetControlId(), 1), 1);  // queued
    EXPECT_EQ(parent->codes.size(), 1u);
    // A dispatched record is handled at once and so overtakes the queued 6, which only appears
    // when the queue is drained.
    EngineMessage m{7, nullptr, parent->GetControlId()};
    EXPECT_EQ(child->DispatchMessageRecord(&m, 0), 1);
    EXPECT_EQ(child->DispatchMessageRecord(nullptr, 0), 0);
    EXPECT_EQ(parent->codes.back(), 7);
    EXPECT_EQ(Drain(), std::vector<int>{6});
}

}  // namespace
