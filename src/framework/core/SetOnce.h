// SetOnce: a setting that may be given a value once; reading it before that fails.
#pragma once

#include <optional>
#include <utility>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

// Both failures are InvalidOperationException, "Not set." and "Already set." unless the setting
// has messages of its own. A setter that checks its value after the set-once rule calls ThrowIfSet
// first; one that checks it before calls Set after its own checks.
template <class T>
class SetOnce
{
public:
    bool IsSet() const { return m_Value.has_value(); }

    const T& Get(const char* notSet = "Not set.") const
    {
        if (!m_Value)
        {
            throw InvalidOperationException(notSet);
        }
        return *m_Value;
    }
    // For code that can do without the setting.
    T ValueOr(T fallback) const { return m_Value.value_or(std::move(fallback)); }

    void ThrowIfSet(const char* alreadySet = "Already set.") const
    {
        if (m_Value)
        {
            throw InvalidOperationException(alreadySet);
        }
    }
    void Set(T value, const char* alreadySet = "Already set.")
    {
        ThrowIfSet(alreadySet);
        m_Value = std::move(value);
    }

private:
    std::optional<T> m_Value;
};

}  // namespace VEX::Kestrel::Core
