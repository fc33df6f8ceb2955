// The slot machine, board and reel configuration: stored defaults, the reel builder, the symbol
// captures, and templates read from scene files and copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/SlotConfigTypes.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "support/ErrorOf.h"

namespace UiTesting
{

using Engine::FieldRecord;
using Engine::FieldValue;
using Engine::GameObject;
using Engine::Object;
using Engine::Vector3;
using namespace KTOV_Lumen::Slot;

namespace
{

using Defaults = std::vector<std::pair<std::string, FieldValue>>;

// The cast selects the Object pointer alternative of the variant. Same compares alternatives
// before values, so an expected null has to be stored under the same type that the field getter
// returns.
FieldValue Null()
{
    return static_cast<Object*>(nullptr);
}
// Empty lists of different element types are different alternatives and never compare equal in
// Same. That is why there is one helper per element type: an empty int list expected for a float
// list field would fail the check.
FieldValue NoObjects()
{
    return std::vector<Object*>();
}
FieldValue NoRecords()
{
    return std::vector<FieldRecord>();
}
FieldValue NoInts()
{
    return std::vector<int>();
}
FieldValue NoFloats()
{
    return std::vector<float>();
}
FieldValue NoVectors()
{
    return std::vector<Vector3>();
}
// The explicit std::string keeps the choice of alternative independent of how a const char* would
// convert to the variant, which also holds bool values.
FieldValue Text(const char* text)
{
    return std::string(text);
}

// Declared ahead because the two comparisons call each other: a record list compares its
// sub-values with Same, and Same hands nested record lists back to SameRecords.
bool Same(const FieldValue& a, const FieldValue& b);

// Records match when they have the same sub-fields in the same order with equal values. The order
// counts, so a sub-field that moves within its record makes the comparison fail.
bool SameRecords(const std::vector<FieldRecord>& a, const std::vector<FieldRecord>& b)
{
    // Both ends are passed for both ranges, so lists of different length compare unequal and
    // neither range is read past its end. The inner call does the same for the sub-fields.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FieldRecord& x, const FieldRecord& y)
                      {
                          return std::equal(x.values.begin(), x.values.end(), y.values.begin(),
                                            y.values.end(),
                                            [](const auto& p, const auto& q)
                                            { return p.first == q.first && Same(p.second, q.second); });
                      });
}

// Compares type first and value second, with no conversion between number types: an int 0 and a
// float 0 are different. Floats are compared exactly, so expected values must be written as the
// same float expression, such as 1.0f / 60.0f.
bool Same(const FieldValue& a, const FieldValue& b)
{
    // This check must stay ahead of the visit. The visitor fetches b by the type found in a, and
    // std::get throws std::bad_variant_access if b holds another alternative.
    if (a.index() != b.index())
    {
        return false;
    }
    return std::visit(
        [&](const auto& x)
        {
            using V = std::decay_t<decltype(x)>;
            // The choice is made at compile time, so the == below is never instantiated for record
            // lists; they go through SameRecords, which can descend to any depth of nesting.
            if constexpr (std::is_same_v<V, std::vector<FieldRecord>>)
            {
                return SameRecords(x, std::get<V>(b));
            }
            else
            {
                return x == std::get<V>(b);
            }
        },
        a);
}

// The declared fields after `firstOwn` (the bases' fields come first), with their values.
Defaults OwnFields(const Engine::Component& component, const std::string& firstOwn)
{
    // The registered type is looked up from the component itself, so the result follows the
    // declared field order and not the order in which a test lists its expectations.
    const Engine::ComponentType& type = Engine::TypeRegistry::Get(Engine::TypeRegistry::NameOf(component));
    Defaults fields;
    bool own = false;
    for (const Engine::FieldInfo& field : type.fields())
    {
        // Once the named field is met the flag stays set, so that field and those behind it are
        // collected. A name that is not declared gives an empty list, which the size check in
        // ExpectDefaults then reports.
        own = own || field.name == firstOwn;
        if (own)
        {
            fields.emplace_back(field.name, field.get(component));
        }
    }
    return fields;
}

// The sub-field values of a record made with its defaults, read back through a record list.
Defaults RecordDefaults(Engine::Component& holder, const std::string& listField)
{
    // Stores one record without any values, so that reading the list back shows what each
    // sub-field gets when nothing is given for it. This replaces the holder's list and leaves one
    // record in it, so check the holder's own defaults before calling this on it.
    Engine::TypeRegistry::SetField(holder, listField, std::vector<FieldRecord>{FieldRecord{}});
    const auto records =
        std::get<std::vector<FieldRecord>>(Engine::TypeRegistry::GetField(holder, listField));
    // at() throws if the list came back empty, which ends the test with an exception instead of
    // reading past the end.
    return Defaults(records.at(0).values.begin(), records.at(0).values.end());
}

void ExpectDefaults(const Defaults& actual, const Defaults& expected)
{
    // A fatal assertion leaves this function at once, which keeps actual[i] below within range. It
    // does not stop the calling test, so the caller goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Same yields only true or false, so a failure would not say which field was wrong. The
        // trace adds the expected field name to the message.
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_TRUE(Same(actual[i].second, expected[i].second));
    }
}

// The stored defaults of the effect record, the additional effect nested in it as a record.
Defaults EffectDefaults()
{
    // The nested effect has its own defaults: Duration 0 and InstanceCount 0, where the outer
    // effect has 2 and 2. It also has no additional effect of its own, so the nesting ends here.
    // Enum fields such as Type and Layer are held as ints and need 0, while Duration needs 0.0f.
    const FieldRecord additional{{{"Template", Null()},
                                  {"TemplatePath", Text("")},
                                  {"Type", 0},
                                  {"Layer", 0},
                                  {"Duration", 0.0f},
                                  {"InstanceCount", 0},
                                  {"AutoDestroy", true},
                                  {"SelfScale", 1.0f},
                                  {"EffectScale", 1.0f}}};
    // A single nested record is represented as a record list with exactly one element, hence the
    // braces around the additional record.
    return {{"Template", Null()},
            {"TemplatePath", Text("")},
            {"Type", 0},
            {"Layer", 0},
            {"Duration", 2.0f},
            {"InstanceCount", 2},
            {"AutoDestroy", true},
            {"HideSymbol", true},
            {"HideSubText1", false},
            {"HideSubImage1", false},
            {"AdditionalEffect", std::vector<FieldRecord>{additional}},
            {"EnableAdditionalEffect", false},
            {"SelfScale", 1.0f},
            {"EffectScale", 1.0f}};
}

}  // namespace

