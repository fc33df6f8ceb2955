// The number and progress displays under the test clock: rolling numbers with their value and
// finish callbacks, text shrinking, the odometer digit column, the easing slider and the thumb.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Slider.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"
#include "kestrel/ui/ProgressBar.h"
#include "kestrel/ui/ProgressThumb.h"
#include "kestrel/ui/UIFormattedInteger.h"
#include "kestrel/ui/UIScrollSingleNum.h"
#include "kestrel/ui/UITextShrinker.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::ProgressBar;
using KTOV_Lumen::Slot::ProgressThumb;
using KTOV_Lumen::Slot::UIFormattedInteger;
using KTOV_Lumen::Slot::UIFormattedIntegerStatus;
using KTOV_Lumen::Slot::UITextShrinker;

// The frame length behind the frame counts in these tests; another rate would change the steps and
// the expected totals.
constexpr float kFrame60 = 1.0f / 60;

// One call of a value callback, with the number shown at that moment and the test's own frame
// count, so that the order and spacing of calls can be checked.
struct Fired
{
    int index;
    int64_t trigger;
    int64_t shown;
    int frame;
};

class NumberDisplaysTest : public EngineTesting::EngineTest
{
protected:
    // NumbersTable calls this again between its rows on the same fixture object, so what a row
    // changes in the members has to be reset here. That is why reports is cleared although it
    // starts empty.
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
        reports.clear();
        Engine::GameObject* go = Engine::GameObject::Create("Coins");
        text = go->AddComponent<Engine::Text>();
        number = go->AddComponent<UIFormattedInteger>();
        // Reports hold the number as displayed, not as stored: a roll to 1000 reports "1000" while
        // CurrentNumber() ends at 10000.
        number->OnRollingFinishedAction = [this](BigInteger shown) { reports.push_back(shown.ToString()); };
    }

    // Frames at `delta` until the roll ends (at most `limit`); the frames it took.
    int RollOut(float delta = kFrame60, int limit = 1000)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            player().Tick(delta);
            if (number->Status() == UIFormattedIntegerStatus::Static)
            {
                return frame;
            }
        }
        return -1;
    }

    // The callback keeps references to both the list and the counter, so they must live as long as
    // the number can still roll. The caller raises the counter before it ticks, which makes the
    // recorded frames start at 1.
    void Register(int64_t trigger, std::vector<Fired>& fired, const int& frame)
    {
        number->RegisterValueCallback(trigger,
                                      [&fired, &frame](int index, int64_t at, int64_t shown) {
                                          fired.push_back({index, at, shown, frame});
                                      });
    }

    // A digit column of n items under a 100 x 100 view.
    UIScrollSingleNum* MakeColumn()
    {
        Engine::GameObject* view = Engine::GameObject::Create("View");
        view->AddComponent<Engine::RectTransform>();
        Engine::GameObject* content = Engine::GameObject::Create("Content");
        auto* contentRect = content->AddComponent<Engine::RectTransform>();
        contentRect->SetParent(view->transform());
        Engine::GameObject* templ = Engine::GameObject::Create("Digit");
        templ->AddComponent<Engine::RectTransform>();
        templ->AddComponent<Engine::Text>();

        Engine::GameObject* go = Engine::GameObject::Create("Column");
        // The column is added to an inactive object so that its set-up waits until a test
        // activates it. The fields below, and whatever a test spoils or sets after them, must be
        // in place by then.
        go->SetActive(false);
        auto* column = go->AddComponent<UIScrollSingleNum>();
        Set(column, "_textTemplate", templ);
        Set(column, "_view", view->transform());
        Set(column, "_content", contentRect);
        // Digits() and Ys() read through this pointer, so they describe the column made last; a
        // second call turns them away from the first column.
        columnContent = contentRect;
        return column;
    }

    static void Set(Engine::Component* component, const std::string& field, Engine::FieldValue value)
    {
        Engine::TypeRegistry::SetField(*component, field, value);
    }
    // Object references go through this overload. A null reference is passed as a cast
    // Engine::Object* so that it lands here too.
    static void Set(Engine::Component* component, const std::string& field, Engine::Object* object)
    {
        Set(component, field, Engine::FieldValue(object));
    }

    // The digits and y positions of the column's items, top to bottom as made.
    std::vector<std::string> Digits() const
    {
        std::vector<std::string> digits;
        for (Engine::Transform* child : columnContent->children())
        {
            // Inactive items are left out here but not in Ys(). An index found in one list fits
            // the other while all the items are active.
            if (child->gameObject()->activeSelf())
            {
                digits.push_back(child->gameObject()->GetComponent<Engine::Text>()->text());
            }
        }
        return digits;
    }
    std::vector<float> Ys() const
    {
        std::vector<float> ys;
        for (Engine::Transform* child : columnContent->children())
        {
            // Each child must have a RectTransform, or the cast gives null and the read fails.
            ys.push_back(dynamic_cast<Engine::RectTransform*>(child)->anchoredPosition().y);
        }
        return ys;
    }

    Engine::Text* text = nullptr;
    UIFormattedInteger* number = nullptr;
    std::vector<std::string> reports;
    Engine::RectTransform* columnContent = nullptr;
};

