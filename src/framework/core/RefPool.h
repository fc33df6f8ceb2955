// RefPool<TObject>: a reference pool for one class, for use on one thread.
#pragma once

#include <algorithm>
#include <concepts>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/IRefPool.h"
#include "kestrel/framework/core/RefPoolStatisticsInternal.h"
#include "kestrel/framework/core/TypeName.h"

namespace VEX::Kestrel::Core
{

// A class a pool can make: concrete, with a public constructor without parameters.
template <class T>
concept RefPoolable = std::is_class_v<T> && !std::is_abstract_v<T> && std::default_initializable<T>;

// Keeps released objects for reuse, last in first out, up to its capacity; makes a new object when
// none is idle. The pool owns its idle objects; an acquired object belongs to its user.
template <RefPoolable TObject>
class RefPool : public IRefPool<TObject>
{
public:
    explicit RefPool(int initialCapacity)
    {
        if (initialCapacity < 0)
        {
            throw ArgumentOutOfRangeException("initialCapacity", "Must be non-negative.");
        }
        m_Capacity = initialCapacity;
    }

    std::type_index ObjectType() const override { return typeid(TObject); }

    bool CheckValid() const override { return !HasDuplicates(IdleSnapshot()); }

    void ReleaseObject(RefPoolObject&& obj) override
    {
        if (!obj)
        {
            this->Release(nullptr);
            return;
        }
        std::unique_ptr<TObject> typed = obj.Take<TObject>();
        if (!typed)
        {
            throw InvalidCastException("Unable to cast object of type '" + TypeNameOf(obj.Type()) +
                                       "' to type '" + TypeName<TObject>() + "'.");
        }
        this->Release(std::move(typed));
    }

    RefPoolObject AcquireObject() override { return RefPoolObject(this->Acquire()); }

    int Count() const override { return static_cast<int>(m_IdleRefs.size()); }

    int Capacity() const override { return m_Capacity; }

    void SetCapacity(int value) override
    {
        if (value < 0)
        {
            throw ArgumentOutOfRangeException("value", "Must be non-negative.");
        }
        m_Capacity = value;
    }

    RefPoolStatistics Statistics() const override
    {
        return RefPoolStatistics::FromInternal(m_StatisticsInternal);
    }

    std::unique_ptr<TObject> Acquire() override
    {
        if (m_IdleRefs.empty())
        {
            // Made before counting, so a throwing constructor leaves the counters as they were.
            auto made = std::make_unique<TObject>();
            ++m_StatisticsInternal.CreateCount;
            ++m_StatisticsInternal.AcquireCount;
            return made;
        }
        std::unique_ptr<TObject> top = std::move(m_IdleRefs.back());
        m_IdleRefs.pop_back();
        ++m_StatisticsInternal.AcquireCount;
        return top;
    }

    void Release(std::unique_ptr<TObject> obj) override
    {
        if (!obj)
        {
            throw ArgumentNullException("obj");
        }
        ++m_StatisticsInternal.ReleaseCount;
        if (this->Count() < this->Capacity())
        {
            m_IdleRefs.push_back(std::move(obj));
        }
        else
        {
            ++m_StatisticsInternal.DropCount;
        }
    }

    void Clear() override
    {
        m_StatisticsInternal.DropCount += static_cast<int>(m_IdleRefs.size());
        m_IdleRefs.clear();
    }

    void ApplyCapacity() override
    {
        while (this->Count() < this->Capacity())
        {
            m_IdleRefs.push_back(std::make_unique<TObject>());
            ++m_StatisticsInternal.CreateCount;
        }
        int capacity = this->Capacity();
        if (this->Count() > capacity)
        {
            // Drops the most recently released ones, above the capacity.
            m_StatisticsInternal.DropCount += this->Count() - capacity;
            m_IdleRefs.erase(m_IdleRefs.begin() + capacity, m_IdleRefs.end());
        }
    }

protected:
    std::vector<const TObject*> IdleSnapshot() const
    {
        std::vector<const TObject*> copy;
        copy.reserve(m_IdleRefs.size());
        for (const auto& idle : m_IdleRefs)
        {
            copy.push_back(idle.get());
        }
        return copy;
    }

    static bool HasDuplicates(std::vector<const TObject*> objects)
    {
        std::sort(objects.begin(), objects.end());
        return std::adjacent_find(objects.begin(), objects.end()) != objects.end();
    }

private:
    int m_Capacity = 0;
    std::vector<std::unique_ptr<TObject>> m_IdleRefs;  // the back is the top
    RefPoolStatisticsInternal m_StatisticsInternal;
};

}  // namespace VEX::Kestrel::Core
