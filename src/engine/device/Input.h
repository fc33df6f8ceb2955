// Input: keys and touches of the current frame, fed by the host or a test through the Player.
#pragma once

#include <vector>

#include "kestrel/engine/device/KeyCode.h"
#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/math/Vector2.h"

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

    // Mouse button 0 follows the first touch of the frame, as on a touch device: down in the frame
    // it began, up in the frame it ended or was cancelled, held in between. Other buttons are
    // never pressed headless.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Where the first touch was last seen; (0, 0) before any.
    static Vector2 mousePosition();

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
