// UIFormattedInteger: a coin or score text that rolls from the shown value to a new one of any
// size, with value-passed callbacks on the way and a finish callback.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/shell/BigInteger.h"
#include "kestrel/ui/UITextShrinker.h"

struct lua_State;

namespace KTOV_Lumen::Slot
{

enum class UIFormattedIntegerStatus
{
    Static = 0,
    Changing = 1,
};

// Values are kept in stored units (shown x m_CurrentNumberTimes) so a roll can move by less than
// one shown unit a frame; "shown" is the stored value divided by that, truncated toward zero.
// Every roll ends: it finishes when nothing is left or when the frame's step would reach or cross
// the target, with the duration taken as at least 0.01 s and the speed as at least one shown
// unit a second. Disabling the component during a roll jumps to the target without the finish
// callback. Main thread only.
class UIFormattedInteger : public ::Engine::ScriptBehaviour
{
public:
    // A value callback: fires once per roll when the shown value reaches TriggerValue.
    struct RecordWrap
    {
        int64_t TriggerValue = 0;
        // (index of the record among those fired in this roll, trigger, shown value)
        std::function<void(int, int64_t, int64_t)> Callback;
    };

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_Text", &UIFormattedInteger::m_Text)
            .Field("m_MaxTime", &UIFormattedInteger::m_MaxTime)
            .Field("m_TextRefreshInterval", &UIFormattedInteger::m_TextRefreshInterval)
            .Field("scrollTextType", &UIFormattedInteger::scrollTextType)
            .Field("forceScroll", &UIFormattedInteger::forceScroll)
            .SceneProperty(
                "m_Number", ::Engine::FieldKind::String,
                [](UIFormattedInteger& c, const ::Engine::FieldValue& v)
                { c.m_Number = BigInteger::Parse(::Engine::FieldValueAs<std::string>(v, "m_Number")); },
                [](const UIFormattedInteger& c) -> ::Engine::FieldValue { return c.m_Number.ToString(); })
            .Property(
                "m_Number", +[](const UIFormattedInteger& c) { return c.m_Number; },
                +[](UIFormattedInteger& c, const BigInteger& v) { c.m_Number = v; })
            .Field("m_FormatString", &UIFormattedInteger::m_FormatString)
            .SceneProperty(
                "m_CurrentNumberTimes", ::Engine::FieldKind::Int,
                [](UIFormattedInteger& c, const ::Engine::FieldValue& v)
                { c.SetCurrentNumberTimes(::Engine::FieldValueAs<int>(v, "m_CurrentNumberTimes")); },
                [](const UIFormattedInteger& c) -> ::Engine::FieldValue
                { return static_cast<int>(c.CurrentNumberTimes()); })
            .Property("m_CurrentNumberTimes", &UIFormattedInteger::CurrentNumberTimes,
                      &UIFormattedInteger::SetCurrentNumberTimes)
            .Property("CurrentNumberTimes", &UIFormattedInteger::CurrentNumberTimes,
                      &UIFormattedInteger::SetCurrentNumberTimes)
            .Property(
                "OnRollingFinishedAction", +[](const UIFormattedInteger&) { return nullptr; },
                +[](UIFormattedInteger& c, std::function<void(BigInteger)> f)
                { c.OnRollingFinishedAction = std::move(f); })
            .Property("FormatString", &UIFormattedInteger::FormatString, &UIFormattedInteger::SetFormatString)
            .Property("Text", &UIFormattedInteger::Text)
            .Property("Number", &UIFormattedInteger::Number)
            .Property("CurrentNumber", &UIFormattedInteger::CurrentNumber)
            .Property("Status", &UIFormattedInteger::Status)
            .MethodVarargs("SetNumber", &LuaSetNumber)
            .MethodVarargs("SetCurrentNumber", &LuaSetCurrentNumber)
            .Method("SetStringNumber", &UIFormattedInteger::SetStringNumber)
            .Method("SetMaxTimeS", &UIFormattedInteger::SetMaxTimeS)
            .Method("FormatStringWithTextId", &UIFormattedInteger::FormatStringWithTextId)
            .Method("RegisterValueCallback", &UIFormattedInteger::RegisterValueCallback)
            .Method("ClearValueCallback", &UIFormattedInteger::ClearValueCallback)
            .Method("SetCurText", &UIFormattedInteger::SetCurText);
    }

