// Scene files: building objects and components with fields, references, errors, persistence.
#include <gtest/gtest.h>

#include <fstream>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "support/EngineTest.h"
#include "support/Recorder.h"

namespace EngineTesting
{

// The tests turn JSON scenes into live objects and check field values, error messages and what a
// load replaces. Settings has a field of each supported kind, bound by name in DeclareSettings,
// and notes in Awake what was ready by then. SetUp registers it and Recorder under the type names
// the scenes use; this must happen before a scene is loaded. A load outside a frame acts at once,
// while one requested during a frame or from a hook of a running load is put off to the end of a
// frame.
enum class Mode
{
    Off = 0,
    On = 1,
};

// Scene-settable fields of every kind, and what Awake saw of them.
class Settings : public Engine::ScriptBehaviour
{
public:
    bool m_Flag = false;
    // The defaults matter: a scene that leaves a field out keeps the constructor's value, which
    // the full-scene test checks with this 1.
    int m_Count = 1;
    float m_Ratio = 0.5f;
    std::string m_Label = "default";
    std::vector<std::string> m_Urls;
    Mode m_Mode = Mode::Off;
    // A scene gives this as an object path, or null for no target.
    Engine::Ref<Engine::GameObject> m_Target;
    // The scene names an object here too, and the loader then looks for a Settings on it; an
    // object without one is an error.
    Engine::Ref<Settings> m_Peer;

    // Stays at -1 until Awake runs. The three snapshot members are not declared as fields, so a
    // scene cannot set them.
    int countAtAwake = -1;
    bool peerAtAwake = false;
    bool lastObjectAtAwake = false;
    // Static because the count is read after the instances are gone. It is shared by all tests in
    // the process, so SetUp sets it back to zero.
    static inline int s_Destroyed = 0;

protected:
    void Awake() override
    {
        // The values are copied here because reading the fields after the load could not tell
        // whether they were set before or after Awake.
        countAtAwake = m_Count;
        peerAtAwake = static_cast<bool>(m_Peer);
        // In the full scene "Last" comes after the object that runs this, so finding it shows that
        // the objects were built before the first Awake.
        lastObjectAtAwake = Engine::GameObject::Find("Last") != nullptr;
    }
    void OnDestroy() override { ++s_Destroyed; }
};

// The registry calls this to learn which names a scene or SetField may use; a member left out here
// is an unknown field to both. The enum is bound like the others but is exchanged as an int.
void DeclareSettings(Engine::ComponentTypeBuilder<Settings>& type)
{
    type.Field("m_Flag", &Settings::m_Flag)
        .Field("m_Count", &Settings::m_Count)
        .Field("m_Ratio", &Settings::m_Ratio)
        .Field("m_Label", &Settings::m_Label)
        .Field("m_Urls", &Settings::m_Urls)
        .Field("m_Mode", &Settings::m_Mode)
        .Field("m_Target", &Settings::m_Target)
        .Field("m_Peer", &Settings::m_Peer);
}

namespace
{

using Engine::GameObject;
using Engine::SceneManager;

class SceneTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since it prepares the engine and the directory these tests
        // write to.
        EngineTest::SetUp();
        // This runs for each test. Repeating it is allowed because the same type under the same
        // name returns the existing entry; another type under that name would throw.
        Engine::TypeRegistry::Register<Settings>("Test.Settings", &DeclareSettings);
        Engine::TypeRegistry::Register<Recorder>("Test.Recorder");
        Settings::s_Destroyed = 0;
    }

    std::string WriteScene(const std::string& name, const std::string& json)
    {
        const auto path = root() / "package" / name;
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before a load reads it. It creates no directories: the package folder must already
        // exist.
        std::ofstream(path) << json;
        return path.string();
    }
};

