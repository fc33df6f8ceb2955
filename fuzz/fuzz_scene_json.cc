// Fuzz target: a scene file loaded into a fresh player.
#include <string>

#include "FuzzInput.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"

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
