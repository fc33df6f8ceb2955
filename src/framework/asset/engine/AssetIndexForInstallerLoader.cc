// AssetIndexForInstallerLoader: a coroutine that waits a frame, reads the file and reports.
#include "kestrel/framework/asset/engine/AssetIndexForInstallerLoader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/engine/Log.h"

namespace VEX::Kestrel::Engine::Asset
{

namespace
{

// The whole file, or the reason it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // Opened at its end, so that tellg gives the size; binary mode keeps the bytes and the count
    // exact.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
    {
        error = std::string("cannot open the file (") + std::strerror(errno) + ")";
        return false;
    }
    const std::streamoff size = file.tellg();
    // tellg reports failure as -1, which would turn into a huge size in the resize below.
    if (size < 0)
    {
        error = "cannot tell the file's size";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read shorter than the measured size sets the fail state and is refused. An empty file
    // passes, with no bytes.
    if (!file)
    {
        error = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace

AssetIndexForInstallerLoader::AssetIndexForInstallerLoader(ComponentEx* behaviour)
{
    if (!behaviour)
    {
        throw Core::ArgumentNullException("behaviour");
    }
    m_Component = behaviour;
}

// Throws at once when the component cannot run a coroutine; neither callback is called then. File
// errors come later, through OnFailure.
void AssetIndexForInstallerLoader::Load(const std::string& path,
                                        const Core::Asset::LoadAssetIndexForInstallerCallbackSet& callbackSet,
                                        std::any context)
{
    // Fetched on each call, because the component can be destroyed after this loader was made.
    ComponentEx* component = m_Component.Get();
    if (!component || !component->isActiveAndEnabled())
    {
        throw Core::InvalidOperationException("Behaviour is not ready to use.");
    }
    // Run takes its arguments by value, since it resumes after Load has returned and the caller's
    // references may be gone.
    component->StartCoroutine(Run(path, callbackSet, std::move(context)));
}

::Engine::Coroutine AssetIndexForInstallerLoader::Run(
    std::string path, Core::Asset::LoadAssetIndexForInstallerCallbackSet callbackSet, std::any context)
{
    // The outcome always comes later than the Load call, as from a web request.
    co_await ::Engine::NextFrame{};
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error))
    {
        // OnFailure receives only the context, so the log is the one place where the reason
        // appears.
        Log::ErrorFormat("[AssetIndexForInstallerLoader Load] Cannot read '{0}': {1}.", path, error);
        if (callbackSet.OnFailure)
        {
            callbackSet.OnFailure(context);
        }
        co_return;
    }
    // With no success callback the bytes are dropped, and neither a stream nor a report is made.
    if (!callbackSet.OnSuccess)
    {
        co_return;
    }
    // Moves the bytes into the stream instead of copying the whole file. The stream lives in this
    // coroutine, so the callback must finish reading before it returns.
    Core::MemoryStream stream(std::move(bytes));
    try
    {
        callbackSet.OnSuccess(stream, context);
    }
    catch (...)
    {
        // Closes the stream on this path too, then lets the callback's exception go on.
        stream.Close();
        throw;
    }
    stream.Close();
}

}  // namespace VEX::Kestrel::Engine::Asset
