// Scene fields of the UI kinds: vectors, colours, object lists, record lists (with references
// inside records), assets by resource path, and the engine's own widgets placed by a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Dropdown.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "support/EngineTest.h"
#include "support/ErrorOf.h"

namespace EngineTesting
{

namespace
{

// Checks that scene JSON and by-name registry access reach the typed fields of a component. Layout
// holds fields of the kinds under test, DeclareLayout ties them to their JSON names, and the
// fixture's SetUp registers that pair before a test loads a scene or adds the component. Scene
// wraps a JSON object of fields into a small scene; tests either load it and inspect Layout on
// "A", or hand it to LoadError for the failure text. Awake stores what it saw, which shows whether
// the fields were filled before the script ran. The last test places engine widgets instead of
// Layout.
enum class Status
{
    Checking = 0,
    Updating = 1,
};

// The defaults are deliberately not empty or zero: a sub-field left out of the JSON must show
// "none" or 1, which a zeroed record would not.
struct Step
{
    std::string label = "none";
    float weight = 1;
};

// Nests an enum, an object reference and a second record list, so a single entry exercises
// conversion and reference lookup below the component's top level.
struct Stage
{
    Status status = Status::Checking;
    float start = 0;
    Engine::Ref<Engine::GameObject> target;
    std::vector<Step> steps;
};

class UiAssetSample : public Engine::ScriptableObject
{
public:
    int m_Level = 0;
};

// The initialiser runs during static initialisation, so the asset type is known before a test
// loads one. The comma operator drops the result of Register and gives the flag its value; nothing
// reads the flag afterwards.
[[maybe_unused]] const bool s_AssetRegistered =
    (Engine::ScriptableObject::Register<UiAssetSample>("Test.UiAssetSample",
                                                       [](Engine::ComponentTypeBuilder<UiAssetSample>& type)
                                                       { type.Field("m_Level", &UiAssetSample::m_Level); }),
     true);

class Layout : public Engine::ScriptBehaviour
{
public:
    // These initial values stay in place for a field that the scene leaves out.
    Engine::Vector2 m_Pivot{0.5f, 0.5f};
    Engine::Vector3 m_Scale{1, 1, 1};
    Engine::Vector4 m_Border;
    Engine::Color m_Tint;
    std::vector<Engine::Ref<Engine::GameObject>> m_Items;
    std::vector<Stage> m_Stages;
    Engine::Ref<UiAssetSample> m_Settings;
    std::vector<Engine::Ref<UiAssetSample>> m_Palette;

    // Filled by Awake and not declared in DeclareLayout, so a scene cannot set them.
    size_t stagesAtAwake = 0;
    bool stageTargetAtAwake = false;

protected:
    void Awake() override
    {
        stagesAtAwake = m_Stages.size();
        // The emptiness check must come first: scenes without stages also run Awake, and index 0
        // would then be out of range.
        stageTargetAtAwake = !m_Stages.empty() && m_Stages[0].target;
    }
};

// The member pointers give the builder the type of each field, so the JSON is checked against the
// C++ declaration. A record list needs a further callback that declares the record's own
// sub-fields.
void DeclareLayout(Engine::ComponentTypeBuilder<Layout>& type)
{
    type.Field("m_Pivot", &Layout::m_Pivot)
        .Field("m_Scale", &Layout::m_Scale)
        .Field("m_Border", &Layout::m_Border)
        .Field("m_Tint", &Layout::m_Tint)
        .Field("m_Items", &Layout::m_Items)
        .Field("m_Stages", &Layout::m_Stages,
               [](Engine::RecordBuilder<Stage>& stage)
               {
                   // These strings are the keys used both in scene JSON and in FieldRecord values.
                   // Their order is visible too: GetField returns sub-fields in this order, so
                   // moving "Start" would break the test that expects it at index 1.
                   stage.Field("Status", &Stage::status)
                       .Field("Start", &Stage::start)
                       .Field("Target", &Stage::target)
                       .Field("Steps", &Stage::steps,
                              [](Engine::RecordBuilder<Step>& step)
                              { step.Field("Label", &Step::label).Field("Weight", &Step::weight); });
               })
        .Field("m_Settings", &Layout::m_Settings)
        .Field("m_Palette", &Layout::m_Palette);
}

}  // namespace

class UiSceneFieldTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Must precede any scene load or AddComponent<Layout> in the test body, because scenes
        // find the component by this type name.
        Engine::TypeRegistry::Register<Layout>("Test.UiLayout", &DeclareLayout);
    }

    // The text is spliced in unescaped, so the argument must be a complete JSON object. "B" and
    // "C" come after "A" in the list, so a reference from "A" points to an object listed later and
    // can only be resolved once all of them exist.
    static std::string Scene(const std::string& fields)
    {
        return R"({"objects": [{"name": "A", "components": [{"type": "Test.UiLayout", "fields": )" + fields +
               R"(}]}, {"name": "B"}, {"name": "C"}]})";
    }

    // Returns the message of the EngineException that the load throws, for callers to search.
    static std::string LoadError(const std::string& json)
    {
        return KestrelTest::ErrorOf<Engine::EngineException>(
            [&] { Engine::SceneManager::LoadSceneFromText(json, "ui.json"); });
    }
};