// Shared base of the tests below. It registers the slot types before each test and offers a
// builder for reels whose geometry the expected numbers rely on.
class SlotConfigTest : public EngineTesting::EngineTest
{
protected:
    // The base set-up runs first, then the UI types are registered. Tests that look up types by
    // component or name them in scene text depend on this having happened. The registrar is a
    // local and ends with this method, while the registered types are used throughout the test
    // body.
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        RegisterUiTypes(scene);
    }

    // A reel named `name` under parent, its `symbols` children 100 high at a scale of 1.5 in y,
    // 150 apart downwards from y = 0.
    static SlotReelConfig* MakeReel(GameObject* parent, const std::string& name, int symbols,
                                    int reelSize = 3)
    {
        // The default reelSize of 3 goes with a fresh reel's extensions of 2 above and 1 below: 3
        // + 2 + 1 = 6, the symbol count a reel in normal mode must have. A test that passes
        // another count for such a reel gets a refused build.
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* reel = go->AddComponent<SlotReelConfig>();
        reel->ReelSize = reelSize;
        for (int i = 0; i < symbols; ++i)
        {
            GameObject* symbol = GameObject::Create("Symbol" + std::to_string(i));
            // A plain transform would not do here: Init takes the pitch from the second symbol's
            // RectTransform and refuses the reel when there is none.
            auto* rect = symbol->AddComponent<Engine::RectTransform>();
            rect->SetParent(go->transform(), false);
            rect->SetSizeDelta({100, 100});
            // The height of 100 times this scale gives 150, the same as the spacing below. A
            // capture that ignored the scale would report a pitch of 100 and fail the pitch check.
            // The x of 10 shows that x is carried into the captured positions.
            rect->SetLocalScale({1, 1.5f, 1});
            rect->SetLocalPosition({10, -150.0f * static_cast<float>(i), 0});
        }
        return reel;
    }
};

