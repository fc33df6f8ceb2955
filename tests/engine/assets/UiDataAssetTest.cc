// Data assets: JSON settings into registered fields, from a bundle and from the built-in
// resources, with the failures a damaged asset gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "support/EngineTest.h"

namespace EngineTesting
{

namespace
{

struct Rule
{
    std::string keyword;
    // The zero default gives a record without a "Method" key a defined value, as in the settings
    // that hold just {"Keyword": "throw"}.
    int method = 0;
};

// This asset type serves the tests below. Its two m_ fields are registered and can be set from
// JSON, while enabledCount is left unregistered, so a change in it comes from OnEnable and not
// from the settings.
class Rules : public Engine::ScriptableObject
{
public:
    std::vector<Rule> m_Rules;
    Engine::Vector4 m_Border;
    int enabledCount = 0;

protected:
    // The hook reads m_Rules, so it depends on the fields being filled before it runs. That lets a
    // test trigger the throw from JSON alone, by giving the first record the keyword "throw". The
    // empty check protects the index for instances created without settings.
    void OnEnable() override
    {
        ++enabledCount;
        if (!m_Rules.empty() && m_Rules[0].keyword == "throw")
        {
            throw std::runtime_error("rules are broken");
        }
    }
};

// Registration runs as the initializer of a namespace-scope constant, so the type name is known
// before the tests start. The comma operator discards the result of Register and yields true,
// which gives the constant a value.
[[maybe_unused]] const bool s_Registered =
    (Engine::ScriptableObject::Register<Rules>(
         "Test.Rules",
         [](Engine::ComponentTypeBuilder<Rules>& type)
         {
             // The strings here are the JSON keys, and they need not match the member names:
             // "Keyword" fills keyword. The nested builder describes one array element, so m_Rules
             // can hold a list of records.
             type.Field("m_Rules", &Rules::m_Rules,
                        [](Engine::RecordBuilder<Rule>& rule)
                        { rule.Field("Keyword", &Rule::keyword).Field("Method", &Rule::method); })
                 .Field("m_Border", &Rules::m_Border);
         }),
     true);

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

const std::string kRules =
    R"({"type": "Test.Rules", "fields": {"m_Rules": [{"Keyword": "SM-", "Method": 2}], "m_Border": [0.05, 0, 0, 0.1]}})";

}  // namespace

class UiDataAssetTest : public EngineTest
{
};

TEST_F(UiDataAssetTest, JsonSettingsFillTheFieldsBeforeOnEnable)
{
    auto asset = Engine::ScriptableObject::FromJson("Safe", Bytes(kRules));
    auto* rules = dynamic_cast<Rules*>(asset.get());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->name(), "Safe");
    EXPECT_EQ(rules->typeName(), "Test.Rules");
    ASSERT_EQ(rules->m_Rules.size(), 1u);
    EXPECT_EQ(rules->m_Rules[0].keyword, "SM-");
    EXPECT_EQ(rules->m_Rules[0].method, 2);
    // The array fills the vector in x, y, z, w order, so 0.1 ends up in w. The comparison is
    // exact, so the JSON numbers must convert to the same floats as the literals.
    EXPECT_EQ(rules->m_Border, (Engine::Vector4{0.05f, 0, 0, 0.1f}));
    EXPECT_EQ(rules->enabledCount, 1);

    // An instance made by type name gets no settings. Its m_Rules stays empty and OnEnable still
    // runs once.
    auto fresh = Engine::ScriptableObject::CreateInstance("Test.Rules");
    EXPECT_EQ(static_cast<Rules*>(fresh.get())->enabledCount, 1);
    EXPECT_THROW(Engine::ScriptableObject::CreateInstance("Test.None"), Engine::EngineException);
}

