// LaunchRig: a tiny deployment built with the index and bundle writers, served by loopback HTTP
// servers, and a first scene with the composition root, the managers, the launch and its screen.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/core/OnHearEvent.h"
#include "kestrel/framework/core/engine/IEventManager.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/game/ResUtils.h"
#include "kestrel/game/UILaunch.h"
#include "kestrel/online/AdjustSdk.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/platform/AnalyticsSdk.h"
#include "kestrel/platform/AttributionSdk.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "support/AssetModuleTestIndexes.h"
#include "support/FaultServer.h"
#include "support/TempDir.h"

namespace LaunchTest
{

using Bytes = std::vector<uint8_t>;
namespace KA = VEX::Kestrel::Core::Asset;

// InstallHelperClass registers its static methods under this name, in the slash form JNI uses for
// class names.
constexpr const char* kHelperClass = "com/tarnwick/velbrook/QmSDKCommon";
// One value feeds the remote index, the folder in Publish and the path in ResourceRoute. If these
// differed, the index would name one bundle version while the files were served under another.
constexpr const char* kBundleVersion = "1.0.0";
// SampleContent packs an asset under this path and SceneJson gives the same path to GameLaunch, so
// the two must stay equal for the launch to find its configuration.
constexpr const char* kSafeAreaAsset = "Assets/Config/SafeArea.asset";

// A key made for these tests; a deployment's own key never appears in the repository.
inline Bytes ScriptKey()
{
    Bytes key(31);
    for (size_t i = 0; i < key.size(); ++i)
    {
        // The sum is worked out in size_t and the cast keeps its low byte: i = 1 gives 86, while i
        // = 5 gives 298, stored as 42. As 53 is odd, the 31 bytes all differ.
        key[i] = static_cast<uint8_t>(0x21 + 53 * i);
    }
    return key;
}

// XORs the text with the repeating script key, so running it twice gives the source back. The
// length stays the same and an empty text gives no bytes. SetUp hands the same key to DataUtils;
// changing one side alone would leave the scripts unreadable.
inline Bytes Encipher(const std::string& source)
{
    const Bytes key = ScriptKey();
    Bytes bytes(source.begin(), source.end());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // The key starts again after 31 bytes, so byte 31 is combined with key[0] and byte 32 with
        // key[1].
        bytes[i] ^= key[i % key.size()];
    }
    return bytes;
}

// Three global functions with empty bodies. SampleContent enciphers this text before packing it.
inline constexpr const char* kCommonMain =
    "Update = function() end\nLateUpdate = function() end\nFixedUpdate = function() end\n";
// Start proves itself through the composition root's Lua export: it stores a preference.
inline constexpr const char* kGameMain =
    "GameMain = {}\n"
    "function GameMain.Start()\n"
    "  "
    "CS.KTOV_Lumen.Slot.GameEntry.Instance:UserEngineSaveData('{\"key\":\"game_started\",\"value\":\"yes\"}')"
    "\n"
    "end\n"
    "function GameMain.OpenDialog(...) end\n"
    "return GameMain\n";

// One resource file: 8 bytes of the content build, then a bundle of named assets.
struct ResourceFile
{
    // Has neither extension nor CRC: Install adds ".dat", and ResourceRoute adds the CRC and
    // ".dat".
    std::string path;
    // AddToIndex creates this group in the index and lists the path under it.
    int group = 0;
    // The whole file including its 8 leading bytes; sizes and CRCs are taken over all of it.
    Bytes bytes;
    // The names of the assets in the bundle, which AddToIndex maps back to this file's path.
    std::vector<std::string> assets;
};

