// Singleton<T>: a lazily made single instance of a plain class.
#pragma once

#include <memory>

// The plain-object counterpart of ComponentSingleton; T derives from it and has a public
// parameterless constructor. Not safe for a first access from two threads.
template <class T>
class Singleton
{
public:
    virtual ~Singleton() = default;

    // The instance, made (and its Init run) when there is none.
    static std::shared_ptr<T> instance()
    {
        if (!m_instance)
        {
            m_instance = std::make_shared<T>();
            m_instance->Init();
        }
        return m_instance;
    }

    static std::shared_ptr<T> GetInstance() { return instance(); }

    // Forgets the instance without disposing it; the next access makes a new one. Holders of the
    // old one keep it alive.
    static void Release() { m_instance = nullptr; }

    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    Singleton() = default;

private:
    static inline std::shared_ptr<T> m_instance;
};