// Both references in First point forward to objects built later, so they can only be resolved once
// the whole tree exists. Child is inactive, yet "Last/Child" must resolve, although
// GameObject::Find would skip it.
const char* kFullScene = R"({
  "name": "Full",
  "objects": [
    { "name": "First",
      "components": [ { "type": "Test.Settings", "fields": {
          "m_Flag": true, "m_Count": 7, "m_Ratio": 1.25, "m_Label": "hello",
          "m_Urls": ["http://a", "http://b"], "m_Mode": 1,
          "m_Target": "Last/Child", "m_Peer": "Last" } } ] },
    { "name": "Last", "active": true,
      "components": [ { "type": "Test.Settings", "enabled": false, "fields": { "m_Target": null } } ],
      "children": [ { "name": "Child", "active": false } ] }
  ]
})";

TEST_F(SceneTest, FieldsAreSetBeforeAwakeAndEveryObjectExistsByThen)
{
    SceneManager::LoadScene(WriteScene("Full.json", kFullScene));
    GameObject* first = GameObject::Find("First");
    GameObject* last = GameObject::Find("Last");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    auto* settings = first->GetComponent<Settings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->m_Flag);
    EXPECT_EQ(settings->m_Count, 7);
    EXPECT_FLOAT_EQ(settings->m_Ratio, 1.25f);
    EXPECT_EQ(settings->m_Label, "hello");
    EXPECT_EQ(settings->m_Urls, (std::vector<std::string>{"http://a", "http://b"}));
    EXPECT_EQ(settings->m_Mode, Mode::On);
    // Child is looked up through its parent's transform, which finds inactive children as well.
    EXPECT_EQ(settings->m_Target.Get(), last->transform()->Find("Child")->gameObject());
    EXPECT_EQ(settings->m_Peer.Get(), last->GetComponent<Settings>());
    EXPECT_EQ(settings->countAtAwake, 7);
    EXPECT_TRUE(settings->peerAtAwake);
    EXPECT_TRUE(settings->lastObjectAtAwake);

    auto* lastSettings = last->GetComponent<Settings>();
    EXPECT_FALSE(lastSettings->enabled());
    EXPECT_EQ(lastSettings->m_Count, 1);  // constructor default
    EXPECT_FALSE(last->transform()->Find("Child")->gameObject()->activeSelf());

    const auto scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "Full");
    EXPECT_EQ(scene.rootCount(), 2);
}

TEST_F(SceneTest, TheSceneNameDefaultsToTheFileName)
{
    // The JSON has no name, so the scene takes the file's name without its extension.
    SceneManager::LoadScene(WriteScene("Launch.json", R"({"objects": []})"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Launch");
}

TEST_F(SceneTest, BadScenesFailWithAClearMessageAndLeaveTheRunningSceneAlone)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // This builds one object more than the limit, 65 nested objects for a limit of 64, each
    // opening an object and its children array. The second loop closes them in the same number.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i <= SceneManager::kMaxDepth; ++i)
    {
        deep += R"({"name": "n", "children": [)";
    }
    for (int i = 0; i <= SceneManager::kMaxDepth; ++i)
    {
        deep += "]}";
    }
    deep += "]}";
    // Each message is only a part of the full text. Nested objects are reported by path, as in
    // 'A/B', so the author can find them. Numbers are not bent to fit: 1.5 is refused for an int
    // and not cut to 1, and 1e300 is refused because it is beyond the range of a float.
    const Case cases[] = {
        {"{", "is not valid JSON"},
        {"[]", "the file must hold a JSON object"},
        {R"({"name": "x"})", "missing \"objects\""},
        {R"({"objects": [], "extra": 1})", "unknown key \"extra\""},
        {R"({"objects": [{"active": true}]})", "every object needs a non-empty string \"name\""},
        {R"({"objects": [{"name": "a/b"}]})", "contains '/'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "object 'A': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Test.Settings",
            "fields": {"m_Nope": 1}}]}]}]})",
         "object 'A/B': component 'Test.Settings': unknown field 'm_Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "fields": {"m_Count": "3"}}]}]})",
         "field 'm_Count': expects a value of type int"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "fields": {"m_Count": 1.5}}]}]})",
         "field 'm_Count': expects a value of type int"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "fields": {"m_Ratio": 1e300}}]}]})",
         "field 'm_Ratio': expects a finite value of type float"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "fields": {"m_Urls": ["a", 2]}}]}]})",
         "field 'm_Urls': expects a value of type string list"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "fields": {"m_Target": "Missing"}}]}]})",
         "field 'm_Target': no object at path 'Missing'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "fields": {"m_Peer": "B"}}]},
                         {"name": "B"}]})",
         "needs a Test.Settings, which 'B' does not have"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "dontDestroyOnLoad": true}]}]})",
         "only root objects can be kept across scene loads"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Test.Settings", "enabled": 1}]}]})",
         "\"enabled\" must be true or false"},
        {deep.c_str(), "children nest deeper than 64 levels"},
    };

    // A scene with one Settings runs in the background, so that damage from a failed load would
    // show in its name, its object count or its destroy count.
    SceneManager::LoadSceneFromText(R"({"name": "Running", "objects": [{"name": "Keep",
        "components": [{"type": "Test.Settings"}]}]})",
                                    "running.json");
    const int liveBefore = GameObject::LiveCount();
    for (const Case& test : cases)
    {
        try
        {
            SceneManager::LoadSceneFromText(test.json, "bad.json");
            // ADD_FAILURE does not leave the test, so the remaining cases still run when one scene
            // is wrongly accepted.
            ADD_FAILURE() << "no error for " << test.json;
        }
        catch (const Engine::EngineException& e)
        {
            const std::string message = e.what();
            EXPECT_NE(message.find("Scene 'bad.json'"), std::string::npos) << message;
            EXPECT_NE(message.find(test.message), std::string::npos) << message;
        }
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Running");
        // An unchanged count means that a failed load leaves no half-built objects behind, even
        // where the error lies deep in the tree.
        EXPECT_EQ(GameObject::LiveCount(), liveBefore) << test.json;
    }
    EXPECT_NE(GameObject::Find("Keep"), nullptr);
    // No OnDestroy ran at all, neither for the kept object nor for any part of a refused scene.
    EXPECT_EQ(Settings::s_Destroyed, 0);
}