TEST_F(UiSceneFieldTest, EveryUiKindIsSetBeforeAwakeWithReferencesInsideRecordsResolved)
{
    // The file carries the .asset extension, while the scene names it as "Config/Sample" without
    // one. Level 7 differs from the member's default 0, which proves that the file was read.
    WriteResource("Config/Sample.asset", R"({"type": "Test.UiAssetSample", "fields": {"m_Level": 7}})");
    // The two steps each leave out a different sub-field, and the second stage is an empty record,
    // so defaults are checked both for parts of a record and for a whole one.
    Engine::SceneManager::LoadSceneFromText(Scene(R"({
        "m_Pivot": [0, 1], "m_Scale": [2, 3, 4], "m_Border": [0.1, 0.2, 0.3, 0.4], "m_Tint": [1, 0, 0],
        "m_Items": ["C", null, "B"],
        "m_Stages": [{"Status": 1, "Start": 0.25, "Target": "B",
                      "Steps": [{"Label": "one"}, {"Weight": 2.5}]},
                     {}],
        "m_Settings": "Config/Sample"})"),
                                            "ui.json");
    auto* layout = Engine::GameObject::Find("A")->GetComponent<Layout>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->m_Pivot, (Engine::Vector2{0, 1}));
    EXPECT_EQ(layout->m_Scale, (Engine::Vector3{2, 3, 4}));
    EXPECT_EQ(layout->m_Border, (Engine::Vector4{0.1f, 0.2f, 0.3f, 0.4f}));
    // The scene gives three numbers only; the missing alpha becomes 1.
    EXPECT_EQ(layout->m_Tint, (Engine::Color{1, 0, 0, 1}));
    ASSERT_EQ(layout->m_Items.size(), 3u);
    EXPECT_EQ(layout->m_Items[0].Get(), Engine::GameObject::Find("C"));
    // A null keeps its slot as an empty reference, so the indexes of later items do not shift.
    EXPECT_FALSE(layout->m_Items[1]);
    EXPECT_EQ(layout->m_Items[2].Get(), Engine::GameObject::Find("B"));

    ASSERT_EQ(layout->m_Stages.size(), 2u);
    // An enum is written as its number: 1 in the JSON becomes Updating.
    EXPECT_EQ(layout->m_Stages[0].status, Status::Updating);
    EXPECT_FLOAT_EQ(layout->m_Stages[0].start, 0.25f);
    EXPECT_EQ(layout->m_Stages[0].target.Get(), Engine::GameObject::Find("B"));
    ASSERT_EQ(layout->m_Stages[0].steps.size(), 2u);
    EXPECT_EQ(layout->m_Stages[0].steps[0].label, "one");
    EXPECT_FLOAT_EQ(layout->m_Stages[0].steps[0].weight, 1);  // left out: the record's default
    EXPECT_EQ(layout->m_Stages[0].steps[1].label, "none");
    EXPECT_FLOAT_EQ(layout->m_Stages[0].steps[1].weight, 2.5f);
    EXPECT_EQ(layout->m_Stages[1].status, Status::Checking);
    EXPECT_FALSE(layout->m_Stages[1].target);

    ASSERT_TRUE(layout->m_Settings);
    EXPECT_EQ(layout->m_Settings->m_Level, 7);
    // The snapshot from Awake shows that both records existed by then and that the reference
    // inside the first one was already resolved, not patched in afterwards.
    EXPECT_EQ(layout->stagesAtAwake, 2u);
    EXPECT_TRUE(layout->stageTargetAtAwake);
}

