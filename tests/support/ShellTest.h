// ShellTest: the engine fixture with the framework logger installed, so Log reaches the record.
#pragma once

#include <memory>

#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "support/EngineTest.h"

namespace ShellTest
{

class ShellFixture : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VEX::Kestrel::Engine::Log::SetLogger(std::make_shared<VEX::Kestrel::Engine::LoggerImpl>());
    }

    void TearDown() override
    {
        EngineTest::TearDown();
        VEX::Kestrel::Engine::Log::SetLogger(nullptr);
    }
};

}  // namespace ShellTest
