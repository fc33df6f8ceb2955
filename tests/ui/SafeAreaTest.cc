// Safe-area adaption: set choice by device model, the edge rules from the rects' own anchors,
// orientation changes, and the swap to a downloaded configuration asset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/ui/SafeAreaAdapter.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/UiTypes.h"
#include "support/ShellTest.h"

namespace UiTesting
{

using Engine::ScreenOrientation;
using Engine::Vector2;
using KTOV_Lumen::Slot::ScreenSafeAreaAdaptionConfigAsset;
using KTOV_Lumen::Slot::ScreenSafeAreaAdaptionData;
using KTOV_Lumen::Slot::ScreenSafeAreaAdaptionDataEntry;
using KTOV_Lumen::Slot::ScreenSafeAreaAdaptionManager;
using KTOV_Lumen::Slot::ScreenSafeAreaOrientationMode;
using Mode = KTOV_Lumen::Slot::ScreenSafeAreaAdaptionMode;

namespace
{

// Builds an asset the way the engine loads one: the given fields are wrapped in an envelope that
// names the type, and the text goes through the ScriptableObject loader as bytes. The caller owns
// the result, and the manager is given only a plain pointer to it.
std::unique_ptr<ScreenSafeAreaAdaptionConfigAsset> AssetFromJson(const std::string& fields)
{
    const std::string json = R"({"type": "ScreenSafeAreaAdaptionConfigAsset", "fields": )" + fields + "}";
    auto asset =
        Engine::ScriptableObject::FromJson("SafeArea", std::vector<uint8_t>(json.begin(), json.end()));
    // The loader returns the base type, so ownership is released and taken up again as the derived
    // type. The cast is unchecked and holds because the envelope above names exactly this class;
    // change one and the other has to follow.
    return std::unique_ptr<ScreenSafeAreaAdaptionConfigAsset>(
        static_cast<ScreenSafeAreaAdaptionConfigAsset*>(asset.release()));
}

// Rules SM- -> "A" and SM-G9 -> "B" (both StartsWith); set A has a left border of 0.05 in
// landscape left, 0.1 in landscape right and a top border of 0.04 in portrait.
const char* kBuiltIn = R"({
    "m_MatchRulesAndroid": [{"DeviceKeyword": "SM-", "ConfigName": "A", "ModelMatchMethod": 2},
                            {"DeviceKeyword": "SM-G9", "ConfigName": "B", "ModelMatchMethod": 2}],
    "m_MatchRulesIos": [{"DeviceKeyword": "iPhone", "ConfigName": "B", "ModelMatchMethod": 1}],
    "m_Configs": [{"Name": "A", "LandscapeLeftBorder": [0.05, 0, 0, 0], "LandscapeRightBorder": [0.1, 0, 0, 0],
                   "PortraitBorder": [0, 0, 0, 0.04]},
                  {"Name": "B", "LandscapeLeftBorder": [0.2, 0, 0, 0]}]})";

}  // namespace

