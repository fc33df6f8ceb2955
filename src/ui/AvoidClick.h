// AvoidClick: the game's one full-screen click mask, shown while any caller's count is up.
#pragma once

#include <functional>
#include <map>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Counts per caller tag and in total; the mask object is active exactly while the total is
// above 0. Counts may go below 0 (with a warning) and stay there. Info lines go to the framework
// log when DebugLogEnabled, warnings always. Registered as "AvoidClick" (scene fields m_Mask,
// m_DebugLogEnabled). Main thread only.
class AvoidClick : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_Mask", &AvoidClick::m_Mask)
            .Field("m_DebugLogEnabled", &AvoidClick::m_DebugLogEnabled)
            .Constant("DefaultTag", DefaultTag)
            .Method("Increase", &AvoidClick::Increase)
            .Method("Decrease", &AvoidClick::Decrease)
            .Method("Set", &AvoidClick::Set)
            .Method("Clear", &AvoidClick::Clear)
            .Method("ClearAll", &AvoidClick::ClearAll)
            .Method("GetCount", &AvoidClick::GetCount)
            .Property("Count", &AvoidClick::Count)
            .Method("SetOnChange", &AvoidClick::SetOnChange)
            .Property("DebugLogEnabled", &AvoidClick::DebugLogEnabled, &AvoidClick::SetDebugLogEnabled);
    }

    static constexpr int DefaultTag = 0;

    void Increase(int tag);
    void Decrease(int tag);
    void Set(int tag, int count);
    void Clear(int tag);
    void ClearAll();

    // 0 for a tag never counted.
    int GetCount(int tag) const;
    const std::map<int, int>& GetCounts() const { return m_TagToAvoidClickCounts; }
    int Count() const { return m_AvoidClickCount; }

    // Replaces the callback run after each change.
    void SetOnChange(std::function<void()> onChangeCallback) { m_OnChange = std::move(onChangeCallback); }
    bool DebugLogEnabled() const { return m_DebugLogEnabled; }
    void SetDebugLogEnabled(bool value) { m_DebugLogEnabled = value; }

    ::Engine::Ref<::Engine::GameObject> m_Mask;
    bool m_DebugLogEnabled = false;

protected:
    void Awake() override;

private:
    void SetCount(int tag, int count, bool clearing);
    void ShowMask();
    void Changed();

    int m_AvoidClickCount = 0;
    std::map<int, int> m_TagToAvoidClickCounts;
    std::function<void()> m_OnChange;
};

}  // namespace KTOV_Lumen::Slot
