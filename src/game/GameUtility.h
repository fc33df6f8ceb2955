// GameUtility: the game's static utilities: messages between the car scene and Lua, UI sort
// orders, file helpers that never throw, device, clock and touch queries, quitting and clearing;
// and its rendering half: hierarchy search, layers and materials, textures and screenshots,
// light maps, timelines, geometry and the bloom settings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/physics/RaycastHit.h"
#include "kestrel/framework/core/Files.h"
#include "kestrel/framework/core/engine/AppFiles.h"
#include "kestrel/shell/CarSceneMessages.h"

namespace Engine
{
class BoxCollider;
class Camera;
class GameObject;
class Object;
class PlayableDirector;
class RawImage;
class RectTransform;
class Sprite;
class Text;
class Texture2D;
class Transform;
}  // namespace Engine

namespace Platform
{
class TimelineAsset;
class TrackAsset;
}  // namespace Platform

// Called by the launch shell and exported to Lua, which calls nearly every member; the messages,
// sort orders and notch query forward to CarSceneMessages, UIOrder and NotchScreenHelper, which
// the car scene and the UI toolkit call directly, and the file helpers are those of Core::Files and AppFiles,
// which lower layers call directly. Main thread only.
//
// Calls into Lua by name are protected: a Lua error is logged, never thrown. The file helpers that
// change files or folders act only below the app's persistent-data and temporary-cache folders.
// Texture file names are plain relative names (SafePath::IsRelative; a sub-folder must exist)
// under the persistent-data folder, which they may not leave through links either; anything else
// is an ArgumentException before a file is touched. Textures and sprites made here are the
// engine's (Object::Adopt) until destroyed.
class GameUtility : private VEX::Kestrel::Core::Files, private VEX::Kestrel::Engine::AppFiles
{
public:
    GameUtility() = delete;

    using AppFiles::AssetsFolderName;
    // Not read by the system itself; Lua reads and writes it.
    static inline bool CheckAudioTrack = true;
    // A craft's progress, 0 to 1; Lua sets it. The one held by CarSceneMessages.
    static inline std::function<void(float)>& OnCleanCarProgressCallback =
        CarSceneMessages::OnCleanCarProgressCallback;

    // ---- Messages between the car scene and Lua: each is CarSceneMessages' member of that name ----

    static void SendMessageToLuaCarView(const std::string& name);
    static void SendMessageToLuaView(const std::string& name, const std::string& direction);
    // Keeps a literal from choosing the bool form.
    static void SendMessageToLuaView(const std::string& name, const char* direction);
    static void SendMessageToLuaView(const std::string& name, bool direction);
    static void SendMessageToLuaView(const std::string& name, int direction);
    static void DoCleanCarCallBack(float progress);
    static void SendMessageToCar(const std::string& name);
    static void SendMessageToCSteal(const std::string& name);
    static void SendMessageToCar(const std::string& name, int type);
    static void SendDataToCar(const std::string& name, const std::string& damageInfo);
    static void LoadLuaScriptsByPath(const std::string& LuaFileListFileName, std::function<void()> onSuccess,
                                     std::function<void(const std::string&)> onFailure);

    // ---- UI sort order: each is UIOrder's member of that name ----

    static int GetUIOrder(::Engine::GameObject* obj);
    static void SetUIOrder(::Engine::GameObject* obj, int order, bool force);
    static void ClearUIOrder(::Engine::GameObject* obj);
    static void ResetUIOrder(::Engine::GameObject* obj, int order);

    // ---- Files and paths: each is the member of that name of Core::Files (path text, listings) or
    // AppFiles (asset paths, and every helper that changes files) ----

    using AppFiles::AssetPath2FullPath;
    using AppFiles::CheckDirAndCreateWhenNeeded;
    using AppFiles::CheckFileAndCreateDirWhenNeeded;
    using AppFiles::DeleteDirectory;
    using AppFiles::FullPathToAssetPath;
    using AppFiles::SafeClearDir;
    using AppFiles::SafeCopyFile;
    using AppFiles::SafeDeleteDir;
    using AppFiles::SafeDeleteFile;
    using AppFiles::SafeReadAllBytes;
    using AppFiles::SafeReadAllLines;
    using AppFiles::SafeReadAllText;
    using AppFiles::SafeRenameFile;
    using AppFiles::SafeWriteAllBytes;
    using AppFiles::SafeWriteAllLines;
    using AppFiles::SafeWriteAllText;
    using Files::FormatToEnginePath;
    using Files::FormatToSysFilePath;
    using Files::GetAllDirsInFolder;
    using Files::GetAllFilesInFolder;
    using Files::GetFileExtension;
    using Files::GetSpecifyFilesInFolder;

