// LuaManager: VM creation, script-list loading and reloading, the require loader, the guarded
// entry and the engine hooks.
#include "kestrel/shell/LuaManager.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/KeyCode.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/script/PbModule.h"
#include "kestrel/script/RapidjsonModule.h"
#include "kestrel/shell/LuaManager.LuaFileLoader.h"
#include "kestrel/shell/LuaUpdater.h"

using VEX::Kestrel::Core::FormatArg;
using VEX::Kestrel::Core::Utility::Text;
using VEX::Kestrel::Engine::Log;

namespace
{

// The host side's call stack, one frame per line, as far as the symbols allow.
std::string HostStackTrace()
{
    // Only the innermost 64 frames fit; a deeper stack loses its outermost callers.
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    // The result is one allocated block holding both the pointers and the text, so a single free
    // of the array at the end releases everything. It is null when that allocation fails, and the
    // trace is then empty.
    char** symbols = ::backtrace_symbols(frames, count);
    if (symbols == nullptr)
    {
        return {};
    }
    std::string trace;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
    {
        std::string line = symbols[i];
        // "binary(mangled+0x1f) [0x...]": show the demangled name where there is one.
        const size_t open = line.find('(');
        // When there is no parenthesis, open is npos and this search returns npos as well, so the
        // test below rejects the line without a special case.
        const size_t plus = line.find('+', open);
        // The last condition asks for at least one character between "(" and "+"; a frame such as
        // "app(+0x1f)" has no symbol name and is kept as it stands.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
        {
            const std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            // With a null buffer the function allocates the result itself, hence the free below,
            // which also accepts the null of a failed attempt. A plain C name fails here and the
            // line keeps its raw text.
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled != nullptr)
            {
                // "app(_Z3foov+0x1f) [0x10]" is put together from "app(", "foo()" and "+0x1f)
                // [0x10]".
                line = line.substr(0, open + 1) + demangled + line.substr(plus);
            }
            std::free(demangled);
        }
        trace += "  at " + line + "\n";
    }
    std::free(symbols);
    return trace;
}

// Lua sees the host's VM without a share of it: a share held in the VM's own heap would keep
// the VM alive for ever.
Script::LuaEnv* VmOf(const LuaManager& host)
{
    return host.luaEnv.get();
}

// nil drops the host's VM (it closes once the running call returns); the host's own VM keeps it.
void SetVm(LuaManager& host, Script::LuaEnv* vm)
{
    if (vm == nullptr)
    {
        // Only the host's share goes. The loader, the updater and m_HasGameStart stay as they are,
        // so it is the luaEnv test in the hooks and in SafeDoString that keeps Lua from being
        // called afterwards.
        host.luaEnv = nullptr;
        return;
    }
    if (vm != host.luaEnv.get())
    {
        // A raw pointer carries no share, so the host could not take ownership of another VM from
        // it; only a no-op assignment or nil is accepted.
        throw VEX::Kestrel::Core::ArgumentException("Only the host's own VM can be its luaEnv.", "value");
    }
}

}  // namespace

// One description serves two consumers, the component type builder and the Lua describer. Lua gets
// the VM through VmOf instead of the member GetLuaEnv, which would hand out a share.
template <class D>
void LuaManager::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    d.StaticProperty("Instance", &LuaManager::Instance)
        .Method("GetLuaEnv", &VmOf)
        .Method("OnInit", &LuaManager::OnInit)
        .Method("LoadLuaScripts", &LuaManager::LoadLuaScripts)
        .Method("LoadScript", &LuaManager::LoadScript)
        .Method("ReloadScript", &LuaManager::ReloadScript)
        .Method("SafeDoString", &LuaManager::SafeDoString)
        .Method("StartGame", &LuaManager::StartGame)
        .Method("StartHotfix", &LuaManager::StartHotfix)
        .Method("StopHotfix", &LuaManager::StopHotfix)
        .Method("Restart", &LuaManager::Restart)
        .Method("Dispose", &LuaManager::Dispose)
        .Property("luaEnv", &VmOf, &SetVm)
        .Property("HasGameStart", &LuaManager::HasGameStart)
        .Property("AssetbundleName", &LuaManager::AssetbundleName)
        .Constant("LuaScriptsFolder", std::string(LuaScriptsFolder))
        .Constant("LuaFileRenameSuffix", std::string(LuaFileRenameSuffix))
        .Constant("LuaFileListFileName", std::string(LuaFileListFileName));
}

// The template's body is in this source file, so each describer type used elsewhere needs an
// explicit instantiation here, or linking fails.
template void LuaManager::Describe(::Engine::ComponentTypeBuilder<LuaManager>&);
template void LuaManager::Describe(Script::LuaDescriber<LuaManager>&);

