// BaseMeshEffect: the base of components that rewrite a UI graphic's mesh as it is built.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine
{

class Graphic;
class VertexHelper;

// Stands for the engine UI's mesh-effect base. The graphic on the same object calls ModifyMesh
// on every effect, in component order, each time it rebuilds its mesh; an effect that is not
// active and enabled leaves the mesh alone. Enabling or disabling an effect marks the graphic's
// mesh dirty. Main thread only.
class BaseMeshEffect : public ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
    }

    virtual void ModifyMesh(VertexHelper& vh) { (void)vh; }

    // The graphic on the same object, null when there is none.
    Graphic* graphic() const;

protected:
    BaseMeshEffect() = default;

    bool IsActive() const { return isActiveAndEnabled(); }
    void OnEnable() override { MarkGraphicDirty(); }
    void OnDisable() override { MarkGraphicDirty(); }
    void MarkGraphicDirty() const;
};

}  // namespace Engine