// Pins names, order, types and values of the declared fields, since scene data is matched against
// them. Adding, moving or retyping a field changes the list that OwnFields returns, so the table
// here has to change with it.
TEST_F(SlotConfigTest, FreshComponentsAndRecordsHoldTheStoredDefaults)
{
    GameObject* go = GameObject::Create("Machine");
    auto* board = go->AddComponent<SlotBoardConfig>();
    // A float zero under a short name. Writing a bare 0 in the tables would make an int and fail
    // against a float field, as StartJumpHeight (int 20) and DampingHeight (float 0) show side by
    // side.
    const FieldValue none = 0.0f;
    // Every board field in its stored order.
    ExpectDefaults(OwnFields(*board, "Symbols"), {
                                                     {"Symbols", NoRecords()},
                                                     {"SymbolTypeDisplayPriorities", NoInts()},
                                                     {"EnableSortingSymbols", false},
                                                     {"HoldingSymbolTypes", NoInts()},
                                                     {"EnableHoldingReels", false},
                                                     {"SymbolSizeScaleBase", 1.0f},
                                                     {"MaskColor", Engine::Color{0, 0, 0, 0}},
                                                     {"Parent", Null()},
                                                     {"WinLineDuration", 2.0f},
                                                     {"AutoSpinDefaultDelay", 0.7f},
                                                     {"EnableHoldSymbol", false},
                                                     {"Enable3D", false},
                                                     {"HoldSymbolParent", Null()},
                                                     {"HoldReelConfigs", NoObjects()},
                                                     {"PayLine", Text("")},
                                                     {"ChildBoardConfigList", NoObjects()},
                                                     {"ReelConfigs", NoObjects()},
                                                     {"RowCount", 0},
                                                     {"ColumnCount", 0},
                                                     {"RuntimeSymbolsParent", Null()},
                                                     {"EnableRuntimeReparent", false},
                                                     {"ReelGroupConfigs", NoRecords()},
                                                     {"RotateTimeWhenStoppingList", NoFloats()},
                                                     {"StoppingNextReelGroupDelayList", NoFloats()},
                                                     {"StoppingNextReelGroupDelayPredictList", NoFloats()},
                                                     {"GroupSize", 0},
                                                     {"ReelGroupsEnabled", false},
                                                     {"RefreshStripIndexEnabled", false},
                                                     {"RefreshStripIndexSymbolIDList", NoInts()},
                                                     {"StoppingFirstActiveReelDelayNormal", none},
                                                     {"StoppingFirstActiveReelDelayPredict", 0.68f},
                                                     {"SymbolGenerationStrategy", 0},
                                                     {"FreeFallMode", false},
                                                     {"MixMode", false},
                                                     {"SlotReelConfigContainers", NoObjects()},
                                                     {"MinimumSpinDuration", none},
                                                     {"DampingHeight", none},
                                                     {"DampingSpeedReduce", 0.98f},
                                                     {"DampingSpeed", 500.0f},
                                                     {"DampingAddSpeed", none},
                                                     {"BouncingSpeed", 500.0f},
                                                     {"BouncingAddSpeed", 10.0f},
                                                     {"BouncingAccelerationReduce", none},
                                                     {"CollectDampingHeight", 24.0f},
                                                     {"CollectStartSpeed", 1920.0f},
                                                     {"CollectMinSpeedBegin", 500.0f},
                                                     {"CollectDampingSpeedReduce", 1.0f},
                                                     {"CollectDampingSpeed", 1920.0f},
                                                     {"CollectDampingAddSpeed", none},
                                                     {"CollectDampingAccelerationReduce", 500.0f},
                                                     {"CollectBouncingSpeed", 1920.0f},
                                                     {"CollectBouncingAddSpeed", none},
                                                     {"CollectBouncingAccelerationReduce", none},
                                                     {"FeatureDampingHeight", 24.0f},
                                                     {"FeatureStartSpeed", 1920.0f},
                                                     {"FeatureMinSpeedBegin", 50.0f},
                                                     {"FeatureDampingSpeedReduce", 1.0f},
                                                     {"FeatureDampingSpeed", 1920.0f},
                                                     {"FeatureDampingAddSpeed", none},
                                                     {"FeatureDampingAccelerationReduce", 500.0f},
                                                     {"FeatureBouncingSpeed", 1920.0f},
                                                     {"FeatureBouncingAddSpeed", none},
                                                     {"FeatureBouncingAccelerationReduce", none},
                                                     {"DampingHeightFast", none},
                                                     {"DampingHeightFastUnits", 0.005f},
                                                     {"DampingSpeedFast", 500.0f},
                                                     {"DampingSpeedFastUnits", 6.0f},
                                                     {"BouncingSpeedFast", 500.0f},
                                                     {"BouncingSpeedFastUnits", 2.0f},
                                                     {"Acceleration", 3000.0f},
                                                     {"AccelerationUnits", 45.0f},
                                                     {"SpeedMax", 2000.0f},
                                                     {"SpeedMaxUnits", 18.0f},
                                                     {"SpeedBegin", 2000.0f},
                                                     {"MinSpeedBegin", 100.0f},
                                                     {"MixSpeedBegin", 2000.0f},
                                                     {"MixSpeedBeginUnits", none},
                                                     {"BottomHoldTime", 1.0f / 60.0f},
                                                     {"StartJumpTime", 0.2f},
                                                     {"StartJumpHeight", 20},
                                                     {"StartDelay", false},
                                                     {"StartDelayTime", 0.1f},
                                                     {"VagueSymbolOffset", 100},
                                                     {"UnitSize", 247.0f},
                                                     {"BigWildEffectConfigs", NoRecords()},
                                                     {"EnableBigWild", false},
                                                     {"SuperStackEffectConfigs", NoRecords()},
                                                     {"EnableSuperStack", false},
                                                     {"LowerBoardLayerObj", Null()},
                                                     {"BoardFirstSiblingLayerObj", Null()},
                                                     {"BoardLastSiblingLayerObj", Null()},
                                                     {"UpperBoardLayerObj", Null()},
                                                     {"AboveAllBoardLayerObj", Null()},
                                                     {"BoardFadeIn", false},
                                                     {"BoardFadeOut", false},
                                                     {"PreshowThreshold", 3.0f},
                                                     {"EnablePreshow", false},
                                                     {"PauseMusicWhenPlayWinSound", true},
                                                 });

    // The reel is added to the same object as the board. Some field names occur in both with
    // different defaults: UnitSize is 247 on the board and 186 here, and Symbols is a record list
    // there but an object list here.
    auto* reel = go->AddComponent<SlotReelConfig>();
    ExpectDefaults(OwnFields(*reel, "FreeFallMode"), {
                                                         {"FreeFallMode", false},
                                                         {"MixMode", false},
                                                         {"ReverseEnabled", false},
                                                         {"ID", 0},
                                                         {"RowIndex", 0},
                                                         {"ColumnIndex", 0},
                                                         {"GroupID", 0},
                                                         {"ReelSize", 0},
                                                         {"ReelTopExtendingSize", 2},
                                                         {"ReelBottomExtendingSize", 1},
                                                         {"StripIndexStart", -1},
                                                         {"Symbols", NoObjects()},
                                                         {"SymbolLocalPositions", NoVectors()},
                                                         {"SymbolLocalPositionsReverse", NoVectors()},
                                                         {"RotateTimeWhenStoppingNormal", none},
                                                         {"StoppingNextReelDelayNormal", 0.2f},
                                                         {"StoppingNextReelDelayCollect", 1.5f},
                                                         {"StoppingNextReelDelayFeature", 3.0f},
                                                         {"StoppingNextReelDelayPredict", none},
                                                         {"StopOffset", -2},
                                                         {"SymbolSizePlusMargin", none},
                                                         {"FreeFallSpacing", 30.0f},
                                                         {"FreeFallSpacingUnits", 0.9f},
                                                         {"FreeFallAcceleration", 500.0f},
                                                         {"FreeFallAccelerationUnits", 2.0f},
                                                         {"FreeFallBouncingSpeed", 100.0f},
                                                         {"FreeFallBouncingSpeedUnits", 2.0f},
                                                         {"FreeFallBouncingHeight", 20.0f},
                                                         {"FreeFallBouncingHeightUnits", 0.1f},
                                                         {"UnitSize", 186.0f},
                                                         {"FreeFallBouncingHoldTime", 1.0f / 60.0f},
                                                         {"FreeFallLocalPositions", NoVectors()},
                                                     });

    auto* machine = go->AddComponent<SlotMachineConfig>();
    // A map field appears as one record with two parallel lists, keys and values. The element type
    // of the values still matters when empty: this form is for maps to components, the next one
    // for maps to records.
    const FieldValue emptyMap = std::vector<FieldRecord>{
        FieldRecord{{{"keys", std::vector<std::string>()}, {"values", NoObjects()}}}};
    const FieldValue emptyRecordMap = std::vector<FieldRecord>{
        FieldRecord{{{"keys", std::vector<std::string>()}, {"values", NoRecords()}}}};
    ExpectDefaults(OwnFields(*machine, "SlotBoardConfigMap"), {
                                                                  {"SlotBoardConfigMap", emptyMap},
                                                                  {"PreloadConfigsMap", emptyRecordMap},
                                                                  {"MachineEffectConfigsMap", emptyRecordMap},
                                                                  {"PupUpUIConfigsMap", emptyRecordMap},
                                                                  {"DebugMode", false},
                                                                  {"UseDebugStrip", true},
                                                              });

    // From here on the checks write to the board's lists through RecordDefaults, so they have to
    // come after the check of the board's own empty defaults.
    ExpectDefaults(RecordDefaults(*board, "Symbols"), {
                                                          {"symbolID", 0},
                                                          {"priority", 0},
                                                          {"template", Null()},
                                                          {"sizeScale", 1.0f},
                                                          {"imageSprite", Null()},
                                                          {"imageSizeDelta", Engine::Vector2{0, 0}},
                                                          {"subImage1Sprite", Null()},
                                                          {"subImage1SizeDelta", Engine::Vector2{0, 0}},
                                                          {"type", 0},
                                                          {"jackpotType", 0},
                                                          {"jackpotMultiple", none},
                                                          {"symbolEffects", NoRecords()},
                                                          {"maskEnabled", false},
                                                          {"subImage1Enabled", false},
                                                          {"isLong", false},
                                                          {"width", 1},
                                                          {"height", 4},
                                                          {"freeFallWinAudioId", Text("")},
                                                          {"freeFallWinAudioPriority", 1},
                                                          {"freeFallExplodeAudioId", Text("")},
                                                          {"freeFallExplodeAudioPriority", 1},
                                                      });
    // The three effects inside this record each carry the full set of effect defaults, including
    // the nested additional effect. This is a comparison three levels deep, which relies on Same
    // and SameRecords calling each other.
    ExpectDefaults(RecordDefaults(*board, "SuperStackEffectConfigs"),
                   {
                       {"symbolID", 0},
                       {"width", 0},
                       {"height", 0},
                       {"transitionEffect", std::vector<FieldRecord>{FieldRecord{EffectDefaults()}}},
                       {"mainEffect", std::vector<FieldRecord>{FieldRecord{EffectDefaults()}}},
                       {"staticEffect", std::vector<FieldRecord>{FieldRecord{EffectDefaults()}}},
                       {"playMainEffectWithTransition", false},
                   });
    ExpectDefaults(RecordDefaults(*board, "ReelGroupConfigs"),
                   {
                       {"ReelConfigs", NoObjects()},
                       {"StoppingNextReelGroupDelay", none},
                       {"StoppingNextReelGroupDelayPredict", none},
                       {"RotateTimeWhenStopping", none},
                   });
    // Appends a value built by its C++ constructor, without going through the field system. Only
    // the values list grows and the keys stay empty, so this must follow the check that expects
    // the map to be empty.
    machine->PupUpUIConfigsMap.values.emplace_back();
    EXPECT_EQ(machine->PupUpUIConfigsMap.values[0].Layer, UILayer::MachineLowerUIUpperLayer);
    EXPECT_EQ(machine->PupUpUIConfigsMap.values[0].Duration, 1.0f);
    auto* lights = go->AddComponent<FlowLightSequenceConfigCollection>();
    ExpectDefaults(RecordDefaults(*lights, "FlowLightSequenceConfigs"), {
                                                                            {"Graphic", Null()},
                                                                            {"Material", Null()},
                                                                            {"DefaultTimeOffset", none},
                                                                            {"Duration", 1.0f},
                                                                            {"WaitTimeBeforeNext", 1.0f},
                                                                        });
    // This field belongs to the component and not to its records, so the record check above does
    // not cover it.
    EXPECT_EQ(lights->WaitSecondsBeforeNextRound, 3.0f);
}

