// The Java bridge stand-in: off Android every call fails; on Android only installed static
// methods and fields and the members of made objects answer, with their declared types; every
// call is recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/platform/JavaBridge.h"
#include "support/EngineTest.h"

using Platform::JavaBridge;
using Platform::JavaException;
using Platform::JavaType;
using Platform::JavaValue;
using ::testing::HasSubstr;

namespace
{

// Installs fake Java members in JavaBridge, calls them as game code would and checks the answer,
// the error text and the call log. A lookup goes by class, member name and declared type, and on a
// player that is not Android it fails before any of these matter. Class names may be written with
// dots or slashes; the log keeps slashes, as in this path, while a missing class is reported with
// dots. Objects returned by one call serve as the target of the next, so installed members form
// chains.
constexpr const char* kHelper = "com/tarnwick/velbrook/QmSDKCommon";

// An Android player, as the engine fixture starts.
class JavaBridgeTest : public EngineTesting::EngineTest
{
};

TEST_F(JavaBridgeTest, OffAnAndroidPlayerEveryCallThrowsAndIsRecorded)
{
    // The method is installed first so that the exceptions below come from the platform and not
    // from a missing member.
    JavaBridge::InstallStatic(kHelper, "jniGetUUID", JavaType::String,
                              [](const auto&) { return JavaValue("id"); });
    struct Case
    {
        const char* platform;
        bool editor;
    };
    // The first case shows that the name Android is not enough: inside the editor the bridge is
    // unavailable too.
    for (const Case& c : {Case{"Android", true}, Case{"iOS", false}, Case{"Unknown", false}})
    {
        SCOPED_TRACE(c.platform);
        Engine::Application::SetPlatformName(c.platform);
        Engine::Application::SetIsEditor(c.editor);
        EXPECT_FALSE(JavaBridge::IsAvailable());
        EXPECT_THROW(JavaBridge::CallStaticString(kHelper, "jniGetUUID", {}), JavaException);
    }
    // One entry per loop pass: a call is recorded even though it throws, while the install is not
    // counted.
    EXPECT_EQ(JavaBridge::Calls().size(), 3u);
}

TEST_F(JavaBridgeTest, MissingClassesAndMethodsThrowTheJavaErrors)
{
    // A void method may be installed without a handler; the last call of this test reaches it and
    // returns normally.
    JavaBridge::InstallStatic(kHelper, "appQuit", JavaType::Void, nullptr);
    try
    {
        JavaBridge::CallStaticVoid("com/other/Missing", "run", {});
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error";
    }
    catch (const JavaException& e)
    {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.other.Missing");
    }
    try
    {
        // The class is known through appQuit, so only the method is missing. The explicit int64_t
        // makes the argument a Java long, which appears as J in the expected text; an int32_t
        // would give I.
        JavaBridge::CallStaticString(kHelper, "getDeviceInfo", {int64_t{3}});
        FAIL() << "no error";
    }
    catch (const JavaException& e)
    {
        EXPECT_THAT(e.what(), HasSubstr("NoSuchMethodError"));
        EXPECT_THAT(e.what(), HasSubstr("getDeviceInfo(J)Ljava/lang/String;"));
    }
    // The same name with another result type is another method.
    EXPECT_THROW(JavaBridge::CallStaticBool(kHelper, "appQuit", {}), JavaException);
    EXPECT_NO_THROW(JavaBridge::CallStaticVoid(kHelper, "appQuit", {}));
}

TEST_F(JavaBridgeTest, InstalledMethodsAnswerWithTheirArgumentsInEitherClassForm)
{
    std::vector<JavaValue> seen;
    // Installed under the dotted name and called through the slashed path below, so both spellings
    // must lead to the same class.
    JavaBridge::InstallStatic("com.tarnwick.velbrook.QmSDKCommon", "checkApkExist", JavaType::Boolean,
                              [&seen](const std::vector<JavaValue>& args)
                              {
                                  seen = args;
                                  return JavaValue(true);
                              });
    // An empty JavaValue stands for Java null, which the string call hands back as nullopt rather
    // than as an empty string.
    JavaBridge::InstallStatic(kHelper, "getNotificationType", JavaType::String,
                              [](const auto&) { return JavaValue(); });
    JavaBridge::InstallStatic(kHelper, "count", JavaType::Int,
                              [](const auto&) { return JavaValue(int32_t{7}); });

    EXPECT_TRUE(JavaBridge::CallStaticBool(kHelper, "checkApkExist", {std::string("WeChat")}));
    EXPECT_EQ(seen, std::vector<JavaValue>{std::string("WeChat")});
    EXPECT_EQ(JavaBridge::CallStaticString(kHelper, "getNotificationType", {}), std::nullopt);
    EXPECT_EQ(JavaBridge::CallStaticInt("com.tarnwick.velbrook.QmSDKCommon", "count", {}), 7);

    const auto calls = JavaBridge::Calls();
    ASSERT_EQ(calls.size(), 3u);
    // The third call was made with the dotted name, yet its record holds the slashed path.
    EXPECT_EQ(calls[2].classPath, kHelper);
    EXPECT_EQ(calls[2].methodName, "count");
    EXPECT_EQ(calls[2].returnType, JavaType::Int);
}

TEST_F(JavaBridgeTest, AnAnswerOfTheWrongTypeAndAJavaExceptionReachTheCaller)
{
    // The handler breaks its declared String type by answering with an int. Installing it is
    // accepted; the mismatch comes out as a JavaException when the method is called.
    JavaBridge::InstallStatic(kHelper, "jniGetUUID", JavaType::String,
                              [](const auto&) { return JavaValue(int32_t{1}); });
    // The explicit result type is needed because a lambda whose body only throws would otherwise
    // deduce void instead of JavaValue.
    JavaBridge::InstallStatic(kHelper, "appQuit", JavaType::Void,
                              [](const auto&) -> JavaValue
                              { throw JavaException("java.lang.IllegalStateException"); });
    EXPECT_THROW(JavaBridge::CallStaticString(kHelper, "jniGetUUID", {}), JavaException);
    EXPECT_THROW(JavaBridge::CallStaticVoid(kHelper, "appQuit", {}), JavaException);
}

TEST_F(JavaBridgeTest, SignaturesFollowTheArgumentsRuntimeTypes)
{
    struct Case
    {
        std::vector<JavaValue> args;
        JavaType result;
        const char* signature;
    };
    // Each argument adds its own code: int32_t gives I, int64_t gives J, bool gives Z and a string
    // gives its full class. The third case therefore reads I, four strings, then II. A null value
    // carries no class of its own and falls back to java.lang.Object.
    const std::vector<Case> cases{
        {{}, JavaType::Void, "()V"},
        {{int64_t{1}}, JavaType::String, "(J)Ljava/lang/String;"},
        {{int32_t{1}, std::string("a"), std::string("b"), std::string("c"), std::string("d"), int32_t{0},
          int32_t{-1}},
         JavaType::Void,
         "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V"},
        {{true, JavaValue()}, JavaType::Long, "(ZLjava/lang/Object;)J"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JavaBridge::Signature(c.args, c.result), c.signature);
    }
}

TEST_F(JavaBridgeTest, ObjectsAnswerThroughTheirFieldsAndMethods)
{
    // The chain is built from the inside out, because each handler captures the object it will
    // return: package info, then manager, then activity.
    auto packageInfo = std::make_shared<Platform::JavaObject>("android.content.pm.PackageInfo");
    packageInfo->SetField("versionCode", JavaType::Int, int32_t{42});
    auto manager = std::make_shared<Platform::JavaObject>("android/content/pm/PackageManager");
    // Returns the package info only for exactly two arguments. If one were lost on the way, the
    // null answer would make the std::get below throw.
    manager->InstallMethod("getPackageInfo", JavaType::Object,
                           [packageInfo](const std::vector<JavaValue>& args)
                           { return args.size() == 2 ? JavaValue(packageInfo) : JavaValue(); });
    auto activity = std::make_shared<Platform::JavaObject>("com/unity3d/player/UnityPlayerActivity");
    activity->InstallMethod("getPackageManager", JavaType::Object,
                            [manager](const auto&) { return JavaValue(manager); });
    JavaBridge::InstallStaticField("com.unity3d.player.UnityPlayer", "currentActivity", JavaType::Object,
                                   activity);

    // GetStatic returns a JavaValue, so std::get both unpacks the object and checks that the
    // answer is one.
    const auto current = std::get<std::shared_ptr<Platform::JavaObject>>(
        JavaBridge::GetStatic("com/unity3d/player/UnityPlayer", "currentActivity", JavaType::Object));
    const auto pm = std::get<std::shared_ptr<Platform::JavaObject>>(
        JavaBridge::CallMethod(current, "getPackageManager", {}, JavaType::Object));
    const auto info = std::get<std::shared_ptr<Platform::JavaObject>>(
        JavaBridge::CallMethod(pm, "getPackageInfo", {std::string("com.x"), int32_t{0}}, JavaType::Object));
    EXPECT_EQ(std::get<int32_t>(JavaBridge::GetField(info, "versionCode", JavaType::Int)), 42);

    const auto calls = JavaBridge::Calls();
    // One static field read, two method calls and one field read make four; installing members and
    // setting fields leave no record.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, JavaBridge::CallKind::StaticField);
    EXPECT_EQ(calls[1].kind, JavaBridge::CallKind::Method);
    EXPECT_EQ(calls[2].classPath, "android/content/pm/PackageManager");
    EXPECT_EQ(calls[3].kind, JavaBridge::CallKind::Field);
    // A non-null object contributes its own class to the signature, unlike the null argument in
    // the signature test.
    EXPECT_EQ(JavaBridge::Signature({activity}, JavaType::Void),
              "(Lcom/unity3d/player/UnityPlayerActivity;)V");
}

TEST_F(JavaBridgeTest, MissingMembersAndNullObjectsThrowTheJavaErrors)
{
    auto object = std::make_shared<Platform::JavaObject>("a/B");
    // This field and the static one below exist with one type each. Asking for them as another
    // type must fail as if they were absent, because the type is part of the lookup.
    object->SetField("count", JavaType::Int, int32_t{1});
    JavaBridge::InstallStaticField("a/B", "NAME", JavaType::String, std::string("b"));
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    const std::vector<Case> cases{
        {"static field of another type", [] { JavaBridge::GetStatic("a/B", "NAME", JavaType::Int); },
         "NoSuchFieldError"},
        {"static field of a missing class", [] { JavaBridge::GetStatic("a/C", "NAME", JavaType::String); },
         "ClassNotFoundException"},
        {"missing method", [object] { JavaBridge::CallMethod(object, "run", {}, JavaType::Void); },
         "NoSuchMethodError"},
        {"field of another type", [object] { JavaBridge::GetField(object, "count", JavaType::Long); },
         "NoSuchFieldError"},
        {"null object", [] { JavaBridge::CallMethod(nullptr, "run", {}, JavaType::Void); },
         "NullPointerException"},
        {"null object field", [] { JavaBridge::GetField(nullptr, "count", JavaType::Int); },
         "NullPointerException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.call();
            // ADD_FAILURE lets the loop go on, so one case without an error does not hide the
            // results of the others; the trace names the case at fault.
            ADD_FAILURE() << "no error";
        }
        catch (const JavaException& e)
        {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
    // Both members exist and are now asked for with their right types, so only the change of
    // platform can make these reads throw.
    Engine::Application::SetPlatformName("Unknown");
    EXPECT_THROW(JavaBridge::GetField(object, "count", JavaType::Int), JavaException);
    EXPECT_THROW(JavaBridge::GetStatic("a/B", "NAME", JavaType::String), JavaException);
}

TEST_F(JavaBridgeTest, ConstructorsMakeObjectsAndTheActivityIsThePlayersStaticField)
{
    JavaBridge::InstallConstructor(
        "a.Point",
        [](const std::vector<JavaValue>& args) -> std::shared_ptr<Platform::JavaObject>
        {
            // Returning null is how a constructor handler refuses its arguments. NewObject turns
            // that into an error naming the constructor and its signature, so an empty list is
            // reported with <init>()V.
            if (args.size() != 1)
            {
                return nullptr;
            }
            auto point = std::make_shared<Platform::JavaObject>("a/Point");
            point->SetField("x", JavaType::Int, args[0]);
            return point;
        });
    const auto point = JavaBridge::NewObject("a/Point", {int32_t{4}});
    EXPECT_EQ(std::get<int32_t>(JavaBridge::GetField(point, "x", JavaType::Int)), 4);
    EXPECT_THAT([] { JavaBridge::NewObject("a/Point", {}); },
                ::testing::ThrowsMessage<JavaException>(HasSubstr("<init>()V")));
    // A class without any installed constructor fails earlier, as a missing class, and is named
    // with dots.
    EXPECT_THAT([] { JavaBridge::NewObject("a/Missing", {}); },
                ::testing::ThrowsMessage<JavaException>(HasSubstr("ClassNotFoundException: a.Missing")));
    EXPECT_EQ(JavaBridge::Calls()[0].kind, JavaBridge::CallKind::Constructor);

    // CurrentActivity depends on the static field installed two lines below, so it throws until
    // that field exists.
    EXPECT_THROW(JavaBridge::CurrentActivity(), JavaException);
    auto activity = std::make_shared<Platform::JavaObject>("a/Activity");
    JavaBridge::InstallStaticField(JavaBridge::kPlayerClass, "currentActivity", JavaType::Object, activity);
    // Compares shared pointers, so the very same object must come back and not an equal one.
    EXPECT_EQ(JavaBridge::CurrentActivity(), activity);
}

}  // namespace
