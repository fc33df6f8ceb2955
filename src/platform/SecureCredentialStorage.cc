// SecureCredentialStorage: the stand-in's map.
#include "kestrel/platform/SecureCredentialStorage.h"

#include <map>

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

std::map<std::string, std::string>& Entries()
{
    static std::map<std::string, std::string> entries;
    return entries;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&SecureCredentialStorage::Reset);

}  // namespace

void SecureCredentialStorage::Set(const std::string& key, const std::string& value)
{
    Entries()[key] = value;
}

std::optional<std::string> SecureCredentialStorage::Get(const std::string& key)
{
    const auto found = Entries().find(key);
    if (found == Entries().end())
    {
        return std::nullopt;
    }
    return found->second;
}

void SecureCredentialStorage::Delete(const std::string& key)
{
    Entries().erase(key);
}

void SecureCredentialStorage::Reset()
{
    Entries().clear();
}

}  // namespace Platform
