// Scene: a value naming one loaded scene: its name, its file and its root game objects.
#pragma once

#include <string>
#include <vector>

namespace Engine
{

class GameObject;

// A handle, cheap to copy; it reads as invalid once the scene is unloaded.
class Scene
{
public:
    Scene() = default;

    bool IsValid() const;
    int handle() const { return m_Handle; }
    std::string name() const;
    std::string path() const;
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;

    bool operator==(const Scene& other) const { return m_Handle == other.m_Handle; }

private:
    friend class SceneManager;
    friend class GameObject;
    explicit Scene(int handle) : m_Handle(handle) {}

    int m_Handle = 0;
};

}  // namespace Engine
