// Text by id: text_conf over text_basic_conf, the missing-id text, and tables that change later.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"
#include "support/ShellTest.h"

namespace
{

class TextManagerTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        tables = Engine::GameObject::Create("Tables")->AddComponent<TableManager>();
        Text(2, "both: text");
        Basic(2, "both: basic");
        Basic(3, "basic only");
        Text(4, "");
        Basic(4, "hidden by an empty text row");
        Text(-1, "negative");
    }

    void Text(int32_t id, const std::string& content)
    {
        rawdata::text row;
        row.set_id(id);
        row.set_content(content);
        (*tables->GetTable<rawdata::text_conf>().mutable_texts())[id] = row;
    }

    void Basic(int32_t id, const std::string& content)
    {
        rawdata::text_basic row;
        row.set_id(id);
        row.set_content(content);
        (*tables->GetTable<rawdata::text_basic_conf>().mutable_text_basics())[id] = row;
    }

    TableManager* tables = nullptr;
};

TEST_F(TextManagerTest, TextConfOverridesTextBasicConfAndAMissingIdSaysSo)
{
    TextManager texts(tables);
    struct Case
    {
        int32_t id;
        const char* text;
    };
    const Case cases[] = {
        {2, "both: text"}, {3, "basic only"},    {4, ""},
        {-1, "negative"},  {42, "<NO TEXT 42>"}, {-5, "<NO TEXT -5>"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(texts.GetText(c.id), c.text) << c.id;
    }
    EXPECT_TRUE(Entries(Engine::LogType::Log).empty());
    EXPECT_TRUE(Entries(Engine::LogType::Warning).empty());
}

TEST_F(TextManagerTest, RowsAddedAfterTheFirstLookupAreSeen)
{
    TextManager texts(tables);
    EXPECT_EQ(texts.GetText(9), "<NO TEXT 9>");
    Basic(9, "late basic");
    EXPECT_EQ(texts.GetText(9), "late basic");
    Text(9, "late text");
    EXPECT_EQ(texts.GetText(9), "late text");
}

TEST_F(TextManagerTest, NoOrADestroyedTableManagerIsAnErrorNotACrash)
{
    EXPECT_THROW(TextManager(nullptr), VEX::Kestrel::Core::ArgumentNullException);

    TextManager texts(tables);
    EXPECT_EQ(texts.GetText(3), "basic only");
    Engine::Object::DestroyImmediate(tables->gameObject());
    EXPECT_THROW(texts.GetText(3), VEX::Kestrel::Core::InvalidOperationException);
}

}  // namespace
