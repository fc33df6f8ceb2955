// SlotProgressBar: the 5-point climb, the launch-finished rule, targets from fractions, the
// description's tip background and the reset on enable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::SlotProgressBar;

// Builds a fresh bar for each test, since gtest constructs a new fixture every time. Tests set a
// target, advance frames with player().Tick and read the public fields. IsLaunchLoading is left
// alone here, so a test that needs the launch rule must set it itself.
class SlotProgressBarTest : public EngineTesting::EngineTest
{
protected:
    // The fill and the tip background each get their own object, while the description text shares
    // the bar's. Hiding the tip object therefore leaves the bar itself active and ticking.
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::GameObject* go = Engine::GameObject::Create("Bar");
        Engine::GameObject* fill = Engine::GameObject::Create("Fill");
        Engine::GameObject* tip = Engine::GameObject::Create("TipBg");
        bar = go->AddComponent<SlotProgressBar>();
        bar->BarValue = fill->AddComponent<Engine::Image>();
        bar->DecValue = go->AddComponent<Engine::Text>();
        bar->TipBg = tip->AddComponent<Engine::Image>();
        // The non-zero height lets the climb test prove that resizing the fill changes only its
        // width.
        bar->BarValue->rectTransform()->SetSizeDelta({0, 20});
    }

    SlotProgressBar* bar = nullptr;
};

TEST_F(SlotProgressBarTest, ClimbsFivePointsAFrameAndFinishesTheLaunchAtForty)
{
    bar->IsLaunchLoading = true;
    int callbacks = 0;
    // Counts calls rather than setting a flag, so a callback repeated on the frames after 40 would
    // fail the test.
    bar->OnLoadingFinishedCallback = [&] { ++callbacks; };
    bar->ForceSetProgress(0.42f, false);
    EXPECT_EQ(bar->DisplayCoinsCount(), 42);

    std::vector<int> shown;
    for (int frame = 0; frame < 11; ++frame)
    {
        player().Tick(0.016f);
        shown.push_back(bar->currentProgress);
        EXPECT_EQ(bar->IsLoadingFinished(), bar->currentProgress >= 40) << "frame " << frame;
        EXPECT_EQ(callbacks, bar->currentProgress >= 40 ? 1 : 0);
    }
    // The climb stops at the first step that reaches the target and is not trimmed to it: with a
    // target of 42, 40 is still short, so one more step lands on 45 and stays there.
    EXPECT_EQ(shown, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 45, 45}));
    // The width follows the shown 45, not the target 42: 436 * 0.45 = 196.2.
    EXPECT_FLOAT_EQ(bar->GetBarWidth(), 436 * 0.45f);
    EXPECT_FLOAT_EQ(bar->BarValue->rectTransform()->sizeDelta().y, 20);

    // Finished on the bar, but the launch also waits for the logo.
    EXPECT_TRUE(bar->isLaunchFinished);
    EXPECT_FALSE(bar->IsLaunchLoadingFinished());
    bar->launchLogoPlayEnd = true;
    EXPECT_TRUE(bar->IsLaunchLoadingFinished());
}

TEST_F(SlotProgressBarTest, NeverMovesBackAndOnlyTheLaunchBarFinishesTheLaunch)
{
    bar->ForceSetProgress(0.5f, true);
    // Ten frames at 5 points each are exactly enough to go from 0 to 50.
    for (int frame = 0; frame < 10; ++frame)
    {
        player().Tick(0.016f);
    }
    EXPECT_EQ(bar->currentProgress, 50);
    bar->ForceSetProgress(0.1f, false);
    player().Tick(0.016f);
    EXPECT_EQ(bar->currentProgress, 50);
    EXPECT_TRUE(bar->IsLoadingFinished());
    EXPECT_FALSE(bar->isLaunchFinished);
}