TEST_F(SceneTest, AMissingFileFailsClearly)
{
    EXPECT_THROW(SceneManager::LoadScene((root() / "package" / "none.json").string()),
                 Engine::EngineException);
}

TEST_F(SceneTest, PersistentObjectsSurviveALoadAndOthersAreDestroyed)
{
    SceneManager::LoadSceneFromText(R"({"name": "One", "objects": [
        {"name": "Boot", "dontDestroyOnLoad": true, "children": [{"name": "EventManager",
            "components": [{"type": "Test.Settings", "fields": {"m_Count": 3}}]}]},
        {"name": "Scenery", "components": [{"type": "Test.Settings"}]}]})",
                                    "one.json");
    // No tick is needed before this lookup: outside a frame, the load is complete when the call
    // returns.
    Engine::Ref<GameObject> boot(GameObject::Find("Boot"));
    Engine::Ref<GameObject> scenery(GameObject::Find("Scenery"));
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->scene(), SceneManager::GetPersistentScene());
    player().Tick(0.02f);

    // A field in the new scene may name an object that was kept from an earlier one, here Boot's
    // child.
    SceneManager::LoadSceneFromText(R"({"name": "Two", "objects": [
        {"name": "Level", "components": [{"type": "Test.Settings", "fields": {"m_Peer": "Boot/EventManager"}}]}]})",
                                    "two.json");
    EXPECT_TRUE(boot);
    EXPECT_FALSE(scenery);
    // Only Scenery's component is destroyed. EventManager has one too, but it is kept along with
    // its root Boot.
    EXPECT_EQ(Settings::s_Destroyed, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Two");
    GameObject* level = GameObject::Find("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetComponent<Settings>()->m_Peer->m_Count, 3);
    // The three are Boot, EventManager and Level.
    EXPECT_EQ(GameObject::LiveCount(), 3);
}

TEST_F(SceneTest, ALoadRequestedDuringAFrameHappensAtItsEnd)
{
    Trace trace;
    TraceScope scope(trace);
    SceneManager::LoadSceneFromText(R"({"name": "Old", "objects": [{"name": "old",
        "components": [{"type": "Test.Recorder"}]}]})",
                                    "old.json");
    // This pointer is dead after the tick below, which replaces the scene, so it is used only to
    // set the hook.
    Recorder* old = GameObject::Find("old")->GetComponent<Recorder>();
    old->onHook = [](const std::string& hook)
    {
        if (hook == "Update")
        {
            // The request comes from Update, but the old scene still gets its LateUpdate in this
            // frame before it is torn down.
            SceneManager::LoadSceneFromText(R"({"name": "New", "objects": [{"name": "new",
                "components": [{"type": "Test.Recorder"}]}]})",
                                            "new.json");
        }
    };
    // Drops the Awake and OnEnable entries of the first load, leaving only what the frame itself
    // does.
    trace.clear();
    player().Tick(0.0f);
    // The old object is disabled and destroyed before the new one awakes. There is no "new.Start",
    // because that waits for the new object's first frame.
    EXPECT_THAT(trace, ::testing::ElementsAre("old.Start", "old.Update", "old.LateUpdate", "old.OnDisable",
                                              "old.OnDestroy", "new.Awake", "new.OnEnable"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "New");
}

