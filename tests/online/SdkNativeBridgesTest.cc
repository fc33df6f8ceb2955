// NativeCallbackManager's ids and run-once callbacks, and NativeAppMarket's store link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "engine/object/GameObject.h"
#include "framework/core/Exceptions.h"
#include "online/NativeAppMarket.h"
#include "online/NativeCallbackManager.h"

using ::testing::ElementsAre;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::InvalidOperationException;

namespace
{

class SdkNativeBridgesTest : public SdkTest::SdkFixture
{
protected:
    NativeCallbackManager* MakeManager()
    {
        return Engine::GameObject::Create("Native")->AddComponent<NativeCallbackManager>();
    }
};

TEST_F(SdkNativeBridgesTest, IdsKeepGrowingAcrossDialogsAndInstances)
{
    NativeCallbackManager* first = MakeManager();
    NativeCallbackManager* second = MakeManager();
    const int a = first->AddCallback([] {});
    const int b = second->AddCallback([] {});
    const int c = NativeCallbackManager::NextCallbackId();
    const int d = first->AddCallback([] {});
    EXPECT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(d, a + 3);
}

TEST_F(SdkNativeBridgesTest, ACallbackRunsOnceThenItsIdIsUnknown)
{
    NativeCallbackManager* manager = MakeManager();
    std::vector<std::string> ran;
    const int confirm = manager->AddCallback([&ran] { ran.push_back("confirm"); });
    const int cancel = manager->AddCallback([&ran] { ran.push_back("cancel"); });
    manager->OnNativeDialogClose(std::to_string(confirm));
    EXPECT_THAT(ran, ElementsAre("confirm"));
    try
    {
        manager->InvokeCallback(confirm);
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "Oops! Callback with ID '" + std::to_string(confirm) + "' not found.");
    }
    // The other button's callback stays registered.
    manager->InvokeCallback(cancel);
    EXPECT_THAT(ran, ElementsAre("confirm", "cancel"));
}

TEST_F(SdkNativeBridgesTest, NegativeIdsAndEmptyCallbacksRunNothing)
{
    NativeCallbackManager* manager = MakeManager();
    EXPECT_NO_THROW(manager->InvokeCallback(-1));
    EXPECT_NO_THROW(manager->OnNativeDialogClose("-1"));
    const int empty = manager->AddCallback(nullptr);
    EXPECT_NO_THROW(manager->InvokeCallback(empty));
    EXPECT_THROW(manager->InvokeCallback(empty), InvalidOperationException);
}

TEST_F(SdkNativeBridgesTest, ACallbackMayRegisterAnotherWhileItRuns)
{
    NativeCallbackManager* manager = MakeManager();
    int inner = -1;
    bool innerRan = false;
    const int outer =
        manager->AddCallback([&] { inner = manager->AddCallback([&innerRan] { innerRan = true; }); });
    manager->InvokeCallback(outer);
    ASSERT_GE(inner, 0);
    manager->InvokeCallback(inner);
    EXPECT_TRUE(innerRan);
}

TEST_F(SdkNativeBridgesTest, ADialogReportThatIsNotADecimalIntegerIsAFormatError)
{
    NativeCallbackManager* manager = MakeManager();
    bool ran = false;
    const int id = manager->AddCallback([&ran] { ran = true; });
    const std::vector<std::string> texts{"", "x", "1.5", std::to_string(id) + " ", "99999999999999999999"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_THROW(manager->OnNativeDialogClose(text), FormatException);
    }
    EXPECT_FALSE(ran);
}

TEST_F(SdkNativeBridgesTest, OpenAppStoreOpensTheStoreLinkOfTheBundleIdentifier)
{
    Engine::Application::ClearOpenedURLs();
    Engine::Application::SetIdentifier("com.tarnwick.velbrook");
    NativeAppMarket::OpenAppStore();
    EXPECT_THAT(Engine::Application::openedURLs(), ElementsAre("market://details?id=com.tarnwick.velbrook"));
    Engine::Application::ClearOpenedURLs();
    Engine::Application::SetIdentifier("");
}

}  // namespace
