// PlatformTypes: the platform stand-ins' registration entry: their components and the classes
// scripts reach.
#pragma once

#include "platform/Bloom.h"
#include "platform/PostProcessVolume.h"
#include "platform/Sequence.h"
#include "platform/SkeletonGraphic.h"
#include "platform/TMP_FontAsset.h"
#include "platform/TextMeshProUGUI.h"
#include "platform/TimelineAsset.h"
#include "platform/Tween.h"
#include "platform/TweenManager.h"

namespace Platform
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterPlatformTypes(R& r)
{
    r.template Component<TextMeshProUGUI>("Platform.TextMeshProUGUI");
    r.template Component<Spine::SkeletonGraphic>("Platform.Spine.SkeletonGraphic");
    r.template Component<Bloom>("Platform.Bloom");
    r.template Component<PostProcessVolume>("Platform.PostProcessVolume");
    r.template Class<TMP_FontAsset>();
    r.template Class<TrackAsset>();
    r.template Class<AudioTrack>();
    r.template Class<TimelineAsset>();
    r.template Class<Tween>();
    r.template Class<Sequence>();
    r.template Class<TweenManager>();
    r.template Enum<Ease>({{"Linear", Ease::Linear},
                           {"InSine", Ease::InSine},
                           {"OutSine", Ease::OutSine},
                           {"InOutSine", Ease::InOutSine},
                           {"InQuad", Ease::InQuad},
                           {"OutQuad", Ease::OutQuad},
                           {"InOutQuad", Ease::InOutQuad},
                           {"InCubic", Ease::InCubic},
                           {"OutCubic", Ease::OutCubic},
                           {"InOutCubic", Ease::InOutCubic},
                           {"InBack", Ease::InBack},
                           {"OutBack", Ease::OutBack},
                           {"InOutBack", Ease::InOutBack},
                           {"OutBounce", Ease::OutBounce}});
    r.template Enum<LoopType>({{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});
}

}  // namespace Platform
