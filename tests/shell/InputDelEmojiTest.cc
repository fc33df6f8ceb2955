// InputDelEmoji on a real input field: the filter while typing (emoji, dingbats, added patterns,
// ClearPatterns), the mirrored labels, and GetSplitName's weights, cut and log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/shell/InputDelEmoji.h"
#include "support/EngineTest.h"

namespace
{

using Split = InputDelEmoji::SplitType;

class InputDelEmojiTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Inactive until the fields are set, so Awake finds them.
        Engine::GameObject* go = Engine::GameObject::Create("name");
        go->SetActive(false);
        field = go->AddComponent<Engine::InputField>();
        ended = Engine::GameObject::Create("ended")->AddComponent<Engine::Text>();
        changed = Engine::GameObject::Create("changed")->AddComponent<Engine::Text>();
        filter = go->AddComponent<InputDelEmoji>();
        filter->input = field;
        filter->tex = ended;
        filter->tex1 = changed;
        go->SetActive(true);
    }

    void Type(const std::u32string& text)
    {
        for (char32_t c : text)
        {
            field->TypeCharacter(c);
        }
    }

    std::string Cut(const std::string& text, Split type)
    {
        field->SetTextWithoutNotify(text);
        return filter->GetSplitName(type);
    }

    Engine::InputField* field = nullptr;
    Engine::Text* ended = nullptr;
    Engine::Text* changed = nullptr;
    InputDelEmoji* filter = nullptr;
};

TEST_F(InputDelEmojiTest, TypedEmojiAndDingbatsInsertNothingUntilThePatternsAreCleared)
{
    EXPECT_EQ(filter->patterns, (std::vector<std::string>{"\\p{Cs}", "[\\u2702-\\u27B0]"}));
    // U+1F600 (outside the basic plane), U+2702 and U+27B0 (the range's ends) are refused;
    // U+2701, U+27B1 and CJK pass.
    Type(U"a\U0001F600b\u2702\u27B0\u2701\u27B1\u4E2D");
    EXPECT_EQ(field->text(), "ab\u2701\u27B1\u4E2D");
    EXPECT_EQ(changed->text(), field->text());
    field->EndEdit();
    EXPECT_EQ(ended->text(), field->text());

    filter->ClearPatterns("ignored");
    EXPECT_TRUE(filter->patterns.empty());
    Type(U"\U0001F600\u2702");
    EXPECT_EQ(field->text(), "ab\u2701\u27B1\u4E2D\U0001F600\u2702");
    EXPECT_FALSE(filter->BEmoji("\U0001F600"));
}

TEST_F(InputDelEmojiTest, BEmojiMatchesAnyPatternAnywhereInTheText)
{
    EXPECT_TRUE(filter->BEmoji("name \U0001F44D"));
    EXPECT_TRUE(filter->BEmoji("x\u2705y"));
    EXPECT_FALSE(filter->BEmoji("plain name \u00E9\u4E2D"));
    EXPECT_FALSE(filter->BEmoji(""));
    filter->AddPatterns("[0-9]{3}");
    EXPECT_TRUE(filter->BEmoji("id 123"));
    EXPECT_FALSE(filter->BEmoji("id 12"));
    // A typed digit alone is one character: the three-digit pattern never refuses it.
    Type(U"12345");
    EXPECT_EQ(field->text(), "12345");
    filter->AddPatterns("[\\u00E0-\\u00FF]");
    Type(U"\u00E9e");
    EXPECT_EQ(field->text(), "12345e");
}

TEST_F(InputDelEmojiTest, AnInvalidPatternIsRefusedAndTheListKept)
{
    EXPECT_THROW(filter->AddPatterns("[unclosed"), VEX::Kestrel::Core::ArgumentException);
    EXPECT_EQ(filter->patterns.size(), 2u);
    // One placed by other means matches nothing and leaves the others working.
    filter->patterns.push_back("(");
    EXPECT_TRUE(filter->BEmoji("\U0001F600"));
    EXPECT_FALSE(filter->BEmoji("("));
}

