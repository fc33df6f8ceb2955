// PooledTask<TImpl>: what the loader's two pooled task wrappers share: the engine task object taken
// once from its factory and kept across pool cycles, and the task members forwarded to it.
#pragma once

#include <memory>
#include <string>

#include "kestrel/framework/asset/ISimpleFactory.h"
#include "kestrel/framework/asset/ITask.h"

namespace VEX::Kestrel::Core::Asset
{

template <class TImpl>
class PooledTask : public TImpl
{
public:
    std::unique_ptr<TImpl> Impl;

    void OnCreate(ISimpleFactory<TImpl>& factory)
    {
        if (!Impl)
        {
            Impl = factory.Get();
        }
    }

    bool IsDone() const override { return Impl->IsDone(); }
    float Progress() const override { return Impl->Progress(); }
    const std::string& ErrorMessage() const override { return Impl->ErrorMessage(); }
    void OnReset() override { Impl->OnReset(); }
    void OnStart() override { Impl->OnStart(); }
    void OnUpdate(TimeStruct timeStruct) override { Impl->OnUpdate(timeStruct); }
};

}  // namespace VEX::Kestrel::Core::Asset
