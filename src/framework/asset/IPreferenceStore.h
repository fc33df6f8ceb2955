// IPreferenceStore: the string preferences the asset module keeps between launches.
#pragma once

#include <string>

namespace VEX::Kestrel::Core::Asset
{

// The engine-free module cannot reach the engine's player preferences; the engine-side asset
// manager supplies a store over them, tests an in-memory one (MemoryPreferenceStore).
// The module keeps here the paths of the index copies it made last ("__local_index", "__remote_index").
class IPreferenceStore
{
public:
    virtual ~IPreferenceStore() = default;

    // The stored text, or the empty string for a key never set.
    virtual std::string GetString(const std::string& key) const = 0;
    // Stores the text under key, replacing an older value.
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
