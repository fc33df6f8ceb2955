// BaseEventArgs: the base of every event-arguments class carried by the event bus.
#pragma once

namespace VEX::Kestrel::Core
{

// Arguments of one event; EventId says which listeners hear it.
// A concrete class takes its id from EventIdToTypeMap on first use, in a function-local static:
//
//     static int TheEventId() { static const int s_Id = EventIdToTypeMap::Generate<MyArgs>(); return s_Id; }
//     int EventId() const override { return TheEventId(); }
class BaseEventArgs
{
public:
    virtual ~BaseEventArgs() = default;

    virtual int EventId() const = 0;

protected:
    BaseEventArgs() = default;
    BaseEventArgs(const BaseEventArgs&) = default;
    BaseEventArgs& operator=(const BaseEventArgs&) = default;
};

}  // namespace VEX::Kestrel::Core
