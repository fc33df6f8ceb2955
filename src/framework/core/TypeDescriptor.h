// TypeDescriptor: the run-time facts about a class that the type-keyed pool operations need.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "kestrel/framework/core/IBaseRefPool.h"
#include "kestrel/framework/core/RefPool.h"
#include "kestrel/framework/core/RequireThreadSafeRefPoolAttribute.h"
#include "kestrel/framework/core/ThreadSafeRefPool.h"
#include "kestrel/framework/core/TypeName.h"

namespace VEX::Kestrel::Core
{

namespace TypeDescriptorDetail
{

template <class T>
struct IsTemplateInstance : std::false_type
{
};

template <template <class...> class Template, class... Args>
struct IsTemplateInstance<Template<Args...>> : std::true_type
{
};

}  // namespace TypeDescriptorDetail

// One descriptor per type, made by Of<T>() and registered so Find can look it up by a run-time
// type (the dynamic class of an object). Besides the facts it can make the type's pool.
class TypeDescriptor
{
public:
    template <class T>
    static const TypeDescriptor& Of();

    // The descriptor of a type that Of<T>() has described, or null.
    static const TypeDescriptor* Find(std::type_index type);

    std::type_index Type() const { return m_Type; }
    // The dotted full name, e.g. "VEX.Kestrel.Core.EventModule".
    const std::string& FullName() const { return *m_FullName; }
    bool IsClass() const { return m_IsClass; }
    bool IsAbstract() const { return m_IsAbstract; }
    // Made from a class template.
    bool IsGeneric() const { return m_IsGeneric; }
    // Has a public constructor without parameters.
    bool HasDefaultConstructor() const { return m_HasDefaultConstructor; }
    // Carries RequireThreadSafeRefPoolAttribute, itself or through a base class.
    bool RequiresThreadSafeRefPool() const { return m_RequiresThreadSafeRefPool; }
    // A new pool of the type (a ThreadSafeRefPool when required); null for a type no pool can make.
    std::shared_ptr<IBaseRefPool> MakeRefPool(int initialCapacity) const
    {
        return m_MakeRefPool ? m_MakeRefPool(initialCapacity) : nullptr;
    }

private:
    using PoolFactory = std::shared_ptr<IBaseRefPool> (*)(int initialCapacity);

    explicit TypeDescriptor(std::type_index type) : m_Type(type) {}

    static const TypeDescriptor& Register(std::unique_ptr<TypeDescriptor> descriptor);

    template <class T>
    static std::shared_ptr<IBaseRefPool> MakePool(int initialCapacity)
    {
        if constexpr (HasRequireThreadSafeRefPoolAttribute<T>)
        {
            return std::make_shared<ThreadSafeRefPool<T>>(initialCapacity);
        }
        else
        {
            return std::make_shared<RefPool<T>>(initialCapacity);
        }
    }

    std::type_index m_Type;
    const std::string* m_FullName = nullptr;
    bool m_IsClass = false;
    bool m_IsAbstract = false;
    bool m_IsGeneric = false;
    bool m_HasDefaultConstructor = false;
    bool m_RequiresThreadSafeRefPool = false;
    PoolFactory m_MakeRefPool = nullptr;
};

template <class T>
const TypeDescriptor& TypeDescriptor::Of()
{
    static const TypeDescriptor& s_Descriptor = []() -> const TypeDescriptor&
    {
        std::unique_ptr<TypeDescriptor> d(new TypeDescriptor(typeid(T)));
        d->m_FullName = &TypeName<T>();
        d->m_IsClass = std::is_class_v<T>;
        d->m_IsAbstract = std::is_abstract_v<T>;
        d->m_IsGeneric = TypeDescriptorDetail::IsTemplateInstance<std::remove_cv_t<T>>::value;
        d->m_HasDefaultConstructor = std::is_class_v<T> && std::default_initializable<T>;
        d->m_RequiresThreadSafeRefPool = HasRequireThreadSafeRefPoolAttribute<T>;
        if constexpr (RefPoolable<T>)
        {
            d->m_MakeRefPool = &MakePool<T>;
        }
        return Register(std::move(d));
    }();
    return s_Descriptor;
}

}  // namespace VEX::Kestrel::Core
