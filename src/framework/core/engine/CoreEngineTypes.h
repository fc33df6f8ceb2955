// CoreEngineTypes: the engine-side framework core's registration entry: its managers.
#pragma once

#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/EventManager.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/framework/core/engine/NetManager.h"
#include "kestrel/framework/core/engine/RedDotManager.h"
#include "kestrel/framework/core/engine/RefPoolManager.h"

namespace VEX::Kestrel::Engine
{

// See engine/object/SceneTypeRegistrar.h. Scene files name the managers by their full names.
template <class R>
void RegisterCoreEngineTypes(R& r)
{
    r.template Component<EventManager>(Core::TypeName<EventManager>());
    r.template Component<RefPoolManager>(Core::TypeName<RefPoolManager>());
    r.template Component<LogCollectionManager>(Core::TypeName<LogCollectionManager>());
    r.template Component<Net::NetManager>(Core::TypeName<Net::NetManager>());
    r.template Component<RedDot::RedDotManager>(Core::TypeName<RedDot::RedDotManager>());
}

}  // namespace VEX::Kestrel::Engine
