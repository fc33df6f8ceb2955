// The view generator: its private Lua state, the compiled-template cache and the file writing.
#include "kestrel/ui/UIGenerator.h"

#include <filesystem>
#include <map>
#include <memory>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/ui/LuaTextTemplate.h"
#include "kestrel/ui/UITemplateRef.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Turns a scene object and its widget list into text by running a Lua template, and writes the
// result to a file. GeneratorUI supplies the configured base template, GeneratorUIFile settles the
// file name and saves, and GeneratorOne compiles, caches and runs. They share one GeneratorState,
// built by the first State() call, which must exist before a template can run because its
// constructor binds the types and installs the module loader.
constexpr const char* kCommonModule = "UILuaTemplateCommon";

struct GeneratorState
{
    // Declared first so that it is destroyed last: the function handles below refer to this Lua
    // state and have to go before it.
    Script::LuaEnv env;
    std::map<std::string, Script::LuaFunction> templateCache;
    LuaComponmentTpl UIBaseGenTpl;
    Script::LuaFunction newVariables;

    GeneratorState()
    {
        Script::LuaTypeRegistrar lua(env);
        ::Engine::RegisterEngineTypes(lua);
        RegisterComponmentTypes(lua);

        // Copied out of the asset because the loader outlives refs. When the asset is missing this
        // stays empty, and the loader still answers for the module, with zero bytes.
        std::string common;
        {
            UITemplateRef refs;
            if (const ::Engine::TextAsset* base = refs.UIBaseTpl.Get())
            {
                UIBaseGenTpl = {base->name(), base->text()};
            }
            if (const ::Engine::TextAsset* text = refs.UILuaTemplateCommon.Get())
            {
                common = text->text();
            }
        }
        env.AddLoader(
            [common = std::move(common)](std::string& name) -> std::optional<std::vector<uint8_t>>
            {
                // Declines other module names; only the common module is served from memory.
                if (name != kCommonModule)
                {
                    return std::nullopt;
                }
                return std::vector<uint8_t>(common.begin(), common.end());
            });
        // The chunk returns a factory. Each table it makes reads missing names from _G but keeps
        // its own writes, so the variables of one run do not show up in the next.
        newVariables =
            env.DoString("return function() return setmetatable({}, {__index = _G}) end", "=UIGenerator")
                .at(0)
                .As<Script::LuaFunction>();
    }
};

std::unique_ptr<GeneratorState>& StateSlot()
{
    static std::unique_ptr<GeneratorState> state;
    return state;
}

GeneratorState& State()
{
    std::unique_ptr<GeneratorState>& state = StateSlot();
    // The slot is filled only after the constructor has finished. If that throws, the slot stays
    // empty and the next call tries again.
    if (!state)
    {
        state = std::make_unique<GeneratorState>();
    }
    return *state;
}

// The callback drops the Lua state together with the cached templates, and the next State() call
// builds them anew. A reference obtained from UIBaseGenTpl() must therefore not be kept across a
// reset.
const bool kJoined = ::Engine::GlobalState::Join([] { StateSlot().reset(); });

}  // namespace

const LuaComponmentTpl& UIGenerator::UIBaseGenTpl()
{
    return State().UIBaseGenTpl;
}

std::optional<std::string> UIGenerator::ViewName(const std::string& objectName)
{
    const std::vector<std::string> parts =
        VEX::Kestrel::Core::Utility::Text::SplitDroppingEmpty(objectName, '_');
    // "ui_go_Shop_x" gives "Shop", while "ui_go" has only two parts and is used whole. Empty parts
    // are dropped first, so "ui__go_Shop" also gives "Shop".
    const std::string name = parts.size() > 2 && parts[1] == "go" ? parts[2] : objectName;
    // The chosen part is checked, not the full object name, since it is what gets joined to the
    // output folder. Two dots are refused anywhere, even in "a..b".
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        !VEX::Kestrel::Core::SafePath::IsRelative(name))
    {
        return std::nullopt;
    }
    return name;
}

