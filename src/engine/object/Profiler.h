// Profiler: stands for the engine's runtime memory profiler: every live engine object, assets
// included, and the memory each one takes.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine
{

class Object;

class Profiler
{
public:
    Profiler() = delete;

    // Every live object, in creation order (the engine's find-all-objects query). Main thread only.
    static std::vector<Object*> LiveObjects();
    // The object's own bytes plus the buffers it holds (texture pixels, mesh arrays, names).
    static int64_t GetRuntimeMemorySizeLong(const Object& object);
};

}  // namespace Engine
