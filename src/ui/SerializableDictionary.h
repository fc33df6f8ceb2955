// SerializableDictionary: a name-keyed map stored with a template as a list of keys and a list
// of values.
#pragma once

#include <string>
#include <vector>

namespace KTOV_Lumen::Slot
{

// Entry i is keys[i] -> values[i]; entries past the shorter list are ignored.
template <class V>
struct SerializableDictionary
{
    std::vector<std::string> keys;
    std::vector<V> values;

    // The value of the first entry with the key, null when there is none.
    const V* Find(const std::string& key) const
    {
        const size_t count = keys.size() < values.size() ? keys.size() : values.size();
        for (size_t i = 0; i < count; ++i)
        {
            if (keys[i] == key)
            {
                return &values[i];
            }
        }
        return nullptr;
    }

    // The sub-fields of the map's record declaration; declareValue, for values that are
    // records, declares their sub-fields.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("keys", &SerializableDictionary::keys).Field("values", &SerializableDictionary::values);
    }
    template <class D, class DeclareValue>
    static void Fields(D& d, DeclareValue declareValue)
    {
        d.Field("keys", &SerializableDictionary::keys)
            .Field("values", &SerializableDictionary::values, declareValue);
    }
};

}  // namespace KTOV_Lumen::Slot
