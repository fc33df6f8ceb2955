// UIFormattedInteger: the roll runs in exact integer arithmetic; only the frame time is cut to
// 1/10000 s, so a 30-digit value rolls as evenly as a small one.
#include "kestrel/ui/UIFormattedInteger.h"

#include <lua.hpp>

#include <cmath>
#include <string>
#include <utility>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SaturatingCast.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/shell/NumberUtils.h"
#include "kestrel/shell/TextManager.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using VEX::Kestrel::Core::SaturatingCast;

// Rolls a displayed integer toward a target and reports on the way through callbacks. SetNumber
// stores the target and either jumps to it or calls BeginRoll, which sets the speed, rewinds the
// value callbacks and enables the component. Update then advances the roll frame by frame until
// Finish lands exactly on the target and disables the component again. The roll works in stored
// units, while the text, the speed and the callbacks use shown units, so conversions go through
// Shown and TargetStored.
bool IsBlank(const std::string& text)
{
    return VEX::Kestrel::Core::Utility::Text::Trim(text).empty();
}

// A Lua number as a 64-bit value, anything else as a BigInteger.
BigInteger BigOf(lua_State* L, int idx)
{
    if (lua_type(L, idx) == LUA_TNUMBER)
    {
        return BigInteger(Script::LuaConvert<int64_t>::Get(L, idx));
    }
    return Script::LuaConvert<BigInteger>::Get(L, idx);
}

UIFormattedInteger& SelfOf(lua_State* L, const char* method)
{
    // The count includes the object itself, so a colon call with a value and a flag gives three.
    if (lua_gettop(L) != 3)
    {
        throw VEX::Kestrel::Core::ArgumentException(std::string(method) + " takes a value and a flag.");
    }
    UIFormattedInteger* self = Script::LuaConvert<UIFormattedInteger*>::Get(L, 1);
    if (self == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    return *self;
}

}  // namespace

::Engine::Text* UIFormattedInteger::Text()
{
    // A found text is cached; when there is none the lookup repeats on the next call, so callers
    // must handle null.
    if (m_Text.Get() == nullptr)
    {
        m_Text = GetComponent<::Engine::Text>();
    }
    return m_Text.Get();
}

void UIFormattedInteger::Awake()
{
    m_TextShrinker = GetComponent<UITextShrinker>();
    m_CurrentNumber = TargetStored();
    RefreshText(true);
}

void UIFormattedInteger::OnDisable()
{
    m_Status = UIFormattedIntegerStatus::Static;
    // Compared in stored units, so a remainder too small to change the shown value is settled as
    // well. Finish reaches the target before it disables the component, which leaves nothing to do
    // here.
    if (m_CurrentNumber != TargetStored())
    {
        m_CurrentNumber = TargetStored();
        RefreshText(true);
    }
}

BigInteger UIFormattedInteger::Shown() const
{
    // With 10 stored units per shown one, 1239 shows as 123 and -1239 as -123.
    return m_CurrentNumber / BigInteger(m_CurrentNumberTimes);
}

BigInteger UIFormattedInteger::TargetStored() const
{
    return m_Number * BigInteger(m_CurrentNumberTimes);
}

void UIFormattedInteger::SetCurrentNumberTimes(int64_t times)
{
    // Shown divides by this factor, so zero would break it and a negative one would flip the sign.
    if (times <= 0)
    {
        ::Engine::Debug::LogWarning("UIFormattedInteger: m_CurrentNumberTimes must be positive, not " +
                                        std::to_string(times) + "; it stays " +
                                        std::to_string(m_CurrentNumberTimes) + ".",
                                    this);
        return;
    }
    m_CurrentNumberTimes = times;
}

void UIFormattedInteger::SetNumber(const BigInteger& number, bool immediately)
{
    m_Number = number;
    const BigInteger diff = m_Number - Shown();
    // The difference is in shown units, so a leftover fraction alone starts no roll. forceScroll
    // overrides both the immediate flag and a difference of zero.
    if ((!immediately && diff.Sign() != 0) || forceScroll)
    {
        BeginRoll();
        return;
    }
    m_Status = UIFormattedIntegerStatus::Static;
    m_CurrentNumber = TargetStored();
    RefreshText(true);
    if (OnRollingFinishedAction)
    {
        OnRollingFinishedAction(Shown());
    }
}

