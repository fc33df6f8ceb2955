// Ref<T>: a weak handle to an engine object; reads as null once the object is destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "kestrel/engine/object/Object.h"

namespace Engine
{

// How code outside the engine keeps engine objects: never a dangling pointer, because the
// object clears the shared anchor when it dies. Main thread only, like the objects.
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_Anchor(object ? static_cast<const Object*>(object)->m_Anchor : nullptr) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : m_Anchor(other.m_Anchor) {}

    T* Get() const
    {
        Object* object = m_Anchor ? m_Anchor->object : nullptr;
        return object ? static_cast<T*>(object) : nullptr;
    }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The object when it is alive and of type U, else null.
    template <class U>
    Ref<U> Cast() const
    {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() { m_Anchor.reset(); }

    // A destroyed object equals null and every other destroyed object, as the engine's null test.
    template <class U>
    bool operator==(const Ref<U>& other) const
    {
        return static_cast<const Object*>(Get()) == static_cast<const Object*>(other.Get());
    }
    bool operator==(const T* object) const { return Get() == object; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    template <class U>
    friend class Ref;

    std::shared_ptr<detail::Anchor> m_Anchor;
};

// The objects the handles name now; destroyed ones read as null.
template <class T>
std::vector<T*> Resolve(const std::vector<Ref<T>>& refs)
{
    std::vector<T*> objects;
    objects.reserve(refs.size());
    for (const Ref<T>& ref : refs)
    {
        objects.push_back(ref.Get());
    }
    return objects;
}

}  // namespace Engine
