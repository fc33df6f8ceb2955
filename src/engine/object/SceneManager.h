// SceneManager: loads scene files (JSON) into game objects and components, replacing the
// active scene; persistent objects stay.
#pragma once

#include <cstddef>
#include <string>

#include "kestrel/engine/object/Scene.h"

namespace Engine
{

class Player;

// A scene file:
//   { "name": "Launch",
//     "objects": [ { "name": "Boot", "tag": "Untagged", "active": true, "dontDestroyOnLoad": true,
//                    "layer": 0, "components": [ { "type": "Heartbeat", "enabled": true,
//                                      "fields": { "m_Interval": 1.0 } } ],
//                    "children": [ ... ] } ] }
// "type" names a TypeRegistry entry; "fields" are set by name through it before any Awake
// ("Transform" and "RectTransform" entries set the object's own transform: its local pose, and
// a RectTransform takes the plain transform's place).
// Field values take the JSON forms of FieldJson: an object field takes a path from a root
// ("Boot/EventManager", the new scene's roots first, then persistent ones) or null, and so do
// the entries of object lists and the object sub-fields of records; vectors and colours are
// arrays of numbers ("m_Pivot": [0.5, 0.5]); a record list is an array of objects
// ("m_Stages": [ { "GameLaunchStatus": 0, "StartingProgress": 0.0 } ]). Only "name" of objects
// and "type" of components are required.
// Main thread only.
class SceneManager
{
public:
    SceneManager() = delete;

    static constexpr size_t kMaxSceneFileBytes = 16 * 1024 * 1024;
    // Levels of "children" a scene file may nest.
    static constexpr int kMaxDepth = 64;

    // Reads and checks the file at once; throws EngineException naming the file, the object
    // path and the component or field at fault. The new scene then replaces the active one:
    // its objects are built with their fields set, the old scene's objects are destroyed
    // (persistent ones stay), and the new objects get Awake and OnEnable. Called during a
    // frame or from a hook, the replacement waits for the end of the (next) frame; a failure
    // then is an exception entry.
    static void LoadScene(const std::string& path);
    // The same for scene text; `origin` stands for the file in messages and as the scene path.
    static void LoadSceneFromText(const std::string& json, const std::string& origin);

    static Scene GetActiveScene();
    // The scene that holds the objects kept across loads.
    static Scene GetPersistentScene();

private:
    friend class GlobalState;
    friend class Player;
    // Runs the loads requested during the frame; the player calls it at the frame's end.
    static void RunPendingLoads();
    static void DropPendingLoads();
};

}  // namespace Engine
