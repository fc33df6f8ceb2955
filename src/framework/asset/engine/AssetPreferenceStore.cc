// AssetPreferenceStore: PlayerPrefs strings, saved on every change.
#include "kestrel/framework/asset/engine/AssetPreferenceStore.h"

#include "kestrel/engine/device/PlayerPrefs.h"

namespace VEX::Kestrel::Engine::Asset
{

// Reads and writes go straight to PlayerPrefs with no copy kept here, and a write calls Save
// before it returns, so callers need no flush of their own.
std::string AssetPreferenceStore::GetString(const std::string& key) const
{
    return ::Engine::PlayerPrefs::GetString(key);
}

void AssetPreferenceStore::SetString(const std::string& key, const std::string& value)
{
    ::Engine::PlayerPrefs::SetString(key, value);
    ::Engine::PlayerPrefs::Save();
}

}  // namespace VEX::Kestrel::Engine::Asset
