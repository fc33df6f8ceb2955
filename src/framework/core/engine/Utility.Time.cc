// Utility::Time: reads the four values of the engine's Time in the record's order.
#include "kestrel/framework/core/engine/Utility.Time.h"

#include "kestrel/engine/object/Time.h"

namespace VEX::Kestrel::Engine::Utility::Time
{

Core::TimeStruct GetTimeStruct()
{
    return Core::TimeStruct(::Engine::Time::deltaTime(), ::Engine::Time::unscaledDeltaTime(),
                            ::Engine::Time::time(), ::Engine::Time::unscaledTime());
}

}  // namespace VEX::Kestrel::Engine::Utility::Time
