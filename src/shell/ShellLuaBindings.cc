// ShellLuaBindings: the class binder calls for the texts.
#include "shell/ShellLuaBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Object.h"
#include "engine/ui/Text.h"
#include "framework/asset/engine/IAssetManager.h"
#include "framework/core/Exceptions.h"
#include "framework/core/engine/IRefPoolManager.h"
#include "platform/TextMeshProUGUI.h"
#include "script/ClassBinder.h"
#include "script/LuaEnv.h"
#include "script/LuaValue.h"
#include "shell/TableManager.h"
#include "shell/TextManager.h"

namespace
{

using Script::ClassBinder;
using Script::LuaValue;

// Both overloads take two Lua arguments, so the widget's class picks one.
void SetTextById(TextManager& texts, const LuaValue& widget, int32_t id)
{
    if (widget.IsNil())
    {
        throw VEX::Kestrel::Core::ArgumentNullException("textWidget");
    }
    try
    {
        texts.SetTextById(widget.As<::Engine::Text*>(), id);
        return;
    }
    catch (const VEX::Kestrel::Core::InvalidCastException&)
    {
    }
    texts.SetTextById(widget.As<::Platform::TextMeshProUGUI*>(), id);
}

}  // namespace

void ShellLuaBindings::Register(Script::LuaEnv& env)
{
    ClassBinder<TextManager>(env)
        .Constructor<TableManager*>()
        .Method("GetText", &TextManager::GetText)
        .Method("SetTextById", &SetTextById);
}
