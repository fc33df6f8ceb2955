// SimpleEventArgsReleaser: reset, then back to the pool of the arguments' exact class.
#include "kestrel/game/SimpleEventArgsReleaser.h"

#include <typeinfo>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/RefPoolObject.h"
#include "kestrel/framework/core/TypeDescriptor.h"
#include "kestrel/framework/core/engine/IRefPoolManager.h"
#include "kestrel/game/GameBaseEventArgs.h"

namespace KTOV_Lumen::Slot
{

using namespace VEX::Kestrel;

SimpleEventArgsReleaser::SimpleEventArgsReleaser(Engine::IRefPoolManager* refPoolManager)
    : m_RefPoolManager(refPoolManager)
{
    if (!refPoolManager)
    {
        throw Core::ArgumentNullException("refPoolManager");
    }
}

void SimpleEventArgsReleaser::Release(std::unique_ptr<Core::BaseEventArgs> eventArgs)
{
    if (!eventArgs)
    {
        return;
    }
    if (auto* gameArgs = dynamic_cast<GameBaseEventArgs*>(eventArgs.get()))
    {
        gameArgs->Reset();
    }
    // A class gets its descriptor when a pool of it is first asked for; arguments of a class that
    // never came from a pool have no pool to return to and are simply destroyed.
    const Core::BaseEventArgs& args = *eventArgs;
    const Core::TypeDescriptor* type = Core::TypeDescriptor::Find(typeid(args));
    if (!type)
    {
        return;
    }
    std::shared_ptr<Core::IBaseRefPool> pool = m_RefPoolManager->GetOrAdd(type);
    pool->ReleaseObject(Core::RefPoolObject(std::move(eventArgs)));
}

}  // namespace KTOV_Lumen::Slot
