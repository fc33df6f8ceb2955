// Input blocking: the avoid-click counts and mask, and the block pools' keys, reuse and warnings.
#include <gtest/gtest.h>

#include <memory>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/AvoidClick.h"
#include "kestrel/ui/BlockTag.h"
#include "kestrel/ui/UIBlockPool.h"
#include "kestrel/ui/UiTypes.h"
#include "support/ShellTest.h"

namespace UiTesting
{

using KTOV_Lumen::Slot::AvoidClick;
using KTOV_Lumen::Slot::BlockerType;
using KTOV_Lumen::Slot::BlockTag;
using KTOV_Lumen::Slot::UIBlockPool;

// Two kinds of test share this fixture. Some build an AvoidClick with a mask object and follow its
// counts, its callback and its log lines. The others load a scene from text and borrow and return
// blocks by integer key, where -1 from a pop means that no block was given. Log expectations
// compare the complete list of messages, so one extra or reordered warning fails a test.
class InputBlockingTest : public ShellTest::ShellFixture
{
protected:
    // The UI types are registered before a test body runs, because the scene texts name
    // UIBlockPool only as a string.
    void SetUp() override
    {
        ShellFixture::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
    }

    // Sets m_Mask and m_Changes on the fixture as well as returning the component, so a test calls
    // it once.
    AvoidClick* MakeAvoidClick()
    {
        m_Mask = Engine::GameObject::Create("Mask");
        auto* go = Engine::GameObject::Create("AvoidClick");
        // The object stays inactive until m_Mask is assigned, so the component already has its
        // mask when it first becomes active.
        go->SetActive(false);
        auto* avoid = go->AddComponent<AvoidClick>();
        avoid->m_Mask = m_Mask;
        go->SetActive(true);
        // The callback is attached after activation, so m_Changes counts the changes the test
        // makes and nothing from the setup.
        avoid->SetOnChange([this] { ++m_Changes; });
        return avoid;
    }

