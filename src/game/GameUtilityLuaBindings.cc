// GameUtilityLuaBindings: the class binder calls for GameUtility.
#include "kestrel/game/GameUtilityLuaBindings.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/playables/PlayableDirector.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/QualitySettingUtility.h"
#include "kestrel/platform/TimelineAsset.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaValue.h"

namespace
{

using Script::ClassBinder;
using Script::LuaValue;

// The three two-argument forms differ only in the type of the value.
void SendMessageToLuaViewAny(const std::string& name, const LuaValue& direction)
{
    // The choice goes by the Lua type tag of the value, not by what it could be converted to: the
    // string "1" takes the string form and the number 1 the int form. The name is passed on
    // unchanged in all three.
    switch (direction.Type())
    {
        // In Lua false has its own boolean tag, distinct from nil, so an explicit false is sent as
        // a message value and does not fall through to the exception.
        case LUA_TBOOLEAN:
            GameUtility::SendMessageToLuaView(name, direction.As<bool>());
            return;
        // Lua integers and floats share this tag, so both arrive here, and As<int> produces the
        // value passed on. The forms called in this switch take a bool, an int or a string, so a
        // fractional part cannot reach the view.
        case LUA_TNUMBER:
            GameUtility::SendMessageToLuaView(name, direction.As<int>());
            return;
        // The value is taken as std::string so that the string overload is chosen. A const char*
        // would convert to bool in preference to std::string and pick the boolean form.
        case LUA_TSTRING:
            GameUtility::SendMessageToLuaView(name, direction.As<std::string>());
            return;
        // Nil, tables, functions, userdata and the remaining tags end here. The exception is
        // thrown before anything is sent, so a wrong argument leaves no half-done message, and it
        // names direction as the argument at fault.
        default:
            throw VEX::Kestrel::Core::ArgumentException("Expected a string, a boolean or an integer.",
                                                        "direction");
    }
}

}  // namespace

