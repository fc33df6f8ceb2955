// View reset: a pooled view returns to the state it had when created, skipping empty, repeated
// and destroyed entries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/ui/ResetSceneObject.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;

// A view whose reset lists a badge (shown), a panel (at (10, 0, 0)), an image (red), a canvas
// group (alpha 0.5), a button (interactable) and a probe behaviour (enabled), each list with an
// empty entry and a repeat, and a horizontal scroll.
class ResetSceneObjectTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject* canvas = MakeCanvas();
        view = MakeRect("View", canvas, 0, 0, 100, 100);
        // The view stays inactive while the lists are filled. Activating it at the end of SetUp is
        // what lets the snapshot see the finished lists and the values set here; filled later,
        // they would be missing from it.
        view->SetActive(false);
        badge = MakeRect("Badge", view, 0, 0, 10, 10);
        panel = MakeRect("Panel", view, 10, 0, 50, 50);
        image = MakeImage("Icon", view, 0, 0, 10, 10)->GetComponent<Engine::Image>();
        image->SetColor({1, 0, 0, 1});
        group = view->AddComponent<Engine::CanvasGroup>();
        group->SetAlpha(0.5f);
        button = panel->AddComponent<Engine::Button>();
        probe = view->AddComponent<PointerProbe>();
        scroll = view->AddComponent<KTOV_Lumen::Slot::HorizontalScroll>();
        reset = view->AddComponent<ResetSceneObject>();
        // The scroll, canvas group and behaviour lists carry an empty entry, the selectable list a
        // repeat, and the other three carry both.
        reset->horizontalScrolls = {scroll, nullptr};
        reset->sceneObjects = {badge, nullptr, badge};
        reset->transforms = {panel->transform(), nullptr, panel->transform()};
        reset->graphics = {image, nullptr, image};
        reset->canvasGroups = {group, nullptr};
        reset->seletables = {button, button};
        reset->behaviours = {probe, nullptr};
        view->SetActive(true);
    }

    GameObject* view = nullptr;
    GameObject* badge = nullptr;
    GameObject* panel = nullptr;
    Engine::Image* image = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Engine::Button* button = nullptr;
    PointerProbe* probe = nullptr;
    KTOV_Lumen::Slot::HorizontalScroll* scroll = nullptr;
    ResetSceneObject* reset = nullptr;
};

// The cases share one view and run in table order, each changing it, resetting it and checking it.
// The case that destroys the badge and the icon has to stay last, because the earlier ones still
// use both.
TEST_F(ResetSceneObjectTest, ResetReturnsTheViewToItsCreatedState)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"hidden", [this] { badge->SetActive(false); }, [this] { EXPECT_TRUE(badge->activeSelf()); }},
        {"moved, turned and scaled",
         [this]
         {
             panel->transform()->SetLocalPosition({300, 40, 0});
             panel->transform()->SetLocalEulerAngles({0, 0, 90});
             panel->transform()->SetLocalScale({2, 2, 2});
         },
         [this]
         {
             EXPECT_EQ(panel->transform()->localPosition().x, 10);
             // A quaternion and its negative stand for the same rotation, so only the size of w is
             // compared. No rotation gives 1, while the 90 degree turn left in place would give
             // about 0.707.
             EXPECT_NEAR(std::abs(panel->transform()->localRotation().w), 1, 1e-6f);
             EXPECT_EQ(panel->transform()->localScale().x, 1);
         }},
        {"recoloured, faded, locked, disabled, scroll closed",
         [this]
         {
             scroll->SetWidth(scroll->CloseWidth());
             image->SetColor({0, 1, 0, 1});
             group->SetAlpha(1);
             button->SetInteractable(false);
             probe->SetEnabled(false);
         },
         [this]
         {
             // The scroll has no remembered width: Reset opens it whatever its width was before,
             // so the expected value is the open width and not a stored one.
             EXPECT_EQ(scroll->Width(), scroll->OpenWidth()) << "not snapshotted: opened";
             EXPECT_EQ(image->color().r, 1);
             EXPECT_EQ(group->alpha(), 0.5f);
             EXPECT_TRUE(button->interactable());
             EXPECT_TRUE(probe->enabled());
         }},
        {"destroyed since",
         [this]
         {
             Engine::Object::Destroy(badge);
             Engine::Object::Destroy(image->gameObject());
             // Destroy takes effect as the frame runs, so one frame has to pass before Reset meets
             // entries that are really gone. The panel is moved afterwards to show that dead
             // entries do not stop the transforms from being restored.
             Frames(1);
             panel->transform()->SetLocalPosition({300, 40, 0});
         },
         [this] { EXPECT_EQ(panel->transform()->localPosition().x, 10) << "the rest is still restored"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        reset->Reset();
        c.check();
    }
    // Checked once for all the cases: neither the empty nor the destroyed entries may leave an
    // exception in the log.
    EXPECT_TRUE(Messages(Engine::LogType::Exception).empty());
}

TEST_F(ResetSceneObjectTest, TheSnapshotIsTakenOnceLeavingOutEmptyEntriesAndRepeats)
{
    // The list holds the badge, an empty entry and the badge again, which leaves one record.
    // Transforms and graphics shrink from three to one in the same way, and the two equal
    // selectables to one.
    EXPECT_EQ(reset->SceneObjectActiveFlagCaches()->size(), 1u);
    EXPECT_EQ(reset->TransformCaches()->size(), 1u);
    EXPECT_EQ(reset->GraphicColors()->size(), 1u);
    EXPECT_EQ(reset->SelectableInteractableFlagCaches()->size(), 1u);

    // The badge is hidden before the view is enabled again. A second snapshot would record it as
    // hidden, and Reset would then leave it hidden; it comes back only because the first snapshot
    // still counts.
    badge->SetActive(false);
    view->SetActive(false);
    view->SetActive(true);
    reset->Reset();
    EXPECT_TRUE(badge->activeSelf()) << "re-enabling the view takes no new snapshot";

    GameObject* bare = GameObject::Create("Bare");
    auto* empty = bare->AddComponent<ResetSceneObject>();
    EXPECT_FALSE(empty->CanvasGroupAlphas().has_value()) << "no list, no snapshot";
    // With no lists and no snapshots Reset has nothing to restore and must still return normally.
    empty->Reset();
}

}  // namespace UiTesting
