/*
 * Drives entities against a fake renderer that keeps layer items in maps, so a case can compare an
 * entity's own state with what was pushed into its item. The fixture makes the entities, and a
 * case links some of them, changes the parent and reads the children back. Changes stay in the
 * entity until AttachToLayer has given it an item and UpdateResourceObject has run, so the cases
 * that read an item keep that order. Links take the child's id and layer key at link time, so both
 * must be set before AddChildObject where a case relies on them.
 */
#include "engine/core/ResourceObject.h"

#include "engine/resources/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ResourceObjectTest : public ::testing::Test {
protected:
    // Ids count up from 1 in creation order. The entities live on the heap, so returned references
    // and the raw pointers inside links stay valid when the vector grows.
    CResourceObject& Make(int x = 0, int y = 0, int w = 10, int h = 10, int z = 0) {
        objects_.push_back(std::make_unique<CResourceObject>());
        CResourceObject& e = *objects_.back();
        e.SetId(static_cast<DWORD>(objects_.size()));
        e.InitGeometry(nullptr, x, y, w, h, 0.0, z, 1, 1.0);
        return e;
    }
    FakeRenderer renderer_;
    // Declared after renderer_ and so destroyed before it: an attached entity holds a raw pointer
    // to the renderer.
    std::vector<std::unique_ptr<CResourceObject>> objects_;
};

TEST_F(ResourceObjectTest, UpdateWithoutLayerItemKeepsChangedFlag) {
    CResourceObject& e = Make();
    e.MoveBy(3, 4);
    // With no item there is nothing to push into, so the flag stays at 1 and the first update
    // after attaching does the geometry push. That is why geometryUpdates is 1 below, not 2.
    e.UpdateResourceObject();
    EXPECT_EQ(e.IsChanged(), 1);
    ASSERT_NE(e.AttachToLayer(&renderer_, 2), 0u);
    EXPECT_EQ(e.GetLayer(), 2);
    e.UpdateResourceObject();
    EXPECT_EQ(e.IsChanged(), 0);
    EXPECT_EQ(renderer_.geometryUpdates, 1);
    EXPECT_EQ(renderer_.Find(2, e.GetLayerKey())->snapshot.x, 3);
    e.SetAlpha(0.5);  // opacity alone goes through the plain update
    e.UpdateResourceObject();
    EXPECT_EQ(renderer_.updates, 1);
    EXPECT_EQ(renderer_.Find(2, e.GetLayerKey())->opacity, 0.5);
}

TEST_F(ResourceObjectTest, KindWithoutPayloadIsNotAttached) {
    CResourceObject picture(kKindPicture, FreeKindRecord);
    picture.InitGeometry(nullptr, 0, 0, 4, 4, 0, 0, 1, 1.0);
    EXPECT_EQ(picture.AttachToLayer(&renderer_, 1), 0u);
    EXPECT_EQ(picture.IsOnLayer(), 0);
    // The header and the record are both heap objects because the entity now owns them: freeing
    // passes the record to the free callback and then frees the header.
    picture.SetOwnedPayload(new ResourcePayload{kKindPicture, 0, sizeof(PictureRecord), 4, 4,
                                                NewKindRecord<PictureRecord>(), 0});
    EXPECT_NE(picture.AttachToLayer(&renderer_, 1), 0u);
    picture.Destroy();  // frees the payload and leaves the layer
    EXPECT_EQ(picture.GetPayload(), nullptr);
    EXPECT_EQ(renderer_.ItemCount(), 0u);
}

TEST_F(ResourceObjectTest, PropagationFollowsLinkFlagsThroughLevels) {
    CResourceObject& root = Make(0, 0, 10, 10, 5);
    CResourceObject& a = Make(10, 0, 4, 4, 6);
    CResourceObject& b = Make(20, 0, 4, 4, 7);
    root.AddChildObject(&a, kLinkMove | kLinkZOrder | kLinkSize);
    a.AddChildObject(&b, kLinkMove | kLinkAlpha);
    // Both links carry kLinkMove, so the step runs through two levels: a goes from 10 to 15 and b
    // from 20 to 25.
    root.MoveBy(5, -2);
    root.SetZOrder(8);       // +3 reaches a as a difference, not b
    root.SetSize(12, 10);    // +2 wide reaches a only
    root.SetAlpha(0.3);      // no alpha link from root
    EXPECT_EQ(a.GetX(), 15);
    EXPECT_EQ(b.GetX(), 25);
    EXPECT_EQ(b.GetY(), -2);
    EXPECT_EQ(a.GetZOrder(), 9);
    EXPECT_EQ(b.GetZOrder(), 7);
    EXPECT_EQ(a.GetWidth(), 6);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(a.GetAlpha(), 1.0);
    // The link from a to b does carry alpha, so this time the change arrives.
    a.SetAlpha(0.5);
    EXPECT_EQ(b.GetAlpha(), 0.5);
}