TEST_F(SceneTest, ALoadRequestedFromAHookOutsideAFrameWaitsForTheNextFrame)
{
    Trace trace;
    TraceScope scope(trace);
    // A static hook is needed because the object is created inside the load, leaving no moment to
    // set its own onHook before Awake.
    Recorder::s_OnAwake = [](Recorder& recorder)
    {
        // Without this check the second scene's Awake would request the same load again.
        if (recorder.gameObject()->name() == "first")
        {
            SceneManager::LoadSceneFromText(R"({"name": "Second", "objects": [{"name": "second",
                "components": [{"type": "Test.Recorder"}]}]})",
                                            "second.json");
        }
    };
    SceneManager::LoadSceneFromText(R"({"name": "First", "objects": [{"name": "first",
        "components": [{"type": "Test.Recorder"}]}]})",
                                    "first.json");
    // The nested request does not interrupt the running load: First becomes active and its object
    // is enabled as usual. The next tick then gives it a full frame, from Start to LateUpdate,
    // before Second takes over.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_THAT(trace, ::testing::ElementsAre("first.Awake", "first.OnEnable"));
    player().Tick(0.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_THAT(trace, ::testing::ElementsAre("first.Awake", "first.OnEnable", "first.Start", "first.Update",
                                              "first.LateUpdate", "first.OnDisable", "first.OnDestroy",
                                              "second.Awake", "second.OnEnable"));
}

TEST_F(SceneTest, FieldsCanBeSetAndReadByNameThroughTheRegistry)
{
    GameObject* go = GameObject::Create("go");
    auto* settings = go->AddComponent<Settings>();
    Engine::TypeRegistry::SetField(*settings, "m_Label", std::string("set"));
    // The field wants a game object but is given a component, and the registry takes the object
    // that owns it.
    Engine::TypeRegistry::SetField(*settings, "m_Target", static_cast<Engine::Object*>(settings));
    EXPECT_EQ(settings->m_Label, "set");
    EXPECT_EQ(settings->m_Target.Get(), go);
    // Enum fields read back as int; Mode::Off is 0.
    EXPECT_EQ(std::get<int>(Engine::TypeRegistry::GetField(*settings, "m_Mode")), 0);
    EXPECT_EQ(go->GetComponent("Test.Settings"), settings);
    EXPECT_EQ(Engine::TypeRegistry::NameOf(*settings), "Test.Settings");

    EXPECT_THROW(Engine::TypeRegistry::SetField(*settings, "m_Count", 1.5f), Engine::EngineException);
    EXPECT_THROW(Engine::TypeRegistry::SetField(*settings, "m_None", 1), Engine::EngineException);
    // The name already belongs to Settings, so a different type is refused.
    EXPECT_THROW(Engine::TypeRegistry::Register<Recorder>("Test.Settings"), Engine::EngineException);
    // Registering the same pair again returns the very same entry, even without the declare
    // function, which is what lets SetUp run for each test.
    EXPECT_EQ(&Engine::TypeRegistry::Register<Settings>("Test.Settings"),
              Engine::TypeRegistry::Find("Test.Settings"));
}

}  // namespace
}  // namespace EngineTesting