void UIFormattedInteger::SetStringNumber(const std::string& number, bool immediately)
{
    SetNumber(BigInteger::Parse(number), immediately);
}

void UIFormattedInteger::SetCurrentNumber(const BigInteger& value, bool forceRefreshText)
{
    if (value != m_CurrentNumber || forceRefreshText)
    {
        m_CurrentNumber = value;
        RefreshText(forceRefreshText);
    }
}

void UIFormattedInteger::BeginRoll()
{
    const BigInteger diff = m_Number - Shown();
    // Finish disables the component, so without this a second roll would never get an Update.
    SetEnabled(true);
    m_Status = UIFormattedIntegerStatus::Changing;
    // The duration in whole hundredths, at least one, so the speed never divides by zero; a roll
    // with nothing to cover still moves at one unit a second, so it ends.
    const int hundredths = std::max(1, SaturatingCast<int>(m_MaxTime * 100));
    // Multiplying first keeps precision: from 100 to 350 in 2 s gives 250 x 100 / 200 = 125 shown
    // units a second. Covering 3 units in 10 s gives 300 / 1000 = 0, which the minimum below
    // raises to 1.
    m_Speed = diff.Abs() * BigInteger(100) / BigInteger(hundredths);
    if (m_Speed < BigInteger(1))
    {
        m_Speed = BigInteger(1);
    }
    m_StillToTravel = (TargetStored() - m_CurrentNumber).Abs();
    ArmValueCallbacks();
}

void UIFormattedInteger::Update()
{
    if (m_Status != UIFormattedIntegerStatus::Changing)
    {
        return;
    }
    const BigInteger left = m_Number - Shown();
    // The text throttle runs on unscaled time, while the distance travelled follows deltaTime.
    m_TextRefreshTimer += ::Engine::Time::unscaledDeltaTime();
    const BigInteger frameTicks(SaturatingCast<int64_t>(std::fabs(::Engine::Time::deltaTime() * multFactor)));
    const BigInteger mult(multFactor);
    // Less than one frame's travel left, compared exactly: |left| < speed x ticks / multFactor.
    if (left.Abs() * mult < m_Speed * frameTicks)
    {
        Finish();
        return;
    }
    const BigInteger leftStored = TargetStored() - m_CurrentNumber;
    // Dividing last keeps the fraction of a shown unit: 125 x 200 x 10 / 10000 = 25 stored units,
    // or 2.5 shown.
    BigInteger step = m_Speed * frameTicks * BigInteger(m_CurrentNumberTimes) / mult;
    // A slow roll can round down to nothing, as 1 x 200 x 10 / 10000 does; one stored unit a frame
    // keeps it moving to its end.
    if (step < BigInteger(1))
    {
        step = BigInteger(1);
    }
    // Nothing left, or this step would reach or cross the target. A still roll (another scroll
    // type) counts what it would have travelled instead.
    const BigInteger remaining = scrollTextType == 1 ? leftStored.Abs() : m_StillToTravel;
    if (remaining.Sign() == 0 || step >= remaining)
    {
        Finish();
        return;
    }
    // Toward the stored target: with a shown difference of 0 a remainder may still be left.
    const int dir = leftStored.Sign() > 0 ? 1 : -1;
    if (scrollTextType == 1)
    {
        m_CurrentNumber = m_CurrentNumber + (dir > 0 ? step : -step);
        RefreshText(false);
    }
    else
    {
        m_StillToTravel = m_StillToTravel - step;
    }
    CheckValueCallbacks(dir);
}

void UIFormattedInteger::Finish()
{
    m_CurrentNumber = TargetStored();
    RefreshText(true);
    m_Status = UIFormattedIntegerStatus::Static;
    // Disabling comes before the callback, so a callback that starts a new roll with SetNumber
    // leaves the component enabled and rolling.
    SetEnabled(false);
    if (OnRollingFinishedAction)
    {
        OnRollingFinishedAction(Shown());
    }
}

std::string UIFormattedInteger::Formatted(const BigInteger& shown, const std::string& format) const
{
    return IsBlank(format) ? NumberUtils::GetFormattedInteger(shown)
                           : NumberUtils::GetFormattedInteger(shown, format);
}

