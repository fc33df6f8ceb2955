// ResetText: restores a reused view's text to a given value.
#pragma once

#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Text.h"

// Registered as "ResetText". Main thread only.
class ResetText : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("text", &ResetText::text).Method("Reset", &ResetText::Reset);
    }

    ::Engine::Ref<::Engine::Text> text;

    // Sets the text to value; without a text a warning and nothing else.
    void Reset(const std::string& value);
};
