// Haptics: the record of calls.
#include "kestrel/platform/Haptics.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Logs haptic requests as text instead of driving hardware. Each request appends one entry to a
// shared list, and set-up and release also switch a flag that no request checks. Both live in one
// State object, which the engine's global reset replaces with a fresh one.
struct State
{
    bool initialized = false;
    std::vector<std::string> calls;
};

State& Get()
{
    static State s_State;
    return s_State;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join([] { Get() = State(); });

const char* Name(HapticTypes type)
{
    switch (type)
    {
        case HapticTypes::LightImpact:
            return "LightImpact";
        case HapticTypes::MediumImpact:
            return "MediumImpact";
        case HapticTypes::HeavyImpact:
            // Leaves the switch so that the final return serves both this type and a value outside
            // the enum.
            break;
    }
    return "HeavyImpact";
}

}  // namespace

void Haptics::iOSInitializeHaptics()
{
    Get().initialized = true;
    Get().calls.emplace_back("iOSInitializeHaptics");
}

void Haptics::iOSReleaseHaptics()
{
    Get().initialized = false;
    Get().calls.emplace_back("iOSReleaseHaptics");
}

void Haptics::Haptic(HapticTypes type)
{
    Get().calls.push_back(std::string("Haptic(") + Name(type) + ")");
}

bool Haptics::iOSHapticsInitialized()
{
    return Get().initialized;
}

const std::vector<std::string>& Haptics::Calls()
{
    // This is the live list, not a copy: later requests appear in it and a global reset empties
    // it.
    return Get().calls;
}

}  // namespace Platform
