// PlatformTypes: the platform stand-ins' registration entry: their components and the classes
// scripts reach.
#pragma once

#include "kestrel/platform/BezierPoint.h"
#include "kestrel/platform/BezierSpline.h"
#include "kestrel/platform/BezierWalkerWithTime.h"
#include "kestrel/platform/Bloom.h"
#include "kestrel/platform/PostProcessVolume.h"
#include "kestrel/platform/Sequence.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/platform/TMP_FontAsset.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "kestrel/platform/TimelineAsset.h"
#include "kestrel/platform/Tween.h"
#include "kestrel/platform/TweenManager.h"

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
    r.template Enum<Bezier::TravelMode>({{"Once", Bezier::TravelMode::Once},
                                         {"Loop", Bezier::TravelMode::Loop},
                                         {"PingPong", Bezier::TravelMode::PingPong}});
    r.template Component<Bezier::BezierPoint>("Platform.Bezier.BezierPoint");
    r.template Component<Bezier::BezierSpline>("Platform.Bezier.BezierSpline");
    r.template Component<Bezier::BezierWalkerWithTime>("Platform.Bezier.BezierWalkerWithTime");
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
