// TableManager: the config tables by name, filled from built-in table assets and merged from bundles.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/framework/core/IRefPool.h"
#include "kestrel/script/LuaFunction.h"
#include "kestrel/script/LuaValue.h"

namespace google::protobuf
{
class Message;
}

namespace VEX::Kestrel::Core::Asset
{
class IAssetAccessor;
}

namespace VEX::Kestrel::Engine
{
class IRefPoolManager;
}

namespace VEX::Kestrel::Engine::Asset
{
class IAssetManager;
}

// Keeps one message per registered table ("asset_conf", "text_basic_conf", "text_conf") for its
// whole life; later merges change those same messages, so references callers hold stay current.
// The built-in table assets are merged when the component is created; LoadTable merges table files
// from asset bundles. The composition root sets AssetManager and RefPoolManager. Main thread only.
class TableManager final : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

    using OnLoadTableSuccess = std::function<void(const std::string& name, const std::any& context)>;
    using OnLoadTableFailure = std::function<void(const std::string& name, const std::string& errorMessage,
                                                  const std::any& context)>;

    // Scene settings: the built-in table files (each asset named after its table) and the asset
    // folder of the table files in bundles.
    std::vector<::Engine::Ref<::Engine::TextAsset>> m_UnupdateableTableAssets;
    std::string m_AssetRootDir;

    TableManager();
    ~TableManager() override;

    VEX::Kestrel::Engine::Asset::IAssetManager* AssetManager() const { return m_AssetManager; }
    void SetAssetManager(VEX::Kestrel::Engine::Asset::IAssetManager* value) { m_AssetManager = value; }
    VEX::Kestrel::Engine::IRefPoolManager* RefPoolManager() const { return m_RefPoolManager; }
    void SetRefPoolManager(VEX::Kestrel::Engine::IRefPoolManager* value) { m_RefPoolManager = value; }
    const std::string& AssetRootDir() const { return m_AssetRootDir; }

    // Loads m_AssetRootDir + "/" + name + ".bytes" and merges it into the table `name`. The
    // callbacks may run before this returns. A failed load goes to onFailure (logged when there is
    // none); an error after a successful load (unregistered name, not a text asset, a file that
    // does not parse, an error of onSuccess) is logged, and the table keeps what it had. Either way
    // the asset is unloaded first. Throws InvalidOperationException while a manager is missing.
    void LoadTable(const std::string& name, OnLoadTableSuccess onSuccess, OnLoadTableFailure onFailure,
                   std::any context);
    // The form Lua calls: nil callbacks are absent; the context comes back to them as given.
    void LoadTable(const std::string& name, const Script::LuaFunction& onSuccess,
                   const Script::LuaFunction& onFailure, const Script::LuaValue& context);

    // The registered table; KeyNotFoundException for any other name.
    google::protobuf::Message& GetTable(const std::string& name) const;

    // The registered table named after the message type T.
    template <class T>
    T& GetTable() const
    {
        return dynamic_cast<T&>(GetTable(T::descriptor()->name()));
    }

protected:
    // Fills the tables from m_UnupdateableTableAssets; the first error stops the fill and keeps
    // what was merged before it.
    void Awake() override;

private:
    class LoadTableClosure;

    // Parses bytes in full before merging, so a bad file leaves the table as it was.
    void MergeTable(const std::string& name, const std::vector<uint8_t>& bytes);
    void ReleaseClosure(LoadTableClosure* closure);

    VEX::Kestrel::Engine::Asset::IAssetManager* m_AssetManager = nullptr;
    VEX::Kestrel::Engine::IRefPoolManager* m_RefPoolManager = nullptr;
    std::map<std::string, std::unique_ptr<google::protobuf::Message>> m_Tables;
    // In the order the assets were given.
    std::vector<std::pair<std::string, ::Engine::Ref<::Engine::TextAsset>>> m_UnupdateableTableAssetDict;
    std::shared_ptr<VEX::Kestrel::Core::IRefPool<LoadTableClosure>> m_ClosurePool;
    // Closures acquired and not yet released; each owns itself meanwhile.
    std::vector<LoadTableClosure*> m_InFlight;
};
