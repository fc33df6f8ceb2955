// Fuzz target: the player preferences file, loaded from the persistent data folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/Debug.h"

namespace
{

// Writes the input as the preferences file, loads it and looks up one key as each of three types.
// The folder is made once per process, and the same step points the application at it, so Folder
// must run before Load.
const std::string& Folder()
{
    static const std::string folder = []
    {
        // The process id keeps parallel fuzzing processes from overwriting each other's file.
        std::string path =
            (std::filesystem::temp_directory_path() / ("kestrel-fuzz-prefs-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(path);
        Engine::Application::SetPersistentDataPath(path);
        Engine::Debug::SetEcho(Engine::LogEcho::None);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        // The enclosing block closes the stream, so the bytes are flushed before Load opens the
        // file.
        std::ofstream out(Folder() + "/" + Engine::PlayerPrefs::kFileName,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::PlayerPrefs::Load();
    Engine::PlayerPrefs::GetString("key");
    Engine::PlayerPrefs::GetInt("key");
    Engine::PlayerPrefs::GetFloat("key");
    return 0;
}
