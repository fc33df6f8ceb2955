// ShellTest: the engine fixture with the framework logger installed, so Log reaches the record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../engine/EngineTest.h"
#include "framework/core/engine/Log.h"
#include "framework/core/engine/LoggerImpl.h"

namespace ShellTest
{

// Puts a logger in place around each test and turns the recorded entries of one log type into
// plain strings, which tests can compare as a whole.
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
        // Cleared only after the engine is torn down, so anything logged during that step still
        // finds a logger.
        VEX::Kestrel::Engine::Log::SetLogger(nullptr);
    }

    std::vector<std::string> Messages(Engine::LogType type)
    {
        std::vector<std::string> texts;
        for (const auto& record : Entries(type))
        {
            texts.push_back(record.condition);
        }
        return texts;
    }
};

}  // namespace ShellTest