TEST_F(ResourceObjectTest, TurningTheParentTurnsChildrenAboutItsCentre) {
    CResourceObject& root = Make(0, 0);
    CResourceObject& child = Make(10, 0);
    CResourceObject& grand = Make(20, 0);
    root.AddChildObject(&child, kLinkAngle | kLinkMove);
    child.AddChildObject(&grand, kLinkAngle | kLinkMove);
    // The offset (10, 0) turns to (0, -10), which is upwards because y grows downwards. The
    // grandchild ends at (0, -20) with angle 90, so it was turned once about the root's centre:
    // the angle and move flags on both links must not apply the turn twice.
    root.SetAngle(90);
    EXPECT_EQ(root.GetAngle(), 90.0);
    EXPECT_EQ(child.GetX(), 0);
    EXPECT_EQ(child.GetY(), -10);
    EXPECT_EQ(child.GetAngle(), 90.0);
    EXPECT_EQ(grand.GetX(), 0);
    EXPECT_EQ(grand.GetY(), -20);
    EXPECT_EQ(grand.GetAngle(), 90.0);
    root.SetAngle(90);  // no difference, nothing moves
    EXPECT_EQ(child.GetY(), -10);
}

TEST_F(ResourceObjectTest, HideRemembersOnlyVisibleChildren) {
    CResourceObject& root = Make();
    CResourceObject& shown = Make();
    CResourceObject& hidden = Make();
    CResourceObject& always = Make();
    // Hidden before the root is, so the root's Hide finds nothing to remember for it and the
    // root's Show must leave it hidden.
    hidden.Hide();
    root.AddChildObject(&shown, kLinkHideVisible);
    root.AddChildObject(&hidden, kLinkHideVisible);
    root.AddChildObject(&always, kLinkShowHide);
    root.Hide();
    EXPECT_EQ(shown.IsVisible(), 0);
    EXPECT_EQ(always.IsVisible(), 0);
    // The link, not the child, holds the memory: Hide marks the link of a child it found visible,
    // and Show brings that child back and clears the mark.
    EXPECT_EQ(root.GetLink(0)->flags & kLinkWasHidden, kLinkWasHidden);
    EXPECT_EQ(root.GetLink(1)->flags & kLinkWasHidden, 0u);
    root.Show();
    EXPECT_EQ(shown.IsVisible(), 1);
    EXPECT_EQ(hidden.IsVisible(), 0);
    EXPECT_EQ(always.IsVisible(), 1);
    EXPECT_EQ(root.GetLink(0)->flags & kLinkWasHidden, 0u);
}

TEST_F(ResourceObjectTest, LinksGrowByTenAndKeepOrder) {
    CResourceObject& root = Make();
    for (int i = 0; i < 20; ++i) root.AddChildObject(&Make(), 0);
    // Capacity is reported in steps of ten, so 20 links fill it exactly and the 21st raises it to
    // 30.
    EXPECT_EQ(root.GetLinkCapacity(), 20);
    CResourceObject& last = Make();
    EXPECT_EQ(root.AddChildObject(&last, 0), 21);
    EXPECT_EQ(root.GetLinkCapacity(), 30);
    // The root took id 1, so link i holds id i + 2 as long as growing keeps the order.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(root.GetLink(i)->childId, static_cast<DWORD>(i + 2));
    EXPECT_EQ(root.GetChild(21), nullptr);
}