void UIFormattedInteger::RefreshText(bool force)
{
    // A skipped refresh loses nothing, since the value is already stored and the next refresh
    // formats the latest one.
    if (!force && m_TextRefreshTimer < m_TextRefreshInterval)
    {
        return;
    }
    m_TextRefreshTimer = 0;
    if (::Engine::Text* text = Text())
    {
        text->SetText(Formatted(Shown(), m_FormatString));
    }
    if (UITextShrinker* shrinker = m_TextShrinker.Get())
    {
        shrinker->Refresh();
    }
}

void UIFormattedInteger::SetFormatString(const std::string& format)
{
    // Formatting first refuses a bad format before it replaces the good one.
    Formatted(Shown(), format);
    m_FormatString = format;
    RefreshText(true);
}

void UIFormattedInteger::FormatStringWithTextId(int32_t textId)
{
    const std::shared_ptr<::TextManager> texts = ::TextManager::Current();
    if (texts == nullptr)
    {
        ::Engine::Debug::LogError(
            "UIFormattedInteger: no text service for text id " + std::to_string(textId) + ".", this);
        return;
    }
    SetFormatString(texts->GetText(textId));
}

void UIFormattedInteger::SetCurText(const std::string& text)
{
    // Only the label changes: m_CurrentNumber keeps its value, so the next RefreshText replaces
    // this text.
    std::string shown =
        IsBlank(m_FormatString) ? text : VEX::Kestrel::Core::Utility::Text::Format(m_FormatString, text);
    if (::Engine::Text* label = Text())
    {
        label->SetText(std::move(shown));
    }
}

void UIFormattedInteger::RegisterValueCallback(int64_t realNum,
                                               std::function<void(int, int64_t, int64_t)> callback)
{
    m_registerRecordListBuffer.push_back({realNum, std::move(callback)});
}

void UIFormattedInteger::ClearValueCallback()
{
    m_registerRecordListRuntime.clear();
    m_registerRecordListBuffer.clear();
    // Clearing the list invalidates an iterator to any of its records, so the cursor has to move
    // to the end before CheckValueCallbacks reads it again.
    m_currNode = m_registerRecordListRuntime.end();
    m_triggerIndex = 0;
}

void UIFormattedInteger::ArmValueCallbacks()
{
    if (m_registerRecordListRuntime.empty())
    {
        m_registerRecordListRuntime.swap(m_registerRecordListBuffer);
    }
    // Set after the swap, because the cursor of a list that was empty until now stood at its end.
    // Each roll starts again from the first record.
    m_currNode = m_registerRecordListRuntime.begin();
    m_triggerIndex = 0;
}

void UIFormattedInteger::CheckValueCallbacks(int dir)
{
    if (m_currNode == m_registerRecordListRuntime.end())
    {
        return;
    }
    const BigInteger shown = Shown();
    const BigInteger trigger(m_currNode->TriggerValue);
    // Only the record under the cursor is tested, so a call fires at most one and the rest wait in
    // registration order. Rising toward a trigger of 150, a shown 149 waits and 152 fires, passing
    // 152 as the shown value.
    if (dir > 0 ? shown < trigger : shown > trigger)
    {
        return;
    }
    // The cursor moves before the call, so a callback that clears the lists leaves it cleared.
    const std::function<void(int, int64_t, int64_t)> callback = m_currNode->Callback;
    const int index = m_triggerIndex;
    ++m_currNode;
    ++m_triggerIndex;
    if (callback)
    {
        callback(index, trigger.ToInt64Clamped(), shown.ToInt64Clamped());
    }
}

int UIFormattedInteger::LuaSetNumber(lua_State* L)
{
    UIFormattedInteger& self = SelfOf(L, "SetNumber");
    // BigOf accepts a Lua number or a big value, so scripts use one SetNumber for both.
    self.SetNumber(BigOf(L, 2), Script::LuaConvert<bool>::Get(L, 3));
    return 0;
}

int UIFormattedInteger::LuaSetCurrentNumber(lua_State* L)
{
    UIFormattedInteger& self = SelfOf(L, "SetCurrentNumber");
    self.SetCurrentNumber(BigOf(L, 2), Script::LuaConvert<bool>::Get(L, 3));
    return 0;
}

}  // namespace KTOV_Lumen::Slot
