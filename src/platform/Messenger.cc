// Messenger: the listener table and its signature checks.
#include "platform/Messenger.h"

#include "engine/object/Demangle.h"
#include "engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// "void (*)(int, std::string)" -> "(int, std::string)".
std::string ArgumentsText(const char* mangled)
{
    std::string name = ::Engine::detail::DemangledName(mangled);
    const size_t open = name.find(")(");
    if (open != std::string::npos)
    {
        name.erase(0, open + 1);
    }
    const std::string longString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (size_t at = name.find(longString); at != std::string::npos; at = name.find(longString, at))
    {
        name.replace(at, longString.size(), "std::string");
    }
    return name;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&Messenger::Cleanup);

}  // namespace

std::unordered_map<std::string, Messenger::Entry>& Messenger::Table()
{
    static std::unordered_map<std::string, Entry> s_Table;
    return s_Table;
}

Messenger::Entry* Messenger::Existing(const std::string& eventType, std::type_index signature,
                                      const char* mangled, const char* action)
{
    auto found = Table().find(eventType);
    if (found == Table().end())
    {
        return nullptr;
    }
    Entry& entry = found->second;
    if (entry.signature != signature)
    {
        throw SignatureError("Cannot " + std::string(action) + " for message '" + eventType +
                             "' with arguments " + ArgumentsText(mangled) + ": its listeners take " +
                             entry.signatureName + ".");
    }
    return &entry;
}

Messenger::Entry& Messenger::EntryFor(const std::string& eventType, std::type_index signature,
                                      const char* mangled, std::shared_ptr<void> (*makeList)(),
                                      const char* action)
{
    if (Entry* existing = Existing(eventType, signature, mangled, action))
    {
        return *existing;
    }
    return Table().emplace(eventType, Entry{signature, ArgumentsText(mangled), makeList()}).first->second;
}

void Messenger::DropIfEmpty(const std::string& eventType, bool empty)
{
    if (empty)
    {
        Table().erase(eventType);
    }
}

bool Messenger::HasListeners(const std::string& eventType)
{
    return Table().contains(eventType);
}

void Messenger::Cleanup()
{
    Table().clear();
}

}  // namespace Platform