void UIGenerator::GeneratorUI(::Engine::GameObject* obj, const std::vector<UIComponmentData>& comDatas)
{
    ::Engine::Debug::Log("enter GenOneUI");
    const LuaComponmentTpl& base = UIBaseGenTpl();
    // The name stays empty when the constructor found no base template asset.
    if (base.LName.empty())
    {
        ::Engine::Debug::LogError(std::string("The view template is missing: no built-in resource ") +
                                  UITemplateRef::kBaseTplPath + ".");
        return;
    }
    GeneratorUIFile(obj, comDatas, base);
}

void UIGenerator::GeneratorUIFile(::Engine::GameObject* obj, const std::vector<UIComponmentData>& comDatas,
                                  const LuaComponmentTpl& templateAsset)
{
    if (obj == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("obj");
    }
    const std::optional<std::string> name = ViewName(obj->name());
    if (!name)
    {
        ::Engine::Debug::LogError(
            "UIGenerator: the view name of '" + obj->name() + "' is not a plain file name.", obj);
        return;
    }
    // Capturing comDatas by reference is enough because GeneratorOne calls this before it returns.
    auto fill = [&comDatas](::Engine::GameObject* sceneObject, const Script::LuaTable& vars)
    {
        vars.Set("uiSceneObject", sceneObject);
        Script::LuaTable list =
            State().env.DoString("return {}", "=UIGenerator").at(0).As<Script::LuaTable>();
        for (size_t i = 0; i < comDatas.size(); ++i)
        {
            // Lua sequences start at 1, so comDatas[0] lands at index 1. Each entry is a copy,
            // which keeps a template's changes out of the caller's vector.
            list.Set(static_cast<int64_t>(i + 1), std::make_shared<UIComponmentData>(comDatas[i]));
        }
        vars.Set("widgetDatas", list);
    };
    const std::optional<std::string> text = GeneratorOne(obj, fill, templateAsset);
    if (!text)
    {
        return;
    }
    std::filesystem::create_directories(kLuaOutputPath);
    const std::string path = std::string(kLuaOutputPath) + *name + "_gen.lua";
    VEX::Kestrel::Core::AtomicFileWriter(VEX::Kestrel::Core::FileSyncPolicy::Cache)
        .Write(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
}

std::optional<std::string> UIGenerator::GeneratorOne(::Engine::GameObject* obj,
                                                     const TypeInfoGetter& type_info_getter,
                                                     const LuaComponmentTpl& templateAsset)
{
    GeneratorState& state = State();
    // Only the name is looked up, the text is not compared, so templates with different texts need
    // different names.
    auto cached = state.templateCache.find(templateAsset.LName);
    if (cached == state.templateCache.end())
    {
        const std::string source = LuaTextTemplate::Compile(templateAsset.LText, templateAsset.LName);
        // The "@" prefix makes Lua treat the chunk name as a file name in its messages. An
        // exception here or in Compile leaves the cache without an entry, so a later call compiles
        // again.
        Script::LuaFunction compiled =
            state.env.DoString(source, "@" + templateAsset.LName).at(0).As<Script::LuaFunction>();
        cached = state.templateCache.emplace(templateAsset.LName, std::move(compiled)).first;
    }
    Script::LuaTable vars = state.newVariables.Call<Script::LuaTable>();
    // Runs outside the try block, so an exception from the getter reaches the caller instead of
    // being logged as a template failure.
    type_info_getter(obj, vars);
    try
    {
        std::string text = cached->second.Call<std::string>(vars);
        ::Engine::Debug::Log("GenOne Complete:" + obj->name());
        return text;
    }
    catch (const Script::LuaException& e)
    {
        ::Engine::Debug::LogError(std::string("gen wrap file fail! err=") + e.what() +
                                  ", stack=" + e.Traceback());
    }
    return std::nullopt;
}

}  // namespace KTOV_Lumen::Slot