TEST_F(SlotProgressBarTest, TargetsFromFractions)
{
    struct Case
    {
        float fraction;
        int forced;   // ForceSetProgress: cut, not clamped
        int clamped;  // Progress: clamped to 0..1 first
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 0.299 gives 29.9 and is cut to 29, where rounding would give 30. NaN becomes 0 on both
    // paths, and infinity saturates at the largest int when forced.
    const Case cases[] = {
        {0.5f, 50, 50},  {0.299f, 29, 29}, {1.5f, 150, 100},
        {-0.2f, -20, 0}, {nan, 0, 0},      {inf, std::numeric_limits<int>::max(), 100},
    };
    for (const Case& c : cases)
    {
        bar->ForceSetProgress(c.fraction, false);
        EXPECT_EQ(bar->previousProgress, c.forced) << c.fraction;
        // Runs on the target just forced, so the 1.5 row also shows SetProgress lowering it, from
        // 150 to 100.
        bar->SetProgress(c.fraction);
        EXPECT_EQ(bar->previousProgress, c.clamped) << c.fraction;
    }
}

TEST_F(SlotProgressBarTest, ProgressIsIgnoredOnceTheLaunchBarHasFinishedWithItsLogo)
{
    bar->IsLaunchLoading = true;
    bar->launchLogoPlayEnd = true;
    // Shows 40 without climbing, but the finish state is checked only after a frame has run.
    bar->ForceSetCoins(40);
    player().Tick(0.016f);
    ASSERT_TRUE(bar->IsLaunchLoadingFinished());
    bar->SetProgress(0.9f);
    // An accepted 0.9 would have made the target 90.
    EXPECT_EQ(bar->previousProgress, 40);
    EXPECT_FLOAT_EQ(bar->GetBarWidth(), 436 * 0.4f);
}

TEST_F(SlotProgressBarTest, DescriptionShowsTheTipBackgroundOnlyForText)
{
    bar->SetDecValue("LOADING: 0.50MB/2.00MB");
    EXPECT_EQ(bar->DecValue->text(), "LOADING: 0.50MB/2.00MB");
    EXPECT_TRUE(bar->TipBg->gameObject()->activeSelf());
    bar->SetDecValue("");
    EXPECT_FALSE(bar->TipBg->gameObject()->activeSelf());

    // Without a description text nothing changes.
    bar->DecValue = nullptr;
    // The background is already hidden, so a non-empty text would show it again if the call still
    // took effect.
    bar->SetDecValue("x");
    EXPECT_FALSE(bar->TipBg->gameObject()->activeSelf());
}

TEST_F(SlotProgressBarTest, ReEnablingResetsTheTargetButKeepsWhatWasShown)
{
    bar->IsLaunchLoading = true;
    bar->ForceSetCoins(60);
    player().Tick(0.016f);
    ASSERT_TRUE(bar->isLaunchFinished);

    bar->SetEnabled(false);
    // Checked before re-enabling: the target and both finish results are already cleared while the
    // bar is disabled.
    EXPECT_EQ(bar->previousProgress, 0);
    EXPECT_FALSE(bar->isLaunchFinished);
    EXPECT_FALSE(bar->IsLoadingFinished());
    bar->SetEnabled(true);
    player().Tick(0.016f);
    // One frame adds at most 5 points, so 60 must have survived the reset. Being past 40, it
    // finishes the launch again in that same frame, although the target is 0.
    EXPECT_EQ(bar->currentProgress, 60);
    EXPECT_TRUE(bar->isLaunchFinished);
    EXPECT_TRUE(bar->IsLoadingFinished());
}

TEST_F(SlotProgressBarTest, BarWidthIsZeroWithoutAFillImage)
{
    bar->BarValue = nullptr;
    EXPECT_EQ(bar->GetBarWidth(), 0);
    bar->ForceSetCoins(30);  // nothing to size; no failure
    // No frame has run, so ForceSetCoins sets the shown value directly, even with no image to
    // resize.
    EXPECT_EQ(bar->currentProgress, 30);
}

}  // namespace