    static constexpr int multFactor = 10000;  // the roll step counts frame time in 1/10000 s

    // Scene settings.
    ::Engine::Ref<::Engine::Text> m_Text;  // looked up on the same object when unset
    float m_MaxTime = 1;                   // seconds of one roll
    float m_TextRefreshInterval = 0.05f;   // least unscaled time between refreshes while rolling
    int scrollTextType = 1;                // 1: the shown value rolls; others leave it still
    bool forceScroll = false;              // roll even when told to set at once

    std::function<void(BigInteger)> OnRollingFinishedAction;

    // number becomes the target; rolls to it, or sets it at once (Static, finish callback).
    void SetNumber(const BigInteger& number, bool immediately);
    void SetNumber(int64_t number, bool immediately) { SetNumber(BigInteger(number), immediately); }
    // A decimal integer of any length; anything else raises FormatException and changes nothing.
    void SetStringNumber(const std::string& number, bool immediately);
    // Stored units. Refreshes the text (under the throttle unless forced) when the value differs
    // or forceRefreshText is set.
    void SetCurrentNumber(const BigInteger& value, bool forceRefreshText);
    void SetMaxTimeS(float durationS) { m_MaxTime = durationS; }

    const std::string& FormatString() const { return m_FormatString; }
    // The text is refreshed at once; a format that does not format is refused (FormatException)
    // and the old one kept.
    void SetFormatString(const std::string& format);
    // The format becomes the text of textId from the application's text service.
    void FormatStringWithTextId(int32_t textId);

    void RegisterValueCallback(int64_t realNum, std::function<void(int, int64_t, int64_t)> callback);
    void ClearValueCallback();

    // The text through the format (the text itself without one).
    void SetCurText(const std::string& text);

    ::Engine::Text* Text();
    const BigInteger& Number() const { return m_Number; }
    const BigInteger& CurrentNumber() const { return m_CurrentNumber; }
    int64_t CurrentNumberTimes() const { return m_CurrentNumberTimes; }
    // Stored units per shown unit; 0 or less is refused with a warning.
    void SetCurrentNumberTimes(int64_t times);
    UIFormattedIntegerStatus Status() const { return m_Status; }

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    static int LuaSetNumber(lua_State* L);
    static int LuaSetCurrentNumber(lua_State* L);

    BigInteger Shown() const;
    BigInteger TargetStored() const;
    void BeginRoll();
    void Finish();
    void RefreshText(bool force);
    std::string Formatted(const BigInteger& shown, const std::string& format) const;
    void ArmValueCallbacks();
    void CheckValueCallbacks(int dir);

    std::string m_FormatString;
    BigInteger m_Number;
    BigInteger m_CurrentNumber;
    int64_t m_CurrentNumberTimes = 10;
    BigInteger m_Speed;          // shown units per second of the current roll
    BigInteger m_StillToTravel;  // stored units a still roll has yet to count down
    float m_TextRefreshTimer = 0;
    ::Engine::Ref<UITextShrinker> m_TextShrinker;
    UIFormattedIntegerStatus m_Status = UIFormattedIntegerStatus::Static;

    std::list<RecordWrap> m_registerRecordListRuntime;  // active: fired again each roll
    std::list<RecordWrap> m_registerRecordListBuffer;   // pending until the active list is empty
    std::list<RecordWrap>::iterator m_currNode = m_registerRecordListRuntime.end();
    int m_triggerIndex = 0;
};

}  // namespace KTOV_Lumen::Slot