TEST_F(ResourceObjectTest, ReparentingClosesTheGap) {
    CResourceObject& p1 = Make();
    CResourceObject& p2 = Make();
    CResourceObject& a = Make();
    CResourceObject& b = Make();
    CResourceObject& c = Make();
    p1.AddChildObject(&a, 0);
    p1.AddChildObject(&b, 0);
    p1.AddChildObject(&c, 0);
    // A child has one parent, so linking b here first takes it out of p1. The result 1 is the link
    // count of p2. In p1, c moves from index 2 to index 1.
    EXPECT_EQ(p2.AddChildObject(&b, kLinkMove), 1);
    EXPECT_EQ(b.GetParent(), &p2);
    ASSERT_EQ(p1.GetLinkCount(), 2);
    EXPECT_EQ(p1.GetChild(0), &a);
    EXPECT_EQ(p1.GetChild(1), &c);
    EXPECT_EQ(p1.RemoveChildObject(999), 0);
}

TEST_F(ResourceObjectTest, RefusesCyclesAndNull) {
    CResourceObject& a = Make();
    CResourceObject& b = Make();
    CResourceObject& c = Make();
    a.AddChildObject(&b, kLinkMove);
    b.AddChildObject(&c, kLinkMove);
    EXPECT_EQ(a.AddChildObject(&a, kLinkMove), 0);
    // c already hangs below a through b, so this link would close a loop. A refusal must leave no
    // entry behind, hence the count of 0 for c.
    EXPECT_EQ(c.AddChildObject(&a, kLinkMove), 0);
    EXPECT_EQ(a.AddChildObject(nullptr, 0), 0);
    EXPECT_EQ(c.GetLinkCount(), 0);
    a.MoveBy(1, 1);  // would recurse for ever with a cycle
    EXPECT_EQ(c.GetX(), 1);
}

TEST_F(ResourceObjectTest, CheckedLinkSkipsAChildWhoseKeyWasReused) {
    CResourceObject& parent = Make();
    CResourceObject& child = Make();
    // Both go on the same layer before linking, because the check looks up the child's stored key
    // in the parent's layer and compares the owner found there with the child.
    parent.AttachToLayer(&renderer_, 3);
    child.AttachToLayer(&renderer_, 3);
    EXPECT_EQ(parent.AddChildObject(&child, kLinkChecked | kLinkMove), 1);
    // The child's item goes and a new owner takes its key.
    DWORD key = child.GetLayerKey();
    renderer_.layers[3][key].owner = 777;
    parent.MoveBy(4, 0);
    EXPECT_EQ(child.GetX(), 0);
    // A failed check skips the child but keeps the link, so restoring the owner is enough to make
    // it follow again. The missed step is not made up: the parent is at 8 and the child at 4.
    renderer_.layers[3][key].owner = child.GetId();
    parent.MoveBy(4, 0);
    EXPECT_EQ(child.GetX(), 4);
    // A child whose key does not belong to it in the parent's layer is refused.
    CResourceObject& stranger = Make();
    // The stranger was never attached, so its key is still 0, and the fake hands out keys from 1.
    EXPECT_EQ(parent.AddChildObject(&stranger, kLinkChecked), 0);
}

