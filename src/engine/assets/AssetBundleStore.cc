// AssetBundleStore: reads bundle files in the pre-update hook, makes assets on first load and
// destroys them with their bundle or when nothing refers to them.
#include "kestrel/engine/assets/AssetBundleStore.h"

#include <fstream>
#include <limits>

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/MeshFormat.h"

namespace Engine
{

namespace
{

// Runs queued operations once per frame and owns what they produce. A load call only checks its
// arguments and queues a request; RunPending later calls its Execute, which comes back here to
// ReadBundle, ReadAsset or DestroyUnused, and then finishes it. Bundles own their loaded assets
// until an unload either destroys these or moves them to the orphan list. Requests hold Refs, not
// ownership, so an unload between queueing and running leaves them with nothing to load.
class UnloadUnusedOperation final : public AsyncOperation
{
    void Execute() override { AssetBundleStore::Get().DestroyUnused(); }
};

// Gives the bundle its object name: data/ui.bundle becomes ui.bundle, and a path without a slash
// is used whole.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bytes from offset to the end of the file, or the reason they cannot be had.
bool ReadFrom(const std::string& path, uint64_t offset, std::vector<uint8_t>& data, std::string& error)
{
    // Opening at the end makes tellg return the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
    {
        error = "Unable to open the asset bundle file '" + path + "'.";
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0)
    {
        error = "Unable to read the asset bundle file '" + path + "'.";
        return false;
    }
    // This must come before the subtraction, which would wrap around for an offset past the end.
    // An offset equal to the size passes with no data, and Parse then refuses it as too short.
    if (static_cast<uint64_t>(size) < offset)
    {
        error = "The asset bundle file '" + path + "' is shorter (" + std::to_string(size) +
                " bytes) than the offset " + std::to_string(offset) + ".";
        return false;
    }
    const uint64_t length = static_cast<uint64_t>(size) - offset;
    // Keeps the length within the range of the size_t and signed stream size casts below.
    if (length > std::numeric_limits<size_t>::max() / 2)
    {
        error = "The asset bundle file '" + path + "' is too large.";
        return false;
    }
    data.resize(static_cast<size_t>(length));
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(length));
    // A read that gets fewer bytes than asked sets the stream's fail state, so a file cut short
    // meanwhile is reported here.
    if (!file)
    {
        error = "Unable to read the asset bundle file '" + path + "'.";
        return false;
    }
    return true;
}

}  // namespace

AssetBundleStore& AssetBundleStore::Get()
{
    static AssetBundleStore store;
    return store;
}

void AssetBundleStore::CheckMainThread(const char* operation)
{
    if (!Application::IsMainThread())
    {
        throw EngineException(std::string(operation) + " can only be called from the main thread.");
    }
}

void AssetBundleStore::Queue(std::shared_ptr<AsyncOperation> operation)
{
    // The hook is registered with the first operation and just once; a second registration would
    // run the queue twice a frame.
    if (!m_HookAdded)
    {
        m_HookAdded = true;
        Player::AddPreUpdateHook([] { AssetBundleStore::Get().RunPending(); });
    }
    m_Pending.push_back(std::move(operation));
}