TEST_F(UiSceneFieldTest, AssetsNamedByAMissingOrUnsafePathReadAsNullWithAnError)
{
    // Has no "fields" object at all; the asset still loads, as the first palette entry shows.
    WriteResource("Config/Sample.asset", R"({"type": "Test.UiAssetSample"})");
    Engine::SceneManager::LoadSceneFromText(
        Scene(R"({"m_Settings": "../escape", "m_Palette": ["Config/Sample", null, "Config/Missing"]})"),
        "ui.json");
    auto* layout = Engine::GameObject::Find("A")->GetComponent<Layout>();
    // An asset that cannot be found leaves a null and a logged error, and the scene still loads.
    // An object path that cannot be found is stricter: it fails the whole load, as the table of
    // bad values below shows.
    EXPECT_FALSE(layout->m_Settings);
    // The entry that failed keeps its place, so the list has as many elements as the JSON array.
    ASSERT_EQ(layout->m_Palette.size(), 3u);
    EXPECT_TRUE(layout->m_Palette[0]);
    EXPECT_FALSE(layout->m_Palette[1]);
    EXPECT_FALSE(layout->m_Palette[2]);
    const std::vector<std::string> errors = Messages(Engine::LogType::Error);
    EXPECT_THAT(errors, ::testing::Contains("Field 'm_Settings': no resource at path '../escape'."));
    EXPECT_THAT(errors, ::testing::Contains("Field 'm_Palette': no resource at path 'Config/Missing'."));
}

TEST_F(UiSceneFieldTest, RecordListsReadBackAndSetByNameThroughTheRegistry)
{
    // No scene is involved here: the component is created directly and its fields are reached
    // through their registered names.
    auto* layout = Engine::GameObject::Create("R")->AddComponent<Layout>();
    Engine::FieldRecord record;
    record.values.emplace_back("Start", 0.5f);
    // The braces build one record whose value list holds one name and value pair. The explicit
    // std::string picks the text alternative of the value variant.
    record.values.emplace_back(
        "Steps", std::vector<Engine::FieldRecord>{Engine::FieldRecord{{{"Label", std::string("x")}}}});
    Engine::TypeRegistry::SetField(*layout, "m_Stages", std::vector<Engine::FieldRecord>{record});
    ASSERT_EQ(layout->m_Stages.size(), 1u);
    // Uses at() so that an empty list throws and fails the test instead of reading out of range.
    EXPECT_EQ(layout->m_Stages[0].steps.at(0).label, "x");

    // std::get throws if the registry hands the list back as another kind of value, so this line
    // also checks the kind.
    const auto back =
        std::get<std::vector<Engine::FieldRecord>>(Engine::TypeRegistry::GetField(*layout, "m_Stages"));
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].values.size(), 4u);  // every sub-field, in declaration order
    EXPECT_EQ(back[0].values[1].first, "Start");
    EXPECT_FLOAT_EQ(std::get<float>(back[0].values[1].second), 0.5f);

    // An undeclared name is refused, not ignored.
    Engine::FieldRecord wrong;
    wrong.values.emplace_back("Nope", 1);
    EXPECT_THROW(Engine::TypeRegistry::SetField(*layout, "m_Stages", std::vector<Engine::FieldRecord>{wrong}),
                 Engine::EngineException);
    // Here the name is known but the value is text for a float field; no conversion is attempted.
    Engine::FieldRecord badKind;
    badKind.values.emplace_back("Start", std::string("x"));
    EXPECT_THROW(
        Engine::TypeRegistry::SetField(*layout, "m_Stages", std::vector<Engine::FieldRecord>{badKind}),
        Engine::EngineException);
}

