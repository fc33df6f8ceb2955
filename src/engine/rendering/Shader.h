// Shader: the ids that stand for shader property names.
#pragma once

#include <string>

namespace Engine
{

// Stands for the engine's shader property ids: one id per name for the whole process, counted
// from 1; PropertyName gives the name back (empty for an id never given). Main thread only.
class Shader
{
public:
    Shader() = delete;

    static int PropertyToID(const std::string& name);
    static const std::string& PropertyName(int id);
};

}  // namespace Engine
