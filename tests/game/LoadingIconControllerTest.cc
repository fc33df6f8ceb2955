// The loading spinner: the delayed show, fades that resume from the current opacity, the clockwise
// turn, and the calls that change nothing.
#include <gtest/gtest.h>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/game/LoadingIconController.h"
#include "support/EngineTest.h"

namespace
{

using Status = LoadingIconController::Status;

class LoadingIconControllerTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::GameObject* root = Engine::GameObject::Create("Spinner");
        root->SetActive(false);
        spinner = root->AddComponent<LoadingIconController>();
        shown = Engine::GameObject::Create("Shown");
        spinner->m_ActiveGameObject = shown;
        spinner->m_CanvasGroup = root->AddComponent<Engine::CanvasGroup>();
        spinner->m_TransformToRotate = shown->AddComponent<Engine::RectTransform>();
        root->SetActive(true);
    }

    float Opacity() const { return spinner->m_CanvasGroup->alpha(); }
    float Angle() const { return spinner->m_TransformToRotate->localEulerAngles().z; }

    LoadingIconController* spinner = nullptr;
    Engine::GameObject* shown = nullptr;
};

TEST_F(LoadingIconControllerTest, StartsClosedAndInvisible)
{
    EXPECT_EQ(spinner->status(), Status::Closed);
    EXPECT_FLOAT_EQ(Opacity(), 0);
    EXPECT_FALSE(shown->activeSelf());
}

TEST_F(LoadingIconControllerTest, ShowWaitsFadesInAndTurnsClockwise)
{
    spinner->Show();
    player().Tick(0.6f);
    EXPECT_EQ(spinner->status(), Status::WaitForOpening);
    EXPECT_FALSE(shown->activeSelf());
    player().Tick(0.5f);
    EXPECT_EQ(spinner->status(), Status::Opening);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FLOAT_EQ(Angle(), 0);

    player().Tick(0.15f);
    EXPECT_NEAR(Opacity(), 0.5f, 1e-5);
    EXPECT_NEAR(Angle(), 360 - 0.15f * 180, 1e-3);  // clockwise: about -z
    player().Tick(0.2f);
    EXPECT_EQ(spinner->status(), Status::Open);
    EXPECT_NEAR(Opacity(), 0.5f, 1e-5);  // the fade's last frame value stays
    player().Tick(0.5f);
    EXPECT_NEAR(Angle(), 360 - 0.65f * 180, 1e-3);
}

TEST_F(LoadingIconControllerTest, HideDuringTheWaitMeansItNeverAppears)
{
    spinner->Show();
    player().Tick(0.5f);
    spinner->Hide();
    EXPECT_EQ(spinner->status(), Status::Closed);
    for (int frame = 0; frame < 10; ++frame)
    {
        player().Tick(0.2f);
    }
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FLOAT_EQ(Opacity(), 0);
}

TEST_F(LoadingIconControllerTest, FadesResumeFromTheCurrentOpacity)
{
    spinner->Show();
    player().Tick(1.0f);
    player().Tick(0.15f);
    ASSERT_NEAR(Opacity(), 0.5f, 1e-5);

    // Halfway through the fade-in, the fade-out takes half its time.
    spinner->Hide();
    EXPECT_EQ(spinner->status(), Status::Closing);
    EXPECT_NEAR(spinner->timer(), 0.15f, 1e-5);
    player().Tick(0.075f);
    EXPECT_NEAR(Opacity(), 0.25f, 1e-4);

    // A quarter visible: the fade-in resumes from there.
    spinner->Show();
    EXPECT_EQ(spinner->status(), Status::Opening);
    EXPECT_NEAR(spinner->timer(), 0.75f * 0.3f, 1e-5);
    player().Tick(0.075f);
    EXPECT_NEAR(Opacity(), 0.5f, 1e-4);

    spinner->Hide();
    player().Tick(0.149f);
    EXPECT_EQ(spinner->status(), Status::Closing);
    player().Tick(0.002f);
    EXPECT_EQ(spinner->status(), Status::Closed);
    EXPECT_FALSE(shown->activeSelf());
}

TEST_F(LoadingIconControllerTest, RepeatedCallsChangeNothing)
{
    spinner->Hide();  // closed
    EXPECT_EQ(spinner->status(), Status::Closed);

    spinner->Show();
    player().Tick(1.0f);
    player().Tick(0.1f);
    ASSERT_EQ(spinner->status(), Status::Opening);
    const float timer = spinner->timer();
    spinner->Show();  // opening
    EXPECT_EQ(spinner->status(), Status::Opening);
    EXPECT_FLOAT_EQ(spinner->timer(), timer);

    player().Tick(0.3f);
    ASSERT_EQ(spinner->status(), Status::Open);
    spinner->Show();  // open
    EXPECT_EQ(spinner->status(), Status::Open);

    spinner->Hide();
    EXPECT_NEAR(spinner->timer(), 0.3f, 1e-6);
    player().Tick(0.1f);
    const float closingTimer = spinner->timer();
    spinner->Hide();  // closing
    EXPECT_EQ(spinner->status(), Status::Closing);
    EXPECT_FLOAT_EQ(spinner->timer(), closingTimer);
}

}  // namespace
