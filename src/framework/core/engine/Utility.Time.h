// Utility::Time::GetTimeStruct(): the engine clock as the time record modules receive.
#pragma once

#include "kestrel/framework/core/TimeStruct.h"

namespace VEX::Kestrel::Engine::Utility::Time
{

// The engine's frame delta, unscaled frame delta, time and unscaled time at the moment of the call.
Core::TimeStruct GetTimeStruct();

}  // namespace VEX::Kestrel::Engine::Utility::Time