// Gives each test the built-in asset, a device that both of its Android rules match, and the
// landscape left orientation. Unless a test changes these, the manager picks set A and the left
// border is 0.05. A test makes the manager first and the views after it, since a view is adapted
// as soon as it becomes active.
class SafeAreaTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
        // This model starts with both SM- and SM-G9, so the choice of set A depends on the order
        // of the rules.
        Engine::SystemInfo::SetDeviceModel("SM-G975");
        Engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        m_BuiltIn = AssetFromJson(kBuiltIn);
    }

    ScreenSafeAreaAdaptionManager* MakeManager(ScreenSafeAreaAdaptionConfigAsset* builtIn)
    {
        // Set up while inactive, so the fields are there at creation, as a scene gives them.
        auto* go = Engine::GameObject::Create("SafeArea");
        go->SetActive(false);
        auto* manager = go->AddComponent<ScreenSafeAreaAdaptionManager>();
        manager->m_BuiltInConfigFile = builtIn;
        // Activation is when the manager reads the device model and picks its set, so the name and
        // the set can be checked as soon as this function returns.
        go->SetActive(true);
        return manager;
    }

    // A view with one rect, adapted with the given edge modes.
    ScreenSafeAreaAdaptionData* MakeView(
        Vector2 min, Vector2 max, Mode left, Mode right,
        ScreenSafeAreaOrientationMode orientationMode = ScreenSafeAreaOrientationMode::Default)
    {
        auto* go = Engine::GameObject::Create("View");
        // The view stays inactive until its anchors, entries and orientation mode are in place. On
        // activation it joins the manager's list and is adapted at once, so the tests read the
        // moved anchors without running a frame.
        go->SetActive(false);
        auto* rect = go->AddComponent<Engine::RectTransform>();
        // These are the rect's own anchors, from which each later refresh starts again. They have
        // to be set before activation, or the adaption would start from other values.
        rect->SetAnchorMin(min);
        rect->SetAnchorMax(max);
        auto* data = go->AddComponent<ScreenSafeAreaAdaptionData>();
        ScreenSafeAreaAdaptionDataEntry entry;
        entry.RectTransform = rect;
        entry.LeftMode = left;
        entry.RightMode = right;
        data->m_DataEntries.push_back(entry);
        data->m_ScreenOrientationMode = orientationMode;
        go->SetActive(true);
        return data;
    }

    static Engine::RectTransform& RectOf(ScreenSafeAreaAdaptionData& data)
    {
        // Returns the rect of the first entry, the only one MakeView adds. A view without entries
        // makes at() throw.
        return *data.m_DataEntries.at(0).RectTransform;
    }

    std::unique_ptr<ScreenSafeAreaAdaptionConfigAsset> m_BuiltIn;
};

TEST_F(SafeAreaTest, TheFirstMatchingRuleOfThePlatformsListChoosesTheSet)
{
    struct Case
    {
        std::string platform;
        std::string model;
        std::string chosen;
    };
    // XSM-G975 contains the keyword but does not start with it, so no rule matches. The iPhone
    // model finds nothing on Android and the Samsung model nothing on iOS, because only the list
    // of the current platform is searched.
    const std::vector<Case> cases = {
        {"Android", "SM-G975", "A"},  // the first rule wins over the closer second one
        {"Android", "XSM-G975", ""},         {"Android", "iPhone14,2", ""},
        {"IPhonePlayer", "iPhone14,2", "B"}, {"IPhonePlayer", "SM-G975", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.platform + " " + c.model);
        Engine::Application::SetPlatformName(c.platform);
        Engine::SystemInfo::SetDeviceModel(c.model);
        // A new manager is needed for each case because the set is chosen when it starts, so
        // platform and model have to be set before this line.
        ScreenSafeAreaAdaptionManager* manager = MakeManager(m_BuiltIn.get());
        EXPECT_EQ(manager->ConfigName(), c.chosen);
        EXPECT_EQ(manager->CurrentConfig().Name, c.chosen);
        // Only one manager may exist at a time. Destroying it immediately clears Instance, so that
        // the next pass of the loop can make its own.
        Engine::Object::DestroyImmediate(manager->gameObject());
        EXPECT_EQ(ScreenSafeAreaAdaptionManager::Instance(), nullptr);
    }
    EXPECT_TRUE(Messages(Engine::LogType::Warning).empty());  // no match: no name and no warning
}

TEST_F(SafeAreaTest, MatchMethodsAreOrdinalAndCaseSensitive)
{
    using Method = KTOV_Lumen::Slot::ScreenSafeAreaAdaptionDeviceModelMatchMethod;
    struct Case
    {
        Method method;
        std::string keyword;
        std::string model;
        bool matches;
    };
    // Each method has one model that matches and one that does not. "EL 7" fails only because of
    // its case, and the value 9, which names no method, matches nothing even when keyword and
    // model are equal.
    const std::vector<Case> cases = {
        {Method::Equal, "Pixel 7", "Pixel 7", true},       {Method::Equal, "Pixel 7", "Pixel 7a", false},
        {Method::Contains, "el 7", "Pixel 7a", true},      {Method::Contains, "EL 7", "Pixel 7a", false},
        {Method::StartsWith, "Pix", "Pixel", true},        {Method::StartsWith, "xel", "Pixel", false},
        {Method::EndsWith, "7a", "Pixel 7a", true},        {Method::EndsWith, "Pixel", "Pixel 7a", false},
        {static_cast<Method>(9), "Pixel", "Pixel", false},
    };
    for (const Case& c : cases)
    {
        KTOV_Lumen::Slot::ScreenSafeAreaAdaptionDeviceModelMatchRule rule{c.keyword, "X", c.method};
        EXPECT_EQ(rule.MatchDeviceModel(c.model), c.matches) << c.keyword << " / " << c.model;
    }
}

