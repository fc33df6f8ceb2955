// CustomDataStructHelper: the persistent scene object that stands for the stream-buffer pools in
// the scene; the shell makes sure it exists once the Lua game has started.
#pragma once

#include "kestrel/shell/ComponentSingleton.h"

namespace CustomDataStruct
{

// A scene singleton with no behaviour of its own: an instance already in the loaded scenes is
// adopted, otherwise one is made under the persistent object "Boot". Main thread only.
class CustomDataStructHelper : public ComponentSingleton<CustomDataStructHelper>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
    }

    // Forces the instance into being.
    static void Startup() { Instance(); }
};

// The name the shell calls: Helper::Startup().
using Helper = CustomDataStructHelper;

}  // namespace CustomDataStruct
