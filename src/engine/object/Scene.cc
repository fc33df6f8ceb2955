// Scene: reads the World's scene table by handle.
#include "kestrel/engine/object/Scene.h"

#include "kestrel/engine/object/World.h"

namespace Engine
{

bool Scene::IsValid() const
{
    // Handle 0, which a default-made Scene holds, is refused without a lookup. Other handles are
    // looked up on each call, so the answer follows the World's table.
    return m_Handle != 0 && detail::World::Get().FindScene(m_Handle) != nullptr;
}

std::string Scene::name() const
{
    const detail::SceneData* data = detail::World::Get().FindScene(m_Handle);
    return data ? data->name : std::string();
}

std::string Scene::path() const
{
    const detail::SceneData* data = detail::World::Get().FindScene(m_Handle);
    return data ? data->path : std::string();
}

int Scene::rootCount() const
{
    const detail::SceneData* data = detail::World::Get().FindScene(m_Handle);
    return data ? static_cast<int>(data->roots.size()) : 0;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    // The caller gets a copy of the list and may destroy or move roots while walking it. Its raw
    // pointers are not cleared when an object dies.
    const detail::SceneData* data = detail::World::Get().FindScene(m_Handle);
    return data ? data->roots : std::vector<GameObject*>();
}

}  // namespace Engine