    // A pool root of 300 x 200 under a canvas-sized parent, a template with an image, and the pool.
    UIBlockPool* LoadPoolScene(int preInstantiated = 3)
    {
        // The pre-made count is spliced between two raw strings to form the JSON. Key 0 is the
        // entry that the tests reach as BlockerType::FullScreen, and the template and root are
        // given as paths from the scene's top object.
        Engine::SceneManager::LoadSceneFromText(R"({"objects": [
            {"name": "Root", "components": [{"type": "RectTransform", "fields": {"m_SizeDelta": [1920, 1080]}}],
             "children": [
                {"name": "PoolRoot", "components": [{"type": "RectTransform", "fields": {"m_SizeDelta": [300, 200]}}]},
                {"name": "Template", "components": [{"type": "RectTransform"},
                                                     {"type": "Image", "fields": {"m_Color": [0, 0, 0, 0]}}]},
                {"name": "Screen", "components": [{"type": "RectTransform"}]}]},
            {"name": "Pools", "components": [{"type": "UIBlockPool", "fields": {"_blockerDict": [
                {"Key": 0, "_blockTemplate": "Root/Template", "_blockPreInsCount": )" +
                                                    std::to_string(preInstantiated) +
                                                    R"(, "_blockPoolRoot": "Root/PoolRoot"}]}}]}]})",
                                                "pools.json");
        return Engine::GameObject::Find("Pools")->GetComponent<UIBlockPool>();
    }

    // Stays null in the pool tests, which never call MakeAvoidClick.
    Engine::GameObject* m_Mask = nullptr;
    int m_Changes = 0;
};

TEST_F(InputBlockingTest, TheMaskShowsWhileTheTotalIsAboveZero)
{
    AvoidClick* avoid = MakeAvoidClick();
    EXPECT_FALSE(m_Mask->activeSelf());  // hidden when created
    avoid->Increase(5);
    avoid->Increase(5);
    avoid->Decrease(5);
    EXPECT_EQ(avoid->GetCount(5), 1);
    EXPECT_EQ(avoid->Count(), 1);
    EXPECT_TRUE(m_Mask->activeSelf());
    avoid->Decrease(5);
    EXPECT_FALSE(m_Mask->activeSelf());
    // Two increases and two decreases make four calls. The total goes 1, 2, 1, 0, and the callback
    // runs even when the mask's visibility does not change.
    EXPECT_EQ(m_Changes, 4);
    EXPECT_TRUE(Messages(Engine::LogType::Warning).empty());
}

TEST_F(InputBlockingTest, OverDecreasingWarnsAndCountsGoNegative)
{
    AvoidClick* avoid = MakeAvoidClick();
    avoid->Decrease(9);
    EXPECT_EQ(avoid->Count(), -1);
    EXPECT_EQ(avoid->GetCount(9), -1);
    EXPECT_FALSE(m_Mask->activeSelf());
    // This raises a different tag, so the total returns from -1 to 0 while tag 9 stays at -1. A
    // total of 0 hides the mask even though single tags are not at 0.
    avoid->Increase(AvoidClick::DefaultTag);
    EXPECT_EQ(avoid->Count(), 0);
    EXPECT_FALSE(m_Mask->activeSelf());
    avoid->Decrease(9);
    EXPECT_EQ(avoid->GetCount(9), -2);
    // The first decrease warns about the total alone, as tag 9 had no count yet. The second finds
    // the total at 0 and tag 9 at -1, so it warns about both, the total first.
    EXPECT_EQ(
        Messages(Engine::LogType::Warning),
        (std::vector<std::string>{"Avoid-click count is already <= 0.", "Avoid-click count is already <= 0.",
                                  "Avoid-click count for tag [9] is already <= 0."}));
}

TEST_F(InputBlockingTest, SetAndClearMoveTheTotalByTheDifference)
{
    AvoidClick* avoid = MakeAvoidClick();
    // The total becomes 0 + 4 = 4, and the increase of tag 1 makes it 5.
    avoid->Set(3, 4);
    avoid->Increase(1);
    EXPECT_EQ(avoid->Count(), 5);
    const int changes = m_Changes;
    avoid->Set(3, 4);  // unchanged: no callback
    EXPECT_EQ(m_Changes, changes);
    // Clearing tag 3 takes its 4 off the total, 5 - 4 = 1, and the 1 left from tag 1 keeps the
    // mask up.
    avoid->Clear(3);
    EXPECT_EQ(avoid->Count(), 1);
    EXPECT_EQ(avoid->GetCount(3), 0);
    EXPECT_TRUE(m_Mask->activeSelf());
    avoid->ClearAll();
    EXPECT_EQ(avoid->Count(), 0);
    EXPECT_TRUE(avoid->GetCounts().empty());
    EXPECT_FALSE(m_Mask->activeSelf());
    // Clear and ClearAll add one callback each; ClearAll does not report once per tag.
    EXPECT_EQ(m_Changes, changes + 2);
}

TEST_F(InputBlockingTest, InfoLinesOnlyWithDebugLogging)
{
    AvoidClick* avoid = MakeAvoidClick();
    avoid->Increase(1);
    EXPECT_TRUE(Messages(Engine::LogType::Log).empty());
    // The first increase ran silently, so the first line logged already shows count 2.
    avoid->SetDebugLogEnabled(true);
    avoid->Increase(1);
    avoid->Decrease(2);
    // Tag 2 goes from -1 to 3, a difference of 4, so the total moves from 1 to 5. Clearing it then
    // takes 3 away and leaves 2.
    avoid->Set(2, 3);
    avoid->Clear(2);
    avoid->ClearAll();
    EXPECT_EQ(
        Messages(Engine::LogType::Log),
        (std::vector<std::string>{"[AvoidClick IncreaseAvoidClickCount] tag=[1], count=2, tatalCount=2.",
                                  "[AvoidClick DecreaseAvoidClickCount] tag=[2], count=-1, tatalCount=1.",
                                  "[AvoidClick Set] tag=[2], count=3, totalCount=5.",
                                  "[AvoidClick Clear] tag=[2], totalCount=2.", "[AvoidClick ClearAll]"}));
}

TEST_F(InputBlockingTest, BlocksComeLastMadeFirstAndReturnedOnesAreReused)
{
    UIBlockPool* pool = LoadPoolScene();
    Engine::GameObject* poolRoot =
        Engine::GameObject::Find("Root")->transform()->Find("PoolRoot")->gameObject();
    // The inactive root is what hides pooled blocks.
    EXPECT_FALSE(poolRoot->activeSelf());
    EXPECT_EQ(poolRoot->transform()->childCount(), 3);
    Engine::Transform* screen = Engine::GameObject::Find("Root/Screen")->transform();

    // The three pre-made blocks have keys 0, 1 and 2 and are handed out from the end. With the
    // list empty, the fourth pop makes a new block with the next key, 3.
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, screen), 2);
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, screen), 1);
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, screen), 0);
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, screen), 3);  // made on demand
    ASSERT_EQ(screen->childCount(), 4);

    // A block's object name is "UIBlock_" followed by its key.
    Engine::Transform* block = screen->Find("UIBlock_1");
    ASSERT_NE(block, nullptr);
    auto* rect = block->gameObject()->GetComponent<Engine::RectTransform>();
    // The size comes from the pool root's 300 x 200, not from the 1920 x 1080 parent.
    EXPECT_FLOAT_EQ(rect->rect().width, 300);
    EXPECT_FLOAT_EQ(rect->rect().height, 200);
    EXPECT_EQ(rect->anchorMin(), (Engine::Vector2{0.5f, 0.5f}));
    EXPECT_TRUE(block->gameObject()->activeInHierarchy());
    EXPECT_EQ(block->gameObject()->GetComponent<BlockTag>()->Key(), 1);
    EXPECT_EQ(block->gameObject()->GetComponent<Engine::Image>()->color(), (Engine::Color{0, 0, 0, 0}));

    EXPECT_TRUE(pool->PushScreenUIBlock(BlockerType::FullScreen, 1));
    EXPECT_EQ(block->parent(), poolRoot->transform());
    EXPECT_FALSE(block->gameObject()->activeInHierarchy());
    // Key 1 comes back instead of a new key 4, which shows that the returned block was reused.
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, screen), 1);
}

