// Input: keys and touches of the current frame, fed by the host or a test through the Player.
#pragma once

#include <vector>

#include "kestrel/engine/device/KeyCode.h"
#include "kestrel/engine/device/Touch.h"

namespace Engine
{

class Player;

// Read during a frame; the player applies what was fed to it at the start of the next frame.
// Main thread only.
class Input
{
public:
    Input() = delete;

    // Held down now.
    static bool GetKey(KeyCode key);
    // Went down / up in this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    static int touchCount();
    // Throws EngineException for an index outside 0..touchCount-1.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Whether the device reports several touches at once (true by default). Headless, the flag is
    // only kept: the touches the host queues are delivered as they are.
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

private:
    friend class Player;

    static void BeginFrame();
    static void QueueKey(KeyCode key, bool down);
    static void QueueTouches(std::vector<Touch> touches);
    static void Reset();
};

}  // namespace Engine