TEST_F(UiDataAssetTest, DamagedSettingsNameTheAssetAndTheField)
{
    struct Case
    {
        std::string json;
        std::string message;
    };
    // Messages are compared in full. Nested errors grow from the outside in: asset, field,
    // zero-based record index, inner field, then the reason.
    const std::vector<Case> cases = {
        {"[]", "Asset 'A': the settings must be a JSON object."},
        {R"({"fields": {}})", "Asset 'A': missing string \"type\"."},
        {R"({"type": "Test.None"})", "Asset 'A': unknown data asset type 'Test.None'."},
        {R"({"type": "Test.Rules", "extra": 1})", "Asset 'A': unknown key \"extra\"."},
        {R"({"type": "Test.Rules", "fields": {"m_Nope": 1}})", "Asset 'A': unknown field 'm_Nope'."},
        {R"({"type": "Test.Rules", "fields": {"m_Border": [1, 2]}})",
         "Asset 'A': field 'm_Border': expects a value of type Vector4."},
        {R"({"type": "Test.Rules", "fields": {"m_Rules": [{"Method": "2"}]}})",
         "Asset 'A': field 'm_Rules': record 0: field 'Method': expects a value of type int."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        try
        {
            Engine::ScriptableObject::FromJson("A", Bytes(c.json));
            // This line is reached when FromJson does not throw. The failure is non-fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        }
        catch (const Engine::EngineException& e)
        {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(UiDataAssetTest, WhatOnEnableThrowsIsLoggedAndTheAssetStays)
{
    auto asset = Engine::ScriptableObject::FromJson(
        "Broken", Bytes(R"({"type": "Test.Rules", "fields": {"m_Rules": [{"Keyword": "throw"}]}})"));
    ASSERT_NE(asset, nullptr);
    const auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].condition.find("rules are broken"), std::string::npos);
}

TEST_F(UiDataAssetTest, ABundleCarriesDataAssetsAndADamagedOneLoadsAsNone)
{
    Engine::AssetBundleWriter writer;
    writer.Add("Assets/Config/Safe.asset", Engine::AssetType::ScriptableObject, Bytes(kRules));
    writer.Add("Assets/Config/Bad.asset", Engine::AssetType::ScriptableObject, Bytes(R"({"type": 1})"));
    const std::string path = (root() / "config.dat").string();
    writer.WriteFile(path, std::vector<uint8_t>(8, 0));

    auto create = Engine::AssetBundle::LoadFromFileAsync(path, 8);
    // Bundle and asset requests are read after a frame has been run, here and again after the two
    // LoadAssetAsync calls.
    Frames(1);
    ASSERT_NE(create->assetBundle(), nullptr);
    auto good = create->assetBundle()->LoadAssetAsync("Assets/Config/Safe.asset");
    auto bad = create->assetBundle()->LoadAssetAsync("Assets/Config/Bad.asset");
    Frames(1);
    auto* rules = dynamic_cast<Rules*>(good->asset());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->m_Rules.at(0).keyword, "SM-");
    EXPECT_EQ(bad->asset(), nullptr);
    const auto errors = Entries(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The bad asset has a "type", but it is the number 1, so a value of the wrong kind is reported
    // like a missing one. The bundle path serves as the asset name in the message.
    EXPECT_EQ(errors[0].condition, "Asset 'Assets/Config/Bad.asset': missing string \"type\".");
}

TEST_F(UiDataAssetTest, BuiltInResourcesLoadDataAssetsOfTheAskedTypeOnly)
{
    std::filesystem::create_directories(root() / "package" / "Resources" / "Config");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load looks for it. The load path leaves out both the Resources folder and the
    // .asset extension.
    std::ofstream(root() / "package" / "Resources" / "Config" / "Safe.asset") << kRules;
    auto* rules = Engine::Resources::Load<Rules>("Config/Safe");
    ASSERT_NE(rules, nullptr);
    EXPECT_FLOAT_EQ(rules->m_Border.w, 0.1f);
    EXPECT_EQ(Engine::Resources::Load<Rules>("Config/Missing"), nullptr);
}

}  // namespace EngineTesting
