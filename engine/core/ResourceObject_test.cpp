#include "engine/core/ResourceObject.h"

#include "engine/core/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ResourceObjectTest : public ::testing::Test {
protected:
    CResourceObject& Make(int x = 0, int y = 0, int w = 10, int h = 10, int z = 0) {
        objects_.push_back(std::make_unique<CResourceObject>());
        CResourceObject& e = *objects_.back();
        e.SetId(static_cast<DWORD>(objects_.size()));
        e.InitGeometry(nullptr, x, y, w, h, 0.0, z, 1, 1.0);
        return e;
    }
    FakeRenderer renderer_;
    std::vector<std::unique_ptr<CResourceObject>> objects_;
};

TEST_F(ResourceObjectTest, UpdateWithoutLayerItemKeepsChangedFlag) {
    CResourceObject& e = Make();
    e.MoveBy(3, 4);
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
    a.SetAlpha(0.5);
    EXPECT_EQ(b.GetAlpha(), 0.5);
}

TEST_F(ResourceObjectTest, TurningTheParentTurnsChildrenAboutItsCentre) {
    CResourceObject& root = Make(0, 0);
    CResourceObject& child = Make(10, 0);
    CResourceObject& grand = Make(20, 0);
    root.AddChildObject(&child, kLinkAngle | kLinkMove);
    child.AddChildObject(&grand, kLinkAngle | kLinkMove);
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
    hidden.Hide();
    root.AddChildObject(&shown, kLinkHideVisible);
    root.AddChildObject(&hidden, kLinkHideVisible);
    root.AddChildObject(&always, kLinkShowHide);
    root.Hide();
    EXPECT_EQ(shown.IsVisible(), 0);
    EXPECT_EQ(always.IsVisible(), 0);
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
    EXPECT_EQ(root.GetLinkCapacity(), 20);
    CResourceObject& last = Make();
    EXPECT_EQ(root.AddChildObject(&last, 0), 21);
    EXPECT_EQ(root.GetLinkCapacity(), 30);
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
    EXPECT_EQ(c.AddChildObject(&a, kLinkMove), 0);
    EXPECT_EQ(a.AddChildObject(nullptr, 0), 0);
    EXPECT_EQ(c.GetLinkCount(), 0);
    a.MoveBy(1, 1);  // would recurse for ever with a cycle
    EXPECT_EQ(c.GetX(), 1);
}

TEST_F(ResourceObjectTest, CheckedLinkSkipsAChildWhoseKeyWasReused) {
    CResourceObject& parent = Make();
    CResourceObject& child = Make();
    parent.AttachToLayer(&renderer_, 3);
    child.AttachToLayer(&renderer_, 3);
    EXPECT_EQ(parent.AddChildObject(&child, kLinkChecked | kLinkMove), 1);
    // The child's item goes and a new owner takes its key.
    DWORD key = child.GetLayerKey();
    renderer_.layers[3][key].owner = 777;
    parent.MoveBy(4, 0);
    EXPECT_EQ(child.GetX(), 0);
    renderer_.layers[3][key].owner = child.GetId();
    parent.MoveBy(4, 0);
    EXPECT_EQ(child.GetX(), 4);
    // A child whose key does not belong to it in the parent's layer is refused.
    CResourceObject& stranger = Make();
    EXPECT_EQ(parent.AddChildObject(&stranger, kLinkChecked), 0);
}

TEST_F(ResourceObjectTest, DestroyUnlinksBothWays) {
    CResourceObject& parent = Make();
    CResourceObject& e = Make();
    CResourceObject& child = Make();
    parent.AddChildObject(&e, 0);
    e.AddChildObject(&child, 0);
    e.AttachToLayer(&renderer_, 1);
    e.Destroy();
    EXPECT_EQ(parent.GetLinkCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(e.IsOnLayer(), 0);
}

TEST_F(ResourceObjectTest, ScaleClipPickableAndReaders) {
    CResourceObject& e = Make(100, 50, 11, 7);
    EXPECT_EQ(e.GetLeft(), 94);
    EXPECT_EQ(e.GetRight(), 106);
    EXPECT_EQ(e.GetTop(), 46);
    EXPECT_EQ(e.GetBottom(), 54);
    e.AttachToLayer(&renderer_, 4);
    e.UpdateResourceObject();
    e.ScaleBy(1.0, 1.0);
    EXPECT_EQ(e.IsChanged(), 0);
    e.ScaleBy(1.5, 0.5);
    EXPECT_EQ(e.GetWidth(), 16);
    EXPECT_EQ(e.GetHeight(), 3);
    e.GrowBy(-100, 0);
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
    EXPECT_EQ(e.IsInView(), 1);
}

TEST_F(ResourceObjectTest, ExtremeValuesSaturate) {
    CResourceObject& e = Make(2147483600, -2147483600, 2147483647, 10);
    e.MoveBy(1000, -1000);
    EXPECT_EQ(e.GetX(), 2147483647);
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
    e.AddChildObject(&child, kLinkAngle);
    e.SetAngle(180);  // the turn would take the child far past the int range: no overflow
    EXPECT_LT(child.GetX(), 0);
    EXPECT_EQ(RoundHalfAway(1e300), 2147483647);
    EXPECT_EQ(static_cast<int>(SpriteRadius(2147483647, 2147483647)), 1518500250);
}

}  // namespace
