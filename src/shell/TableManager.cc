// TableManager: table registration, the fill from built-in assets, and pooled LoadTable requests.
#include "kestrel/shell/TableManager.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <climits>
#include <exception>

#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/IRefPoolManager.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace
{

namespace Core = VEX::Kestrel::Core;
using Core::Asset::IAssetAccessor;
using Core::Utility::Text;
using VEX::Kestrel::Engine::Log;
using VEX::Kestrel::Engine::Asset::AssetObjectHandle;

// Used only when this manager adds the pool itself; a pool found already present keeps the
// capacity it was made with.
constexpr int kClosurePoolCapacity = 16;

// The key is the message's short name without its package, so rawdata::text_conf is stored as
// "text_conf". emplace keeps the first entry if two message types share a short name.
template <class T>
void Register(std::map<std::string, std::unique_ptr<google::protobuf::Message>>& tables)
{
    tables.emplace(T::descriptor()->name(), std::make_unique<T>());
}

// Rethrows the stored error to recover its type. The pointer must not be null, which both callers
// check first.
std::string ErrorText(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

}  // namespace

// One LoadTable request. Its two asset callbacks are bound once, when the pool makes it.
class TableManager::LoadTableClosure
{
public:
    // The delegates capture the raw `this` and read the request from the fields when called, so
    // one pair serves each reuse of the closure. This needs the object to stay at one address:
    // only the unique_ptr that owns it moves.
    LoadTableClosure()
    {
        OnLoadAssetSuccessDelegate =
            [this](const std::shared_ptr<IAssetAccessor>& accessor, const std::any& context)
        { OnLoadAssetSuccess(accessor, context); };
        OnLoadAssetFailureDelegate = [this](const std::shared_ptr<IAssetAccessor>& accessor,
                                            const std::string& errorMessage, const std::any& context)
        { OnLoadAssetFailure(accessor, errorMessage, context); };
    }

    OnLoadTableSuccess OnSuccess;
    OnLoadTableFailure OnFailure;
    std::string Name;
    // Set by LoadTable and cleared on release. A report that finds it null belongs to a manager
    // that has been destroyed.
    TableManager* Owner = nullptr;
    Core::Asset::OnLoadAssetSuccess OnLoadAssetSuccessDelegate;
    Core::Asset::OnLoadAssetFailure OnLoadAssetFailureDelegate;
    // Holds the closure between Acquire and Release.
    std::unique_ptr<LoadTableClosure> Self;

private:
    // Everything the report needs is copied out first: releasing may hand the closure to the next
    // request or delete it.
    void OnLoadAssetSuccess(const std::shared_ptr<IAssetAccessor>& accessor, const std::any& context)
    {
        // Must come before any use of a member: when it returns true the closure is already
        // deleted.
        if (Orphaned())
        {
            return;
        }
        TableManager* owner = Owner;
        const std::string name = Name;
        const OnLoadTableSuccess onSuccess = OnSuccess;
        std::exception_ptr error;
        try
        {
            const auto* text = AssetObjectHandle::Get<::Engine::TextAsset>(accessor->AssetObject());
            if (text == nullptr)
            {
                throw Core::InvalidCastException(
                    Text::Format("The asset '{0}' is not a text asset.", accessor->AssetPath()));
            }
            // Merged before onSuccess runs, so the callback already sees the new rows. If the
            // merge throws, onSuccess is skipped and onFailure is not called either; the error is
            // only logged.
            owner->MergeTable(name, text->bytes());
            if (onSuccess)
            {
                onSuccess(name, context);
            }
        }
        catch (...)
        {
            // Kept instead of logged at once, so the asset is unloaded and the closure released
            // first on both paths. Catching everything also keeps an error of the callback out of
            // the asset layer.
            error = std::current_exception();
        }
        Finish(owner, accessor);
        if (error)
        {
            Log::Error(Text::Format("Loading table '{0}' failed: {1}", name, ErrorText(error)));
        }
    }

    void OnLoadAssetFailure(const std::shared_ptr<IAssetAccessor>& accessor, const std::string& errorMessage,
                            const std::any& context)
    {
        if (Orphaned())
        {
            return;
        }
        TableManager* owner = Owner;
        const std::string name = Name;
        const OnLoadTableFailure onFailure = OnFailure;
        std::exception_ptr error;
        if (onFailure)
        {
            try
            {
                onFailure(name, errorMessage, context);
            }
            catch (...)
            {
                error = std::current_exception();
            }
        }
        Finish(owner, accessor);
        // Tests the local copy, because the release in Finish has already cleared the OnFailure
        // field.
        if (!onFailure)
        {
            Log::Error(Text::Format("Cannot load table '{0}': {1}", name, errorMessage));
        }
        if (error)
        {
            Log::Error(
                Text::Format("The failure callback of table '{0}' failed: {1}", name, ErrorText(error)));
        }
    }

    // True, after deleting the closure, when its manager is gone. The running callback is the
    // asset layer's copy, so the closure may go.
    bool Orphaned()
    {
        if (Owner != nullptr)
        {
            return false;
        }
        Log::Warning(Text::Format("Table '{0}' arrived after its table manager was destroyed.", Name));
        // The local owner deletes the closure when this function returns, which is why Name is
        // logged above and not after.
        std::unique_ptr<LoadTableClosure> self = std::move(Self);
        return true;
    }

    // Unloads the asset and gives the closure back; `this` is not touched afterwards.
    void Finish(TableManager* owner, const std::shared_ptr<IAssetAccessor>& accessor)
    {
        // A std::exception from the unload is logged here so that the closure is still released
        // below.
        try
        {
            // The manager is read again at this point because a callback may have set it to null
            // in the meantime.
            if (accessor && owner->m_AssetManager != nullptr)
            {
                owner->m_AssetManager->UnloadAsset(accessor);
            }
        }
        catch (const std::exception& e)
        {
            Log::Error(Text::Format("Cannot unload table asset '{0}': {1}", Name, e.what()));
        }
        owner->ReleaseClosure(this);
    }
};

// One list serves both describers. LoadTable and GetTable are overloaded, so the casts pick the
// form with Lua arguments and the lookup by name. AssetRootDir is given a getter only.
template <class D>
void TableManager::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    d.Field("m_UnupdateableTableAssets", &TableManager::m_UnupdateableTableAssets)
        .Field("m_AssetRootDir", &TableManager::m_AssetRootDir)
        .Property("AssetManager", &TableManager::AssetManager, &TableManager::SetAssetManager)
        .Property("RefPoolManager", &TableManager::RefPoolManager, &TableManager::SetRefPoolManager)
        .Property("AssetRootDir", &TableManager::AssetRootDir)
        .Method("LoadTable",
                static_cast<void (TableManager::*)(const std::string&, const Script::LuaFunction&,
                                                   const Script::LuaFunction&, const Script::LuaValue&)>(
                    &TableManager::LoadTable))
        .Method("GetTable",
                static_cast<google::protobuf::Message& (TableManager::*)(const std::string&) const>(
                    &TableManager::GetTable));
}

