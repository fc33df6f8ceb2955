// Fuzz target: a scene file loaded into a fresh player.
#include <string>

#include "FuzzInput.h"
#include "engine/object/EngineException.h"
#include "engine/object/Player.h"
#include "engine/object/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::Player player;
    try
    {
        Engine::SceneManager::LoadSceneFromText(std::string(KestrelFuzz::Text(data, size)), "fuzz.json");
    }
    catch (const Engine::EngineException&)
    {
    }
    return 0;
}
