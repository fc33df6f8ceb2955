// ILogCollectionManager: the log-collection manager as the composition root and the console see it.
#pragma once

#include <memory>

#include "kestrel/framework/core/IManager.h"
#include "kestrel/framework/core/engine/ILogCallbackRegistrar.h"
#include "kestrel/framework/core/engine/ILogCollector.h"

namespace VEX::Kestrel::Engine
{

// Fans the engine log's main-thread messages out to its collectors once initialised.
// Its registrar is set once, before Init.
class ILogCollectionManager : public Core::IManager
{
public:
    virtual std::shared_ptr<ILogCallbackRegistrar> LogCallbackRegistrar() const = 0;
    virtual void SetLogCallbackRegistrar(std::shared_ptr<ILogCallbackRegistrar> value) = 0;
    virtual void AddLogCollector(std::shared_ptr<ILogCollector> collector) = 0;
    virtual void RemoveLogCollector(const std::shared_ptr<ILogCollector>& collector) = 0;
};

}  // namespace VEX::Kestrel::Engine
