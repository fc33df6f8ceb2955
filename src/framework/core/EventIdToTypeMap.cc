// The maps live in a function-local static behind one lock, so a class may be first used from any
// thread, even during another file's static initialisation.
#include "kestrel/framework/core/EventIdToTypeMap.h"

#include <mutex>
#include <unordered_map>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

namespace
{

// Numbers event types and answers lookups in both directions. The two maps mirror each other:
// GenerateFor fills both under one lock, and the lookups take the same lock, so a reader cannot
// find an id whose type is still missing. Nothing here removes an entry, so an id stays valid once
// given.
struct Registry
{
    std::mutex lock;
    int s_CurrentId = 1;
    std::unordered_map<int, std::type_index> s_EventIdToType;
    std::unordered_map<std::type_index, int> s_EventTypeToId;
};

Registry& TheRegistry()
{
    static Registry s_Registry;
    return s_Registry;
}

}  // namespace

int EventIdToTypeMap::GenerateFor(std::type_index type, const std::string& fullName, bool concrete)
{
    // Refused before the lock and the counter are touched, so no number is used up.
    if (!concrete)
    {
        throw ArgumentException(Utility::Text::Format("Type '{0}' is not a concrete class.", fullName));
    }
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Checked before anything changes, so a refused second call leaves no stray id behind.
    if (r.s_EventTypeToId.count(type) != 0)
    {
        throw ArgumentException("An item with the same key has already been added.");
    }
    // The first type gets 1 and leaves the counter at 2 for the next.
    int id = r.s_CurrentId++;
    r.s_EventIdToType.emplace(id, type);
    r.s_EventTypeToId.emplace(type, id);
    return id;
}

int EventIdToTypeMap::GetEventIdOf(std::type_index type)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Uses find because operator[] would insert an unknown type with id 0.
    auto it = r.s_EventTypeToId.find(type);
    if (it == r.s_EventTypeToId.end())
    {
        throw KeyNotFoundException("The given key was not present in the dictionary.");
    }
    return it->second;
}

bool EventIdToTypeMap::HasEventTypeOf(std::type_index type)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.s_EventTypeToId.count(type) != 0;
}

bool EventIdToTypeMap::HasEventId(int eventId)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.s_EventIdToType.count(eventId) != 0;
}

std::type_index EventIdToTypeMap::GetEventType(int eventId)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.s_EventIdToType.find(eventId);
    if (it == r.s_EventIdToType.end())
    {
        throw KeyNotFoundException("The given key was not present in the dictionary.");
    }
    // The result is copied out before the guard unlocks, so the caller holds no reference into the
    // map.
    return it->second;
}

}  // namespace VEX::Kestrel::Core
