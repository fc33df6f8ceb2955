// MemoryPreferenceStore: a preference store that lives in memory, for tests and tools.
#pragma once

#include <map>
#include <string>

#include "kestrel/framework/asset/IPreferenceStore.h"

namespace VEX::Kestrel::Core::Asset
{

// Keeps its values as long as the object lives; a test that simulates a restart hands the same
// store to the next module.
class MemoryPreferenceStore : public IPreferenceStore
{
public:
    std::string GetString(const std::string& key) const override
    {
        auto it = m_Values.find(key);
        return it == m_Values.end() ? std::string() : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override { m_Values[key] = value; }

    const std::map<std::string, std::string>& Values() const { return m_Values; }

private:
    std::map<std::string, std::string> m_Values;
};

}  // namespace VEX::Kestrel::Core::Asset