void AssetBundleStore::RunPending()
{
    if (m_Pending.empty())
    {
        return;
    }
    // m_Running is empty here, so the swap takes the whole batch and leaves an empty queue. If A
    // and B are queued and A's handler queues C, B still runs in this pass and C waits for the
    // next, while the vector being walked stays unchanged.
    m_Running.swap(m_Pending);
    for (size_t i = 0; i < m_Running.size(); ++i)
    {
        // Held here so a handler dropping the last outside reference cannot free it mid-call.
        std::shared_ptr<AsyncOperation> operation = m_Running[i];
        try
        {
            operation->Execute();
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e);
        }
        // Finishing also follows a logged exception, so that whoever waits on the operation sees
        // it done, without a result.
        operation->Finish();
    }
    m_Running.clear();
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleStore::LoadBundle(const std::string& path,
                                                                       uint64_t offset)
{
    CheckMainThread("AssetBundle.LoadFromFileAsync");
    if (path.empty() || path.find('\0') != std::string::npos)
    {
        throw EngineException("AssetBundle.LoadFromFileAsync: the path is empty or not valid.");
    }
    // The constructor is private and open to this class as a friend, which std::make_shared could
    // not use.
    std::shared_ptr<AssetBundleCreateRequest> request(new AssetBundleCreateRequest(path, offset));
    Queue(request);
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundleStore::LoadAsset(AssetBundle& bundle, const std::string& name)
{
    CheckMainThread("AssetBundle.LoadAssetAsync");
    if (name.empty())
    {
        throw EngineException("The input asset name cannot be empty.");
    }
    // The Ref lets ReadAsset notice that the bundle was unloaded while the request waited.
    std::shared_ptr<AssetBundleRequest> request(new AssetBundleRequest(Ref<AssetBundle>(&bundle), name));
    Queue(request);
    return request;
}

std::shared_ptr<AsyncOperation> AssetBundleStore::UnloadUnusedAssets()
{
    CheckMainThread("Resources.UnloadUnusedAssets");
    auto operation = std::make_shared<UnloadUnusedOperation>();
    Queue(operation);
    return operation;
}

void AssetBundleStore::ReadBundle(AssetBundleCreateRequest& request)
{
    std::vector<uint8_t> data;
    if (!ReadFrom(request.m_Path, request.m_Offset, data, request.m_Error))
    {
        Debug::LogError(request.m_Error);
        return;
    }
    AssetBundleFormat::ParseResult parsed = AssetBundleFormat::Parse(data);
    if (!parsed.error.empty())
    {
        request.m_Error = "The asset bundle file '" + request.m_Path + "' is damaged: " + parsed.error + ".";
        Debug::LogError(request.m_Error);
        return;
    }
    // The entries hold offsets, not pointers, so they stay valid when the bytes move into the
    // bundle.
    std::unique_ptr<AssetBundle> bundle(new AssetBundle(FileNameOf(request.m_Path), request.m_Path,
                                                        std::move(data), std::move(parsed.entries)));
    // The Ref is taken before the next line moves the pointer away and leaves it null.
    request.m_Bundle = Ref<AssetBundle>(bundle.get());
    m_Bundles.push_back(std::move(bundle));
}

void AssetBundleStore::ReadAsset(AssetBundleRequest& request)
{
    AssetBundle* bundle = request.m_Bundle.Get();
    if (!bundle)
    {
        return;
    }
    // A loaded asset is handed out again, which is how repeated requests for a name share one
    // object.
    auto loaded = bundle->m_Loaded.find(request.m_Name);
    if (loaded != bundle->m_Loaded.end())
    {
        request.m_Asset = Ref<Object>(loaded->second.get());
        return;
    }
    auto entry = bundle->m_Entries.find(request.m_Name);
    if (entry == bundle->m_Entries.end())
    {
        return;
    }
    const AssetBundleFormat::Entry& e = entry->second;
    std::unique_ptr<Object> object;
    switch (e.type)
    {
        case AssetType::TextAsset:
            // The text asset gets its own copy of the bytes, as it may outlive the bundle that
            // holds m_Data. Parse has already checked the range.
            object.reset(new TextAsset(
                e.name, std::vector<uint8_t>(bundle->m_Data.begin() + e.dataOffset,
                                             bundle->m_Data.begin() + e.dataOffset + e.dataLength)));
            break;
        case AssetType::ScriptableObject:
        case AssetType::Mesh:
            try
            {
                const auto data =
                    std::span<const uint8_t>(bundle->m_Data).subspan(e.dataOffset, e.dataLength);
                if (e.type == AssetType::Mesh)
                {
                    object = MeshFormat::Read(e.name, data);
                }
                else
                {
                    object = ScriptableObject::FromJson(e.name, data);
                }
            }
            catch (const std::exception& error)
            {
                // A damaged asset loads as none, as a missing one does.
                Debug::LogError(error.what());
            }
            break;
    }
    if (!object)
    {
        return;
    }
    request.m_Asset = Ref<Object>(object.get());
    // Only a successful load is kept, so a damaged asset is tried and logged again on the next
    // request.
    bundle->m_Loaded.emplace(request.m_Name, std::move(object));
}

// A count of 1 is the object's own anchor, so it is unused; 2 means one Ref exists. A request that
// is still held counts too, through its m_Asset.
bool AssetBundleStore::IsReferenced(const Object& object)
{
    // The object holds its anchor once; every Ref to it adds one.
    return object.m_Anchor.use_count() > 1;
}

void AssetBundleStore::DestroyUnused()
{
    for (auto& bundle : m_Bundles)
    {
        for (auto it = bundle->m_Loaded.begin(); it != bundle->m_Loaded.end();)
        {
            // Erasing destroys the asset and yields the next iterator; its table entry stays, so a
            // later request makes it anew.
            it = IsReferenced(*it->second) ? std::next(it) : bundle->m_Loaded.erase(it);
        }
    }
    std::erase_if(m_Orphans, [](const std::unique_ptr<Object>& object) { return !IsReferenced(*object); });
}

void AssetBundleStore::Unload(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    CheckMainThread("AssetBundle.Unload");
    for (auto it = m_Bundles.begin(); it != m_Bundles.end(); ++it)
    {
        if (it->get() != &bundle)
        {
            continue;
        }
        // Ownership is taken out before the slot is erased, which keeps the bundle alive while its
        // assets are moved and takes it off the list before its destructor runs.
        std::unique_ptr<AssetBundle> owned = std::move(*it);
        m_Bundles.erase(it);
        if (!unloadAllLoadedObjects)
        {
            // Moved-out pointers are null in the map, so destroying the bundle leaves these assets
            // alone; DestroyUnused frees them once no Ref remains.
            for (auto& loaded : owned->m_Loaded)
            {
                m_Orphans.push_back(std::move(loaded.second));
            }
        }
        owned.reset();
        return;
    }
}

void AssetBundleStore::UnloadAll(bool unloadAllObjects)
{
    CheckMainThread("AssetBundle.UnloadAllAssetBundles");
    // Each Unload erases the last bundle, which ends the loop; iterators would not survive those
    // erasures.
    while (!m_Bundles.empty())
    {
        Unload(*m_Bundles.back(), unloadAllObjects);
    }
}

// The pointers do not own their bundles and are listed in load order; an unload leaves its pointer
// in an earlier copy dangling.
std::vector<AssetBundle*> AssetBundleStore::Bundles() const
{
    std::vector<AssetBundle*> bundles;
    bundles.reserve(m_Bundles.size());
    for (const auto& bundle : m_Bundles)
    {
        bundles.push_back(bundle.get());
    }
    return bundles;
}

// Dropped operations are never finished, so their completion handlers do not run.
void AssetBundleStore::DestroyAll()
{
    m_Pending.clear();
    m_Bundles.clear();
    m_Orphans.clear();
}

}  // namespace Engine
