// RefPoolObject: an owned object of any class, as the untyped pool view hands it out and takes it.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace VEX::Kestrel::Core
{

// Move-only owner that remembers the object's run-time class (the most derived class of a
// polymorphic object) and the class it was given as, so a pool can take it back as its own class.
class RefPoolObject
{
public:
    RefPoolObject() = default;
    RefPoolObject(std::nullptr_t) {}

    template <class T>
    RefPoolObject(std::unique_ptr<T> object)
    {
        if (!object)
        {
            return;
        }
        if constexpr (std::is_polymorphic_v<T>)
        {
            m_Type = &typeid(*object);
            m_Exact = dynamic_cast<void*>(object.get());
        }
        else
        {
            m_Type = &typeid(T);
            m_Exact = object.get();
        }
        m_Owned = object.release();
        m_Delete = [](void* p) { delete static_cast<T*>(p); };
        m_Throw = [](void* p) { throw static_cast<T*>(p); };
    }

    RefPoolObject(RefPoolObject&& other) noexcept { Swap(other); }
    RefPoolObject& operator=(RefPoolObject&& other) noexcept
    {
        RefPoolObject(std::move(other)).Swap(*this);
        return *this;
    }
    ~RefPoolObject()
    {
        if (m_Owned)
        {
            m_Delete(m_Owned);
        }
    }

    explicit operator bool() const { return m_Owned != nullptr; }
    // The object's run-time class; typeid(std::nullptr_t) for none.
    const std::type_info& Type() const { return m_Type ? *m_Type : typeid(std::nullptr_t); }

    // The object when its run-time class is exactly T, else null.
    template <class T>
    T* Get() const
    {
        return m_Type && *m_Type == typeid(T) ? static_cast<T*>(m_Exact) : nullptr;
    }

    // Hands the object over as T when it is a T: its run-time class is exactly T, or it was given
    // as T or as a class derived from T and T's destructor is virtual (the new owner deletes it
    // through T). Otherwise keeps it and returns null.
    template <class T>
    std::unique_ptr<T> Take()
    {
        T* object = Get<T>();
        if constexpr (std::has_virtual_destructor_v<T>)
        {
            if (!object && m_Owned)
            {
                object = Upcast<T>();
            }
        }
        if (object)
        {
            m_Owned = m_Exact = nullptr;
            m_Type = nullptr;
        }
        return std::unique_ptr<T>(object);
    }

private:
    // A catch clause is the one place the language converts a pointer to a base class that is
    // known only at run time; it finds a T base of the class the object was given as.
    template <class T>
    T* Upcast() const
    {
        try
        {
            m_Throw(m_Owned);
        }
        catch (T* object)
        {
            return object;
        }
        catch (...)
        {
        }
        return nullptr;
    }

    void Swap(RefPoolObject& other) noexcept
    {
        std::swap(m_Owned, other.m_Owned);
        std::swap(m_Exact, other.m_Exact);
        std::swap(m_Type, other.m_Type);
        std::swap(m_Delete, other.m_Delete);
        std::swap(m_Throw, other.m_Throw);
    }

    void* m_Owned = nullptr;  // as the class it was given as, for deletion
    void* m_Exact = nullptr;  // as its run-time class
    const std::type_info* m_Type = nullptr;
    void (*m_Delete)(void*) = nullptr;
    void (*m_Throw)(void*) = nullptr;  // throws the object as the class it was given as
};

}  // namespace VEX::Kestrel::Core