// The source is read only when LoadLuaScripts makes a loader, which happens at the first load and
// at the first one after Dispose. The key provider, in contrast, is looked up again for each
// request.
void LuaManager::SetScriptAssetSource(std::shared_ptr<IScriptAssetSource> source)
{
    m_ScriptAssetSource = std::move(source);
}

void LuaManager::SetScriptKeyProvider(KeyProvider provider)
{
    m_KeyProvider = std::move(provider);
}

std::shared_ptr<Script::LuaEnv> LuaManager::FindOpenLuaEnv()
{
    LuaManager* host = ::Engine::Object::FindObjectOfType<LuaManager>(true);
    std::shared_ptr<Script::LuaEnv> env = host ? host->GetLuaEnv() : nullptr;
    // A non-null pointer does not prove an open VM: others can hold and close it, and Dispose
    // leaves luaEnv set when closing throws.
    return env && !env->IsDisposed() ? env : nullptr;
}

void LuaManager::Init()
{
    ComponentSingleton<LuaManager>::Init();
    InitLuaEnv();
}

// Builds a complete VM for Init and Restart alike. Anything that every VM must have belongs here
// or in the initializer, because Restart throws the previous VM away with all its state.
void LuaManager::InitLuaEnv()
{
    luaEnv = std::make_shared<Script::LuaEnv>();
    // A new VM has not run GameMain, so the hooks must stay quiet until StartGame runs on it.
    m_HasGameStart = false;
    // Held weakly: the VM may outlive this component in someone's hands.
    ::Engine::Ref<LuaManager> self(this);
    luaEnv->AddLoader(
        [self](std::string& moduleName) -> std::optional<std::vector<uint8_t>>
        {
            LuaManager* host = self.Get();
            // Once the component is gone the loader finds nothing, instead of reaching into a
            // destroyed object.
            return host ? host->CustomLoader(moduleName) : std::nullopt;
        });
    luaEnv->AddBuildin("pb", &luaopen_pb);
    luaEnv->AddBuildin("rapidjson", &luaopen_rapidjson);
    // Scripts come from the deployment only: no Lua file or native library is loaded from disk.
    luaEnv->RemoveFileSearchers();
    // The initializer comes last, so it sees a VM whose loader, built-in modules and searchers are
    // already settled. An empty function means none was set and is skipped.
    if (const EnvInitializer& initializer = EnvInitializerSlot())
    {
        initializer(*luaEnv);
    }
}

void LuaManager::ApplyScriptKey(std::span<uint8_t> bytes, std::span<const uint8_t> key)
{
    const size_t n = key.size();
    // An empty key leaves the bytes unchanged. Without this return the outer loop would advance by
    // zero and never end.
    if (n == 0)
    {
        return;
    }
    for (size_t offset = 0; offset < bytes.size(); offset += n)
    {
        // The last block may be shorter than the key. For 70 bytes and a 31-byte key the blocks
        // start at 0, 31 and 62, and the last one takes min(31, 8) = 8 bytes.
        const size_t count = std::min(n, bytes.size() - offset);
        uint8_t* block = bytes.data() + offset;
        for (size_t i = 0; i < count; ++i)
        {
            block[i] ^= key[i];
        }
    }
}

LuaManager::EnvInitializer& LuaManager::EnvInitializerSlot()
{
    // A function-local static is built on first use, so the initializer can be set even while
    // other static objects are still being constructed.
    static EnvInitializer s_Initializer;
    return s_Initializer;
}

void LuaManager::SetEnvInitializer(EnvInitializer initializer)
{
    EnvInitializerSlot() = std::move(initializer);
}

void LuaManager::LoadLuaScripts(const std::string& listFileName, std::function<void()> onSuccess,
                                std::function<void(int, int)> onProgress,
                                std::function<void(const std::string&)> onFailure)
{
    // The loader is made on demand, since Dispose drops it and a later load needs a new one. A
    // missing source throws here, before the list is recorded or any callback is used.
    if (!loader)
    {
        if (!m_ScriptAssetSource)
        {
            throw VEX::Kestrel::Core::InvalidOperationException("The script asset source is not set.");
        }
        // The key is asked of the provider set now, at each file, never kept.
        ::Engine::Ref<LuaManager> self(this);
        loader = std::make_shared<LuaFileLoader>(m_ScriptAssetSource,
                                                 [self]() -> std::vector<uint8_t>
                                                 {
                                                     LuaManager* host = self.Get();
                                                     if (host == nullptr || !host->m_KeyProvider)
                                                     {
                                                         throw VEX::Kestrel::Core::InvalidOperationException(
                                                             "The script key provider is not set.");
                                                     }
                                                     return host->m_KeyProvider();
                                                 });
    }
    // The name is recorded before the outcome is known, so a list that failed is tried again by
    // the next reload. Dispose does not clear these names, and Restart depends on that. Keeping
    // each name once stops a reload from fetching the same list twice.
    if (std::find(m_ScriptLists.begin(), m_ScriptLists.end(), listFileName) == m_ScriptLists.end())
    {
        m_ScriptLists.push_back(listFileName);
    }
    // Held here: a callback may dispose the host (and drop the loader) while Load runs.
    std::shared_ptr<LuaFileLoader> current = loader;
    current->Load(std::string(LuaScriptsFolder) + "/" + listFileName, std::move(onSuccess),
                  std::move(onProgress), std::move(onFailure));
}

