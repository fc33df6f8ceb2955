// The skeletal-animation drivers: PlaySpineAnimation's pose reset, track replacement and duration;
// SpineController's checked play, its error lines and the event callbacks looked up per event.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/ui/SkeletonGraphicExtension.h"
#include "kestrel/ui/SpineController.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::SkeletonGraphicExtension;
using KTOV_Lumen::Slot::SpineController;
using Platform::Spine::SkeletonData;
using Platform::Spine::SkeletonGraphic;

// Each test gets a fresh "Logo" object with a graphic and a controller beside it. The tests drive
// the controller or the static extension, then read the outcome from the graphic's skeleton and
// its track 0, moving time forward with player().Tick.
class SpineTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        Platform::RegisterPlatformTypes(scene);
        auto data = std::make_shared<SkeletonData>();
        data->AddAnimation("animation", 2.5f);
        // The event times and values are what the tests below count on: a tick of 0.6 s passes the
        // first coin only, and 1.2 s passes both.
        data->AddAnimation("idle", 1.5f, {{0.5f, "coin", 3.0f}, {1.0f, "coin", 4.0f}});
        // "open" is the attachment of the set-up pose. Tests put "closed" there first, so that a
        // return to "open" proves a reset.
        data->AddSlot("eye", "open");
        data->AddSkin("red");
        go = Engine::GameObject::Create("Logo");
        graphic = go->AddComponent<SkeletonGraphic>();
        graphic->SetSkeletonData(data);
        // No graphic is assigned here; the controller has to find the one on its own object.
        controller = go->AddComponent<SpineController>();
    }

    // The lines pile up during a test, so later checks look at back() and not at a fixed index.
    std::vector<std::string> Errors() { return Messages(Engine::LogType::Error); }

    Engine::GameObject* go = nullptr;
    SkeletonGraphic* graphic = nullptr;
    SpineController* controller = nullptr;
};

TEST_F(SpineTest, PlaySpineAnimationResetsTheSlotsReplacesTrackZeroAndReturnsTheDuration)
{
    graphic->Skeleton()->SetAttachment("eye", "closed");
    // A looping animation already holds track 0, so the checks on name and loop flag below can
    // only pass if the new play replaced it.
    graphic->AnimationState()->SetAnimation(0, "idle", true);

    EXPECT_FLOAT_EQ(SkeletonGraphicExtension::PlaySpineAnimation(graphic, "animation", false), 2.5f);

    EXPECT_EQ(graphic->Skeleton()->GetAttachment("eye"), "open");
    const auto* entry = graphic->AnimationState()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Animation().name, "animation");
    EXPECT_FALSE(entry->Loop());
}

// The extension throws for an unknown name or a null graphic. SpineController::Play turns the same
// two situations into -1 and an error line, so callers of the extension must check for themselves.
TEST_F(SpineTest, PlaySpineAnimationDoesNotCheckTheName)
{
    EXPECT_THROW(SkeletonGraphicExtension::PlaySpineAnimation(graphic, "walk", true),
                 VEX::Kestrel::Core::ArgumentException);
    EXPECT_THROW(SkeletonGraphicExtension::PlaySpineAnimation(nullptr, "idle", true),
                 VEX::Kestrel::Core::ArgumentNullException);
}

TEST_F(SpineTest, PlayFailuresReturnMinusOneWithTheirErrorLines)
{
    EXPECT_FLOAT_EQ(controller->Play("walk", false), -1);
    // No name at all takes another path than an unknown one: it logs the state of the object, with
    // nothing after "aniName:".
    EXPECT_FLOAT_EQ(controller->Play(std::nullopt, false), -1);
    // Neither failure may leave an entry on the track.
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0), nullptr);

    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    // The two spaces before "is" belong to the message; the comparison is exact.
    EXPECT_EQ(errors[0], "SceneObject:Logo,animation walk  is missing!");
    EXPECT_EQ(errors[1],
              "SpineController.Play: SceneObject:Logo, spineGraphic:Logo (Platform.Spine.SkeletonGraphic), "
              "aniName:, "
              "activeInHierarchy:True, enabled:True");

    // The graphic is still there but has no data, which has an error line of its own.
    graphic->SetSkeletonData(nullptr);
    EXPECT_FLOAT_EQ(controller->Play("idle", true), -1);
    EXPECT_EQ(Errors().back(), "Logo's spineGraphic lost SkeletonData！");

    // Without any graphic the line leaves spineGraphic empty and prints enabled as null, where a
    // disabled or enabled graphic would give a truth value.
    Engine::GameObject* bare = Engine::GameObject::Create("Bare");
    EXPECT_FLOAT_EQ(bare->AddComponent<SpineController>()->Play("idle", true), -1);
    EXPECT_EQ(Errors().back(),
              "SpineController.Play: SceneObject:Bare, spineGraphic:, aniName:idle, activeInHierarchy:True, "
              "enabled:null");
}

