// CustomDataStructHelper: one instance under "Boot" that survives scene loads.
#include <gtest/gtest.h>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/online/CustomDataStructHelper.h"

namespace OnlineTest
{
namespace
{

// Starts the helper twice and then loads another scene, checking that one and the same object
// remains under "Boot".
TEST(CustomDataStructHelper, StartupMakesOneInstanceUnderBootThatSurvivesSceneLoads)
{
    Engine::Player player;
    CustomDataStruct::Helper::Startup();
    CustomDataStruct::Helper::Startup();
    auto* helper = CustomDataStruct::CustomDataStructHelper::Instance();
    ASSERT_NE(helper, nullptr);
    // Instance() alone would not reveal a duplicate, so the objects are counted.
    EXPECT_EQ(Engine::Object::FindObjectsOfType<CustomDataStruct::CustomDataStructHelper>(true).size(), 1u);
    EXPECT_EQ(helper->gameObject()->name(), "CustomDataStructHelper");
    ASSERT_NE(helper->transform()->parent(), nullptr);
    EXPECT_EQ(helper->transform()->parent()->gameObject()->name(), "Boot");

    Engine::SceneManager::LoadSceneFromText(R"({"name":"Next","objects":[]})", "Next");
    // Runs one frame before the check, so that work left over from the load is included.
    player.Tick(0.02f);
    // Compares pointers: an instance made anew after the load would fail.
    EXPECT_EQ(CustomDataStruct::CustomDataStructHelper::Instance(), helper);
}

}  // namespace
}  // namespace OnlineTest