TEST_F(InputDelEmojiTest, SplitNameWeighsEachCharacterByTheType)
{
    struct Case
    {
        const char* text;
        Split type;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdefghijklmn", Split::ASCII, "abcdefghijkl"},
        {"abcdefghijkl", Split::ASCII, "abcdefghijkl"},
        {"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06", Split::ASCII, "\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05"},
        // "?" weighs 2 for ASCII only.
        {"??????????", Split::ASCII, "??????"},
        {"??????????", Split::GB, "??????????"},
        // Latin-1 letters: wide for ASCII, GB and UTF8, narrow for Unicode (not above U+00FF).
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", Split::GB,
         "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", Split::UTF8,
         "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", Split::Unicode,
         "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
        {"\u0100\u0100\u0100\u0100\u0100\u0100\u0100", Split::Unicode,
         "\u0100\u0100\u0100\u0100\u0100\u0100"},
        // Mixed: 1 + 2 + 1 ... reaches 12 exactly at the last CJK character; the next passes it.
        {"a\u4E2Db\u4E2Dc\u4E2Dd\u4E2De", Split::ASCII, "a\u4E2Db\u4E2Dc\u4E2Dd\u4E2D"},
        {"", Split::GB, ""},
        {"abc", static_cast<Split>(0), ""},
        {"abc", static_cast<Split>(5), ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Cut(c.text, c.type), c.expected) << c.text << " type " << static_cast<int>(c.type);
    }
}

TEST_F(InputDelEmojiTest, SplitNameNeverCutsInsideASurrogatePair)
{
    // Each emoji is two UTF-16 units of weight 2: three fit in 12, the fourth does not.
    const std::string four = "\U0001F600\U0001F601\U0001F602\U0001F603";
    for (Split type : {Split::ASCII, Split::GB, Split::Unicode, Split::UTF8})
    {
        EXPECT_EQ(Cut(four, type), "\U0001F600\U0001F601\U0001F602") << static_cast<int>(type);
    }
    // 11 units of ASCII, then an emoji whose first unit would be the 12th and 13th: cut before it.
    EXPECT_EQ(Cut("abcdefghijk\U0001F600", Split::ASCII), "abcdefghijk");
    EXPECT_EQ(Cut("abcdefghij\U0001F600", Split::Unicode), "abcdefghij");
    // Odd limits too.
    filter->CHARACTER_LIMIT = 5;
    EXPECT_EQ(Cut("a\U0001F600\U0001F600", Split::ASCII), "a\U0001F600");
    filter->CHARACTER_LIMIT = -1;
    EXPECT_EQ(Cut("abc", Split::ASCII), "");
}

TEST_F(InputDelEmojiTest, Utf8SplitLogsEachCharacterItsBytesInBase2)
{
    ClearLog();
    EXPECT_EQ(Cut("a\u00E9", Split::UTF8), "a\u00E9");
    EXPECT_EQ(Messages(Engine::LogType::Log),
              (std::vector<std::string>{"[a\u00E9]1100001  ", "[a\u00E9]11000011  10101001  "}));
}

TEST_F(InputDelEmojiTest, CheckReplacesTheFieldsText)
{
    field->SetText("abcdefghijklmnop");
    filter->Check();
    EXPECT_EQ(field->text(), "abcdefghijkl");
    EXPECT_EQ(changed->text(), "abcdefghijkl");
}

TEST_F(InputDelEmojiTest, WithoutAFieldAwakeAndSplitFailAsMissingObjects)
{
    Engine::GameObject* go = Engine::GameObject::Create("bare");
    InputDelEmoji* bare = go->AddComponent<InputDelEmoji>();
    EXPECT_EQ(bare->patterns.size(), 2u);
    EXPECT_EQ(Entries(Engine::LogType::Exception).size(), 1u);
    EXPECT_THROW(bare->GetSplitName(Split::ASCII), VEX::Kestrel::Core::NullReferenceException);
}

}  // namespace