// The displays' table: each row one small scene under the test clock.
TEST_F(NumberDisplaysTest, NumbersTable)
{
    // A row checks its own scene inside run; an ASSERT that fails there returns from that lambda
    // alone, so the later rows still run.
    struct Row
    {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Row> rows = {
        {"0 to 1000 in 1 s at 60 fps: 166 stored units a frame, text at most every 0.05 s, one report",
         [this]
         {
             // The second argument picks the way: false rolls to the number over the coming
             // frames, true sets it at once. Stored units are tenths, so this roll covers 10000 of
             // them.
             number->SetNumber(1000, false);
             EXPECT_EQ(number->Status(), UIFormattedIntegerStatus::Changing);
             std::vector<int> textFrames;
             std::string lastText = text->text();
             BigInteger last = number->CurrentNumber();
             int frame = 0;
             while (number->Status() == UIFormattedIntegerStatus::Changing && frame < 100)
             {
                 player().Tick(kFrame60);
                 ++frame;
                 if (number->Status() == UIFormattedIntegerStatus::Changing)
                 {
                     // 10000 units over 60 frames is 166.67, cut to 166. The check is skipped on
                     // the frame that ends the roll, because its step is just what is left.
                     EXPECT_EQ((number->CurrentNumber() - last).ToString(), "166") << "frame " << frame;
                 }
                 last = number->CurrentNumber();
                 if (text->text() != lastText)
                 {
                     textFrames.push_back(frame);
                     lastText = text->text();
                 }
             }
             // Sixty steps of 166 reach 9960, so a 61st frame is needed for the last 40.
             EXPECT_EQ(frame, 61);
             ASSERT_GE(textFrames.size(), 2u);
             // 0.05 s is three frames; only the final snap may come sooner.
             for (size_t i = 1; i + 1 < textFrames.size(); ++i)
             {
                 EXPECT_GE(textFrames[i] - textFrames[i - 1], 3) << "text at frame " << textFrames[i];
             }
             EXPECT_EQ(text->text(), "1,000");
             EXPECT_EQ(number->CurrentNumber().ToString(), "10000");
             EXPECT_EQ(reports, (std::vector<std::string>{"1000"}));
             // The component switches itself off once the roll has ended.
             EXPECT_FALSE(number->enabled());
         }},
        {"0 to 1 in 2 s; forceScroll to the same value; time scale 0; 0.005 s: each ends in bounded frames",
         [this]
         {
             number->SetMaxTimeS(2);
             number->SetNumber(1, false);
             // Ten stored units spread over 120 frames would be less than one a frame. The step
             // never falls below one unit, so the roll takes ten frames and not two seconds.
             EXPECT_EQ(RollOut(), 10);  // one stored unit a frame
             // With forceScroll, asking for the value already shown starts a roll again, and it
             // adds the second "1" to the reports.
             number->forceScroll = true;
             number->SetNumber(1, true);
             EXPECT_EQ(RollOut(), 1);
             number->forceScroll = false;
             // A stopped clock gives steps of no length, yet the one-unit minimum still brings 1
             // to 2 in ten frames. The scale is global and must go back to 1 before the next roll.
             Engine::Time::SetTimeScale(0);
             number->SetNumber(2, false);
             EXPECT_EQ(RollOut(), 10);
             Engine::Time::SetTimeScale(1);
             // The whole roll is shorter than one frame, so a single step covers a million.
             number->SetMaxTimeS(0.005f);
             number->SetNumber(1000000, false);
             EXPECT_EQ(RollOut(), 1);
             EXPECT_EQ(reports, (std::vector<std::string>{"1", "1", "2", "1000000"}));
             EXPECT_EQ(text->text(), "1,000,000");
         }},
        {"triggers 100 and 200 on 0 to 300 fire 0 and 1 on two frames; a third waits; disabling jumps",
         [this]
         {
             std::vector<Fired> fired;
             int frame = 0;
             Register(100, fired, frame);
             Register(200, fired, frame);
             number->SetNumber(300, false);
             // The counter is raised here by hand, since RollOut() keeps its own count and the
             // callbacks record this one. The limit of 100 keeps a stuck roll from hanging the
             // test.
             for (; number->Status() == UIFormattedIntegerStatus::Changing && frame < 100;)
             {
                 ++frame;
                 player().Tick(kFrame60);
             }
             ASSERT_EQ(fired.size(), 2u);
             EXPECT_EQ(fired[0].index, 0);
             EXPECT_EQ(fired[0].trigger, 100);
             EXPECT_GE(fired[0].shown, 100);
             EXPECT_EQ(fired[1].index, 1);
             EXPECT_EQ(fired[1].trigger, 200);
             // The triggers are 100 apart, and a frame of this roll moves the shown number by
             // about 5, so the two calls can't fall on the same frame.
             EXPECT_LT(fired[0].frame, fired[1].frame);

             Register(250, fired, frame);
             // Goes back to 0 at once to give the same climb again. The list is cleared after this
             // jump, so that it holds the calls of the second roll alone.
             number->SetNumber(0, true);
             fired.clear();
             number->SetNumber(300, false);
             RollOut();
             // The first two triggers fire again on the new roll. The 250 one, registered later,
             // stays silent although the number passes it.
             ASSERT_EQ(fired.size(), 2u);
             EXPECT_EQ(fired[1].trigger, 200);

             reports.clear();
             number->SetNumber(5000, false);
             Frames(5, kFrame60);
             // Switching the component off in mid-roll ends the roll: the final text appears
             // straight away and the finish callback is not called. The reports were cleared above
             // because the earlier rolls had filled them.
             number->SetEnabled(false);
             EXPECT_EQ(number->Status(), UIFormattedIntegerStatus::Static);
             EXPECT_EQ(text->text(), "5,000");
             EXPECT_TRUE(reports.empty());
         }},
        {"22 characters with shrink length 12: scale 0.5, width 1600",
         [this]
         {
             Engine::GameObject* go = Engine::GameObject::Create("Label");
             auto* rect = go->AddComponent<Engine::RectTransform>();
             go->AddComponent<Engine::Text>()->SetText("ABCDEFGHIJKLMNOPQRSTUV");
             // The text is set first because the shrinker works out its size as soon as it is
             // added to an active object.
             auto* shrinker = go->AddComponent<UITextShrinker>();
             EXPECT_FLOAT_EQ(rect->localScale().x, 0.5f);
             EXPECT_FLOAT_EQ(rect->localScale().z, 0.5f);
             // The width grows as the scale shrinks, so the label covers the same space on screen:
             // 1600 * 0.5 = 800.
             EXPECT_FLOAT_EQ(rect->rect().width, 1600);
             EXPECT_EQ(go->GetComponent<Engine::Text>()->horizontalOverflow(),
                       Engine::Text::HorizontalWrapMode::Overflow);
             go->GetComponent<Engine::Text>()->SetText("short");
             // The size is worked out again here after the text has changed, and a short text
             // returns to scale 1 and width 800.
             shrinker->Refresh();
             EXPECT_FLOAT_EQ(rect->localScale().x, 1);
             EXPECT_FLOAT_EQ(rect->rect().width, 800);
         }},
        {"digit column of 3, SetNumber(7, true, true): 6/7/8 at once, one report",
         [this]
         {
             UIScrollSingleNum* column = MakeColumn();
             std::vector<uint32_t> finished;
             column->OnScrollFinish = [&finished](uint32_t digit) { finished.push_back(digit); };
             column->gameObject()->SetActive(true);
             EXPECT_EQ(Digits(), (std::vector<std::string>{"0", "1", "2"}));
             // Items sit 110 apart, going down from 0, which puts the middle slot at -110.
             EXPECT_EQ(Ys(), (std::vector<float>{0, -110, -220}));
             // The asked digit goes to the middle slot with its neighbours around it. The finish
             // callback runs inside this call, as no frame passes before the check.
             column->SetNumber(7, true, true);
             EXPECT_EQ(Digits(), (std::vector<std::string>{"6", "7", "8"}));
             EXPECT_EQ(finished, (std::vector<uint32_t>{7}));
             EXPECT_EQ(column->GetNumber(), 7u);
         }},
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        // The framework has already set up the fixture for the first row. From the second on, a
        // full tear-down and set-up gives the row a new scene, clock and log.
        if (i > 0)
        {
            TearDown();
            SetUp();
        }
        rows[i].run();
    }
}

// Settings the displays refuse: each warns and keeps what it had.
TEST_F(NumberDisplaysTest, RefusedSettingsWarnAndChangeNothing)
{
    number->SetCurrentNumberTimes(0);
    // Sets the same value through its registered field, which must be refused just as the setter
    // refuses it. Each attempt adds one warning.
    Set(number, "m_CurrentNumberTimes", Engine::FieldValue(-3));
    EXPECT_EQ(number->CurrentNumberTimes(), 10);
    EXPECT_EQ(Messages(Engine::LogType::Warning).size(), 2u);
    number->SetNumber(12, false);
    RollOut();
    // Proves that the factor of 10 is still in use and not merely reported: 12 is stored as 120.
    EXPECT_EQ(number->CurrentNumber().ToString(), "120");

    ClearLog();
    Engine::GameObject* go = Engine::GameObject::Create("Label");
    auto* rect = go->AddComponent<Engine::RectTransform>();
    go->AddComponent<Engine::Text>()->SetText("a long label of many letters");
    // Made inactive so that the bad length is already there when the shrinker is set up.
    go->SetActive(false);
    auto* shrinker = go->AddComponent<UITextShrinker>();
    shrinker->m_ShrinkLength = 1;
    go->SetActive(true);
    EXPECT_FLOAT_EQ(rect->localScale().x, 1);
    EXPECT_FLOAT_EQ(rect->rect().width, 800);
    EXPECT_EQ(Messages(Engine::LogType::Warning).size(), 1u);

    ClearLog();
    UIScrollSingleNum* column = MakeColumn();
    std::vector<uint32_t> finished;
    column->OnScrollFinish = [&finished](uint32_t digit) { finished.push_back(digit); };
    column->gameObject()->SetActive(true);
    column->SetNumber(10, true, true);
    EXPECT_EQ(Digits(), (std::vector<std::string>{"0", "1", "2"}));
    // Digits run from 0 to 9, so 10 is refused. The column keeps 1, the middle one of the 0, 1, 2
    // it starts with, and doesn't report a finish.
    EXPECT_EQ(column->GetNumber(), 1u);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(Messages(Engine::LogType::Warning).size(), 1u);

    UIScrollSingleNum* flat = MakeColumn();
    // Height 10 and spacing -10 add up to a slot of 0, where items would all lie on one spot, so
    // the column makes none.
    Set(flat, "_textHeight", 10.0f);
    Set(flat, "_spacingVertical", -10.0f);
    flat->gameObject()->SetActive(true);
    EXPECT_TRUE(columnContent->children().empty());
    flat->SetNumber(3, true, true);
    // The log was not cleared after the refused 10, so one of the three warnings is from that
    // column; the flat column adds two.
    EXPECT_EQ(Messages(Engine::LogType::Warning).size(), 3u);
}

TEST_F(NumberDisplaysTest, DigitColumnSetUpChecksInOrder)
{
    struct Case
    {
        // Runs between MakeColumn() and activation, and breaks one thing in a column that would
        // otherwise set up properly.
        std::function<void(UIScrollSingleNum*)> spoil;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {[](UIScrollSingleNum* c) { Set(c, "_numberCount", 2); }, "NumberCount can not less than 3 "},
        {[](UIScrollSingleNum* c) { Set(c, "_textTemplate", static_cast<Engine::Object*>(nullptr)); },
         "TextTemplate is null ! "},
        {[](UIScrollSingleNum* c) { Set(c, "_textTemplate", Engine::GameObject::Create("Plain")); },
         "TextTemplate need text component ! "},
        {[](UIScrollSingleNum* c) { Set(c, "_content", static_cast<Engine::Object*>(nullptr)); },
         "content is null ! "},
        {[](UIScrollSingleNum* c) { Set(c, "_view", static_cast<Engine::Object*>(nullptr)); },
         "view is null ! "},
        {[this](UIScrollSingleNum*) { columnContent->SetParent(nullptr); },
         "content should be view's child game object ! "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        ClearLog();
        UIScrollSingleNum* column = MakeColumn();
        c.spoil(column);
        column->gameObject()->SetActive(true);
        // The whole list is compared, so a broken column gives exactly one warning, worded to the
        // last space.
        EXPECT_EQ(Messages(Engine::LogType::Warning), (std::vector<std::string>{c.warning}));
        // A column that failed its set-up must also take a later call and a run of frames without
        // making items.
        column->SetNumber(4, false, true);
        Frames(30, kFrame60);
        EXPECT_TRUE(columnContent->children().empty());
    }
}

TEST_F(NumberDisplaysTest, DigitColumnScrollsBothWaysAndSettlesOnItsSlot)
{
    struct Case
    {
        uint32_t digit;
        bool up;
    };
    // Starting from 1 in the middle, these cover a scroll each way and a request for the digit
    // already there, which must also finish and report.
    for (const Case& c : {Case{4, true}, Case{8, false}, Case{1, true}})
    {
        SCOPED_TRACE(std::to_string(c.digit) + (c.up ? " up" : " down"));
        UIScrollSingleNum* column = MakeColumn();
        std::vector<uint32_t> finished;
        column->OnScrollFinish = [&finished](uint32_t digit) { finished.push_back(digit); };
        column->gameObject()->SetActive(true);
        column->SetNumber(c.digit, false, c.up);
        int frames = 0;
        while (finished.empty() && frames < 2000)
        {
            player().Tick(kFrame60);
            ++frames;
        }
        EXPECT_EQ(finished, (std::vector<uint32_t>{c.digit}));
        // Snapped: every item on a whole slot of 110, the asked digit in the middle slot.
        for (float y : Ys())
        {
            EXPECT_NEAR(y / 110, std::round(y / 110), 1e-4) << y;
        }
        size_t middle = 0;
        // Looks the middle slot up by position, because the item there after a scroll need not be
        // the second child. It leaves the index at the size of the list if none is found, which
        // the ASSERT catches before the index is used.
        for (; middle < Ys().size() && std::fabs(Ys()[middle] + 110) > 1e-3f; ++middle)
        {
        }
        ASSERT_LT(middle, Ys().size());
        EXPECT_EQ(Digits()[middle], std::to_string(c.digit));
        // Some more frames show that the finish is reported once and not again while the column
        // rests.
        Frames(5, kFrame60);
        EXPECT_EQ(finished.size(), 1u);
    }
}

TEST_F(NumberDisplaysTest, RollDownFiresAtOrBelowTriggers)
{
    number->SetNumber(300, true);
    std::vector<Fired> fired;
    int frame = 0;
    // Registered in the order a falling number meets them, 200 before 100.
    Register(200, fired, frame);
    Register(100, fired, frame);
    number->SetNumber(0, false);
    while (number->Status() == UIFormattedIntegerStatus::Changing && frame < 100)
    {
        const BigInteger before = number->CurrentNumber();
        ++frame;
        player().Tick(kFrame60);
        // On the frame that ends the roll the comparison is left out, as in the climbing case.
        if (number->Status() == UIFormattedIntegerStatus::Changing)
        {
            EXPECT_LT(number->CurrentNumber(), before);
        }
    }
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_LE(fired[0].shown, 200);
    EXPECT_LE(fired[1].shown, 100);
    // The jump to 300 is reported as well as the roll, so setting a number at once also counts as
    // finishing.
    EXPECT_EQ(reports, (std::vector<std::string>{"300", "0"}));
}

TEST_F(NumberDisplaysTest, AStillRollKeepsItsValueAndEndsAfterItsTravel)
{
    // With this setting the stored number stays where it was for the whole roll and changes at its
    // end. The time taken is still that of a normal roll: 30 frames here and 31 below make the
    // same 61.
    number->scrollTextType = 2;
    number->SetNumber(1000, false);
    Frames(30, kFrame60);
    EXPECT_EQ(number->CurrentNumber().ToString(), "0");
    EXPECT_EQ(number->Status(), UIFormattedIntegerStatus::Changing);
    EXPECT_EQ(RollOut(), 31);  // 10000 stored units at 166 a frame
    EXPECT_EQ(text->text(), "1,000");
    EXPECT_EQ(reports, (std::vector<std::string>{"1000"}));
}

TEST_F(NumberDisplaysTest, TextsThroughTheFormat)
{
    number->SetNumber(1234567, true);
    EXPECT_EQ(text->text(), "1,234,567");
    // A new format is applied to the shown number at once. The thousands separators belong to the
    // default text, so "{0}" gives bare digits.
    number->SetFormatString("{0}");
    EXPECT_EQ(text->text(), "1234567");
    number->SetFormatString("x {0} coins");
    EXPECT_EQ(text->text(), "x 1234567 coins");
    number->SetCurText("many");
    EXPECT_EQ(text->text(), "x many coins");

    // There is a single argument, number 0, so "{1}" can't be filled. The exception must leave the
    // old format in place, just as the failed parse below must leave the number and its status.
    EXPECT_THROW(number->SetFormatString("{1}"), VEX::Kestrel::Core::FormatException);
    EXPECT_EQ(number->FormatString(), "x {0} coins");
    EXPECT_THROW(number->SetStringNumber("12a", false), VEX::Kestrel::Core::FormatException);
    EXPECT_EQ(number->Number().ToString(), "1234567");
    EXPECT_EQ(number->Status(), UIFormattedIntegerStatus::Static);

    // Thirty digits are far beyond 64 bits, so this would fail if the number passed through an
    // int64_t on its way to the text.
    number->SetStringNumber("123456789012345678901234567890", true);
    EXPECT_EQ(text->text(), "x 123456789012345678901234567890 coins");
    // A format of blanks counts as none: the separators come back, and a text set afterwards is
    // shown without "x" and "coins" around it.
    number->SetFormatString(" ");
    EXPECT_EQ(text->text(), "123,456,789,012,345,678,901,234,567,890");
    number->SetCurText("plain");
    EXPECT_EQ(text->text(), "plain");
}

TEST_F(NumberDisplaysTest, FormatFromTheTextService)
{
    // There is no current text service yet, so the lookup logs an error and the format stays
    // empty.
    number->FormatStringWithTextId(7);
    EXPECT_EQ(Messages(Engine::LogType::Error).size(), 1u);
    EXPECT_EQ(number->FormatString(), "");

    auto* tables = Engine::GameObject::Create("Tables")->AddComponent<TableManager>();
    rawdata::text row;
    row.set_id(7);
    row.set_content("Win {0}!");
    (*tables->GetTable<rawdata::text_conf>().mutable_texts())[7] = row;
    // The row is stored under its id before the service is asked for it, since id 7 is the key of
    // the lookup.
    auto texts = std::make_shared<TextManager>(tables);
    TextManager::SetCurrent(texts);
    number->SetNumber(42, true);
    number->FormatStringWithTextId(7);
    EXPECT_EQ(text->text(), "Win 42!");
    // SetCurrent() doesn't keep the service alive. Whoever made it must hold the shared pointer
    // for as long as texts are needed.
    texts.reset();
    EXPECT_EQ(TextManager::Current(), nullptr);
}

TEST_F(NumberDisplaysTest, SetCurrentNumberRefreshesUnderTheThrottle)
{
    // The throttle's clock runs only while rolling; since the last refresh it has not run out.
    number->SetCurrentNumber(BigInteger(55), false);
    EXPECT_EQ(number->CurrentNumber().ToString(), "55");
    EXPECT_EQ(text->text(), "0");
    // The second argument passes over the throttle. Stored 99 is shown as 9: the tenths are cut
    // off, not rounded to 10.
    number->SetCurrentNumber(BigInteger(99), true);
    EXPECT_EQ(text->text(), "9");
    text->SetText("stale");
    // The number is the same as before, yet the forced refresh writes the text again and replaces
    // what was put there by hand.
    number->SetCurrentNumber(BigInteger(99), true);
    EXPECT_EQ(text->text(), "9");
}

TEST_F(NumberDisplaysTest, ProgressBarEasesJumpsAndReports)
{
    Engine::GameObject* go = Engine::GameObject::Create("Bar");
    auto* slider = go->AddComponent<Engine::Slider>();
    // A range that doesn't start at 0 shows that progress is mapped onto the slider: 0.5 becomes
    // 10 + 0.5 * 10 = 15.
    slider->SetMinValue(10);
    slider->SetMaxValue(20);
    slider->SetValue(10);
    auto* bar = go->AddComponent<ProgressBar>();
    std::vector<float> finished;
    bar->OnFinish = [&finished](float p) { finished.push_back(p); };

    // At speed 0 the bar doesn't ease. It goes to the target on the next frame, not inside
    // SetProgress(), and calls no finish callback.
    bar->SetSpeed(0);
    bar->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 15);
    EXPECT_TRUE(finished.empty());

    bar->SetSpeed(0.3f);  // slider units per second, against the fraction left
    bar->SetProgress(0.9f);
    // The step is 0.3 * 0.5 = 0.15 slider units, less than the 0.4 still to go, so the slider
    // moves from 15 to 15.15.
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 15.15f);
    EXPECT_TRUE(finished.empty());
    Frames(1, 2.0f);  // 0.6 > 0.385 left: jumps to the target
    EXPECT_FLOAT_EQ(slider->value(), 19);
    EXPECT_EQ(finished, (std::vector<float>{0.9f}));
    // Once at the target, further frames must not report again.
    Frames(3);
    EXPECT_EQ(finished.size(), 1u);

    // Takes effect and reports within the call, without waiting for a frame.
    bar->ForceSetProgress(0.2f);
    EXPECT_FLOAT_EQ(slider->value(), 12);
    EXPECT_FLOAT_EQ(bar->DisplayProgress(), 0.2f);
    // Minimum and maximum are now equal, so there is no range to divide by. The slider stays at
    // 10, and the forced progress is still reported.
    slider->SetMaxValue(10);
    bar->ForceSetProgress(0.9f);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_EQ(finished, (std::vector<float>{0.9f, 0.2f, 0.9f}));
}