// The template's body is visible only in this source file, so these two instantiations are what
// other files link against.
template void TableManager::Describe(::Engine::ComponentTypeBuilder<TableManager>&);
template void TableManager::Describe(Script::LuaDescriber<TableManager>&);

TableManager::TableManager()
{
    // A table must be registered here before anything can be merged into it: Awake and LoadTable
    // both look the name up and fail on an unknown one.
    Register<rawdata::asset_conf>(m_Tables);
    Register<rawdata::text_basic_conf>(m_Tables);
    Register<rawdata::text_conf>(m_Tables);
}

TableManager::~TableManager()
{
    // A request still out keeps its closure, which deletes itself when the report comes.
    for (LoadTableClosure* closure : m_InFlight)
    {
        closure->Owner = nullptr;
    }
}

// Works in two passes. The first checks each asset and collects the names, the second merges, so a
// missing asset or a repeated name throws before any table has changed. With assets named a, b, a
// the third one throws and neither a nor b is merged.
void TableManager::Awake()
{
    for (size_t i = 0; i < m_UnupdateableTableAssets.size(); ++i)
    {
        ::Engine::TextAsset* asset = m_UnupdateableTableAssets[i].Get();
        if (asset == nullptr)
        {
            throw Core::ArgumentNullException(
                "m_UnupdateableTableAssets",
                Text::Format("The built-in table asset at index {0} is missing.", i));
        }
        const std::string& name = asset->name();
        const bool taken =
            std::any_of(m_UnupdateableTableAssetDict.begin(), m_UnupdateableTableAssetDict.end(),
                        [&name](const auto& entry) { return entry.first == name; });
        if (taken)
        {
            throw Core::ArgumentException(
                Text::Format("An item with the same key has already been added. Key: {0}", name));
        }
        m_UnupdateableTableAssetDict.emplace_back(name, m_UnupdateableTableAssets[i]);
    }
    for (const auto& [name, asset] : m_UnupdateableTableAssetDict)
    {
        // The asset's name is the table's name, so an asset named after no registered table ends
        // the fill with KeyNotFoundException.
        MergeTable(name, asset->bytes());
    }
}

google::protobuf::Message& TableManager::GetTable(const std::string& name) const
{
    auto it = m_Tables.find(name);
    if (it == m_Tables.end())
    {
        throw Core::KeyNotFoundException(
            Text::Format("The given key '{0}' was not present in the dictionary.", name));
    }
    // The map's constness stops at the unique_ptr, so this const method can hand out a message
    // that callers may change.
    return *it->second;
}

