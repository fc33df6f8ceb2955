// Haptics: stands in for the haptics package: iOS haptics set-up and release, and haptic taps,
// recorded instead of played.
#pragma once

#include <string>
#include <vector>

namespace Platform
{

enum class HapticTypes
{
    LightImpact,
    MediumImpact,
    HeavyImpact,
};

// What the package was asked, in order: "iOSInitializeHaptics", "iOSReleaseHaptics",
// "Haptic(LightImpact)" ... A device without haptics ignores the calls, so every call is
// recorded whether the haptics are set up or not. Reset with the engine's global state. Main
// thread only.
class Haptics
{
public:
    Haptics() = delete;

    static void iOSInitializeHaptics();
    static void iOSReleaseHaptics();
    static void Haptic(HapticTypes type);

    // Set up and not yet released.
    static bool iOSHapticsInitialized();
    static const std::vector<std::string>& Calls();
};

}  // namespace Platform