    // ---- Device, time and touch queries ----

    // The local time zone as the C library reads it (TZ, else the system's zone).
    struct TimeZoneInfo
    {
        std::string StandardName;
        std::string DaylightName;
        // "(UTC-03:30) " + StandardName; "(UTC) " + StandardName at offset 0.
        std::string DisplayName;
        // The base (standard-time) offset from UTC.
        int BaseUtcOffsetMinutes = 0;
    };

    // Whole hours of the base offset, minutes dropped towards zero (+5:30 gives 5, -3:30 gives -3).
    static int GetBaseUtcOffset();
    static std::string GetTimeZoneStandName();
    static std::string GetTimeZoneDisplayName();
    static TimeZoneInfo GetTimeZoneInfo();
    // The network is reachable through a local-area (Wi-Fi) connection.
    static bool IsConnectToWifi();
    // The network is not reachable.
    static bool IsOffline();
    static bool Is64BitOperatingSystem();
    // "pad", "phone", "console", "pc" or "unknown".
    static std::string GetDeviceType();
    // Scaled / real game time since start in milliseconds, truncated.
    static int64_t GetTimeMSFromGameStart();
    static int64_t GetRealTimeMSFromGameStart();
    // Touch `index` of this frame has that phase; false for an index at or above the touch count.
    // A negative index throws ArgumentOutOfRangeException.
    static bool IsTouchBegan(int index);
    static bool IsTouchMoved(int index);
    static bool IsTouchEnded(int index);
    // The installed package's Android version code: the static field currentActivity (Object) of
    // "com/unity3d/player/UnityPlayer", its getPackageManager() (Object), that object's
    // getPackageInfo(Application::identifier(), 0) (Object), and its int field "versionCode".
    // The Java bridge's errors reach the caller.
    static int GetAppVersionCode();
    // NotchScreenHelper's member of that name; the Java bridge's errors reach the caller.
    static bool GetAndroidHasNotch();

    // ---- Application lifecycle ----

    // The Android helper's "appQuit" through SdkManager; its errors reach the caller.
    static void AppQuit();
    // Deletes "<persistent data>/Resources" and every player preference, then AppQuit().
    static void ClearCache();
    // Restarts the app on Android; nothing in the editor.
    static void RestartApp();
    // Does nothing.
    static void SetLogUdid(const std::string& udid);

    // ---- Scene hierarchy and rendering ----

    // Null when parent is missing or has no children; else the first of parent and everything
    // below it, depth first, inactive ones too, named exactly name.
    static ::Engine::Transform* FindTransInChildren(::Engine::Transform* parent, const std::string& name);
    // Nothing for a missing object; throws EngineException for a layer outside 0..31 (so for a
    // name no layer has, too).
    static void SetLayerRecursively(::Engine::GameObject* obj, int layer);
    static void SetLayerRecursivelyWithName(::Engine::GameObject* obj, const std::string& layerName);
    // "_TintColor" / "_ZWrite" on the own material copies of every renderer at or below obj.
    static void ChangeParticleColor(::Engine::GameObject* obj, ::Engine::Color color);
    static void SetShaderVisiable(::Engine::GameObject* obj, int value);
    // Entry i of the scene's light maps gets lm[i] as its colour map; entries past the current
    // list are left empty.
    static void UpdateLightMapData(const std::vector<::Engine::Texture2D*>& lm);
    // The collider's own physic material gets both frictions.
    static void SetTransformPhysicMaterial(::Engine::BoxCollider* collider, float friction);
    // Unlimited length, default layers; an empty record when nothing is hit.
    static ::Engine::RaycastHit LuaCallHostRaycast(::Engine::Vector3 origin, ::Engine::Vector3 direction);
    // 13 fields split at ";" onto the main camera's bloom (see the .cc). Fewer fields apply nothing
    // and log the count; a field that does not parse is a FormatException, with nothing applied.
    static void SetBloomParam(const std::string& bloomParam);
    // Sets the text (a lasting change) and answers its preferred width in units.
    static float CalculateLengthOfText(::Engine::Text* text, const std::string& message);
    // HTML colour notation; anything else logs "解析颜色值失败 " + the text and gives opaque white.
    static ::Engine::Color ParseColor(const std::string& htmlString);

