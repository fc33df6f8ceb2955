// BuglyManager: the crash reporter goes on when the singleton is made, unless the app root shows
// the debug button.
#include <gtest/gtest.h>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/game/BuglyManager.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/platform/CrashReportSdk.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::GameEntry;

class BuglyManagerTest : public EngineTesting::EngineTest
{
};

TEST_F(BuglyManagerTest, TheExceptionHandlerFollowsTheDebugButton)
{
    struct Case
    {
        bool root;
        bool debugButton;
        bool enabled;
    };
    // Each row holds root, debugButton and the expected enabled state. Only {true, true, false}
    // expects the handler off: a root whose button is hidden counts the same as no root.
    for (const Case& c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.root << c.debugButton);
        // The SDK state is static, so without this reset one pass would read what the pass before
        // it had set.
        Platform::CrashReportSdk::Reset();
        Engine::GameObject* root = nullptr;
        if (c.root)
        {
            root = Engine::GameObject::Create("App");
            root->AddComponent<GameEntry>()->SetIsShowDebugButton(c.debugButton);
        }
        // Asked for only after the root stands, because the handler's state is settled while the
        // singleton is made.
        Bugly::BuglyManager* bugly = Bugly::BuglyManager::Instance();
        EXPECT_EQ(Platform::CrashReportSdk::IsExceptionHandlingEnabled(), c.enabled);
        // The manager goes before the next pass, so that Instance() makes a new one against the
        // new root. DestroyImmediate is used because no frame runs in this loop.
        bugly->DestroySelf();
        Engine::Object::DestroyImmediate(bugly->gameObject());
        if (root)
        {
            Engine::Object::DestroyImmediate(root);
        }
    }
}

}  // namespace