// Packs texts as raw bytes and dataAssets as JSON text into one bundle, and notes each name so
// that the index can list it. The caller enciphers scripts beforehand; nothing is transformed
// here.
inline ResourceFile MakeResource(std::string path, int group,
                                 const std::vector<std::pair<std::string, Bytes>>& texts,
                                 const std::vector<std::pair<std::string, std::string>>& dataAssets = {})
{
    ::Engine::AssetBundleWriter writer;
    ResourceFile file{std::move(path), group, {}, {}};
    for (const auto& [name, data] : texts)
    {
        writer.Add(name, ::Engine::AssetType::TextAsset, data);
        file.assets.push_back(name);
    }
    for (const auto& [name, json] : dataAssets)
    {
        writer.Add(name, ::Engine::AssetType::ScriptableObject, Bytes(json.begin(), json.end()));
        file.assets.push_back(name);
    }
    // These 8 bytes come first, so the bundle starts at offset 8. Changing them changes the file's
    // CRC, and with it the hash in the index and the download path.
    file.bytes = {'K', 'R', 'E', 'S', 0, 0, 0, 1};
    const Bytes bundle = writer.Build();
    file.bytes.insert(file.bytes.end(), bundle.begin(), bundle.end());
    return file;
}

// Copies the characters unchanged, without a terminating zero.
inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Scripts and the safe-area configuration in group 0, a language text in group 1.
inline std::vector<ResourceFile> SampleContent(const std::string& gameMain = kGameMain)
{
    // The script list stays plain text while the two scripts it names are enciphered. Its lines
    // must match the asset names below it exactly. A test can pass its own gameMain, but
    // GameStarted turns true only if that script stores the same preference as kGameMain.
    return {
        MakeResource(
            "lua/scripts", 0,
            {{"Assets/LuaScripts/list.txt",
              TextBytes("Assets/LuaScripts/Common/Main.lua.bytes\nAssets/LuaScripts/GameMain.lua.bytes\n")},
             {"Assets/LuaScripts/Common/Main.lua.bytes", Encipher(kCommonMain)},
             {"Assets/LuaScripts/GameMain.lua.bytes", Encipher(gameMain)}}),
        MakeResource("config/safearea", 0, {},
                     {{kSafeAreaAsset, R"({"type": "ScreenSafeAreaAdaptionConfigAsset", "fields": {}})"}}),
        MakeResource("lang/en", 1, {{"Assets/Lang/en/hello.txt", TextBytes("hello")}}),
    };
}

// Enters one file in an index, for the installer and the remote index alike: its size and
// checksums, its group, and each asset it holds. The maps are keyed by path or asset name, so a
// later file with the same key replaces the earlier entry.
inline void AddToIndex(KA::AssetIndexBase& index, const ResourceFile& file)
{
    auto info = std::make_shared<KA::ResourceInfo>();
    info->Path = file.path;
    info->Size = static_cast<int64_t>(file.bytes.size());
    // A made-up hash built from the CRC, so it changes whenever the CRC does and is equal for
    // equal bytes.
    info->Hash = "h:" + std::to_string(AssetModuleTest::Crc(file.bytes));
    info->Crc32 = AssetModuleTest::Crc(file.bytes);
    index.ResourceInfos()[file.path] = info;
    auto basic = std::make_shared<KA::ResourceBasicInfo>();
    basic->Path = file.path;
    basic->GroupId = file.group;
    index.ResourceBasicInfos()[file.path] = basic;
    // The group has to exist before the loop below, which only adds the path to groups already in
    // the index. This call runs once per file, so two files in group 0 ask for that group twice.
    AssetModuleTest::AddGroup(index, file.group);
    for (const auto& group : index.ResourceGroupInfos())
    {
        if (group->GroupId() == file.group)
        {
            group->ResourcePaths().insert(file.path);
        }
    }
    for (const std::string& name : file.assets)
    {
        auto asset = std::make_shared<KA::AssetInfo>();
        asset->SetPath(name);
        // Links the asset to the file that holds it; this must be the same path that keys the
        // resource entries above.
        asset->SetResourcePath(file.path);
        index.AssetInfos()[name] = asset;
    }
}