    // ---- Textures and files ----

    // A sprite unchanged, a texture as a new whole-texture sprite pivoted at (0, 0); another
    // object is an InvalidCastException, a missing one a NullReferenceException.
    static ::Engine::Sprite* TextureCovertSprite(::Engine::Object* asset);
    // rootPath (empty: the persistent-data folder) must be at or below the data or cache folder.
    static bool IsExsitLocalFile(const std::string& fileName, const std::string& rootPath);
    // Loads the PNG file over the frames that follow, hosted by LuaManager; see SetLocalTexture.
    static void LoadLocalTextureToRawImage(const std::string& fileName, ::Engine::RawImage* img,
                                           bool isNativeSize);
    // PNG of the (readable) texture to the file, creating or replacing it.
    static void SaveTextureToLocalFile(::Engine::Texture2D* texture, const std::string& fileName);
    // The same for a copy made readable by DeCompress; the copy is not kept.
    static void SaveTextureToFile(::Engine::Object* asset, const std::string& fileName);
    // A readable copy of any texture, through a temporary render target.
    static ::Engine::Texture2D* DeCompress(::Engine::Texture2D* source);
    // The centred width x height block of one render of camera at DefRTWidth x DefRTHeight
    // (RGB565), with a transparent frame offset pixels wide when offset > 0. Sizes outside
    // 1..the render target and an offset past the shot's width or height are an
    // ArgumentOutOfRangeException, before anything is rendered.
    static ::Engine::Texture2D* CreateScreenShot(::Engine::Camera* camera, int width, int height, int offset,
                                                 int DefRTWidth, int DefRTHeight);

    // ---- Timelines ----

    // The director's asset as a timeline (null for none) after reading its root tracks once;
    // InvalidCastException for another kind of asset.
    static Platform::TimelineAsset* ConverseToTimeLineAsset(::Engine::PlayableDirector* director);
    static bool ISAudioTrackType(Platform::TrackAsset* track);
    // Applies the timeline's end state at once, then stops; nothing for a missing director.
    static void PlayTimelineToEnd(::Engine::PlayableDirector* director);
    static void SetTimeLineSpeed(::Engine::PlayableDirector* director, double speed);

    // ---- Geometry (degrees; world up is +Y) ----

    static ::Engine::Vector3 RotateRound(::Engine::Vector3 position, ::Engine::Vector3 center, float angle);
    static ::Engine::Vector3 RotatePointAroundPivot(::Engine::Vector3 point, ::Engine::Vector3 pivot,
                                                    ::Engine::Vector3 euler);
    // Forward along from - to, up towards world up.
    static ::Engine::Quaternion FromToRotation(::Engine::Vector3 from, ::Engine::Vector3 to);
    // The world point seen through uiCamera (none for an overlay canvas), in the rect's local
    // coordinates, z 0; zero when the view ray misses the rect's plane.
    static ::Engine::Vector3 CalWorldPositionToLocalRect(::Engine::RectTransform* rect,
                                                         ::Engine::Camera* uiCamera,
                                                         ::Engine::Vector3 worldPosition);

private:
    static ::Engine::Coroutine SetLocalTexture(std::string path, ::Engine::Ref<::Engine::RawImage> img,
                                               bool isNativeSize);
    static void CreateTransparentPixelArea(::Engine::Texture2D& texture, int width, int height, int offset);
    static void CreateTransparentPixelAreaLogic(::Engine::Texture2D& texture, int x, int y, int blockWidth,
                                                int blockHeight);

    // The screen diagonal is at least 7 inches; never with an unknown (0) dpi.
    static bool CheckIsTablet();
    static void RestartAndroid();
};
