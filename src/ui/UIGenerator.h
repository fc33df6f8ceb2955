// UIGenerator: writes a view's Lua binding file from a Lua text template (development tool).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/script/LuaTable.h"
#include "kestrel/ui/LuaComponmentTpl.h"
#include "kestrel/ui/UIComponmentData.h"

namespace Engine
{
class GameObject;
}

namespace KTOV_Lumen::Slot
{

// Templates (LuaTextTemplate syntax) run in a Lua state of the generator's own, apart from the
// game's VM, where the engine's classes, ComponmentType and UIComponmentData are bound and
// require("UILuaTemplateCommon") gives the project's common template module. A template sees
// `uiSceneObject` (the view's scene object) and `widgetDatas` (a sequence of UIComponmentData,
// from 1) besides the globals. The state and the compiled templates, keyed by template name,
// are made on first use and kept for the process. A file is replaced only by a whole new text:
// a template that fails leaves the old file as it was. Main thread only.
class UIGenerator
{
public:
    UIGenerator() = delete;

    static constexpr const char* kLuaOutputPath = "Assets/LuaScripts/UI/ViewGen/";

    // Fills the template's variables for one scene object.
    using TypeInfoGetter = std::function<void(::Engine::GameObject*, const Script::LuaTable&)>;

    // Writes the view's file with the project's view template (UITemplateRef's UIBaseTpl).
    static void GeneratorUI(::Engine::GameObject* obj, const std::vector<UIComponmentData>& comDatas);
    // Writes kLuaOutputPath + view name + "_gen.lua" under the working folder. The view name is
    // the third "_"-separated part of the object's name when the second is "go", else the whole
    // name; a name that is empty or holds "/", "\\", ".." or a NUL is refused (error entry,
    // nothing written). A template that does not compile, and an I/O failure, reach the caller.
    static void GeneratorUIFile(::Engine::GameObject* obj, const std::vector<UIComponmentData>& comDatas,
                                const LuaComponmentTpl& templateAsset);
    // Runs the template (compiled on its name's first use) and returns its text; an error while
    // it runs is logged ("gen wrap file fail! err=...") and gives nothing.
    static std::optional<std::string> GeneratorOne(::Engine::GameObject* obj,
                                                   const TypeInfoGetter& type_info_getter,
                                                   const LuaComponmentTpl& templateAsset);

    // The view template as the project configures it: {name, text} of UIBaseTpl.
    static const LuaComponmentTpl& UIBaseGenTpl();
    // The file name part for an object name (see GeneratorUIFile); nothing when refused.
    static std::optional<std::string> ViewName(const std::string& objectName);
};

}  // namespace KTOV_Lumen::Slot
