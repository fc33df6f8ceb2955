// SystemInfo: process-wide values under one lock.
#include "kestrel/engine/device/SystemInfo.h"

#include <mutex>
#include <utility>

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Holds the device description in one struct that the host can overwrite field by field. Getters
// and setters pass a pointer to a member to Read or Store, which lock the mutex around that single
// access. The mutex sits outside the struct so that Reset can replace all the values with one
// assignment.
struct Values
{
    DeviceType deviceType = DeviceType::Desktop;
    std::string deviceModel = "Headless";
    std::string deviceUniqueIdentifier;
    std::string operatingSystem = "Headless";
    // Derived from the pointer size of this build: 8-byte pointers give true, 4-byte ones false.
    bool is64Bit = sizeof(void*) == 8;
    int systemMemorySize = 1024;
};

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

Values& GetValues()
{
    static Values values;
    return values;
}

template <class M>
M Read(M Values::*field)
{
    // The return value is copied before the lock is released, so callers never hold a reference
    // into shared values.
    std::lock_guard<std::mutex> lock(Mutex());
    return GetValues().*field;
}

// M is deduced from both arguments, which must agree exactly: storing a long into systemMemorySize
// would not compile.
template <class M>
void Store(M Values::*field, M value)
{
    std::lock_guard<std::mutex> lock(Mutex());
    GetValues().*field = std::move(value);
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join(&SystemInfo::Reset);

}  // namespace

DeviceType SystemInfo::deviceType()
{
    return Read(&Values::deviceType);
}
void SystemInfo::SetDeviceType(DeviceType type)
{
    Store(&Values::deviceType, type);
}
std::string SystemInfo::deviceModel()
{
    return Read(&Values::deviceModel);
}
void SystemInfo::SetDeviceModel(std::string model)
{
    Store(&Values::deviceModel, std::move(model));
}
std::string SystemInfo::deviceUniqueIdentifier()
{
    return Read(&Values::deviceUniqueIdentifier);
}
void SystemInfo::SetDeviceUniqueIdentifier(std::string id)
{
    Store(&Values::deviceUniqueIdentifier, std::move(id));
}
std::string SystemInfo::operatingSystem()
{
    return Read(&Values::operatingSystem);
}
void SystemInfo::SetOperatingSystem(std::string name)
{
    Store(&Values::operatingSystem, std::move(name));
}
bool SystemInfo::is64BitOperatingSystem()
{
    return Read(&Values::is64Bit);
}
void SystemInfo::SetIs64BitOperatingSystem(bool is64Bit)
{
    Store(&Values::is64Bit, is64Bit);
}

int SystemInfo::systemMemorySize()
{
    return Read(&Values::systemMemorySize);
}
void SystemInfo::SetSystemMemorySize(int megabytes)
{
    Store(&Values::systemMemorySize, megabytes);
}

void SystemInfo::Reset()
{
    std::lock_guard<std::mutex> lock(Mutex());
    // Done under one lock, so no reader finds a mix of old and default values within a field.
    GetValues() = Values{};
}

}  // namespace Engine
