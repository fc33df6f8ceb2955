// LuaTextTemplate: turns a text template into Lua source for the view generator's Lua state.
#pragma once

#include <string>
#include <string_view>

namespace KTOV_Lumen::Slot
{

// Template syntax:
//   {{ expr }}     the Lua expression's value, through tostring
//   {% code %}     Lua statements, run in place (loops and ifs may span text: "{% for ... do %}
//                  ... {% end %}")
//   everything else is copied as it stands; a literal "{{" or "{%" is written {{ "{{" }}. A tag
//   ends at the first closing mark ("}}", "%}"), so its Lua may not hold that mark. A line holding
//   nothing but one code tag (and blanks) leaves no line in the output.
// The source is a chunk returning function(vars): it runs the template with `vars` as the
// template's globals and returns the produced text. Template line N stays Lua line N, so Lua's
// errors point into the template. Throws FormatException for a tag left open, naming the line.
class LuaTextTemplate
{
public:
    LuaTextTemplate() = delete;

    static std::string Compile(std::string_view text, const std::string& name);
};

}  // namespace KTOV_Lumen::Slot