void TableManager::MergeTable(const std::string& name, const std::vector<uint8_t>& bytes)
{
    google::protobuf::Message& table = GetTable(name);
    // New makes an empty message of the table's own concrete class, so this code needs no
    // knowledge of the type.
    std::unique_ptr<google::protobuf::Message> parsed(table.New());
    // The size is tested first because ParseFromArray takes an int length, and a larger size would
    // not survive the cast.
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !parsed->ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
    {
        throw Core::IOException(
            Text::Format("The file of table '{0}' is not a valid {1} message.", name, table.GetTypeName()));
    }
    // Without this, MergeFrom would also carry fields unknown to this schema into the table, and
    // they would pile up with each merge.
    parsed->DiscardUnknownFields();
    // Fields set in the file replace the table's values, but repeated fields are appended: a file
    // with 3 rows in a repeated field, merged twice, leaves 6.
    table.MergeFrom(*parsed);
}

void TableManager::LoadTable(const std::string& name, OnLoadTableSuccess onSuccess,
                             OnLoadTableFailure onFailure, std::any context)
{
    // Checked before a closure is acquired, so this throw leaves nothing to give back.
    if (m_AssetManager == nullptr || m_RefPoolManager == nullptr)
    {
        throw Core::InvalidOperationException(Text::Format(
            "Cannot load table '{0}' before the asset and reference-pool managers are set.", name));
    }
    // Fetched at the first load because the managers are set after construction. It is then kept,
    // so setting another RefPoolManager later does not change the pool in use.
    if (!m_ClosurePool)
    {
        // The pool outlives a table manager; one made again (a restarted first scene) shares it.
        m_ClosurePool = m_RefPoolManager->Contains<LoadTableClosure>()
                            ? m_RefPoolManager->GetOrAdd<LoadTableClosure>()
                            : m_RefPoolManager->Add<LoadTableClosure>(kClosurePoolCapacity);
    }
    // With the root "conf/tables" and the name "text_conf" this gives
    // "conf/tables/text_conf.bytes"; the root should carry no trailing slash.
    const std::string assetPath = m_AssetRootDir + "/" + name + ".bytes";

    std::unique_ptr<LoadTableClosure> acquired = m_ClosurePool->Acquire();
    LoadTableClosure* closure = acquired.get();
    closure->OnSuccess = std::move(onSuccess);
    closure->OnFailure = std::move(onFailure);
    closure->Name = name;
    closure->Owner = this;
    // From here the closure owns itself, and only ReleaseClosure or Orphaned breaks that cycle.
    // The raw pointer was taken first because this move empties `acquired`.
    closure->Self = std::move(acquired);
    m_InFlight.push_back(closure);

    Core::Asset::LoadAssetCallbackSet callbacks;
    callbacks.OnSuccess = closure->OnLoadAssetSuccessDelegate;
    // Always set, so a failed load is unloaded and its closure released also without onFailure.
    callbacks.OnFailure = closure->OnLoadAssetFailureDelegate;
    try
    {
        // The report may come before this call returns, so the closure must be fully set up and
        // listed by now. After a normal return it must not be touched, as it may already be back
        // in the pool.
        m_AssetManager->LoadAsset(assetPath, callbacks, std::move(context));
    }
    catch (...)
    {
        // Refused before any report: the closure would otherwise never come back.
        if (std::find(m_InFlight.begin(), m_InFlight.end(), closure) != m_InFlight.end())
        {
            // Reached only while the closure is still listed; a report that has finished took it
            // off the list, and releasing it again would hand it back twice.
            ReleaseClosure(closure);
        }
        throw;
    }
}

void TableManager::LoadTable(const std::string& name, const Script::LuaFunction& onSuccess,
                             const Script::LuaFunction& onFailure, const Script::LuaValue& context)
{
    // Stays empty when Lua gave no function, so the other overload can tell that it is absent; a
    // wrapper around nothing would silence the log of a failed load.
    OnLoadTableSuccess success;
    if (onSuccess)
    {
        success = [onSuccess](const std::string& tableName, const std::any& ctx)
        { onSuccess.Call(tableName, std::any_cast<const Script::LuaValue&>(ctx)); };
    }
    OnLoadTableFailure failure;
    if (onFailure)
    {
        failure =
            [onFailure](const std::string& tableName, const std::string& errorMessage, const std::any& ctx)
        { onFailure.Call(tableName, errorMessage, std::any_cast<const Script::LuaValue&>(ctx)); };
    }
    // The context is wrapped as a LuaValue, the exact type the lambdas above cast back to;
    // std::any_cast throws on any other.
    LoadTable(name, std::move(success), std::move(failure), std::any(context));
}

void TableManager::ReleaseClosure(LoadTableClosure* closure)
{
    m_InFlight.erase(std::remove(m_InFlight.begin(), m_InFlight.end(), closure), m_InFlight.end());
    // Ownership is taken out of the closure first, otherwise it would go on owning itself while it
    // lies in the pool.
    std::unique_ptr<LoadTableClosure> self = std::move(closure->Self);
    // Cleared so that a pooled closure does not keep the captured callbacks, and what they hold,
    // alive until its next use.
    closure->OnSuccess = nullptr;
    closure->OnFailure = nullptr;
    // Cleared before the hand-back: a full pool deletes what it is given.
    closure->Owner = nullptr;
    m_ClosurePool->Release(std::move(self));
}
