// SecureCredentialStorage: stands in for the platform's secure credential storage (the keychain
// or keystore): a text per key, kept apart from the player preferences.
#pragma once

#include <optional>
#include <string>

namespace Platform
{

// In memory: it outlives the player (a restart of the app in a test) but not the process. Main
// thread only.
class SecureCredentialStorage
{
public:
    SecureCredentialStorage() = delete;

    static void Set(const std::string& key, const std::string& value);
    // Nothing when the key is not stored.
    static std::optional<std::string> Get(const std::string& key);
    static void Delete(const std::string& key);
    static void Reset();
};

}  // namespace Platform