TEST_F(InputBlockingTest, BadKeysParentsAndKindsWarnAndFail)
{
    UIBlockPool* pool = LoadPoolScene(1);
    Engine::Transform* screen = Engine::GameObject::Find("Root/Screen")->transform();
    const int key = pool->PopScreenUIBlock(BlockerType::FullScreen, screen);
    ASSERT_EQ(key, 0);

    EXPECT_FALSE(pool->PushScreenUIBlock(BlockerType::FullScreen, 42));
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, nullptr), -1);
    // The scene has an entry for kind 0 alone, so 7 finds no pool, for a pop and for a push alike.
    EXPECT_EQ(pool->PopScreenUIBlock(static_cast<BlockerType>(7), screen), -1);
    EXPECT_FALSE(pool->PushScreenUIBlock(static_cast<BlockerType>(7), 0));
    EXPECT_TRUE(pool->PushScreenUIBlock(BlockerType::FullScreen, key));
    EXPECT_FALSE(
        pool->PushScreenUIBlock(BlockerType::FullScreen, key));  // already back: not twice in the list
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              (std::vector<std::string>{"push block fail for blocker FullScreen key 42",
                                        "parent transform is invalid", "Get blocker fail for key 7",
                                        "Get blocker fail for key 7",
                                        "push block fail for blocker FullScreen key 0"}));

    // A borrowed block destroyed with its borrower keeps its key; returning it fails.
    const int borrowed = pool->PopScreenUIBlock(BlockerType::FullScreen, screen);
    // DestroyImmediate takes effect within the call, so the push below already meets a dead block.
    Engine::Object::DestroyImmediate(screen->Find("UIBlock_" + std::to_string(borrowed))->gameObject());
    EXPECT_FALSE(pool->PushScreenUIBlock(BlockerType::FullScreen, borrowed));
    // Key 0 went with the destroyed block and the list is empty, so the new block gets key 1; keys
    // are not handed out again.
    EXPECT_EQ(pool->PopScreenUIBlock(BlockerType::FullScreen, screen), 1);
}

TEST_F(InputBlockingTest, APoolWithoutTemplateOrRootStaysUnusable)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Pools", "components": [{"type": "UIBlockPool", "fields": {"_blockerDict": [{"Key": 0}]}}]},
        {"name": "Screen"}]})",
                                            "pools.json");
    auto* pool = Engine::GameObject::Find("Pools")->GetComponent<UIBlockPool>();
    // The entry lacks both template and root, yet the log holds one warning, the one about the
    // template.
    EXPECT_EQ(
        pool->PopScreenUIBlock(BlockerType::FullScreen, Engine::GameObject::Find("Screen")->transform()), -1);
    EXPECT_EQ(Messages(Engine::LogType::Warning), (std::vector<std::string>{"block template is invalid !"}));
}

}  // namespace UiTesting