TEST_F(SafeAreaTest, EdgesMoveByTheBorderFromTheRectsOwnAnchors)
{
    ScreenSafeAreaAdaptionManager* manager = MakeManager(m_BuiltIn.get());
    // The numbers below all rest on the 0.05 left border of set A, so the test stops here if
    // another set was chosen.
    ASSERT_EQ(manager->ConfigName(), "A");
    struct Case
    {
        Vector2 min, max;
        Mode left, right;
        Vector2 expectedMin, expectedMax;
    };
    // The left edge moves by 0.05. A right edge at 0.3 that keeps the size moves just as far, to
    // 0.35. In proportion, the move shrinks to nothing at the middle: 0.3 is 0.2 short of 0.5,
    // which is 0.4 of the half, so it moves 0.4 * 0.05 = 0.02, to 0.32. An edge already past the
    // middle, at 0.6 or 0.7, stays. The last row shows that ToBorder adds the border to the anchor
    // even when the edge starts at 0.5.
    const std::vector<Case> cases = {
        {{0, 0}, {0.3f, 1}, Mode::ToBorder, Mode::FollowTheOtherSideKeepSize, {0.05f, 0}, {0.35f, 1}},
        {{0, 0}, {0.3f, 1}, Mode::ToBorder, Mode::FollowTheOtherSideInProportion, {0.05f, 0}, {0.32f, 1}},
        {{0, 0}, {0.6f, 1}, Mode::ToBorder, Mode::FollowTheOtherSideInProportion, {0.05f, 0}, {0.6f, 1}},
        {{0, 0}, {1, 1}, Mode::ToBorder, Mode::None, {0.05f, 0}, {1, 1}},
        {{0, 0}, {1, 1}, Mode::None, Mode::ToBorder, {0, 0}, {1, 1}},  // no right border in set A
        {{0.5f, 0}, {0.7f, 1}, Mode::ToBorder, Mode::FollowTheOtherSideInProportion, {0.55f, 0}, {0.7f, 1}},
    };
    for (const Case& c : cases)
    {
        ScreenSafeAreaAdaptionData* view = MakeView(c.min, c.max, c.left, c.right);
        const Engine::RectTransform& rect = RectOf(*view);
        // The anchors are float sums such as 0.3 + 0.05, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(rect.anchorMin().x, c.expectedMin.x, 1e-6f);
        EXPECT_NEAR(rect.anchorMin().y, c.expectedMin.y, 1e-6f);
        EXPECT_NEAR(rect.anchorMax().x, c.expectedMax.x, 1e-6f);
        EXPECT_NEAR(rect.anchorMax().y, c.expectedMax.y, 1e-6f);
    }
}

