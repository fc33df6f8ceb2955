// The skeletal-animation stand-in: completion and user events advanced by frames, track
// replacement from a listener, setup pose, and the graphic's clip list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/AnimationState.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/platform/Skeleton.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "support/EngineTest.h"

namespace
{

using Platform::Spine::AnimationState;
using Platform::Spine::Skeleton;
using Platform::Spine::SkeletonData;
using Platform::Spine::SkeletonGraphic;
using Platform::Spine::TrackEntry;

// Supplies the skeleton data shared by the tests of animation playback and setup pose.
// AnimationState moves its tracks forward by the seconds given to Update and calls event and
// completion listeners for the moments passed on the way. SkeletonGraphic builds the same kind of
// data from a list of clip names and lengths and is advanced by player frames instead. The clip
// animation lasts 1 second with events at 0 and 0.5, and idle lasts 0.4 seconds with one at 0.1,
// which the expected sequences rely on.
std::shared_ptr<SkeletonData> LogoData()
{
    auto data = std::make_shared<SkeletonData>();
    data->AddAnimation("animation", 1.0f, {{0.0f, "start", 1.5f}, {0.5f, "half", 2.5f}});
    data->AddAnimation("idle", 0.4f, {{0.1f, "tick", 0.0f}});
    data->AddSlot("face", "smile");
    data->AddSkin("gold");
    return data;
}

// Records "<event>@<animation>" and "complete@<animation>" in order.
struct Listener
{
    std::vector<std::string> seen;

    // The handlers keep a pointer to this Listener, so it must stay in place for as long as the
    // state is updated.
    void Attach(AnimationState& state)
    {
        state.AddComplete(TrackEntry::CompleteHandler::FromCallable(
            [this](TrackEntry* e) { seen.push_back("complete@" + e->Animation().name); }));
        state.AddEvent(
            TrackEntry::EventHandler::FromCallable([this](TrackEntry* e, const SkeletonData::Event& ev)
                                                   { seen.push_back(ev.name + "@" + e->Animation().name); }));
    }
};

TEST(SkeletonAnimationTest, OneShotCompletesOnceWhenItsDurationIsReached)
{
    AnimationState state(LogoData());
    Listener listener;
    listener.Attach(state);
    state.SetAnimation(0, "animation", false);

    // Time runs 0.25, 0.75, 0.99, 1.0, 2.0. An event at time 0 fires on the first update, half
    // fires once 0.5 is passed, completion waits for the full second, and the extra second adds
    // nothing.
    state.Update(0.25f);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"start@animation"}));
    state.Update(0.5f);
    state.Update(0.24f);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"start@animation", "half@animation"}));
    state.Update(0.01f);
    state.Update(1.0f);
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"start@animation", "half@animation", "complete@animation"}));
}

TEST(SkeletonAnimationTest, LoopCompletesAtEachWrapAndReplaysItsEvents)
{
    AnimationState state(LogoData());
    Listener listener;
    listener.Attach(state);
    state.SetAnimation(0, "idle", true);

    for (int i = 0; i < 5; ++i)
    {
        // The track passes 0.2, 0.4, 0.6, 0.8 and 1.0, so each step yields one entry, alternating
        // between tick and complete.
        state.Update(0.2f);  // wraps at 0.4 and 0.8; the tick comes at 0.1, 0.5 and 0.9
    }
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"tick@idle", "complete@idle", "tick@idle",
                                                       "complete@idle", "tick@idle"}));
}

TEST(SkeletonAnimationTest, ListenerMayReplaceTheTrackItIsCalledFor)
{
    AnimationState state(LogoData());
    std::vector<std::string> seen;
    state.AddComplete(TrackEntry::CompleteHandler::FromCallable(
        [&](TrackEntry* e)
        {
            seen.push_back(e->Animation().name);
            // Only the first clip triggers the replacement; without this check every completed
            // idle loop would start idle again from inside its own callback.
            if (e->Animation().name == "animation")
            {
                state.SetAnimation(0, "idle", true);
            }
        }));
    TrackEntry* logo = state.SetAnimation(0, "animation", false);
    bool entryHeard = false;
    // This listener belongs to the single entry, not to the state. It must be heard even though
    // the state's listener replaces that entry during the same update.
    logo->AddComplete(TrackEntry::CompleteHandler::FromCallable([&](TrackEntry*) { entryHeard = true; }));

    state.Update(1.0f);
    EXPECT_TRUE(entryHeard);
    ASSERT_NE(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.GetCurrent(0)->Animation().name, "idle");
    // The new track starts at time 0 and is not advanced by the update that created it, so a
    // further 0.4 seconds is exactly one idle loop.
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->TrackTime(), 0.0f);
    state.Update(0.4f);
    EXPECT_EQ(seen, (std::vector<std::string>{"animation", "idle"}));
}

