// BaseMeshEffect: finds its graphic on each call, as components may come and go.
#include "kestrel/engine/ui/BaseMeshEffect.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Graphic.h"

namespace Engine
{

Graphic* BaseMeshEffect::graphic() const
{
    return GetComponent<Graphic>();
}

void BaseMeshEffect::MarkGraphicDirty() const
{
    if (Graphic* target = graphic())
    {
        target->SetVerticesDirty();
    }
}

}  // namespace Engine