TEST_F(UiSceneFieldTest, BadValuesNameTheFieldAndTheRecordAndLeaveTheSceneUnloaded)
{
    struct Case
    {
        std::string fields;
        std::string message;
    };
    // Each nesting level adds its own prefix, and records count from zero. A bad Weight in the
    // first step of the first stage therefore reads record 0, field 'Steps', record 0, field
    // 'Weight', while a bad second stage reads record 1. The value 1e300 is finite as a double but
    // exceeds the float range, so it is reported as not finite.
    const std::vector<Case> cases = {
        {R"({"m_Pivot": [1]})", "field 'm_Pivot': expects a value of type Vector2."},
        {R"({"m_Pivot": [1, "2"]})", "field 'm_Pivot': expects a finite value of type Vector2."},
        {R"({"m_Border": [1, 2, 3, 1e300]})", "field 'm_Border': expects a finite value of type Vector4."},
        {R"({"m_Tint": [1, 1]})", "field 'm_Tint': expects a value of type Color."},
        {R"({"m_Items": "B"})", "field 'm_Items': expects an array of object paths or nulls."},
        {R"({"m_Items": ["B", "Missing"]})", "field 'm_Items': no object at path 'Missing'."},
        {R"({"m_Stages": {}})", "field 'm_Stages': expects an array of records."},
        {R"({"m_Stages": [{}, 3]})", "field 'm_Stages': record 1: a record must be a JSON object."},
        {R"({"m_Stages": [{"Nope": 1}]})", "field 'm_Stages': record 0: unknown field 'Nope'."},
        {R"({"m_Stages": [{"Status": 1.5}]})",
         "field 'm_Stages': record 0: field 'Status': expects a value of type int."},
        {R"({"m_Stages": [{"Steps": [{"Weight": true}]}]})",
         "field 'm_Stages': record 0: field 'Steps': record 0: field 'Weight': expects a finite value of "
         "type float."},
        {R"({"m_Stages": [{}, {"Target": "Nowhere"}]})",
         "field 'm_Stages': record 1: field 'Target': no object at path 'Nowhere'."},
        {R"({"m_Palette": ["Config/Sample", 2]})",
         "field 'm_Palette': expects an array of resource paths or nulls."},
        {R"({"m_Settings": 3})", "field 'm_Settings': expects a resource path or null."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        const std::string error = LoadError(Scene(c.fields));
        // Searches instead of comparing the whole text, since the message may have other text in
        // front of the object's name.
        EXPECT_NE(error.find("object 'A': component 'Test.UiLayout': " + c.message), std::string::npos)
            << error;
        // The failure must leave nothing behind, and this also means the next case starts without
        // an old "A" that could hide a partial load.
        EXPECT_EQ(Engine::GameObject::Find("A"), nullptr);
    }
}

TEST_F(UiSceneFieldTest, TheEngineWidgetsArePlacedByName)
{
    // The caption field refers to a component, yet its value is an object path. "Panel/Label" is a
    // sibling of the dropdown's own object, so the lookup starts from the scene root, not from the
    // dropdown.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Panel", "components": [
            {"type": "RectTransform", "fields": {"m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [0, 0]}},
            {"type": "Image", "fields": {"m_Color": [0, 0, 0, 0.5], "m_FillAmount": 0.25, "m_Type": 3}},
            {"type": "Button", "fields": {"m_Interactable": false}}],
         "children": [
            {"name": "Label", "components": [{"type": "Text", "fields": {"m_Text": "Go", "m_FontSize": 30}}]},
            {"name": "Choice", "components": [{"type": "Dropdown", "fields": {
                "m_Options": [{"m_Text": "en"}, {"m_Text": "fr"}], "m_Value": 1,
                "m_CaptionText": "Panel/Label"}}]}]}]})",
                                            "widgets.json");
    Engine::GameObject* panel = Engine::GameObject::Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponent<Engine::RectTransform>()->anchorMax(), (Engine::Vector2{1, 1}));
    auto* image = panel->GetComponent<Engine::Image>();
    EXPECT_EQ(image->color(), (Engine::Color{0, 0, 0, 0.5f}));
    // The number 3 in the scene stands for the Filled enumerator.
    EXPECT_EQ(image->type(), Engine::Image::Type::Filled);
    EXPECT_FALSE(panel->GetComponent<Engine::Button>()->interactable());
    auto* dropdown = Engine::GameObject::Find("Panel/Choice")->GetComponent<Engine::Dropdown>();
    ASSERT_EQ(dropdown->options().size(), 2u);
    EXPECT_EQ(dropdown->options()[1].text, "fr");
    EXPECT_EQ(dropdown->value(), 1);
    // The path named an object, and the field received the Text component found on it.
    EXPECT_EQ(dropdown->captionText(), Engine::GameObject::Find("Panel/Label")->GetComponent<Engine::Text>());
}

}  // namespace EngineTesting