TEST(SkeletonAnimationTest, UnknownNamesAndNegativeTracksAreRefused)
{
    AnimationState state(LogoData());
    try
    {
        state.SetAnimation(0, "walk", false);
        FAIL() << "expected ArgumentException";
    }
    catch (const VEX::Kestrel::Core::ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Animation not found: walk");
    }
    EXPECT_THROW(state.SetAnimation(-1, "idle", false), VEX::Kestrel::Core::ArgumentOutOfRangeException);
    // Neither refused call may leave a track behind.
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST(SkeletonAnimationTest, SkeletonReturnsToItsSetupPose)
{
    Skeleton skeleton(LogoData());
    // The data never lists frown, yet it is accepted because the slot face exists. The unknown
    // slot hat below is refused.
    skeleton.SetAttachment("face", "frown");
    EXPECT_EQ(skeleton.GetAttachment("face"), "frown");
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(skeleton.GetAttachment("face"), "smile");
    EXPECT_THROW(skeleton.SetAttachment("hat", "cap"), VEX::Kestrel::Core::ArgumentException);
    // Unlike an attachment, a skin has to be listed in the data: silver is refused and gold is
    // accepted.
    EXPECT_THROW(skeleton.SetSkin("silver"), VEX::Kestrel::Core::ArgumentException);
    skeleton.SetSkin("gold");
    EXPECT_EQ(skeleton.Skin(), "gold");
}

class SkeletonGraphicTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, then the platform types are registered, so that the test can
        // add the component and set its fields by name.
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        Platform::RegisterPlatformTypes(scene);
    }
};

TEST_F(SkeletonGraphicTest, SceneClipListBuildsTheDataAndFramesAdvanceTheState)
{
    Engine::GameObject* go = Engine::GameObject::Create("Logo");
    // The object stays inactive while its fields are filled, so that the clip list and the
    // starting animation are in place when activation builds the state.
    go->SetActive(false);
    auto* graphic = go->AddComponent<SkeletonGraphic>();
    Engine::TypeRegistry::SetField(*graphic, "m_AnimationClips",
                                   std::vector<std::string>{"animation=0.5", "idle=2"});
    Engine::TypeRegistry::SetField(*graphic, "startingAnimation", std::string("animation"));
    go->SetActive(true);

    ASSERT_NE(graphic->AnimationState(), nullptr);
    EXPECT_FLOAT_EQ(graphic->skeletonData()->FindAnimation("idle")->duration, 2.0f);
    int completions = 0;
    graphic->AnimationState()->AddComplete(
        TrackEntry::CompleteHandler::FromCallable([&](TrackEntry*) { ++completions; }));

    // The scale halves every frame: two ticks of 0.5 seconds advance the clip by 0.25 each and
    // reach its length of 0.5 on the second.
    graphic->timeScale = 0.5f;
    player().Tick(0.5f);  // 0.25 s of animation
    EXPECT_EQ(completions, 0);
    player().Tick(0.5f);
    EXPECT_EQ(completions, 1);

    // A disabled graphic does not advance.
    graphic->AnimationState()->SetAnimation(0, "animation", false);
    graphic->SetEnabled(false);
    // Even at half speed this tick is worth 2.5 seconds, far beyond the clip, so an unchanged
    // count shows that the graphic stood still.
    player().Tick(5.0f);
    EXPECT_EQ(completions, 1);
}

TEST(SkeletonDataTest, ClipListRejectsEntriesThatAreNotNameEqualsSeconds)
{
    // In turn: no separator, no name, no number, not a number, a negative length, trailing text
    // and an infinite length.
    for (const char* bad : {"idle", "=1", "idle=", "idle=abc", "idle=-1", "idle=1s", "idle=inf"})
    {
        EXPECT_THROW(SkeletonData::FromClipList({bad}), Engine::EngineException) << bad;
    }
    EXPECT_FLOAT_EQ(SkeletonData::FromClipList({"idle=1.25"})->FindAnimation("idle")->duration, 1.25f);
}

}  // namespace
