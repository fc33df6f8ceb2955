// SystemInfo: what the device says about itself: its kind, model, id, operating system and memory.
#pragma once

#include <string>

#include "kestrel/engine/device/DeviceType.h"

namespace Engine
{

// Stands for the engine's device queries. The host (or a test) sets the values; headless they
// describe a 64-bit desktop of model "Headless" with an empty device id. Safe from any thread.
class SystemInfo
{
public:
    SystemInfo() = delete;

    static DeviceType deviceType();
    static void SetDeviceType(DeviceType type);
    static std::string deviceModel();
    static void SetDeviceModel(std::string model);
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string id);
    static std::string operatingSystem();
    static void SetOperatingSystem(std::string name);
    static bool is64BitOperatingSystem();
    static void SetIs64BitOperatingSystem(bool is64Bit);
    // Megabytes of system memory; headless, 1024.
    static int systemMemorySize();
    static void SetSystemMemorySize(int megabytes);

    // The headless defaults again.
    static void Reset();
};

}  // namespace Engine
