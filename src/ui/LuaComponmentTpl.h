// LuaComponmentTpl: a named text template of the view generator.
#pragma once

#include <string>

namespace KTOV_Lumen::Slot
{

// The generator compiles a template once per name: two templates under one name share the first
// one's compiled form.
struct LuaComponmentTpl
{
    std::string LName;
    std::string LText;
};

}  // namespace KTOV_Lumen::Slot