// Calls the static Apply directly, with no manager, asset or orientation involved, so that all
// four edges can be tested with the same border.
TEST_F(SafeAreaTest, TheRightBottomAndTopEdgesMirrorTheLeftRules)
{
    struct Case
    {
        const char* what;
        Vector2 min, max;
        Mode left, right, bottom, top;
        Vector2 expectedMin, expectedMax;
    };
    const Mode N = Mode::None;
    const Mode B = Mode::ToBorder;
    const Mode K = Mode::FollowTheOtherSideKeepSize;
    const Mode P = Mode::FollowTheOtherSideInProportion;
    // Modes are listed as left, right, bottom, top. In the first row the right edge moves in from
    // 1 to 0.95 and the left follows by the full 0.05, from 0.7 to 0.65, so the width stays 0.3.
    // In proportion, 0.7 is 0.2 past the middle, 0.4 of that half, and moves only 0.02, to 0.68.
    // Bottom and top repeat the left and right numbers on the y axis.
    const std::vector<Case> cases = {
        {"right, left keeps size", {0.7f, 0}, {1, 1}, K, B, N, N, {0.65f, 0}, {0.95f, 1}},
        {"right, left in proportion", {0.7f, 0}, {1, 1}, P, B, N, N, {0.68f, 0}, {0.95f, 1}},
        {"right, left on the far side stays", {0.4f, 0}, {1, 1}, P, B, N, N, {0.4f, 0}, {0.95f, 1}},
        {"bottom, top keeps size", {0, 0}, {1, 0.3f}, N, N, B, K, {0, 0.05f}, {1, 0.35f}},
        {"bottom, top in proportion", {0, 0}, {1, 0.3f}, N, N, B, P, {0, 0.05f}, {1, 0.32f}},
        {"bottom, top on the far side stays", {0, 0}, {1, 0.6f}, N, N, B, P, {0, 0.05f}, {1, 0.6f}},
        {"top, bottom keeps size", {0, 0.7f}, {1, 1}, N, N, K, B, {0, 0.65f}, {1, 0.95f}},
        {"top, bottom in proportion", {0, 0.7f}, {1, 1}, N, N, P, B, {0, 0.68f}, {1, 0.95f}},
        {"all four to the border", {0, 0}, {1, 1}, B, B, B, B, {0.05f, 0.05f}, {0.95f, 0.95f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case uses a new rect, so no anchors moved by an earlier case can be taken for the
        // rect's own.
        auto* rect = Engine::GameObject::Create("Edge")->AddComponent<Engine::RectTransform>();
        rect->SetAnchorMin(c.min);
        rect->SetAnchorMax(c.max);
        ScreenSafeAreaAdaptionDataEntry entry;
        entry.RectTransform = rect;
        entry.LeftMode = c.left;
        entry.RightMode = c.right;
        entry.BottomMode = c.bottom;
        entry.TopMode = c.top;
        ScreenSafeAreaAdaptionManager::Apply(entry, {0.05f, 0.05f, 0.05f, 0.05f});
        EXPECT_NEAR(rect->anchorMin().x, c.expectedMin.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMin().y, c.expectedMin.y, 1e-6f);
        EXPECT_NEAR(rect->anchorMax().x, c.expectedMax.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMax().y, c.expectedMax.y, 1e-6f);
    }
}

TEST_F(SafeAreaTest, RotatingReappliesFromTheOwnAnchorsWithoutAddingUp)
{
    MakeManager(m_BuiltIn.get());
    ScreenSafeAreaAdaptionData* view =
        MakeView({0, 0}, {0.3f, 1}, Mode::ToBorder, Mode::FollowTheOtherSideKeepSize);
    Engine::RectTransform& rect = RectOf(*view);
    const Vector2 firstMin = rect.anchorMin();
    const Vector2 firstMax = rect.anchorMax();

    Engine::Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    // The manager notices the new orientation while a frame runs, so a frame has to pass before
    // the anchors are read.
    Frames(1);
    // Set A has 0.1 in landscape right, giving 0 + 0.1 and 0.3 + 0.1. Had the move started from
    // the already adapted anchors, the results would be 0.15 and 0.45.
    EXPECT_NEAR(rect.anchorMin().x, 0.1f, 1e-6f);
    EXPECT_NEAR(rect.anchorMax().x, 0.4f, 1e-6f);
    Engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Frames(2);
    // Exact equality is right here: the same own anchors and the same border go through the same
    // arithmetic, so any leftover from the first rotation would show.
    EXPECT_EQ(rect.anchorMin(), firstMin);
    EXPECT_EQ(rect.anchorMax(), firstMax);
}

TEST_F(SafeAreaTest, AViewDrawnRotatedUsesTheBorderOfTheRemappedOrientation)
{
    MakeManager(m_BuiltIn.get());
    // The view is built by hand because MakeView sets only the left and right modes, and this test
    // needs the top edge as well.
    auto* go = Engine::GameObject::Create("Rotated");
    go->SetActive(false);
    auto* rect = go->AddComponent<Engine::RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    auto* data = go->AddComponent<ScreenSafeAreaAdaptionData>();
    ScreenSafeAreaAdaptionDataEntry entry;
    entry.RectTransform = rect;
    entry.TopMode = Mode::ToBorder;
    entry.LeftMode = Mode::ToBorder;
    data->m_DataEntries.push_back(entry);
    go->SetActive(true);
    EXPECT_NEAR(rect->anchorMin().x, 0.05f, 1e-6f);  // landscape left
    // In landscape left, set A has no top border, so the top edge stays although its mode is
    // ToBorder.
    EXPECT_EQ(rect->anchorMax().y, 1);

    // Landscape left seen by an "always portrait 90" view is portrait: the top border applies.
    data->SetScreenOrientationMode(ScreenSafeAreaOrientationMode::AlwaysPortrait90Degrees);
    // No frame runs before these checks, so changing the mode applies the borders again at once.
    // The portrait border has only a top part: the left edge returns to its own 0, and the top
    // moves to 1 - 0.04 = 0.96.
    EXPECT_EQ(rect->anchorMin().x, 0);
    EXPECT_NEAR(rect->anchorMax().y, 0.96f, 1e-6f);
    // Changing the mode must not add the view to the manager's list a second time.
    EXPECT_EQ(ScreenSafeAreaAdaptionManager::Instance()->DataList().size(), 1u);

    using O = ScreenOrientation;
    using M = ScreenSafeAreaOrientationMode;
    // The remapping is a static function of mode and screen orientation, so these pairs are
    // checked without touching the screen or the view.
    EXPECT_EQ(ScreenSafeAreaAdaptionManager::GetModifiedScreenOrientation(M::AlwaysLandscapeMinus90Degrees,
                                                                          O::Portrait),
              O::LandscapeLeft);
    EXPECT_EQ(ScreenSafeAreaAdaptionManager::GetModifiedScreenOrientation(M::AlwaysLandscape90Degrees,
                                                                          O::PortraitUpsideDown),
              O::LandscapeLeft);
    EXPECT_EQ(ScreenSafeAreaAdaptionManager::GetModifiedScreenOrientation(M::AlwaysPortraitMinus90Degrees,
                                                                          O::LandscapeRight),
              O::Portrait);
    EXPECT_EQ(ScreenSafeAreaAdaptionManager::GetModifiedScreenOrientation(M::AlwaysLandscape90Degrees,
                                                                          O::LandscapeLeft),
              O::LandscapeLeft);  // not in the table: unchanged
}

TEST_F(SafeAreaTest, ANewerAssetIsSearchedForTheStartUpNameOnly)
{
    ScreenSafeAreaAdaptionManager* manager = MakeManager(m_BuiltIn.get());
    ScreenSafeAreaAdaptionData* view = MakeView({0, 0}, {1, 1}, Mode::ToBorder, Mode::None);
    int refreshes = 0;
    // Counts how often the manager announces a refresh. The listener is added after the manager
    // has started, so its start is not counted.
    manager->OnRefresh().AddListener(Engine::UIEvent<>::Listener::FromCallable([&] { ++refreshes; }));

    // The new asset's rules would choose "B"; the start-up name "A" is looked up instead.
    auto newer = AssetFromJson(R"({
        "m_MatchRulesAndroid": [{"DeviceKeyword": "SM-G975", "ConfigName": "B", "ModelMatchMethod": 0}],
        "m_Configs": [{"Name": "A", "LandscapeLeftBorder": [0.08, 0, 0, 0]},
                      {"Name": "B", "LandscapeLeftBorder": [0.3, 0, 0, 0]}]})");
    manager->RefreshConfigAsset(newer.get());
    // 0.08 is the left border of the new set A; 0.3 would mean that the new asset's own rules had
    // been followed.
    EXPECT_NEAR(RectOf(*view).anchorMin().x, 0.08f, 1e-6f);
    EXPECT_EQ(refreshes, 1);

    // Without the name: the warning, and every rect back to its own anchors.
    auto lacking = AssetFromJson(R"({"m_Configs": [{"Name": "B", "LandscapeLeftBorder": [0.3, 0, 0, 0]}]})");
    manager->RefreshConfigAsset(lacking.get());
    // The anchor returns to 0 instead of keeping the 0.08 of the previous asset, so a missing set
    // acts like one without borders.
    EXPECT_EQ(RectOf(*view).anchorMin().x, 0);
    EXPECT_EQ(manager->CurrentConfig().Name, "");
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              (std::vector<std::string>{"Config with name 'A' not found."}));
    // The refresh is announced even when the name is not found, so listeners cannot take the event
    // as a sign that a set is in use.
    EXPECT_EQ(refreshes, 2);
}

