// ScriptServicesLuaBindings: the class binder calls, one block per class, and the Lua callback adapters.
#include "kestrel/shell/ScriptServicesLuaBindings.h"

#include <exception>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/IResourceUpdater.h"
#include "kestrel/framework/asset/ResourceGroupUpdateSummary.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/EnumBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/shell/AssetExtension.h"
#include "kestrel/shell/ResponseData.h"
#include "kestrel/shell/WebManager.h"

namespace KTOV_Lumen::Slot
{

namespace
{

namespace Asset = VEX::Kestrel::Core::Asset;
using AccessorPtr = std::shared_ptr<Asset::IAssetAccessor>;
using Script::ClassBinder;
using Script::EnumBinder;
using Script::LuaFunction;
using Script::LuaValue;

// Runs a Lua callback; its error is logged, never passed on into the asset or download tick.
template <class Call>
void Protected(const char* what, Call call)
{
    // Binds asset loading, resource updating and web response types for Lua, and adapts Lua
    // functions to the C++ callbacks those services take. OnSuccess, OnFailure and
    // StartUpdatingResourceGroup copy a LuaFunction into a lambda that calls it through Protected.
    // A load's context travels as a std::any holding a LuaValue, and ContextOf takes it out again
    // for the callback. Register runs RegisterAssets for the asset classes and RegisterWeb for the
    // response data and its type enum.
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        // A LuaException carries a traceback worth logging; any other standard exception is logged
        // with its message alone.
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        ::Engine::Debug::LogError(std::string(what) + " failed: " + e.what() +
                                  (luaError ? "\n" + luaError->Traceback() : std::string()));
    }
}

// The Lua context comes back as given; nil for a context that did not come from Lua.
LuaValue ContextOf(const std::any& context)
{
    // The pointer form of any_cast yields null for an empty or differently typed context, where
    // the value form would throw.
    const auto* value = std::any_cast<LuaValue>(&context);
    return value ? *value : LuaValue();
}

// Without a Lua function this gives a default-made callback, not a lambda that would call an empty
// function.
AssetExtension::OnLoadAssetSuccess OnSuccess(const LuaFunction& fn)
{
    if (!fn)
    {
        return {};
    }
    // fn is captured by copy because the callback may run after the binding call has returned. The
    // inner lambda can capture by reference, since Protected runs it before returning.
    return [fn](const AccessorPtr& accessor, const std::any& context)
    { Protected("The asset success callback", [&] { fn.Call(accessor, ContextOf(context)); }); };
}

// The counterpart of OnSuccess: Lua receives the error message between the accessor and the
// context.
AssetExtension::OnLoadAssetFailure OnFailure(const LuaFunction& fn)
{
    if (!fn)
    {
        return {};
    }
    return [fn](const AccessorPtr& accessor, const std::string& errorMessage, const std::any& context) {
        Protected("The asset failure callback", [&] { fn.Call(accessor, errorMessage, ContextOf(context)); });
    };
}

using Loader = AccessorPtr (AssetExtension::*)(const std::string&, AssetExtension::OnLoadAssetSuccess,
                                               AssetExtension::OnLoadAssetFailure, std::any);

// One body for the three loaders that take only a path. The member pointer is a template argument,
// so each loader yields its own plain function to register, and its signature must fit Loader
// exactly.
template <Loader load>
AccessorPtr LoadByPath(AssetExtension& assets, const std::string& path, const LuaFunction& onSuccess,
                       const LuaFunction& onFailure, const LuaValue& context)
{
    return (assets.*load)(path, OnSuccess(onSuccess), OnFailure(onFailure), std::any(context));
}

AccessorPtr LoadAsset(AssetExtension& assets, const LuaValue& pathOrId, const LuaFunction& onSuccess,
                      const LuaFunction& onFailure, const LuaValue& context)
{
    // The Lua type decides, not the content: the number 12 is an asset id, while the string "12"
    // is a path.
    if (pathOrId.Type() == LUA_TNUMBER)
    {
        // The std::any must hold exactly a LuaValue, the type ContextOf asks for; wrapped as
        // anything else, the context would reach the callback as nil.
        return assets.LoadAsset(pathOrId.As<int32_t>(), OnSuccess(onSuccess), OnFailure(onFailure),
                                std::any(context));
    }
    return assets.LoadAsset(pathOrId.As<std::string>(), OnSuccess(onSuccess), OnFailure(onFailure),
                            std::any(context));
}

// Accepts a number as an id or a string as a path, by the same test as LoadAsset.
int32_t GetAssetResourceGroupId(AssetExtension& assets, const LuaValue& pathOrId)
{
    if (pathOrId.Type() == LUA_TNUMBER)
    {
        return assets.GetAssetResourceGroupId(pathOrId.As<int32_t>());
    }
    return assets.GetAssetResourceGroupId(pathOrId.As<std::string>());
}

// Adapts up to five Lua callbacks, two for the group as a whole and three for its single files.
// Each C++ callback is filled only when its Lua function was given, so the others are passed on
// empty.
void StartUpdatingResourceGroup(AssetExtension& assets, int32_t groupId, const LuaFunction& onAllSuccess,
                                const LuaFunction& onAllFailure, const LuaFunction& onSingleSuccess,
                                const LuaFunction& onSingleFailure, const LuaFunction& onSingleProgress)
{
    Asset::OnUpdateAllResourcesSuccess allSuccess;
    if (onAllSuccess)
    {
        // The function is copied under a new name because the parameter is a reference that may
        // not outlive this call. The updater's context is ignored, as no Lua context is taken
        // here; Lua gets an empty value in its place.
        allSuccess = [fn = onAllSuccess](const std::any&)
        { Protected("The group success callback", [&] { fn.Call(LuaValue()); }); };
    }
    Asset::OnUpdateAllResourcesFailure allFailure;
    if (onAllFailure)
    {
        // Lua sees the error message first and the empty context last, as in the other callbacks.
        allFailure = [fn = onAllFailure](const std::string& errorMessage, const std::any&)
        { Protected("The group failure callback", [&] { fn.Call(errorMessage, LuaValue()); }); };
    }
    Asset::OnUpdateResourceSuccess singleSuccess;
    if (onSingleSuccess)
    {
        // Arguments keep the updater's order, so Lua receives the path, the file size and the
        // empty context.
        singleSuccess =
            [fn = onSingleSuccess](const std::string& resourcePath, int64_t fileSize, const std::any&)
        { Protected("The file success callback", [&] { fn.Call(resourcePath, fileSize, LuaValue()); }); };
    }
    Asset::OnUpdateResourceFailure singleFailure;
    if (onSingleFailure)
    {
        // Here the error message takes the place that the size has on success.
        singleFailure = [fn = onSingleFailure](const std::string& resourcePath,
                                               const std::string& errorMessage, const std::any&)
        { Protected("The file failure callback", [&] { fn.Call(resourcePath, errorMessage, LuaValue()); }); };
    }
    Asset::OnUpdateResourceProgress singleProgress;
    if (onSingleProgress)
    {
        // Downloaded bytes come before the total: a 1000-byte file that is a quarter done calls
        // Lua with its path, 250, 1000 and the empty context.
        singleProgress = [fn = onSingleProgress](const std::string& resourcePath, int64_t downloadedSize,
                                                 int64_t fileSize, const std::any&)
        {
            Protected("The file progress callback",
                      [&] { fn.Call(resourcePath, downloadedSize, fileSize, LuaValue()); });
        };
    }
    // Success, failure and progress have different signatures, but the order still matters to
    // scripts, which pass their functions by position.
    assets.StartUpdatingResourceGroup(groupId, std::move(allSuccess), std::move(allFailure),
                                      std::move(singleSuccess), std::move(singleFailure),
                                      std::move(singleProgress));
}

void RegisterAssets(Script::LuaEnv& env)
{
    // Lua can read an accessor but not change it. The loaded object goes through
    // AssetObjectHandle::Get, so scripts receive that function's result and not the accessor's own
    // object.
    ClassBinder<Asset::IAssetAccessor>(env)
        .Property(
            "AssetPath", +[](const Asset::IAssetAccessor& a) { return a.AssetPath(); })
        .Property(
            "AssetObject", +[](const Asset::IAssetAccessor& a)
                           { return VEX::Kestrel::Engine::Asset::AssetObjectHandle::Get(a.AssetObject()); })
        .Property(
            "Status", +[](const Asset::IAssetAccessor& a) { return a.Status(); });

    ClassBinder<Asset::ResourceGroupUpdateSummary>(env)
        .Property("TotalSize", &Asset::ResourceGroupUpdateSummary::TotalSize)
        .Property("RemainingSize", &Asset::ResourceGroupUpdateSummary::RemainingSize)
        .Property("Count", &Asset::ResourceGroupUpdateSummary::Count)
        .Method("ContainsKey", &Asset::ResourceGroupUpdateSummary::ContainsKey);

    // The updater offers queries and stops here; starting a group update is bound on
    // AssetExtension, where the Lua callbacks are adapted.
    ClassBinder<Asset::IResourceUpdater>(env)
        .Property("IsReady", &Asset::IResourceUpdater::IsReady)
        .Method("GetResourceGroupStatus", &Asset::IResourceUpdater::GetResourceGroupStatus)
        .Method("StopUpdatingResourceGroup", &Asset::IResourceUpdater::StopUpdatingResourceGroup)
        .Method("StopAllUpdatingResourceGroups", &Asset::IResourceUpdater::StopAllUpdatingResourceGroups)
        .Method("GetResourceGroupUpdateSummary", &Asset::IResourceUpdater::GetResourceGroupUpdateSummary);

    // Members that take callbacks or a path-or-id value are bound to the free functions above,
    // whose first parameter is the AssetExtension; the rest bind directly. A new member with a Lua
    // callback needs such an adapter to keep script errors out of the caller.
    ClassBinder<AssetExtension>(env)
        .Property("AssetTable", &AssetExtension::AssetTable, &AssetExtension::SetAssetTable)
        .Method("LoadAsset", &LoadAsset)
        .Method("LoadSprite", &LoadByPath<&AssetExtension::LoadSprite>)
        .Method("LoadMultiplySprite", &LoadByPath<&AssetExtension::LoadMultiplySprite>)
        .Method("LoadSceneAsset", &LoadByPath<&AssetExtension::LoadSceneAsset>)
        .Method("UnloadAsset", &AssetExtension::UnloadAsset)
        .Method("RequestUnloadUnusedAssetBundles", &AssetExtension::RequestUnloadUnusedAssetBundles)
        .Method("UnloadUnusedAssets", &AssetExtension::UnloadUnusedAssets)
        .Method("GetAssetResourceGroupId", &GetAssetResourceGroupId)
        .Method("CheckAssetExist", &AssetExtension::CheckAssetExist)
        .Property("ResourceUpdater", &AssetExtension::ResourceUpdater)
        .Method("StartUpdatingResourceGroup", &StartUpdatingResourceGroup)
        .Method("StopUpdatingResourceGroup", &AssetExtension::StopUpdatingResourceGroup)
        .Method("StopAllUpdatingResourceGroups", &AssetExtension::StopAllUpdatingResourceGroups)
        .Property("IsLoadingAnyAsset", &AssetExtension::IsLoadingAnyAsset)
        .Property("EditorMode", &AssetExtension::EditorMode);
}

void RegisterWeb(Script::LuaEnv& env)
{
    // The constructor lets scripts make an empty response themselves. data and text are private
    // and need accessor pairs, while error is a public member and is bound as a field.
    ClassBinder<ResponseData>(env)
        .Constructor<>()
        .Property("data", &ResponseData::data, &ResponseData::SetData)
        .Property("text", &ResponseData::text, &ResponseData::SetText)
        .Field("error", &ResponseData::error);

    // The enum is nested in WebManager, so its Lua name is spelled out in full; the Value names
    // are what scripts write.
    EnumBinder<WebManager::ResponseType>(env, "KTOV_Lumen.Slot.WebManager.ResponseType")
        .Value("TEXT", WebManager::ResponseType::TEXT)
        .Value("BYTE_ARRAY", WebManager::ResponseType::BYTE_ARRAY);
}

}  // namespace

void ScriptServicesLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterAssets(env);
    RegisterWeb(env);
}

}  // namespace KTOV_Lumen::Slot