// Fills the given Lua environment through four binder chains, run in this order: GameUtility,
// QualitySettingUtility, the time-zone record, then GameUtility again for one function that is
// kept out of the first chain. The class itself holds no state. Functions are bound directly to
// their C++ statics, except SendMessageToLuaView, which goes through SendMessageToLuaViewAny so
// that the overload is picked from the value at call time.
void GameUtilityLuaBindings::Register(Script::LuaEnv& env)
{
    using TimeZoneInfo = GameUtility::TimeZoneInfo;
    // Each quoted string is the name scripts use, separate from the C++ identifier beside it, so
    // changing a string breaks the scripts that call it. Overloaded functions need the
    // static_cast, because the address of an overload set has no single type to deduce.
    // SendMessageToCar and GetSpecifyFilesInFolder are bound twice, once per signature. The unary
    // plus turns a captureless lambda into a plain function pointer. The CheckAudioTrack pair
    // reads and writes the static itself, so Lua and C++ share one value. Setting
    // OnCleanCarProgressCallback replaces the previous callback.
    ClassBinder<GameUtility>(env)
        .Constant("AssetsFolderName", std::string(GameUtility::AssetsFolderName))
        .StaticProperty(
            "CheckAudioTrack", +[] { return GameUtility::CheckAudioTrack; },
            +[](bool value) { GameUtility::CheckAudioTrack = value; })
        // Set from Lua; a C++ callable cannot go back, so it reads as nil.
        .StaticProperty(
            "OnCleanCarProgressCallback", +[] { return nullptr; },
            +[](std::function<void(float)> callback)
            { GameUtility::OnCleanCarProgressCallback = std::move(callback); })
        // Messages
        .Static("SendMessageToLuaCarView", &GameUtility::SendMessageToLuaCarView)
        .Static("SendMessageToLuaView", &SendMessageToLuaViewAny)
        .Static("DoCleanCarCallBack", &GameUtility::DoCleanCarCallBack)
        .Static("SendMessageToCar", static_cast<void (*)(const std::string&)>(&GameUtility::SendMessageToCar))
        .Static("SendMessageToCar",
                static_cast<void (*)(const std::string&, int)>(&GameUtility::SendMessageToCar))
        .Static("SendMessageToCSteal", &GameUtility::SendMessageToCSteal)
        .Static("SendDataToCar", &GameUtility::SendDataToCar)
        .Static("LoadLuaScriptsByPath", &GameUtility::LoadLuaScriptsByPath)
        // UI sort order
        .Static("GetUIOrder", &GameUtility::GetUIOrder)
        .Static("SetUIOrder", &GameUtility::SetUIOrder)
        .Static("ClearUIOrder", &GameUtility::ClearUIOrder)
        .Static("ResetUIOrder", &GameUtility::ResetUIOrder)
        // Files and paths
        .Static("FormatToEnginePath", &GameUtility::FormatToEnginePath)
        .Static("FormatToSysFilePath", &GameUtility::FormatToSysFilePath)
        .Static("FullPathToAssetPath", &GameUtility::FullPathToAssetPath)
        .Static("AssetPath2FullPath", &GameUtility::AssetPath2FullPath)
        .Static("GetFileExtension", &GameUtility::GetFileExtension)
        .Static("GetSpecifyFilesInFolder",
                static_cast<std::optional<std::vector<std::string>> (*)(
                    const std::string&, const std::optional<std::vector<std::string>>&, bool)>(
                    &GameUtility::GetSpecifyFilesInFolder))
        .Static(
            "GetSpecifyFilesInFolder",
            static_cast<std::optional<std::vector<std::string>> (*)(const std::string&, const std::string&)>(
                &GameUtility::GetSpecifyFilesInFolder))
        .Static("GetAllFilesInFolder", &GameUtility::GetAllFilesInFolder)
        .Static("GetAllDirsInFolder", &GameUtility::GetAllDirsInFolder)
        .Static("CheckFileAndCreateDirWhenNeeded", &GameUtility::CheckFileAndCreateDirWhenNeeded)
        .Static("CheckDirAndCreateWhenNeeded", &GameUtility::CheckDirAndCreateWhenNeeded)
        .Static("DeleteDirectory", &GameUtility::DeleteDirectory)
        .Static("SafeWriteAllBytes", &GameUtility::SafeWriteAllBytes)
        .Static("SafeWriteAllLines", &GameUtility::SafeWriteAllLines)
        .Static("SafeWriteAllText", &GameUtility::SafeWriteAllText)
        .Static("SafeReadAllBytes", &GameUtility::SafeReadAllBytes)
        .Static("SafeReadAllLines", &GameUtility::SafeReadAllLines)
        .Static("SafeReadAllText", &GameUtility::SafeReadAllText)
        .Static("SafeClearDir", &GameUtility::SafeClearDir)
        .Static("SafeDeleteDir", &GameUtility::SafeDeleteDir)
        .Static("SafeDeleteFile", &GameUtility::SafeDeleteFile)
        .Static("SafeRenameFile", &GameUtility::SafeRenameFile)
        .Static("SafeCopyFile", &GameUtility::SafeCopyFile)
        // Device, time and touch
        .Static("GetBaseUtcOffset", &GameUtility::GetBaseUtcOffset)
        .Static("GetTimeZoneStandName", &GameUtility::GetTimeZoneStandName)
        .Static("GetTimeZoneDisplayName", &GameUtility::GetTimeZoneDisplayName)
        .Static("IsConnectToWifi", &GameUtility::IsConnectToWifi)
        .Static("IsOffline", &GameUtility::IsOffline)
        .Static("Is64BitOperatingSystem", &GameUtility::Is64BitOperatingSystem)
        .Static("GetDeviceType", &GameUtility::GetDeviceType)
        .Static("GetTimeMSFromGameStart", &GameUtility::GetTimeMSFromGameStart)
        .Static("GetRealTimeMSFromGameStart", &GameUtility::GetRealTimeMSFromGameStart)
        .Static("IsTouchBegan", &GameUtility::IsTouchBegan)
        .Static("IsTouchMoved", &GameUtility::IsTouchMoved)
        .Static("IsTouchEnded", &GameUtility::IsTouchEnded)
        .Static("GetAppVersionCode", &GameUtility::GetAppVersionCode)
        .Static("GetAndroidHasNotch", &GameUtility::GetAndroidHasNotch)
        // Lifecycle
        .Static("AppQuit", &GameUtility::AppQuit)
        .Static("ClearCache", &GameUtility::ClearCache)
        .Static("RestartApp", &GameUtility::RestartApp)
        .Static("SetLogUdid", &GameUtility::SetLogUdid)
        // Scene hierarchy and rendering
        .Static("FindTransInChildren", &GameUtility::FindTransInChildren)
        .Static("SetLayerRecursively", &GameUtility::SetLayerRecursively)
        .Static("SetLayerRecursivelyWithName", &GameUtility::SetLayerRecursivelyWithName)
        .Static("ChangeParticleColor", &GameUtility::ChangeParticleColor)
        .Static("SetShaderVisiable", &GameUtility::SetShaderVisiable)
        .Static("UpdateLightMapData", &GameUtility::UpdateLightMapData)
        .Static("SetTransformPhysicMaterial", &GameUtility::SetTransformPhysicMaterial)
        .Static("LuaCallHostRaycast", &GameUtility::LuaCallHostRaycast)
        .Static("SetBloomParam", &GameUtility::SetBloomParam)
        .Static("CalculateLengthOfText", &GameUtility::CalculateLengthOfText)
        .Static("ParseColor", &GameUtility::ParseColor)
        // Textures and files
        .Static("TextureCovertSprite", &GameUtility::TextureCovertSprite)
        .Static("IsExsitLocalFile", &GameUtility::IsExsitLocalFile)
        .Static("LoadLocalTextureToRawImage", &GameUtility::LoadLocalTextureToRawImage)
        .Static("SaveTextureToLocalFile", &GameUtility::SaveTextureToLocalFile)
        .Static("SaveTextureToFile", &GameUtility::SaveTextureToFile)
        .Static("DeCompress", &GameUtility::DeCompress)
        .Static("CreateScreenShot", &GameUtility::CreateScreenShot)
        // Timelines
        .Static("ConverseToTimeLineAsset", &GameUtility::ConverseToTimeLineAsset)
        .Static("ISAudioTrackType", &GameUtility::ISAudioTrackType)
        .Static("PlayTimelineToEnd", &GameUtility::PlayTimelineToEnd)
        .Static("SetTimeLineSpeed", &GameUtility::SetTimeLineSpeed)
        // Geometry
        .Static("RotateRound", &GameUtility::RotateRound)
        .Static("RotatePointAroundPivot", &GameUtility::RotatePointAroundPivot)
        .Static("FromToRotation", &GameUtility::FromToRotation)
        .Static("CalWorldPositionToLocalRect", &GameUtility::CalWorldPositionToLocalRect);

    // No script name is passed here, as with GameUtility, whereas the nested record below gives
    // one explicitly. The entries are static functions, so scripts need no instance to call them.
    ClassBinder<QualitySettingUtility>(env)
        .Static("SetMotionBlurActive", &QualitySettingUtility::SetMotionBlurActive)
        .Static("SetShadows", &QualitySettingUtility::SetShadows)
        .Static("SetMsaa", &QualitySettingUtility::SetMsaa)
        .Static("SetFog", &QualitySettingUtility::SetFog);

    // The type is nested in GameUtility, and the dotted name gives it the same place for scripts.
    // Its entries are pointers to data members, so Lua works on the fields of an instance. A field
    // added to the record needs its own line here before scripts can use it by name.
    ClassBinder<TimeZoneInfo>(env, "GameUtility.TimeZoneInfo")
        .Field("StandardName", &TimeZoneInfo::StandardName)
        .Field("DaylightName", &TimeZoneInfo::DaylightName)
        .Field("DisplayName", &TimeZoneInfo::DisplayName)
        .Field("BaseUtcOffsetMinutes", &TimeZoneInfo::BaseUtcOffsetMinutes);
    // This comes after the record so that TimeZoneInfo is already bound when the function is
    // added; moving the line into the first chain would reverse that order. It relies on a second
    // binder for GameUtility extending the class bound above and not replacing it.
    ClassBinder<GameUtility>(env).Static("GetTimeZoneInfo", &GameUtility::GetTimeZoneInfo);
}