TEST_F(SpineTest, EventCallbacksAreLookedUpWhenTheEventComes)
{
    std::vector<std::pair<std::string, float>> first;
    std::vector<std::pair<std::string, float>> second;
    controller->AddEventByAniName(
        "idle", [&](const std::string& name, float value) { first.emplace_back(name, value); });
    EXPECT_FLOAT_EQ(controller->Play("idle", true), 1.5f);

    // Time is now 0.6 s: the coin at 0.5 s has come, the one at 1.0 s has not.
    player().Tick(0.6f);
    EXPECT_EQ(first, (std::vector<std::pair<std::string, float>>{{"coin", 3.0f}}));

    // A replaced callback receives the rest of this play's events.
    controller->RemoveEventByAniName("idle");
    // The removal above has to come first, since adding a second callback under a name that is
    // taken throws.
    controller->AddEventByAniName(
        "idle", [&](const std::string& name, float value) { second.emplace_back(name, value); });
    player().Tick(0.6f);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second, (std::vector<std::pair<std::string, float>>{{"coin", 4.0f}}));

    // Removed: the events find nothing and the animation goes on.
    controller->RemoveAllEvent();
    // From 1.2 s to 2.7 s the loop starts again at 1.5 s and passes its coins at 2.0 s and 2.5 s.
    // Neither finds a callback, so second keeps its size.
    player().Tick(1.5f);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->Animation().name, "idle");
}

// Whether a play reports events is settled when Play is called; which callback receives them is
// settled when the event comes. A name therefore needs some callback before its play starts.
TEST_F(SpineTest, ACallbackAddedAfterPlayGetsNothingFromThatPlay)
{
    int calls = 0;
    controller->Play("idle", true);
    controller->AddEventByAniName("idle", [&](const std::string&, float) { ++calls; });
    player().Tick(1.2f);
    EXPECT_EQ(calls, 0);
    // A new play starts from the beginning and now finds the callback, so 0.6 s brings exactly one
    // call.
    controller->Play("idle", true);
    player().Tick(0.6f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SpineTest, ASecondCallbackForTheSameNameFailsAndTheFirstStays)
{
    int firstCalls = 0;
    controller->AddEventByAniName("idle", [&](const std::string&, float) { ++firstCalls; });
    // The lambda that is refused does nothing, so the count below shows that the failed call did
    // not displace the first one.
    EXPECT_THROW(controller->AddEventByAniName("idle", [](const std::string&, float) {}),
                 VEX::Kestrel::Core::ArgumentException);
    controller->Play("idle", false);
    player().Tick(0.6f);
    EXPECT_EQ(firstCalls, 1);
}

TEST_F(SpineTest, SettersReachTheGraphicAndSkipAMissingOne)
{
    graphic->Skeleton()->SetAttachment("eye", "closed");
    controller->SetSkin("red");
    EXPECT_EQ(graphic->Skeleton()->Skin(), "red");
    // SetSkin also puts the slots back to the set-up pose, which replaces the "closed" set above.
    EXPECT_EQ(graphic->Skeleton()->GetAttachment("eye"), "open");
    controller->SetColor({1, 0.5f, 0.25f, 0.5f});
    EXPECT_EQ(graphic->color(), (Engine::Color{1, 0.5f, 0.25f, 0.5f}));
    controller->SetTimeScale(2);
    EXPECT_FLOAT_EQ(graphic->timeScale, 2);
    controller->SetSpineActive(false);
    EXPECT_FALSE(graphic->enabled());
    // SetSpineActive switches the graphic component, not the game object that holds it.
    EXPECT_TRUE(go->activeSelf());
    controller->Play("idle", true);
    controller->ClearAnimationTrack();
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0), nullptr);

    // With no graphic the calls below must return quietly. The test's own pointer still reaches
    // the old graphic, which has to stay as it was.
    controller->m_SkeletonGraphic = nullptr;
    controller->SetSkin("red");
    controller->SetAttachment("eye", "closed");
    controller->ResetAnimationPose();
    controller->ClearAnimationTrack();
    EXPECT_EQ(graphic->Skeleton()->GetAttachment("eye"), "open");
}

}  // namespace
