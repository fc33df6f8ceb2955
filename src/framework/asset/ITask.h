// ITask: a piece of engine work the loader starts in a loading slot and polls in its tick.
#pragma once

#include <string>

#include "kestrel/framework/core/TimeStruct.h"

namespace VEX::Kestrel::Core::Asset
{

// Made once by a factory and reused: OnStart, polled until done or failed, OnReset, OnStart...
// Its state changes between the loader's ticks, never during one. Main thread only.
class ITask
{
public:
    virtual ~ITask() = default;

    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float Progress() const = 0;
    // Empty while there is no error.
    virtual const std::string& ErrorMessage() const = 0;
    virtual void OnReset() = 0;
    virtual void OnStart() = 0;
    virtual void OnUpdate(TimeStruct timeStruct) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
