// EventIdToTypeMap: hands each event-arguments class its integer event id, counted from 1 in the
// order the classes are first used.
#pragma once

#include <string>
#include <type_traits>
#include <typeindex>

#include "kestrel/framework/core/TypeName.h"

namespace VEX::Kestrel::Core
{

// The registry of event ids: id to class and class to id, for one run of the process.
// Safe to use from any thread; a class asks for its id once, from a function-local static.
class EventIdToTypeMap
{
public:
    // A new id for EventType. Fails with ArgumentException "Type '{0}' is not a concrete class."
    // for an abstract class or a non-class, and when the class already has an id.
    template <class EventType>
    static int Generate()
    {
        return GenerateFor(typeid(EventType), TypeName<EventType>(),
                           std::is_class_v<EventType> && !std::is_abstract_v<EventType>);
    }

    // The class's id; KeyNotFoundException when it has none.
    template <class EventType>
    static int GetEventId()
    {
        return GetEventIdOf(typeid(EventType));
    }

    template <class EventType>
    static bool HasEventType()
    {
        return HasEventTypeOf(typeid(EventType));
    }

    static bool HasEventId(int eventId);

    // The class of the id; KeyNotFoundException for an id never given.
    static std::type_index GetEventType(int eventId);

private:
    static int GenerateFor(std::type_index type, const std::string& fullName, bool concrete);
    static int GetEventIdOf(std::type_index type);
    static bool HasEventTypeOf(std::type_index type);
};

}  // namespace VEX::Kestrel::Core