TEST_F(NumberDisplaysTest, ThumbFollowsTheFillAlongItsAxis)
{
    struct Case
    {
        Engine::Image::FillMethod method;
        Engine::Vector2 expected;
    };
    // The travel is 150 - (-50) = 200, so a fill of 0.25 gives -50 + 50 = 0 on the fill's axis.
    // The other axis keeps its 3 or 7, and a radial fill, which has no straight axis, leaves both
    // alone.
    for (const Case& c : {Case{Engine::Image::FillMethod::Horizontal, {-50 + 200 * 0.25f, 7}},
                          Case{Engine::Image::FillMethod::Vertical, {3, -50 + 200 * 0.25f}},
                          Case{Engine::Image::FillMethod::Radial360, {3, 7}}})
    {
        Engine::GameObject* fillGo = Engine::GameObject::Create("Fill");
        auto* fill = fillGo->AddComponent<Engine::Image>();
        fill->SetFillMethod(c.method);
        fill->SetFillAmount(0.25f);
        Engine::GameObject* go = Engine::GameObject::Create("Thumb");
        auto* rect = go->AddComponent<Engine::RectTransform>();
        rect->SetAnchoredPosition({3, 7});
        auto* thumb = go->AddComponent<ProgressThumb>();
        thumb->m_FillImage = fill;
        thumb->m_PositionMin = -50;
        thumb->m_PositionMax = 150;
        // The thumb takes its position during a frame, so the image, the limits and the starting
        // position must be set before this one.
        Frames(1);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().x, c.expected.x);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().y, c.expected.y);
    }
}

}  // namespace
