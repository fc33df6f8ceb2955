// IDebuggerWindow: one window of the debugger overlay's tree.
#pragma once

#include <any>
#include <vector>

namespace VEX::Kestrel::Engine
{

// Initialize runs once, with the registration's arguments; OnUpdate and OnDraw only while the
// window is the selection of its group; OnEnter and OnLeave as the selection changes.
class IDebuggerWindow
{
public:
    virtual ~IDebuggerWindow() = default;

    virtual void Initialize(const std::vector<std::any>& args) = 0;
    virtual void Shutdown() = 0;
    virtual void OnEnter() = 0;
    virtual void OnLeave() = 0;
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void OnDraw() = 0;
};

}  // namespace VEX::Kestrel::Engine