void LuaManager::OnInit()
{
    if (!luaEnv)
    {
        return;
    }
    // The module must be among the files already loaded, which is why Restart calls OnInit only
    // after its lists have arrived.
    LoadScript(commonMainScriptName);
    LuaUpdater* updater = GetComponent<LuaUpdater>();
    // After a restart the component from the previous run is still on the game object; it is
    // reused and bound to the new VM, so no second updater is added.
    if (updater == nullptr)
    {
        updater = gameObject()->AddComponent<LuaUpdater>();
    }
    // Kept so that Dispose can unbind the same updater before the VM closes.
    luaUpdater = updater;
    if (updater != nullptr)
    {
        updater->OnInit(luaEnv);
    }
}

void LuaManager::StartGame()
{
    if (!luaEnv)
    {
        return;
    }
    LoadScript(gameMainScriptName);
    SafeDoString("GameMain.Start()");
    // Set after Start has run, so that the focus, pause, quit and Escape calls do not reach Lua
    // functions the game has yet to define.
    m_HasGameStart = true;
}

void LuaManager::LoadScript(const std::string& scriptName)
{
    // This is an ordinary require: a module already in package.loaded is not run again.
    // "Common.Main" becomes the chunk require('Common.Main'), which reaches CustomLoader if the
    // module is new.
    SafeDoString(Text::Format("require('{0}')", scriptName));
}

void LuaManager::ReloadScript(const std::string& scriptName)
{
    ReloadScriptThen(scriptName, nullptr);
}

void LuaManager::ReloadScriptThen(const std::string& scriptName, std::function<void()> then)
{
    if (!luaEnv)
    {
        return;
    }
    // Without this, require would return the cached module and the newly loaded file would never
    // run.
    SafeDoString(Text::Format("package.loaded['{0}'] = nil", scriptName));
    ::Engine::Ref<LuaManager> self(this);
    ReloadScriptLists(
        [self, scriptName, then = std::move(then)]
        {
            // The lists may arrive much later, when the component may already be gone; then
            // neither the script nor the continuation runs.
            if (LuaManager* host = self.Get())
            {
                host->LoadScript(scriptName);
                if (then)
                {
                    then();
                }
            }
        },
        "ReloadScript");
}

void LuaManager::ReloadScriptLists(std::function<void()> then, const char* caller)
{
    if (m_ScriptLists.empty())
    {
        // With no list there is no callback to wait for, so the continuation has to be called
        // directly.
        then();
        return;
    }
    struct Pending
    {
        size_t remaining;
        bool failed = false;
        std::function<void()> then;
    };
    // The counter starts at the full number of lists before the first load begins. Lists that
    // complete at once therefore cannot bring it to zero early: with two lists it goes from 2 to 1
    // to 0, and only the second arrival runs the continuation.
    auto pending = std::make_shared<Pending>(Pending{m_ScriptLists.size(), false, std::move(then)});
    const std::string prefix = std::string("[LuaManager ") + caller + "] ";
    // A copy: the loads may complete at once and change the list.
    const std::vector<std::string> lists = m_ScriptLists;
    for (const std::string& list : lists)
    {
        LoadLuaScripts(
            list,
            [pending]
            {
                if (--pending->remaining == 0 && !pending->failed)
                {
                    // Run once, then let go of what it holds.
                    std::function<void()> run = std::move(pending->then);
                    // A moved-from std::function is in an unspecified state, so it is emptied
                    // explicitly.
                    pending->then = nullptr;
                    run();
                }
            },
            nullptr,
            [pending, prefix, list](const std::string& errorMessage)
            {
                // A failed list does not lower the counter either, so one failure is enough to
                // keep the continuation from running, whatever the other lists do.
                pending->failed = true;
                Log::Error(prefix + "Fail to load lua scripts of '" + list + "'. Inner error: '" +
                           errorMessage + "'.");
            });
    }
}

