// BuglyManager: turns on the crash-reporting SDK's exception handler when it is created, except
// in builds that show the debug button.
#pragma once

#include "kestrel/shell/ComponentSingleton.h"

namespace Bugly
{

// Nothing in the system creates it: a deployment that wants crash reports places or makes it.
// It reads the app root's debug-button setting, so it lives above the online services. Lua has
// no operations on it. Main thread only.
class BuglyManager : public ComponentSingleton<BuglyManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
    }

    void Init() override;
    // Nothing when the app root shows the debug button; else the SDK's exception handler goes on.
    void InitBugly();
};

}  // namespace Bugly
