// TextId and TextManager::SetTextById: texts by id on either UI text kind, through the composition root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "LangTestSupport.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/TextId.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"

namespace
{

using KTOV_Lumen::Slot::GameEntry;
using KTOV_Lumen::Slot::TextId;
using testing::ElementsAre;

// The composition root with the managers it needs to make its text service.
constexpr const char* kScene = R"({"name": "Boot", "objects": [
  {"name": "Boot", "components": [
    {"type": "VEX.Kestrel.Engine.EventManager"},
    {"type": "VEX.Kestrel.Engine.RefPoolManager"},
    {"type": "VEX.Kestrel.Engine.LogCollectionManager"},
    {"type": "VEX.Kestrel.Engine.DownloadManager"},
    {"type": "VEX.Kestrel.Engine.Asset.AssetManager"},
    {"type": "TableManager", "fields": {"m_UnupdateableTableAssets": ["Tables/text_basic_conf"]}},
    {"type": "KTOV_Lumen.Slot.GameEntry", "fields": {"m_Environment": "production", "m_IsShowDebugButton": true,
      "eventManager": "Boot", "refPoolManager": "Boot", "downloadManager": "Boot", "assetManager": "Boot",
      "logCollectionManager": "Boot", "tableManager": "Boot"}}]}]})";

class TextIdTest : public LangTest::LangFixture
{
protected:
    void SetUp() override
    {
        LangFixture::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterAllTypes(scene);
        WriteDefaultSheets();
        rawdata::text_basic_conf basics;
        rawdata::text_basic basic;
        basic.set_id(3);
        basic.set_content("Built in");
        (*basics.mutable_text_basics())[3] = basic;
        WriteResource("Tables/text_basic_conf.bytes", basics.SerializeAsString());
        ::Engine::SceneManager::LoadSceneFromText(kScene, "Boot.json");
        Frames(1);
        ASSERT_NE(GameEntry::Instance(), nullptr);
        ASSERT_NE(GameEntry::Instance()->TextManager(), nullptr);
        rawdata::text row;
        row.set_id(7);
        row.set_content("Spin!");
        (*GameEntry::Instance()->TableManager()->GetTable<rawdata::text_conf>().mutable_texts())[7] = row;
        row.set_id(8);
        row.set_content("Collect");
        (*GameEntry::Instance()->TableManager()->GetTable<rawdata::text_conf>().mutable_texts())[8] = row;
        ClearLog();
    }

    // A new object with the components C..., then a TextId of the given id.
    template <class... C>
    TextId* Labelled(int id)
    {
        ::Engine::GameObject* go = ::Engine::GameObject::Create("Label");
        go->SetActive(false);
        (go->AddComponent<C>(), ...);
        TextId* textId = go->AddComponent<TextId>();
        textId->id = id;
        go->SetActive(true);
        return textId;
    }
};

TEST_F(TextIdTest, ShowsItsTextOnTheUiTextFirst)
{
    TextId* both = Labelled<::Engine::Text, ::Platform::TextMeshProUGUI>(7);
    auto* text = both->GetComponent<::Engine::Text>();
    auto* pro = both->GetComponent<::Platform::TextMeshProUGUI>();
    EXPECT_EQ(text->text(), "Spin!");
    EXPECT_EQ(pro->text(), "") << "the text-rendering text is not even looked for";

    both->SetId(8);
    EXPECT_EQ(both->id, 8);
    EXPECT_EQ(text->text(), "Collect");
    both->SetText(9);
    EXPECT_EQ(both->id, 8) << "SetText does not store the id";
    EXPECT_EQ(text->text(), "<NO TEXT 9>");
    both->SetText(3);
    EXPECT_EQ(text->text(), "Built in") << "from the scene's built-in table file";
}

TEST_F(TextIdTest, TakesTheTextRenderingTextWhenThereIsNoUiText)
{
    TextId* label = Labelled<::Platform::TextMeshProUGUI>(8);
    EXPECT_EQ(label->GetComponent<::Platform::TextMeshProUGUI>()->text(), "Collect");
    label->SetId(7);
    EXPECT_EQ(label->GetComponent<::Platform::TextMeshProUGUI>()->text(), "Spin!");
    EXPECT_TRUE(Messages(::Engine::LogType::Warning).empty());
}

TEST_F(TextIdTest, WithoutATextComponentItWarnsOncePerSetText)
{
    TextId* bare = Labelled<>(7);
    bare->SetText(8);
    bare->SetId(1);
    EXPECT_THAT(Messages(::Engine::LogType::Warning),
                ElementsAre("can not find the text component when set a text id",
                            "can not find the text component when set a text id",
                            "can not find the text component when set a text id"));
    EXPECT_EQ(bare->gameObject()->componentCount(), 2) << "nothing is added";
}

TEST_F(TextIdTest, SetTextByIdFillsEitherTextKind)
{
    ::TextManager& texts = *GameEntry::Instance()->TextManager();
    auto* text = ::Engine::GameObject::Create("Text")->AddComponent<::Engine::Text>();
    auto* pro = ::Engine::GameObject::Create("Pro")->AddComponent<::Platform::TextMeshProUGUI>();
    texts.SetTextById(text, 7);
    texts.SetTextById(pro, 42);
    EXPECT_EQ(text->text(), "Spin!");
    EXPECT_EQ(pro->text(), "<NO TEXT 42>");
    EXPECT_THROW(texts.SetTextById(static_cast<::Engine::Text*>(nullptr), 7),
                 VEX::Kestrel::Core::ArgumentNullException);
    EXPECT_THROW(texts.SetTextById(static_cast<::Platform::TextMeshProUGUI*>(nullptr), 7),
                 VEX::Kestrel::Core::ArgumentNullException);
}

TEST_F(TextIdTest, WithoutTheTextServiceSetTextFails)
{
    TextId* label = Labelled<::Engine::Text>(7);
    ::Engine::Object::DestroyImmediate(GameEntry::Instance()->gameObject());
    ASSERT_EQ(GameEntry::Instance(), nullptr);
    EXPECT_THROW(label->SetId(8), VEX::Kestrel::Core::InvalidOperationException);
    EXPECT_EQ(label->GetComponent<::Engine::Text>()->text(), "Spin!");
}

}  // namespace