// The ID is row * columns + column + 1, with row and column read from the name counting from 0,
// while the stored indices count from 1. With 5 columns, Reel_1_0 gives 1 * 5 + 0 + 1 = 6 with
// indices 2 and 1.
TEST_F(SlotConfigTest, ReelsAreNumberedRowByRowFromTheNamesThatHoldTheReelPattern)
{
    struct Case
    {
        std::vector<std::string> children;
        // Number of reels per row, used for the ID alone. It is not a limit on how many reels are
        // built.
        int columns;
        // ID, row index, column index of each reel built, in the order appended.
        std::vector<std::vector<int>> reels;
    };
    // The pattern may stand anywhere in the name, so a prefix or a suffix such as " (1)" is
    // accepted, but it is case sensitive and needs digits in both places. MyReel_2_3 gives 2 * 5 +
    // 3 + 1 = 14. Results follow the order of the children, not the IDs: 14 comes before 2. With
    // the row read as 0 and 3 columns, the last name gives 0 + 1 + 1 = 2.
    const std::vector<Case> cases = {
        {{"Reel_0_0", "Reel_0_1", "Reel_1_0"}, 5, {{1, 1, 1}, {2, 1, 2}, {6, 2, 1}}},
        {{"Top", "Reel_A_1", "Reel_0_", "reel_0_0"}, 5, {}},
        {{"MyReel_2_3", "Reel_0_1 (1)"}, 5, {{14, 3, 4}, {2, 1, 2}}},
        // A row beyond 32 bits reads as 0.
        {{"Reel_99999999999_1"}, 3, {{2, 1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children.front());
        GameObject* root = GameObject::Create("Reels");
        auto* container = root->AddComponent<SlotReelConfigContainer>();
        for (const std::string& name : c.children)
        {
            // Six symbols are what a normal reel of this size needs. The same children are made
            // for names that do not match, so the name alone decides which ones are taken.
            MakeReel(root, name, 6);
        }
        GameObject* earlier = GameObject::Create("Earlier");
        // The list starts with one unrelated reel. This shows that a successful build adds behind
        // existing entries, and it is why the built reels are read at i + 1.
        std::vector<Engine::Ref<SlotReelConfig>> reels{earlier->AddComponent<SlotReelConfig>()};

        // A build that matches no child still succeeds: in the second case nothing is appended and
        // the result is true.
        ASSERT_TRUE(container->Make(reels, c.columns));
        ASSERT_EQ(reels.size(), c.reels.size() + 1);  // appended to, not cleared
        EXPECT_EQ(reels[0].Get(), earlier->GetComponent<SlotReelConfig>());
        for (size_t i = 0; i < c.reels.size(); ++i)
        {
            EXPECT_EQ((std::vector<int>{reels[i + 1]->ID, reels[i + 1]->RowIndex, reels[i + 1]->ColumnIndex}),
                      c.reels[i]);
            // Making a reel also captures its symbols, so the caller needs no separate Init.
            EXPECT_EQ(reels[i + 1]->Symbols.size(), 6u);
        }
        // Children whose names do not match are passed over without an error entry.
        EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
        Engine::Object::DestroyImmediate(root);
    }
}

// The first reel is valid and the second is not, so the failure comes after one reel has already
// been built. That makes it possible to see what happens to the list, to the log and to the reel
// built earlier.
TEST_F(SlotConfigTest, AReelThatCannotBeBuiltFailsTheWholeBuild)
{
    struct Case
    {
        std::string what;
        // Called after Reel_0_0 exists, so that the faulty reel is the second child and is reached
        // second.
        std::function<void(GameObject* root)> second;  // makes the second reel
        std::string error;                             // the start of the error entry
    };
    // A normal reel must have ReelSize plus both extensions, 3 + 2 + 1 = 6 symbols, so 5 are
    // refused. A free-fall reel is not held to that count, but one symbol is too few because the
    // pitch is taken from the second.
    const std::vector<Case> cases = {
        {"5 symbols where 6 are expected", [](GameObject* root) { MakeReel(root, "Reel_0_1", 5); },
         "Symbols count is 5, expecting count is 6."},
        {"free fall with 1 symbol",
         [](GameObject* root) { MakeReel(root, "Reel_0_1", 1)->FreeFallMode = true; },
         "SlotReelConfig.Init on Reel_0_1: a reel needs at least 2 symbols, got 1."},
        {"no reel component",
         [](GameObject* root)
         { GameObject::Create("Reel_0_1")->transform()->SetParent(root->transform(), false); },
         "Please add SlotReelConfig.cs Component on gameObject: Reel_0_1"},
        {"reverse base past the symbols",
         [](GameObject* root)
         {
             // The reverse column starts at ReelSize plus the bottom extension, 3 + 1 = 4, and
             // four symbols have indices 0 to 3. Free fall is set so that the count of 4 is not
             // refused first for differing from 6, which lets the build get as far as the base
             // check.
             SlotReelConfig* reel = MakeReel(root, "Reel_0_1", 4);
             reel->FreeFallMode = true;
             reel->ReverseEnabled = true;
         },
         "SlotReelConfig.Init on Reel_0_1: the reverse base position 4 is not among its 4 symbols."},
        {"mixed base before the symbols",
         [](GameObject* root)
         {
             // Both extensions are 0, so the expected count is 2 + 0 + 0 = 2 and passes. The mixed
             // base is the symbol count less both extensions, 2 - 0 - 0 = 2, which is outside the
             // indices 0 and 1.
             SlotReelConfig* reel = MakeReel(root, "Reel_0_1", 2, 2);
             reel->ReelTopExtendingSize = 0;
             reel->ReelBottomExtendingSize = 0;
             reel->MixMode = true;
         },
         "SlotReelConfig.Init on Reel_0_1: the mixed base position 2 is not among its 2 symbols."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case counts its own error entries, so those of the previous case have to go first.
        ClearLog();
        GameObject* root = GameObject::Create("Reels");
        SlotReelConfig* first = MakeReel(root, "Reel_0_0", 6);
        c.second(root);
        // An entry from before the call, needed to tell an emptied list from one to which nothing
        // was added.
        std::vector<Engine::Ref<SlotReelConfig>> reels{
            GameObject::Create("Earlier")->AddComponent<SlotReelConfig>()};

        // On failure the whole list is emptied, including the entry that was there before the
        // call. A caller that collects reels from several containers in one list therefore loses
        // the earlier ones too.
        EXPECT_FALSE(SlotConfigTools::MakeReels(reels, root->transform(), 5));
        EXPECT_TRUE(reels.empty());
        const auto errors = Messages(Engine::LogType::Error);
        // Fatal, because errors[0] is read next. One failing reel leaves a single entry, not a
        // series of them.
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test: the entry
        // may go on after the expected text.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        // The reel built before the failure keeps what it got.
        EXPECT_EQ(first->ID, 1);
        EXPECT_EQ(first->Symbols.size(), 6u);
        Engine::Object::DestroyImmediate(root);
    }
}

// All cases use the same six symbols at y = 0 to -750 and differ only in the mode flags. What
// changes is which child the reverse and drop-in columns are based on, and which fields are left
// alone.
TEST_F(SlotConfigTest, CaptureTakesThePitchFromTheSecondSymbolAndStacksTheReverseAndDropInPositions)
{
    struct Case
    {
        std::string what;
        std::function<void(SlotReelConfig&)> setUp;
        int reverseBase;  // -1: no reverse positions
        int dropInBase;   // -1: drop-in positions and spacing left as they were
        float spacing;
    };
    // FreeFallSpacingUnits times the reel's default UnitSize. In the free-fall and mixed modes
    // this replaces the stored spacing of 30.
    const float ffSpacing = 0.9f * 186.0f;  // 167.4
    // Free fall is based on the last child, index 6 - 1 = 5, and mixed mode on index 6 - 2 - 1 =
    // 3. When both flags are set the free-fall base is used, so the last case expects 5 and not 3.
    // The reverse column does not depend on either of them.
    const std::vector<Case> cases = {
        {"normal", [](SlotReelConfig&) {}, -1, -1, 30},
        // ReelSize 3 and bottom extension 1: the reverse column starts at child 4.
        {"reverse", [](SlotReelConfig& r) { r.ReverseEnabled = true; }, 4, -1, 30},
        {"free fall", [](SlotReelConfig& r) { r.FreeFallMode = true; }, -1, 5, ffSpacing},
        // 6 symbols less the 2 above and the 1 below.
        {"mixed", [](SlotReelConfig& r) { r.MixMode = true; }, -1, 3, ffSpacing},
        {"mixed free fall reverse",
         [](SlotReelConfig& r) { r.MixMode = r.FreeFallMode = r.ReverseEnabled = true; }, 4, 5, ffSpacing},
    };
    // A marker value that no capture here would produce. It shows whether a list was rewritten,
    // emptied or left alone.
    const std::vector<Vector3> kept = {{1, 2, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* root = GameObject::Create("Reels");
        SlotReelConfig* reel = MakeReel(root, "Reel_0_0", 6);
        // The flags must be set before the capture, since the capture reads them to decide which
        // positions to compute.
        c.setUp(*reel);
        reel->FreeFallLocalPositions = kept;
        reel->SymbolLocalPositionsReverse = kept;

        // The second argument becomes the reel's ID. The number of symbols is not passed and comes
        // from the reel's children.
        ASSERT_TRUE(SlotConfigTools::FillSymbolsForReel(reel, 9));
        EXPECT_EQ(reel->ID, 9);
        ASSERT_EQ(reel->Symbols.size(), 6u);
        // Symbols holds the child objects in sibling order, so an index into Symbols and one into
        // SymbolLocalPositions mean the same child.
        EXPECT_EQ(reel->Symbols[5].Get(), reel->transform()->GetChild(5)->gameObject());
        ASSERT_EQ(reel->SymbolLocalPositions.size(), 6u);
        EXPECT_EQ(reel->SymbolLocalPositions[2], (Vector3{10, -300, 0}));
        EXPECT_FLOAT_EQ(reel->SymbolSizePlusMargin, 150);  // 100 high at a y scale of 1.5

        if (c.reverseBase < 0)
        {
            // Without reverse mode the old reverse positions are emptied, while unused drop-in
            // positions are kept, as checked further down. Code that switches modes must not
            // expect the two lists to behave alike.
            EXPECT_TRUE(reel->SymbolLocalPositionsReverse.empty());
        }
        else
        {
            ASSERT_EQ(reel->SymbolLocalPositionsReverse.size(), 6u);
            // For base 4 this is -600. The column runs on downwards from there by the pitch, so
            // entry 5 lies at -600 - 750 = -1350, below the last real symbol at -750.
            const float baseY = -150.0f * static_cast<float>(c.reverseBase);
            for (int i = 0; i < 6; ++i)
            {
                EXPECT_EQ(reel->SymbolLocalPositionsReverse[i], (Vector3{10, baseY - 150.0f * i, 0})) << i;
            }
        }

        EXPECT_FLOAT_EQ(reel->FreeFallSpacing, c.spacing);
        if (c.dropInBase < 0)
        {
            // Outside free fall and mixed mode neither the positions nor the speeds are touched:
            // the marker is still there and the acceleration keeps its stored 500.
            EXPECT_EQ(reel->FreeFallLocalPositions, kept);
            EXPECT_EQ(reel->FreeFallAcceleration, 500);
        }
        else
        {
            EXPECT_EQ(reel->FreeFallSpacing, 167.4f);
            // The free-fall values are rescaled from their Units fields by UnitSize: 2 * 186 = 372
            // for acceleration and bouncing speed, and 0.1 * 186 = 18.6 for the height.
            EXPECT_FLOAT_EQ(reel->FreeFallAcceleration, 372);
            EXPECT_FLOAT_EQ(reel->FreeFallBouncingSpeed, 372);
            EXPECT_FLOAT_EQ(reel->FreeFallBouncingHeight, 18.6f);
            ASSERT_EQ(reel->FreeFallLocalPositions.size(), 6u);
            const float baseY = -150.0f * static_cast<float>(c.dropInBase);
            for (int i = 0; i < 6; ++i)
            {
                // The stack runs upwards from one pitch above the base, with the extra spacing
                // between neighbours. For base 5, baseY is -750: entry 0 is at -750 + 150 = -600
                // and entry 1 at -750 + 300 + 167.4 = -282.6. Entry 0 has no spacing below it, so
                // its y depends on the pitch alone.
                EXPECT_FLOAT_EQ(reel->FreeFallLocalPositions[i].y, baseY + 150.0f * (i + 1) + ffSpacing * i)
                    << i;
                EXPECT_EQ(reel->FreeFallLocalPositions[i].x, 10);
            }
        }
        Engine::Object::DestroyImmediate(root);
    }
}

// Init has to check its input before it stores anything. A first good capture provides the state,
// and two refused ones must leave all of it in place.
TEST_F(SlotConfigTest, ARefusedCaptureLeavesTheReelAsItWas)
{
    GameObject* root = GameObject::Create("Reels");
    SlotReelConfig* reel = MakeReel(root, "Reel_0_0", 3);
    reel->FreeFallMode = true;
    // The arguments are the ID and the number of children to capture.
    ASSERT_TRUE(reel->Init(4, 3));
    // Held by value, so a later change to the reel's lists would show up as a difference.
    const std::vector<Vector3> positions = reel->SymbolLocalPositions;
    const std::vector<Vector3> dropIn = reel->FreeFallLocalPositions;

    // Past the children, or a second symbol with no rect: nothing is stored.
    EXPECT_FALSE(reel->Init(7, 4));
    GameObject* plain = GameObject::Create("Plain");
    plain->transform()->SetParent(reel->transform(), false);
    // A new child is last, so it has to be moved to index 1 to become the second symbol, the one
    // whose rect gives the pitch. The former second symbol moves to index 2.
    plain->transform()->SetSiblingIndex(1);
    // Makes an early write visible: had the refused call recomputed the spacing before failing, it
    // would be 0.9 * 1 = 0.9 and not the 167.4 checked below.
    reel->UnitSize = 1;
    // Three symbols are asked for and there are now four children, so the count passes and the
    // missing rect is the reason for the refusal.
    EXPECT_FALSE(reel->Init(7, 3));

    EXPECT_EQ(reel->ID, 4);
    EXPECT_EQ(reel->SymbolLocalPositions, positions);
    EXPECT_EQ(reel->FreeFallLocalPositions, dropIn);
    EXPECT_FLOAT_EQ(reel->FreeFallSpacing, 167.4f);
    // The entire error log is compared, so these are the only two entries, in the order of the
    // calls. The successful Init added none.
    EXPECT_EQ(Messages(Engine::LogType::Error),
              (std::vector<std::string>{
                  "SlotReelConfig.Init on Reel_0_0: 4 symbols asked for, 3 children.",
                  "SlotReelConfig.Init on Reel_0_0: the second symbol has no RectTransform."}));
}

// Refresh writes the captured positions to the captured symbols, pairing the two lists by index.
TEST_F(SlotConfigTest, RefreshPutsTheCapturedSymbolsBackAndSkipsDestroyedOnes)
{
    GameObject* root = GameObject::Create("Reels");
    SlotReelConfig* reel = MakeReel(root, "Reel_0_0", 3);
    // Before a capture both lists are empty, so there is nothing to move. The call stands ahead of
    // Init to cover that state.
    reel->RefreshSymbolsPos();  // nothing captured yet
    ASSERT_TRUE(reel->Init(1, 3));
    for (int i = 0; i < 3; ++i)
    {
        // Both x and y are moved off their captured values of 10 and -150 * i, so putting back
        // only one of them would be noticed.
        reel->transform()->GetChild(i)->SetLocalPosition({0, 999, 0});
    }
    // The destroyed symbol keeps its slot in the list as a dead reference, and the later ones do
    // not move up. Symbol 2 therefore still gets position 2, y = -300; if the slot were removed it
    // would get position 1, y = -150.
    Engine::Object::DestroyImmediate(reel->Symbols[1].Get());
    reel->RefreshSymbolsPos();
    EXPECT_EQ(reel->Symbols[0]->transform()->localPosition(), (Vector3{10, 0, 0}));
    EXPECT_EQ(reel->Symbols[2]->transform()->localPosition(), (Vector3{10, -300, 0}));
}

// Hold reels take all their children without the size rule of normal reels. The direction flag
// changes only the order in which they are stored.
TEST_F(SlotConfigTest, HoldReelsTakeTheirChildrenInOrderOrLastFirst)
{
    GameObject* board = GameObject::Create("Board");
    auto* config = board->AddComponent<SlotBoardConfig>();
    for (bool reverse : {false, true})
    {
        SCOPED_TRACE(reverse);
        GameObject* go = GameObject::Create("Hold");
        auto* hold = go->AddComponent<HoldReelConfig>();
        // Set before the fill, because the order is decided while the symbols are being collected.
        hold->bReverse = reverse;
        std::vector<GameObject*> children;
        for (int i = 0; i < 3; ++i)
        {
            children.push_back(GameObject::Create("S" + std::to_string(i)));
            children.back()->transform()->SetParent(go->transform(), false);
        }
        EXPECT_TRUE(config->FillSymbolsForHoldReel(hold, 5));
        EXPECT_EQ(hold->ID, 5);
        ASSERT_EQ(hold->Symbols.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            // With the flag set, entry 0 is child 2 and entry 2 is child 0; entry 1 is the same
            // child both ways.
            EXPECT_EQ(hold->Symbols[i].Get(), children[reverse ? 2 - i : i]);
        }
        // Four symbols are asked for but there are three children, so the call is refused. The ID
        // stays 5 instead of becoming 6, and the symbols from the fill are kept.
        hold->Init(6, 4);
        EXPECT_EQ(hold->ID, 5);
        EXPECT_EQ(hold->Symbols.size(), 3u);
    }
    // A null hold reel is reported through the return value and the log, not by an exception. This
    // makes the third error entry, after one refused Init in each of the two passes.
    EXPECT_FALSE(config->FillSymbolsForHoldReel(nullptr, 1));
    EXPECT_EQ(Messages(Engine::LogType::Error).size(), 3u);
}

TEST_F(SlotConfigTest, GroupListsAreCutOrPaddedToTheirLengthAndReelsSortById)
{
    struct Case
    {
        std::vector<float> list;
        int len;
        std::vector<float> result;
    };
    // Longer lists lose their tail and shorter ones are filled up with zeros. A negative length
    // leaves the list as it was.
    const std::vector<Case> cases = {
        {{1, 2, 3}, 3, {1, 2, 3}},
        {{1, 2, 3}, 1, {1}},
        {{1}, 3, {1, 0, 0}},
        {{1, 2}, -1, {1, 2}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> list = c.list;
        SlotConfigTools::FillReelGroupLen(list, c.len);
        EXPECT_EQ(list, c.result) << c.len;
    }
    // One entry for all four cases: cutting and padding are normal work, and -1 is the only length
    // that cannot be met.
    EXPECT_EQ(Messages(Engine::LogType::Error).size(), 1u);

    GameObject* go = GameObject::Create("Reels");
    std::vector<Engine::Ref<SlotReelConfig>> reels;
    // Three reels on one object are enough here, because the comparison goes by ID and not by
    // object. The IDs are given out of order so that the sort has something to do.
    for (int id : {6, 1, 2})
    {
        reels.emplace_back(go->AddComponent<SlotReelConfig>());
        reels.back()->ID = id;
    }
    // A null entry must have a fixed place in the order, since std::stable_sort needs a consistent
    // strict weak ordering. It sorts ahead of all the reels.
    reels.emplace_back(nullptr);
    std::stable_sort(reels.begin(), reels.end(), SlotReelConfigCompare());
    EXPECT_FALSE(reels[0]);
    // Starts at index 1, because entry 0 is the null reference and has no ID to read.
    EXPECT_EQ((std::vector<int>{reels[1]->ID, reels[2]->ID, reels[3]->ID}), (std::vector<int>{1, 2, 6}));
    // Compare is the three-way form, giving 0 for equal IDs, while the functor used above answers
    // only whether one reel comes before another.
    EXPECT_EQ(SlotReelConfigCompare::Compare(reels[1].Get(), reels[1].Get()), 0);
}

TEST_F(SlotConfigTest, AMachineTemplateLoadsFromASceneAndItsCopyPointsAtItsOwnBoard)
{
    // One path can stand for different things: "Machine/Board" becomes the board component in the
    // map and the game object in a Template, according to the field's type. The machine refers to
    // a child that is described later in the text. Fields left out keep their defaults, also
    // inside nested records.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Machine", "components": [
            {"type": "KTOV_Lumen.Slot.SlotMachineConfig", "fields": {
                "SlotBoardConfigMap": {"keys": ["Main"], "values": ["Machine/Board"]},
                "MachineEffectConfigsMap": {"keys": ["Big"], "values": [
                    {"Layer": 6, "AdditionalEffect": {"Duration": 0.5, "Template": "Machine/Board"}}]},
                "UseDebugStrip": false}}],
         "children": [
            {"name": "Board", "components": [
                {"type": "KTOV_Lumen.Slot.SlotBoardConfig", "fields": {
                    "Symbols": [{"symbolID": 7, "type": 4, "jackpotType": 2,
                                 "symbolEffects": [{}, {"Duration": 1.5}]}],
                    "HoldingSymbolTypes": [1, 2],
                    "RotateTimeWhenStoppingList": [0.5, 0.25],
                    "RefreshStripIndexSymbolIDList": [3],
                    "SuperStackEffectConfigs": [{"symbolID": 2, "mainEffect": {"InstanceCount": 4}}]}}]},
            {"name": "Reel", "components": [
                {"type": "KTOV_Lumen.Slot.SlotReelConfig", "fields": {
                    "SymbolLocalPositions": [[1, 2, 3], [4, 5, 6]]}}]}]}]})",
                                            "machine.json");
    GameObject* original = GameObject::Find("Machine");
    ASSERT_NE(original, nullptr);
    auto* machine = original->GetComponent<SlotMachineConfig>();
    auto* board = original->transform()->Find("Board")->gameObject()->GetComponent<SlotBoardConfig>();
    EXPECT_FALSE(machine->UseDebugStrip);
    // Find returns a pointer to the stored value, or null for an unknown key, so it has to be
    // checked before it is followed. The value is itself a reference, hence the further Get().
    ASSERT_NE(machine->SlotBoardConfigMap.Find("Main"), nullptr);
    EXPECT_EQ(machine->SlotBoardConfigMap.Find("Main")->Get(), board);
    EXPECT_EQ(machine->SlotBoardConfigMap.Find("Side"), nullptr);
    const EffectConfig* big = machine->MachineEffectConfigsMap.Find("Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Layer, EffectLayer::LowerBoardLayer);
    // The text gives no Duration at this level, so the default of 2 stays. The 0.5 belongs to the
    // nested effect alone, and that effect's AutoDestroy also keeps its default.
    EXPECT_EQ(big->Duration, 2.0f);
    EXPECT_EQ(big->AdditionalEffect.Duration, 0.5f);
    EXPECT_TRUE(big->AdditionalEffect.AutoDestroy);
    EXPECT_EQ(big->AdditionalEffect.Template.Get(), board->gameObject());

    ASSERT_EQ(board->Symbols.size(), 1u);
    EXPECT_TRUE(board->Symbols[0].ShowJackpotMultiple());
    // The empty object in the text still counts as an element, a record made of defaults, so the
    // effect with duration 1.5 is at index 1.
    ASSERT_EQ(board->Symbols[0].symbolEffects.size(), 2u);
    EXPECT_EQ(board->Symbols[0].symbolEffects[1].Duration, 1.5f);
    EXPECT_EQ(board->HoldingSymbolTypes, (std::vector<SymbolType>{SymbolType::Wild, SymbolType::Scatter}));
    EXPECT_EQ(board->RotateTimeWhenStoppingList, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(board->RefreshStripIndexSymbolIDList, std::vector<int>{3});
    ASSERT_EQ(board->SuperStackEffectConfigs.size(), 1u);
    EXPECT_EQ(board->SuperStackEffectConfigs[0].mainEffect.InstanceCount, 4);
    // Overriding mainEffect leaves its sibling effect with the default count of 2.
    EXPECT_EQ(board->SuperStackEffectConfigs[0].staticEffect.InstanceCount, 2);
    auto* reel = original->transform()->Find("Reel")->gameObject()->GetComponent<SlotReelConfig>();
    EXPECT_EQ(reel->SymbolLocalPositions, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));

    // References inside the maps follow the copy to its own objects.
    GameObject* copy = Engine::Instantiator::Instantiate(*original);
    // The copy's components are reached through the returned object and its own children. A search
    // by name in the scene could find the original instead.
    auto* copied = copy->GetComponent<SlotMachineConfig>();
    auto* copiedBoard = copy->transform()->Find("Board")->gameObject()->GetComponent<SlotBoardConfig>();
    // The pointer is compared with the copy's own board. If references inside maps were copied
    // unchanged, the copy would work on the original's board, and changes to one machine would
    // show up in the other.
    EXPECT_EQ(copied->SlotBoardConfigMap.Find("Main")->Get(), copiedBoard);
    // The same must hold two levels down, for a template inside a nested effect inside a map
    // value.
    EXPECT_EQ(copied->MachineEffectConfigsMap.Find("Big")->AdditionalEffect.Template.Get(),
              copiedBoard->gameObject());
    // Plain values are compared by content, unlike the references above.
    EXPECT_EQ(copiedBoard->RotateTimeWhenStoppingList, board->RotateTimeWhenStoppingList);
}