TEST_F(SafeAreaTest, AStartUpNameMissingFromTheBuiltInAssetWarnsOnce)
{
    Engine::SystemInfo::SetDeviceModel("SM-A52");
    auto builtIn = AssetFromJson(R"({
        "m_MatchRulesAndroid": [{"DeviceKeyword": "SM-A", "ConfigName": "Gone", "ModelMatchMethod": 2}]})");
    ScreenSafeAreaAdaptionManager* manager = MakeManager(builtIn.get());
    // The rule matches and its name is kept although this asset defines no sets at all. A name
    // without a set is thus possible, and unlike a model that matches no rule it is logged.
    EXPECT_EQ(manager->ConfigName(), "Gone");
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              (std::vector<std::string>{"Config with name 'Gone' not found."}));
    ScreenSafeAreaAdaptionData* view = MakeView({0, 0}, {1, 1}, Mode::ToBorder, Mode::ToBorder);
    // Without a set there is no border to move by, so even edges in ToBorder mode keep their own
    // anchors.
    EXPECT_EQ(RectOf(*view).anchorMin(), (Vector2{0, 0}));
}

TEST_F(SafeAreaTest, ASecondManagerFailsAndTheFirstStaysInCharge)
{
    ScreenSafeAreaAdaptionManager* first = MakeManager(m_BuiltIn.get());
    // The failure of the second manager ends up in the log and does not leave this call, which is
    // why the test looks for it among the log entries.
    MakeManager(m_BuiltIn.get());
    // The failed manager must not replace Instance, since the first one is still the manager in
    // charge.
    EXPECT_EQ(ScreenSafeAreaAdaptionManager::Instance(), first);
    const auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].condition.find("Already instantiated."), std::string::npos);
}

