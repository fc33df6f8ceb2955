// GlobalState: ends the world, then runs every joined reset.
#include "kestrel/engine/object/GlobalState.h"

#include <mutex>
#include <utility>
#include <vector>

#include "kestrel/engine/assets/AssetBundleStore.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

struct Resets
{
    std::mutex mutex;
    std::vector<std::function<void()>> list;
};

Resets& TheResets()
{
    static Resets resets;
    return resets;
}

}  // namespace

bool GlobalState::Join(std::function<void()> reset)
{
    Resets& resets = TheResets();
    std::lock_guard<std::mutex> lock(resets.mutex);
    resets.list.push_back(std::move(reset));
    return true;
}

void GlobalState::Reset()
{
    if (Player::Current() != nullptr)
    {
        throw EngineException("GlobalState::Reset: a Player exists; end it first.");
    }
    // As a player leaves it when it ends, also for objects made without one. Their hooks may still
    // reach the state reset below.
    SceneManager::DropPendingLoads();
    detail::World::Get().DestroyAll();
    AssetBundleStore::Get().DestroyAll();
    std::vector<std::function<void()>> list;
    {
        Resets& resets = TheResets();
        std::lock_guard<std::mutex> lock(resets.mutex);
        list = resets.list;
    }
    for (const std::function<void()>& reset : list)
    {
        reset();
    }
}

}  // namespace Engine