void LuaManager::SafeDoString(const std::string& scriptContent)
{
    // Held for the call: Lua may dispose or restart the host while the chunk runs.
    const std::shared_ptr<Script::LuaEnv> env = luaEnv;
    if (!env)
    {
        return;
    }
    try
    {
        env->DoString(scriptContent, "chunk");
    }
    catch (const std::exception& e)
    {
        // Still inside this call, so the host frames are the caller's, as they were before the run.
        const std::string hostStack = HostStackTrace();
        // Only a LuaException carries a Lua traceback; for any other exception that part of the
        // message is empty.
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        const std::string errorStack = luaError ? luaError->Traceback() : std::string();
        const std::vector<FormatArg> args{scriptContent, e.what(), errorStack, hostStack};
        Log::ErrorFormat("Lua exception : scriptContent = {0}\n {1} \n {2} \n {3}", &args);
    }
}

void LuaManager::StartHotfix(bool restart)
{
    if (!luaEnv)
    {
        return;
    }
    if (restart)
    {
        // Stop has to run while the old module is still in place, before ReloadScriptThen forgets
        // it.
        StopHotfix();
        ::Engine::Ref<LuaManager> self(this);
        ReloadScriptThen(hotfixMainScriptName,
                         [self]
                         {
                             if (LuaManager* host = self.Get())
                             {
                                 host->SafeDoString("HotfixMain.Start()");
                             }
                         });
        // Start is left to the continuation, so the hot fix may not be running yet when this
        // returns, and it does not start if a list fails.
        return;
    }
    LoadScript(hotfixMainScriptName);
    SafeDoString("HotfixMain.Start()");
}

void LuaManager::StopHotfix()
{
    SafeDoString("HotfixMain.Stop()");
}

void LuaManager::Restart()
{
    // The order matters: the stop call needs the old VM, Dispose drops it with the loader, and the
    // new VM must exist before the lists arrive and OnInit requires from them. The game itself is
    // not started again here; HasGameStart stays false until StartGame is called.
    StopHotfix();
    Dispose();
    InitLuaEnv();
    ::Engine::Ref<LuaManager> self(this);
    ReloadScriptLists(
        [self]
        {
            if (LuaManager* host = self.Get())
            {
                host->OnInit();
            }
        },
        "Restart");
}

void LuaManager::Dispose()
{
    // The updater lets go first, while the VM it is bound to is still open.
    if (LuaUpdater* updater = luaUpdater.Get())
    {
        updater->OnDispose();
    }
    if (luaEnv)
    {
        try
        {
            luaEnv->Dispose();
            luaEnv = nullptr;
        }
        catch (const std::exception& e)
        {
            // A failure to close is logged and goes no further, so the loader is still dropped and
            // the flag still cleared.
            const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
            Log::ErrorFormat("Lua exception : {0}\n {1}", e.what(),
                             luaError ? luaError->Traceback() : std::string());
        }
    }
    if (loader)
    {
        // Emptied explicitly, because a LoadLuaScripts call still on the stack holds its own share
        // and the loader would outlive the reset below.
        loader->Clear();
        loader = nullptr;
    }
    m_HasGameStart = false;
}

std::optional<std::vector<uint8_t>> LuaManager::CustomLoader(std::string& moduleName)
{
    // The caller's string is changed in place, even when nothing is found. "Common.Main" becomes
    // "Common/Main.lua", and only the lookup path below gets the folder and the ".bytes" suffix.
    std::replace(moduleName.begin(), moduleName.end(), '.', '/');
    moduleName += ".lua";
    if (!loader)
    {
        return std::nullopt;
    }
    return loader->RequireLuaFileContent(std::string(LuaScriptsFolder) + "/" + moduleName +
                                         LuaFileRenameSuffix);
}

void LuaManager::Update()
{
    if (luaEnv)
    {
        // The VM is ticked in each frame from its creation, not just once the game has started.
        luaEnv->Tick();
    }
    // No VM test is needed here, because SafeDoString does nothing without one. GetKeyDown keeps a
    // held key from repeating the call in each frame.
    if (m_HasGameStart && ::Engine::Input::GetKeyDown(::Engine::KeyCode::Escape))
    {
        SafeDoString("CTL_KeyBoardExit()");
    }
}

void LuaManager::OnApplicationFocus(bool hasFocus)
{
    if (luaEnv && m_HasGameStart)
    {
        // The flag is written into the chunk as a Lua literal, so losing focus runs
        // GameMain.OnApplicationFocus(false).
        SafeDoString(std::string("GameMain.OnApplicationFocus(") + (hasFocus ? "true" : "false") + ")");
    }
}

void LuaManager::OnApplicationPause(bool pauseStatus)
{
    if (luaEnv && m_HasGameStart)
    {
        SafeDoString(std::string("GameMain.OnApplicationPause(") + (pauseStatus ? "true" : "false") + ")");
    }
}

void LuaManager::OnApplicationQuit()
{
    if (luaEnv && m_HasGameStart)
    {
        // Lua is only told of the quit; the VM is not closed here.
        SafeDoString("GameMain.OnApplicationQuit()");
    }
}