TEST_F(ResourceObjectTest, DestroyUnlinksBothWays) {
    CResourceObject& parent = Make();
    CResourceObject& e = Make();
    CResourceObject& child = Make();
    parent.AddChildObject(&e, 0);
    e.AddChildObject(&child, 0);
    e.AttachToLayer(&renderer_, 1);
    // Links and parents are raw pointers, so a destroyed entity in the middle of a chain must be
    // cut from both its parent and its child. The object itself stays in the fixture and can still
    // be read.
    e.Destroy();
    EXPECT_EQ(parent.GetLinkCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(e.IsOnLayer(), 0);
}

TEST_F(ResourceObjectTest, ScaleClipPickableAndReaders) {
    CResourceObject& e = Make(100, 50, 11, 7);
    // Half sizes are rounded up: (11 + 1) / 2 = 6 gives 94 and 106, and (7 + 1) / 2 = 4 gives 46
    // and 54. For an odd size the edges therefore lie one more than the size apart.
    EXPECT_EQ(e.GetLeft(), 94);
    EXPECT_EQ(e.GetRight(), 106);
    EXPECT_EQ(e.GetTop(), 46);
    EXPECT_EQ(e.GetBottom(), 54);
    e.AttachToLayer(&renderer_, 4);
    // Clears the changed flag, so the next check can show that scaling by 1 does not set it.
    e.UpdateResourceObject();
    e.ScaleBy(1.0, 1.0);
    EXPECT_EQ(e.IsChanged(), 0);
    e.ScaleBy(1.5, 0.5);
    // Fractions are dropped: 11 * 1.5 = 16.5 becomes 16 and 7 * 0.5 = 3.5 becomes 3.
    EXPECT_EQ(e.GetWidth(), 16);
    EXPECT_EQ(e.GetHeight(), 3);
    e.GrowBy(-100, 0);
    // 16 - 100 would be negative, and a size stops at 0.
    EXPECT_EQ(e.GetWidth(), 0);
    CResourceObject& child = Make();
    e.AddChildObject(&child, kLinkClip | kLinkPickable);
    RECT clip{1, 2, 3, 4};
    e.SetClipRect(clip);
    EXPECT_EQ(child.Geometry().clip.right, 3);
    EXPECT_EQ(child.Geometry().drawFlags & kDrawClip, kDrawClip);
    EXPECT_EQ(e.SetPickable(1), 1);
    EXPECT_EQ(renderer_.Find(4, e.GetLayerKey())->pickable, 1);
    EXPECT_EQ(child.GetPickable(), 1);
    // The fake sets this bit in the entity's geometry when it adds the item, and the size and clip
    // changes since then have kept it.
    EXPECT_EQ(e.IsInView(), 1);
}

TEST_F(ResourceObjectTest, ExtremeValuesSaturate) {
    CResourceObject& e = Make(2147483600, -2147483600, 2147483647, 10);
    // The sums would be 2147484600 and -2147484600, 953 and 952 past the ends of the int range, so
    // both coordinates stop at the ends.
    e.MoveBy(1000, -1000);
    EXPECT_EQ(e.GetX(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(e.GetY(), -2147483647 - 1);
    EXPECT_EQ(e.GetRight(), 2147483647);
    e.MoveTo(-2147483647 - 1, 0);
    e.GrowBy(2147483647, 0);
    EXPECT_EQ(e.GetWidth(), 2147483647);
    e.SetSize(-2147483647 - 1, 5);
    EXPECT_EQ(e.GetWidth(), 0);
    e.ScaleBy(1e300, 1.0);
    e.SetZOrder(2147483647);
    e.ShiftZOrder(5);
    EXPECT_EQ(e.GetZOrder(), 2147483647);
    CResourceObject& child = Make(2147483647, 0);
    // The centres are 4294967295 apart, more than an int can hold, so the turn has to be worked
    // out in a wider type. Only the sign of the result is checked.
    e.AddChildObject(&child, kLinkAngle);
    e.SetAngle(180);  // the turn would take the child far past the int range: no overflow
    EXPECT_LT(child.GetX(), 0);
    EXPECT_EQ(RoundHalfAway(1e300), 2147483647);
    // Half the diagonal of that square is about 1518500249.3, and the expected radius is the next
    // whole number up.
    EXPECT_EQ(static_cast<int>(SpriteRadius(2147483647, 2147483647)), 1518500250);
}

TEST_F(ResourceObjectTest, RemoveAllChildrenKeepsTheArray) {
    CResourceObject& root = Make();
    std::vector<CResourceObject*> children;
    for (int i = 0; i < 12; ++i) {
        children.push_back(&Make());
        root.AddChildObject(children.back(), kLinkMove);
    }
    ASSERT_EQ(root.GetLinkCapacity(), 20);
    root.RemoveAllChildren();
    EXPECT_EQ(root.GetLinkCount(), 0);
    EXPECT_EQ(root.GetLinkCapacity(), 20);
    // With the links gone the move must reach no former child, and each must have lost its parent
    // pointer.
    root.MoveBy(5, 0);
    for (CResourceObject* c : children) {
        EXPECT_EQ(c->GetParent(), nullptr);
        EXPECT_EQ(c->GetX(), 0);
    }
    EXPECT_EQ(root.AddChildObject(children[3], 0), 1);
    EXPECT_EQ(root.GetLinkCapacity(), 20);
}

// One step of a sequence: `set` picks SetLinkFlags or ClearLinkFlags, and `result` is the whole
// flag word expected afterwards.
struct LinkBitsStep {
    bool set;
    DWORD bits;
    DWORD result;
};

TEST_F(ResourceObjectTest, LinkFlagsAreSetAndClearedPerChild) {
    CResourceObject& root = Make();
    CResourceObject& a = Make(10, 0);
    CResourceObject& b = Make(20, 0);
    root.AddChildObject(&a, kLinkAlpha);
    root.AddChildObject(&b, kLinkAlpha);
    // The steps build on each other, so their order matters. Clearing kLinkSize, which is not set
    // at that point, changes nothing.
    const LinkBitsStep steps[] = {
        {true, kLinkMove, kLinkAlpha | kLinkMove},
        {true, kLinkMove | kLinkZOrder, kLinkAlpha | kLinkMove | kLinkZOrder},
        {false, kLinkAlpha, kLinkMove | kLinkZOrder},
        {false, kLinkSize, kLinkMove | kLinkZOrder},
        {false, kLinkMove | kLinkZOrder, 0},
        {true, kLinkMove, kLinkMove},
    };
    for (const LinkBitsStep& s : steps) {
        DWORD got = s.set ? root.SetLinkFlags(a.GetId(), s.bits) : root.ClearLinkFlags(a.GetId(), s.bits);
        EXPECT_EQ(got, s.result) << (s.set ? "set " : "clear ") << s.bits;
        EXPECT_EQ(root.GetLink(0)->flags, s.result);
    }
    EXPECT_EQ(root.GetLink(1)->flags, DWORD{kLinkAlpha});
    // An unknown child id gives 0, the same value as clearing a link's last bit, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(root.SetLinkFlags(999, kLinkMove), 0u);
    EXPECT_EQ(root.ClearLinkFlags(999, kLinkMove), 0u);
    root.MoveBy(1, 0);  // the new flags drive the propagation
    EXPECT_EQ(a.GetX(), 11);
    EXPECT_EQ(b.GetX(), 20);
}

TEST_F(ResourceObjectTest, DrawFlagsReplaceTheWord) {
    struct Case {
        DWORD flags;
        int inView;
    };
    // The entity counts as in view only while the kDrawInView bits are in the word; other bits
    // alone do not make it so.
    const Case cases[] = {{kDrawInView, 1}, {0x10, 0}, {0x10000000, 0}, {kDrawInView | kDrawSmooth, 1}, {0, 0}};
    CResourceObject& e = Make();
    ASSERT_NE(e.AttachToLayer(&renderer_, 2), 0u);
    e.SetClipRect(RECT{0, 0, 5, 5});  // the clip bit, which a replacement drops
    for (const Case& c : cases) {
        // Resets the changed flag first, so the 1 seen after SetDrawFlags comes from that call and
        // not from an earlier change.
        e.UpdateResourceObject();
        e.SetDrawFlags(c.flags);
        EXPECT_EQ(e.IsChanged(), 1);
        EXPECT_EQ(e.Geometry().drawFlags, c.flags);
        EXPECT_EQ(e.IsInView(), c.inView) << c.flags;
        e.UpdateResourceObject();
        EXPECT_EQ(renderer_.Find(2, e.GetLayerKey())->snapshot.drawFlags, c.flags);
    }
}

TEST_F(ResourceObjectTest, ScreenToLayerUsesTheEntitysLayer) {
    renderer_.layerOffset[1] = POINT{100, -50};
    renderer_.layerOffset[3] = POINT{7, 9};
    CResourceObject& one = Make();
    CResourceObject& three = Make();
    CResourceObject& none = Make();
    one.AttachToLayer(&renderer_, 1);
    three.AttachToLayer(&renderer_, 3);
    struct Case {
        CResourceObject* entity;
        POINT expected;
    };
    // The point (5, 6) is expected to shift by the offset of the entity's own layer: 5 + 100 and 6
    // - 50 give (105, -44) on layer 1. An entity on no layer is expected to give the point back
    // unchanged.
    const Case cases[] = {{&one, {105, -44}}, {&three, {12, 15}}, {&none, {5, 6}}};
    for (const Case& c : cases) {
        POINT p = c.entity->ScreenToLayer(5, 6);
        EXPECT_EQ(p.x, c.expected.x) << c.entity->GetId();
        EXPECT_EQ(p.y, c.expected.y) << c.entity->GetId();
    }
}

}  // namespace