TEST_F(SafeAreaTest, ARepeatedSetNameStopsTheMapWithTheEarlierEntriesKept)
{
    // No manager is needed: the map of sets is already built when the asset has been loaded. A and
    // B go in, the second A raises the exception, and C is never reached, which leaves two
    // entries.
    auto asset =
        AssetFromJson(R"({"m_Configs": [{"Name": "A"}, {"Name": "B"}, {"Name": "A"}, {"Name": "C"}]})");
    // The map is dereferenced below, so the test stops here if it was not built.
    ASSERT_TRUE(asset->Configs);
    EXPECT_EQ(asset->Configs->size(), 2u);
    EXPECT_EQ(asset->Configs->count("C"), 0u);
    const auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].condition.find("Config with name A already added."), std::string::npos);
}

TEST_F(SafeAreaTest, DestroyedViewsLeaveTheListAndDestroyedRectsAreSkipped)
{
    ScreenSafeAreaAdaptionManager* manager = MakeManager(m_BuiltIn.get());
    ScreenSafeAreaAdaptionData* kept = MakeView({0, 0}, {1, 1}, Mode::ToBorder, Mode::None);
    ScreenSafeAreaAdaptionData* gone = MakeView({0, 0}, {1, 1}, Mode::ToBorder, Mode::None);
    EXPECT_EQ(manager->DataList().size(), 2u);
    // Immediate destruction lets the list be checked on the next line without running a frame.
    Engine::Object::DestroyImmediate(gone->gameObject());
    EXPECT_EQ(manager->DataList().size(), 1u);
    // Destroying the view has already taken it off the list, so there is nothing left to remove
    // and the call reports false.
    EXPECT_FALSE(manager->RemoveAdaptionData(gone));

    auto* rectGo = Engine::GameObject::Create("Loose");
    ScreenSafeAreaAdaptionDataEntry entry;
    entry.RectTransform = rectGo->AddComponent<Engine::RectTransform>();
    entry.LeftMode = Mode::ToBorder;
    // The entry is added to a view that is already registered, and its rect is then destroyed
    // while the view lives on. The next refresh therefore meets a dead rect behind a live one.
    kept->m_DataEntries.push_back(entry);
    Engine::Object::DestroyImmediate(rectGo);
    manager->Refresh();  // the dead rect is skipped
    // The live rect is adapted a second time by this refresh and still ends at 0.05, not 0.1,
    // because it starts from its own anchors.
    EXPECT_NEAR(RectOf(*kept).anchorMin().x, 0.05f, 1e-6f);
}