// What the scene file sets.
struct SceneOptions
{
    // When both URL fields stay empty, the scene uses the first server alone; a test with a second
    // server sets them itself.
    std::string firstServerUrl;         // empty: the first server's root
    std::vector<std::string> rootUrls;  // empty: the first server's root
    bool skipResourceChecking = false;
    bool skipVersionChecking = false;
    bool isShowDebugButton = false;
    // Written into the scene next to the index size and CRC, which come from the last Publish and
    // not from these options.
    int internalResourceVersion = 1;
    std::string environment = "production";
    bool debugger = false;  // a debugger overlay (shown) on "Boot/Debugger"
};

// A test first calls Publish and Install as it needs, then Boot, then RunUntil, and finally looks
// at the statuses, funnel, log or requests. Publish has to come before Boot because the scene text
// carries the size and CRC of the published index.
class LaunchRig : public ::testing::Test
{
public:
    struct LogLine
    {
        ::Engine::LogType type;
        // The message alone; the callback drops the second argument it is given.
        std::string text;
    };

    // Prepares the process-wide state first, then the player and the server. No scene is loaded
    // here, so a test can still change settings, publish files or rewrite the language sheets
    // before Boot.
    void SetUp() override
    {
        // The types the scene names, as the host registers them before its first scene.
        KTOV_Lumen::Slot::AllTypes::Install();
        ::Engine::GlobalState::Reset();
        // The three folders are made before the engine is pointed at them. Install and
        // WriteLanguageSheets write below "package".
        for (const char* folder : {"package", "data", "cache"})
        {
            std::filesystem::create_directories(dir / folder);
        }
        ::Engine::Application::SetStreamingAssetsPath(dir / "package");
        ::Engine::Application::SetPersistentDataPath(dir / "data");
        ::Engine::Application::SetTemporaryCachePath(dir / "cache");
        ::Engine::Application::SetVersion("1.2.1");
        ::Engine::Application::SetIdentifier("com.example.kestrel");
        ::Engine::SystemInfo::SetDeviceUniqueIdentifier("device-1");
        DataUtils::ClearDeploymentSettings();
        // The same bytes Encipher uses. This follows the clearing of the deployment settings, so
        // that nothing set by an earlier test is mixed in.
        DataUtils::SetScriptKey(ScriptKey());
        AdjustSdk::SetAppToken("abcdef123456");
        // With no argument the notification getters answer an empty value; a test that needs a
        // notification calls it again with a text.
        InstallHelperClass();
        ::Engine::Debug::SetEcho(::Engine::LogEcho::None);
        // The callback captures this rig, so TearDown must remove it by the id kept here;
        // otherwise later log messages would reach a destroyed object. It can run on other
        // threads, hence the lock.
        m_LogId = ::Engine::Application::AddLogMessageReceivedThreaded(
            [this](const std::string& condition, const std::string&, ::Engine::LogType type)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Log.push_back({type, condition});
            });
        WriteLanguageSheets();
        player = std::make_unique<::Engine::Player>();
        ::Engine::PlayerPrefs::DeleteAll();
        // SceneJson asks this server for its URL, so it must exist before Boot. It has no routes
        // until Publish adds them.
        server = std::make_unique<KestrelTest::FaultServer>();
    }

    void TearDown() override
    {
        // The player goes first, while the servers and the log callback still exist, so whatever
        // it does on its way down can still reach them and be logged.
        player.reset();
        server.reset();
        secondServer.reset();
        ::Engine::Application::RemoveLogMessageReceivedThreaded(m_LogId);
        DataUtils::ClearDeploymentSettings();
        ::Engine::GlobalState::Reset();
    }

    // The helper class of the maker's Android app, as a device with it installed answers.
    static void InstallHelperClass(std::optional<std::string> notification = std::nullopt)
    {
        using Platform::JavaBridge;
        using Platform::JavaType;
        using Platform::JavaValue;
        for (const char* getter : {"getNotificationContent", "getNotificationType", "getNotificationTitle",
                                   "getNotificationParam"})
        {
            // Only getNotificationContent can carry the text. InstallHelperClass("hi") makes it
            // answer "hi", while type, title and parameter still answer an empty JavaValue. The
            // lambda holds its own copies, so it stays valid after this call returns.
            const bool content = std::string(getter) == "getNotificationContent";
            JavaBridge::InstallStatic(
                kHelperClass, getter, JavaType::String,
                [content, notification](const std::vector<JavaValue>&)
                { return content && notification ? JavaValue(*notification) : JavaValue(); });
        }
        JavaBridge::InstallStatic(kHelperClass, "jniGetUUID", JavaType::String,
                                  [](const std::vector<JavaValue>&)
                                  { return JavaValue(std::string("uuid-1")); });
        JavaBridge::InstallStatic(kHelperClass, "appQuit", JavaType::Void,
                                  [](const std::vector<JavaValue>&) { return JavaValue(); });
        // The running activity, for the app's version code.
        auto info = std::make_shared<Platform::JavaObject>("android/content/pm/PackageInfo");
        // Read through a chain: the currentActivity field, then getPackageManager, then
        // getPackageInfo, then versionCode, which gives 100. Each lambda holds the next object by
        // shared pointer, which keeps the chain alive after this method ends.
        info->SetField("versionCode", JavaType::Int, int32_t{100});
        auto packages = std::make_shared<Platform::JavaObject>("android/content/pm/PackageManager");
        packages->InstallMethod("getPackageInfo", JavaType::Object,
                                [info](const std::vector<JavaValue>&) { return JavaValue(info); });
        auto activity = std::make_shared<Platform::JavaObject>("com/unity3d/player/UnityPlayerActivity");
        activity->InstallMethod("getPackageManager", JavaType::Object,
                                [packages](const std::vector<JavaValue>&) { return JavaValue(packages); });
        JavaBridge::InstallStaticField("com/unity3d/player/UnityPlayer", "currentActivity", JavaType::Object,
                                       JavaValue(activity));
    }

    // SetUp has already called this once, so a test that changes languageGroupId must call it
    // again before Boot. The id is placed between quotes without escaping.
    void WriteLanguageSheets()
    {
        // The resource cache would hand out the sheets of an earlier run.
        ResUtils::ResDict().clear();
        // The GroupId for "en" is "1" by default, the group SampleContent gives its language text.
        dir.Write("package/Resources/Language/ConfigData/LangBase.json",
                  R"({"LangBase_Default": [{"key": "FullName", "module": "", "en": "English"},
                                           {"key": "GroupId", "module": "", "en": ")" +
                      languageGroupId + R"("}]})");
        dir.Write("package/Resources/Language/ConfigData/LangCSText.json",
                  R"({"LangCSText_Default": [{"key": "1034", "module": "", "en": "Loading"}]})");
        dir.Write("package/Resources/Language/ConfigData/LangCSImg.json",
                  R"({"LangCSImg_Default": [{"key": "logo", "module": "", "en": "logo_en"}]})");
    }

    static std::string VersionJson(const std::string& newVersion, const std::string& forced,
                                   const std::string& bundle)
    {
        // The parts are joined without escaping, so they must hold no quotes or backslashes. The
        // defaults in Publish name app versions 1.0.0 and 1.2.0, both below the 1.2.1 that SetUp
        // gives the app.
        return R"({"NewAppVersion": ")" + newVersion + R"(", "ForceUpgradeAppVersion": ")" + forced +
               R"(", "AppBundleVersion": ")" + bundle + R"("})";
    }

    // The update-server folder on a server: version file, resource update info, remote index and
    // resource files, as the content pipeline publishes them.
    void Publish(KestrelTest::FaultServer& target, const std::vector<ResourceFile>& files,
                 const std::string& versionJson = VersionJson("1.0.0", "1.2.0", "7"),
                 const std::string& prefix = "")
    {
        const Bytes index = RemoteIndexBytes(files);
        // Size and CRC describe the compressed index as served, not its unpacked content. A second
        // Publish overwrites both, so the scene then describes the index published last, whichever
        // server it went to.
        remoteIndexCrc = AssetModuleTest::Crc(index);
        remoteIndexSize = static_cast<int64_t>(index.size());
        // A prefix needs its own leading slash: "/cdn" gives "/cdn/Android/1.0.0/", and an empty
        // one gives "/Android/1.0.0/".
        const std::string folder = prefix + "/Android/" + kBundleVersion + "/";
        target.Route(prefix + "/Android/version.json", KestrelTest::FaultRoute(TextBytes(versionJson)));
        // One line with the resource version, the index size and its CRC. A size of 512 and a CRC
        // of 99 give "1  512   99", with two spaces and then three, and the index itself is served
        // as index_99.dat.
        target.Route(folder + "resourceupdateinfo.dat",
                     KestrelTest::FaultRoute(TextBytes("1  " + std::to_string(remoteIndexSize) + "   " +
                                                       std::to_string(remoteIndexCrc) + "\n")));
        target.Route(folder + "index_" + std::to_string(remoteIndexCrc) + ".dat",
                     KestrelTest::FaultRoute(index));
        for (const ResourceFile& file : files)
        {
            // Only files passed here get a route, and the index lists exactly the same ones. A
            // test that wants a faulty download replaces a route after Publish.
            target.Route(prefix + ResourceRoute(file), KestrelTest::FaultRoute(file.bytes));
        }
    }

    // The compressed remote index listing files.
    static Bytes RemoteIndexBytes(const std::vector<ResourceFile>& files)
    {
        KA::AssetIndexForRemote remote;
        remote.SetPlatform("Android");
        remote.SetBundleVersion(kBundleVersion);
        for (const ResourceFile& file : files)
        {
            AddToIndex(remote, file);
        }
        // Compression is the last step, so the bytes returned are the ones to serve and to take
        // the CRC of.
        return VEX::Kestrel::Core::Asset::Gzip::Compress(AssetModuleTest::IndexBytes(remote));
    }

    // The CRC is part of the name, so changed content gets a new path: "lang/en" with CRC 123
    // becomes "/Android/1.0.0/lang/en_123.dat". It equals the Crc32 that AddToIndex records, as
    // both cover the same bytes. A prefix given to Publish is not included.
    static std::string ResourceRoute(const ResourceFile& file)
    {
        return std::string("/Android/") + kBundleVersion + "/" + file.path + "_" +
               std::to_string(AssetModuleTest::Crc(file.bytes)) + ".dat";
    }

    // The app package: the installer index and the files it lists.
    void Install(const std::vector<ResourceFile>& files)
    {
        // Lists and writes only the files given, so a test can install fewer files than it
        // publishes, or older ones. The remote index size and CRC are left alone.
        KA::AssetIndexForInstaller installer;
        for (const ResourceFile& file : files)
        {
            AddToIndex(installer, file);
            // Unlike on the server, the name holds no CRC: "lang/en" is stored as
            // "package/lang/en.dat".
            dir.Write("package/" + file.path + ".dat", file.bytes);
        }
        dir.Write("package/index.dat",
                  VEX::Kestrel::Core::Asset::Gzip::Compress(AssetModuleTest::IndexBytes(installer)));
    }

    std::string SceneJson(const SceneOptions& o) const
    {
        const std::string root = server->Url("");
        std::string roots;
        // Both branches yield a temporary vector, which the loop keeps alive until it ends.
        for (const std::string& url : o.rootUrls.empty() ? std::vector<std::string>{root} : o.rootUrls)
        {
            // The separator goes before every entry but the first, so the URLs a and b become "a",
            // "b" with no trailing comma.
            roots += (roots.empty() ? "\"" : ", \"") + url + "\"";
        }
        const auto flag = [](bool v) { return v ? "true" : "false"; };
        // Fields refer to objects by path, so renaming an object means changing its references and
        // the lookups below too. ForceUpdate and NetworkError start inactive; finding one active
        // means the launch turned it on. The index size and CRC are 0 if nothing was published.
        // Values go in without escaping.
        return R"({"name": "Launch", "objects": [
  {"name": "Boot", "dontDestroyOnLoad": true, "components": [
    {"type": "VEX.Kestrel.Engine.EventManager"},
    {"type": "VEX.Kestrel.Engine.RefPoolManager"},
    {"type": "VEX.Kestrel.Engine.LogCollectionManager"},
    {"type": "VEX.Kestrel.Engine.DownloadManager"},
    {"type": "VEX.Kestrel.Engine.Asset.AssetManager", "fields": {"m_UpdateServerRootUrls": [)" +
               roots + R"(]}},
    {"type": "TableManager"},
    {"type": "NetworkManager"},
    {"type": "NativeCallbackManager"},
    {"type": "KTOV_Lumen.Slot.ClientConfig"},
    {"type": "ScreenSafeAreaAdaptionManager"},
    {"type": "KTOV_Lumen.Slot.GameEntry", "fields": {
      "m_UILaunch": "Boot/Launch", "m_FirstServerUrl": ")" +
               (o.firstServerUrl.empty() ? root : o.firstServerUrl) + R"(",
      "m_Environment": ")" +
               o.environment + R"(", "m_IsShowDebugButton": )" + flag(o.isShowDebugButton) + R"(,
      "eventManager": "Boot", "refPoolManager": "Boot", "downloadManager": "Boot", "assetManager": "Boot",
      "logCollectionManager": "Boot", "clientConfig": "Boot", "screenSafeAreaAdaptionManager": "Boot",
      "tableManager": "Boot", "nativeCallbackManager": "Boot", "networkManager": "Boot")" +
               (o.debugger ? R"(, "debuggerComponent": "Boot/Debugger")" : "") + R"(}},
    {"type": "GameLaunch", "fields": {
      "m_forceUpdateGO": "Boot/ForceUpdate", "m_errorDialog": "Boot/NetworkError",
      "m_ScreenSafeAreaAdaptionConfigAssetPath": ")" +
               std::string(kSafeAreaAsset) + R"(",
      "m_SkipVersionChecking": )" +
               flag(o.skipVersionChecking) + R"(,
      "m_SkipResourceChecking": )" +
               flag(o.skipResourceChecking) + R"(,
      "m_ResourceUpdateInfo.InternalResourceVersion": )" +
               std::to_string(o.internalResourceVersion) + R"(,
      "m_ResourceUpdateInfo.IndexFileSize": )" +
               std::to_string(remoteIndexSize) + R"(,
      "m_ResourceUpdateInfo.IndexCrc32": ")" +
               std::to_string(remoteIndexCrc) + R"("}}],
   "children": [)" +
               (o.debugger ? R"(
    {"name": "Debugger", "components": [
      {"type": "VEX.Kestrel.Engine.DebuggerComponent", "fields": {"m_ActiveWindow": 2}}]},)"
                           : "") +
               R"(
    {"name": "ForceUpdate", "active": false},
    {"name": "NetworkError", "active": false},
    {"name": "Launch", "active": false, "components": [
      {"type": "UILaunch", "fields": {"m_SlotProgressBar": "Boot/Launch/Bar", "logSkeleton": "Boot/Launch/Logo",
        "m_Stages": [{"GameLaunchStatus": 1, "StartingProgress": 0.0}, {"GameLaunchStatus": 4, "StartingProgress": 0.1},
                     {"GameLaunchStatus": 8, "StartingProgress": 0.3}, {"GameLaunchStatus": 9, "StartingProgress": 0.9}]}}],
     "children": [
      {"name": "Bar", "components": [{"type": "KTOV_Lumen.Slot.SlotProgressBar", "fields": {"IsLaunchLoading": true}}]},
      {"name": "Logo", "active": false, "components": [
        {"type": "Platform.Spine.SkeletonGraphic", "fields": {"m_AnimationClips": ["animation=0.3", "idle=1"]}}]}]}]}]})";
    }

    // Loads the scene and ticks the frame in which the composition root wires everything, then
    // listens to the launch's progress events.
    void Boot(const SceneOptions& options = {})
    {
        ::Engine::SceneManager::LoadSceneFromText(SceneJson(options), "Launch.json");
        Tick(1);
        entry = KTOV_Lumen::Slot::GameEntry::Instance();
        // A failed ASSERT leaves only Boot, and the calling test goes on with entry or launch
        // still null; a test that uses them afterwards has to check for that.
        ASSERT_NE(entry, nullptr);
        launch = GameLaunch::Instance();
        ASSERT_NE(launch, nullptr);
        try
        {
            // The listener is added after the first frame, so progress events raised during that
            // frame are not recorded.
            entry->EventManager()->AddEventListener(
                GameLaunchProgressEventArgs::TheEventId(),
                VEX::Kestrel::Core::OnHearEvent(this, &LaunchRig::OnProgress));
        }
        catch (const std::exception&)
        {
            // The wiring failed; its exception entry says why.
            for (const std::string& line : Logged(::Engine::LogType::Exception))
            {
                std::printf("  [Exception] %s\n", line.c_str());
            }
            // Thrown again after printing, so the test still fails with the original exception.
            throw;
        }
    }

    void OnProgress(const std::any&, VEX::Kestrel::Core::BaseEventArgs& e)
    {
        // A cast to a reference throws std::bad_cast on the wrong argument type, so a mismatch
        // cannot pass unnoticed.
        auto& args = dynamic_cast<GameLaunchProgressEventArgs&>(e);
        progress.push_back({args.GameLaunchStatus, args.CurrentStatusProgress, args.Immediately});
        // Only changes are kept: events with statuses 1, 1, 4, 4, 8 leave 1, 4, 8 here, while
        // progress keeps all five. A status that comes back later is added again.
        if (statuses.empty() || statuses.back() != args.GameLaunchStatus)
        {
            statuses.push_back(args.GameLaunchStatus);
        }
    }

    // Advances a fixed number of frames without waiting for requests in flight, so tests that
    // depend on downloads use RunUntil.
    void Tick(int frames, float delta = 0.1f)
    {
        for (int i = 0; i < frames; ++i)
        {
            player->Tick(delta);
        }
    }

    // Ticks until done() or the budget runs out. Before each frame every request in flight is
    // carried to its end (the loopback servers answer at once or cut), so the frames a transfer
    // spans never depend on how fast the machine is; the wall-clock deadline only bounds a
    // launch that hangs. With nothing in flight it yields to the download module's check worker.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 200000, float delta = 0.05f)
    {
        // One deadline is shared by all waits of this call, so a launch that keeps starting
        // requests cannot extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < maxFrames && SettleNetwork(deadline); ++i)
        {
            // Checked before the frame is ticked, so a condition that already holds costs no
            // frame.
            if (done())
            {
                return true;
            }
            std::this_thread::yield();
            player->Tick(delta);
        }
        // Needed because the last frame of the budget may have met the condition after the check
        // inside the loop.
        if (done())
        {
            return true;
        }
        // What the engine log says is the quickest way to see where a launch stopped.
        for (const LogLine& line : AllLogged())
        {
            std::printf("  [%s] %s\n", ::Engine::LogTypeName(line.type), line.text.c_str());
        }
        return false;
    }

    // Waits on the network and pumps until no request is in flight; false once past the deadline.
    static bool SettleNetwork(std::chrono::steady_clock::time_point deadline)
    {
        // The count is read again after each Pump, so a request started while pumping is waited
        // for as well.
        while (::Engine::WebRequest::InFlightCount() > 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                return false;
            }
            ::Engine::WebRequest::WaitForNetwork(5);
            ::Engine::WebRequest::Pump();
        }
        // Also false when the network is quiet but time has run out; this is what ends RunUntil
        // for a launch that hangs with nothing in flight.
        return std::chrono::steady_clock::now() < deadline;
    }

    // True once the Lua Start function has stored its preference. SetUp deletes all preferences,
    // so an earlier test cannot make this true.
    bool GameStarted() const { return ::Engine::PlayerPrefs::GetString("game_started") == "yes"; }

    // False when Boot or the child is missing as well as when the dialog is hidden, so a false
    // does not show that the scene was loaded.
    static bool NetworkErrorActive()
    {
        const ::Engine::GameObject* boot = ::Engine::GameObject::Find("/Boot");
        if (!boot)
        {
            return false;
        }
        const ::Engine::Transform* child = boot->transform()->Find("NetworkError");
        return child && child->gameObject()->activeSelf();
    }

    // Reads the object's own active flag, with the same answer of false for missing objects.
    static bool ForceUpdateActive()
    {
        const ::Engine::GameObject* boot = ::Engine::GameObject::Find("/Boot");
        const ::Engine::Transform* child = boot ? boot->transform()->Find("ForceUpdate") : nullptr;
        return child && child->gameObject()->activeSelf();
    }

    // The launch funnel as the analytics SDK recorded it: (load_id, result) per "gameload".
    static std::vector<std::pair<int, std::string>> Funnel()
    {
        // Keeps the order in which the events were recorded and skips those with other names.
        std::vector<std::pair<int, std::string>> steps;
        for (const auto& event : Platform::AnalyticsSdk::Events())
        {
            if (event.name != "gameload")
            {
                continue;
            }
            rapidjson::Document properties;
            // The properties must be a JSON object, as the member lookups below require one.
            properties.Parse(event.propertiesJson.c_str());
            const auto id = properties.FindMember("load_id");
            const auto result = properties.FindMember("result");
            // A load_id of "12" gives 12; a missing one or one that is not a string gives -1. A
            // string that does not start with a number makes std::stoi throw. A missing result
            // becomes an empty string.
            steps.emplace_back(
                id != properties.MemberEnd() && id->value.IsString() ? std::stoi(id->value.GetString()) : -1,
                result != properties.MemberEnd() && result->value.IsString() ? result->value.GetString()
                                                                             : "");
        }
        return steps;
    }

    static std::vector<int> FunnelIds()
    {
        // Drops the results but keeps repeats and any -1, so the list lines up with Funnel.
        std::vector<int> ids;
        for (const auto& step : Funnel())
        {
            ids.push_back(step.first);
        }
        return ids;
    }

    // Entries of a type logged so far.
    std::vector<std::string> Logged(::Engine::LogType type)
    {
        // The lock is held while the texts are copied, because other threads may be logging.
        // Nothing clears the log, so the result reaches back to SetUp.
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> found;
        for (const LogLine& line : m_Log)
        {
            if (line.type == type)
            {
                found.push_back(line.text);
            }
        }
        return found;
    }

    std::vector<LogLine> AllLogged()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy, so RunUntil can print the lines without holding the lock.
        return m_Log;
    }

    // Requests the server saw for a path.
    int RequestCount(const KestrelTest::FaultServer& target, const std::string& path) const
    {
        int count = 0;
        for (const auto& request : target.Requests())
        {
            // The comparison is exact, so pass the full path, such as ResourceRoute(file) with the
            // prefix it was published under. A path never asked for gives 0.
            count += request.path == path ? 1 : 0;
        }
        return count;
    }

    struct Progress
    {
        GameLaunchStatus status;
        float value;
        bool immediately;
    };

    // Declared first and so destroyed last, which keeps the folder in place while the other
    // members go.
    KestrelTest::TempDir dir{"kestrel-launch"};
    std::unique_ptr<::Engine::Player> player;
    std::unique_ptr<KestrelTest::FaultServer> server;
    // Stays null until a test creates it. TearDown resets it either way.
    std::unique_ptr<KestrelTest::FaultServer> secondServer;
    std::string languageGroupId = "1";
    // Set by Publish and copied into the scene text by SceneJson; 0 until then.
    uint32_t remoteIndexCrc = 0;
    int64_t remoteIndexSize = 0;
    // Null until Boot fills it in. The rig does not own this object or launch, so neither may be
    // used once the player is gone.
    KTOV_Lumen::Slot::GameEntry* entry = nullptr;
    GameLaunch* launch = nullptr;
    std::vector<GameLaunchStatus> statuses;
    std::vector<Progress> progress;

private:
    int m_LogId = 0;
    // Guards m_Log alone; statuses and progress are filled without a lock.
    std::mutex m_Mutex;
    std::vector<LogLine> m_Log;
};

}  // namespace LaunchTest
