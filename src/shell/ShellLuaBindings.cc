// ShellLuaBindings: the class binder calls for the texts.
#include "kestrel/shell/ShellLuaBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/IRefPoolManager.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaValue.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"

namespace
{

using Script::ClassBinder;
using Script::LuaValue;

// Both overloads take two Lua arguments, so the widget's class picks one.
void SetTextById(TextManager& texts, const LuaValue& widget, int32_t id)
{
    // Checked before any conversion, so a nil widget is reported as a missing textWidget and not
    // as a failed cast.
    if (widget.IsNil())
    {
        throw VEX::Kestrel::Core::ArgumentNullException("textWidget");
    }
    // The conversion itself is the class test: As throws InvalidCastException when the widget is
    // not a Text, and the empty handler lets control fall through to the second kind.
    try
    {
        texts.SetTextById(widget.As<::Engine::Text*>(), id);
        return;
    }
    catch (const VEX::Kestrel::Core::InvalidCastException&)
    {
    }
    // Outside the try, so an error from this second conversion goes on to the caller.
    texts.SetTextById(widget.As<::Platform::TextMeshProUGUI*>(), id);
}

}  // namespace

void ShellLuaBindings::Register(Script::LuaEnv& env)
{
    // SetTextById is bound to the free function above, whose first parameter takes the place of
    // the object.
    ClassBinder<TextManager>(env)
        .Constructor<TableManager*>()
        .Method("GetText", &TextManager::GetText)
        .Method("SetTextById", &SetTextById);
}
