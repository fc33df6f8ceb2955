// PlatformTypes: the platform stand-ins' registration entry: their components and the classes
// scripts reach.
#pragma once

#include "platform/SkeletonGraphic.h"
#include "platform/TMP_FontAsset.h"
#include "platform/TextMeshProUGUI.h"

namespace Platform
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterPlatformTypes(R& r)
{
    r.template Component<TextMeshProUGUI>("Platform.TextMeshProUGUI");
    r.template Component<Spine::SkeletonGraphic>("Platform.Spine.SkeletonGraphic");
    r.template Class<TMP_FontAsset>();
}

}  // namespace Platform
