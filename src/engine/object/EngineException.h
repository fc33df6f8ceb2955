// EngineException: what the engine stand-in throws for misuse and for bad scene or data files.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine
{

// The engine's one error type; what() is a complete, readable message.
// Engine code stays free of the framework, so it does not use the framework's error family.
class EngineException : public std::runtime_error
{
public:
    explicit EngineException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Engine
