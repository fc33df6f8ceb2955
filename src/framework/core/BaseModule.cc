// The state guard: the initialised test comes first, so a module shut down without ever being
// initialised still reports "Not initialized.".
#include "kestrel/framework/core/BaseModule.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

void BaseModule::Init()
{
    if (m_Inited.load(std::memory_order_relaxed))
    {
        throw InvalidOperationException("Trying to initialize twice.");
    }
    m_Inited.store(true, std::memory_order_relaxed);
}

void BaseModule::ShutDown()
{
    m_HasShutDown.store(true, std::memory_order_relaxed);
}

void BaseModule::Update(TimeStruct)
{
    CheckStateOrThrow();
}

void BaseModule::CheckStateOrThrow()
{
    if (!m_Inited.load(std::memory_order_relaxed))
    {
        throw InvalidOperationException("Not initialized.");
    }
    if (m_HasShutDown.load(std::memory_order_relaxed))
    {
        throw InvalidOperationException("Already shut down.");
    }
}

}  // namespace VEX::Kestrel::Core