// A scene is loaded whole or not at all. The error spells out the path to the bad value, one step
// per level, so that it can be found in a large scene.
TEST_F(SlotConfigTest, BadListAndRecordValuesNameTheirFieldAndLeaveTheSceneUnloaded)
{
    struct Case
    {
        std::string component;
        std::string fields;
        std::string message;
    };
    // One bad element refuses the whole list: 1 is a valid int but 1.5 beside it is not, and a
    // Vector3 needs three numbers. A map is a record with keys and values, so a JSON array is
    // rejected for it. In the nested messages "record 0" is an element of a list and "record" a
    // single nested record.
    const std::vector<Case> cases = {
        {"SlotBoardConfig", R"({"HoldingSymbolTypes": [1, 1.5]})",
         "field 'HoldingSymbolTypes': expects a value of type int list."},
        {"SlotBoardConfig", R"({"RotateTimeWhenStoppingList": [1, "2"]})",
         "field 'RotateTimeWhenStoppingList': expects a finite value of type float list."},
        {"SlotBoardConfig", R"({"RefreshStripIndexSymbolIDList": 3})",
         "field 'RefreshStripIndexSymbolIDList': expects a value of type int list."},
        {"SlotReelConfig", R"({"SymbolLocalPositions": [[1, 2]]})",
         "field 'SymbolLocalPositions': expects a value of type Vector3 list."},
        {"SlotMachineConfig", R"({"SlotBoardConfigMap": []})",
         "field 'SlotBoardConfigMap': record: a record must be a JSON object."},
        {"SlotMachineConfig", R"({"PupUpUIConfigsMap": {"values": [{"Layer": "top"}]}})",
         "field 'PupUpUIConfigsMap': record: field 'values': record 0: field 'Layer': expects a value of "
         "type "
         "int."},
        {"SlotBoardConfig",
         R"({"BigWildEffectConfigs": [{"wildEffect": {"AdditionalEffect": {"Nope": 1}}}]})",
         "field 'BigWildEffectConfigs': record 0: field 'wildEffect': record: field 'AdditionalEffect': "
         "record: "
         "unknown field 'Nope'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        // Takes the text of the EngineException thrown by the load, so the checks below can look
        // into it.
        const std::string error = KestrelTest::ErrorOf<Engine::EngineException>(
            [&]
            {
                // The two neighbouring literals are joined by the compiler before the first +, so
                // that + has a std::string on its right. The pieces form a scene with one object A
                // and one component, whose type name is the namespace prefix plus the case's class
                // name.
                Engine::SceneManager::LoadSceneFromText(
                    R"({"objects": [{"name": "A", "components": [{"type": )"
                    "\"KTOV_Lumen.Slot." +
                        c.component + "\", \"fields\": " + c.fields + "}]}]}",
                    "bad.json");
            });
        // Searches within the text, because the message may have more around the part that names
        // the field.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Object A must not remain after the failed load. The cases all use this name, so one left
        // behind would also show up in the cases that follow.
        EXPECT_EQ(GameObject::Find("A"), nullptr);
    }
}

}  // namespace UiTesting
