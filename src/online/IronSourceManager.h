// IronSourceManager: what is left of an earlier ad bridge: a singleton that says it is obsolete.
#pragma once

#include "kestrel/shell/ComponentSingleton.h"

// Main thread only.
class IronSourceManager : public ComponentSingleton<IronSourceManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("IsObsolete", &IronSourceManager::IsObsolete)
            .Static(
                "Instance", +[] { return IronSourceManager::Instance(); });
    }

    static constexpr const char* kObsoleteMessage =
        "IronSourceManager is Obsolete, please use MaxSdk instead.";

    // Logs kObsoleteMessage to the engine log while IsObsolete is set.
    void Init() override;

    bool IsObsolete = true;
};