TEST_F(SafeAreaTest, ASceneGivesTheManagerItsBuiltInAssetByResourcePath)
{
    const auto folder = root() / "package" / "Resources" / "Config";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene load asks for it.
    std::ofstream(folder / "SafeArea.asset")
        << R"({"type": "ScreenSafeAreaAdaptionConfigAsset", "fields": )" << kBuiltIn << "}";
    // The scene names the asset as "Config/SafeArea", the path below the Resources folder without
    // the extension, and the entry names its rect by the object "View". Mode 1 for the left edge
    // is the one that moves to the border, as the 0.05 at the end shows.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Boot", "components": [{"type": "ScreenSafeAreaAdaptionManager",
                                          "fields": {"m_BuiltInConfigFile": "Config/SafeArea"}}]},
        {"name": "View", "components": [
            {"type": "RectTransform", "fields": {"m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1]}},
            {"type": "ScreenSafeAreaAdaptionData", "fields": {"m_DataEntries": [
                {"RectTransform": "View", "LeftMode": 1}]}}]}]})",
                                            "first.json");
    ScreenSafeAreaAdaptionManager* manager = ScreenSafeAreaAdaptionManager::Instance();
    // Instance is null if the scene created no manager, so the test stops before using it.
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ConfigName(), "A");
    auto* rect = Engine::GameObject::Find("View")->GetComponent<Engine::RectTransform>();
    EXPECT_NEAR(rect->anchorMin().x, 0.05f, 1e-6f);
}

TEST_F(SafeAreaTest, TheNotchAdapterMovesItsRectDownByTheBottomInsetOrEighty)
{
    Engine::Application::SetPlatformName("Android");
    struct Case
    {
        const char* name;
        bool installed;
        bool notch;
        float safeY;
        float y;
        size_t warnings;
    };
    // Each rect starts at y = 10. With a notch, the bottom inset is taken off: 10 - 60 = -50. With
    // an inset of 0 the fixed 80 is used: 10 - 80 = -70. Without a notch the rect stays, even
    // though the inset is 60. In the last row no Java method is installed, so its notch value is
    // not used; the rect stays and one warning is logged.
    const Case cases[] = {
        {"no notch", true, false, 60, 10, 0},
        {"notch with an inset", true, true, 60, -50, 0},
        {"notch without an inset", true, true, 0, -70, 0},
        {"the query fails", false, true, 60, 10, 1},
    };
    for (const Case& c : cases)
    {
        // Removes the method installed by the previous case; otherwise the last case would still
        // get an answer and its query would not fail.
        Platform::JavaBridge::Reset();
        if (c.installed)
        {
            // Copied into a local so that the installed function holds its own value and does not
            // refer to the loop's case.
            const bool notch = c.notch;
            Platform::JavaBridge::InstallStatic(
                "com/qm/notchscreenfit/NotchScreenHelper", "hasNotch", Platform::JavaType::Boolean,
                [notch](const std::vector<Platform::JavaValue>&) { return Platform::JavaValue(notch); });
        }
        // The y of the safe area is the bottom inset. The height shrinks by the same amount, so
        // the upper edge stays at 1080 in every case.
        Engine::Screen::SetSafeArea({0, c.safeY, 1920, 1080 - c.safeY});
        // The warnings are counted per case, so those of earlier cases have to be cleared first.
        ClearLog();
        Engine::GameObject* go = Engine::GameObject::Create(c.name);
        // The object stays inactive until the rect has its position, because the adapter moves the
        // rect when it is activated. No frame runs before the check.
        go->SetActive(false);
        go->AddComponent<Engine::RectTransform>()->SetAnchoredPosition({3, 10});
        go->AddComponent<SafeAreaAdapter>();
        go->SetActive(true);
        const Vector2 p = go->GetComponent<Engine::RectTransform>()->anchoredPosition();
        // The x of 3 has to come through unchanged, since only y is adapted.
        EXPECT_EQ(p, (Vector2{3, c.y})) << c.name;
        EXPECT_EQ(Messages(Engine::LogType::Warning).size(), c.warnings) << c.name;
    }
}

}  // namespace UiTesting
