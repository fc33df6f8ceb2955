// PlayAniamtorTrack: a timeline track bound to an animator whose clips each play a named state
// once, with its mixer, clip asset and clip behaviour.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/AnimationClip.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/platform/PlayableBehaviour.h"
#include "kestrel/platform/TrackAsset.h"

// A clip's playable: plays animationName from its start and shows that pose at once, the first
// time it plays or is processed with an animator; again only after its playable is made anew.
class PlayAnimatorClipBehaviour : public Platform::PlayableBehaviour
{
public:
    std::string animationName;
    Engine::Ref<Engine::Animator> animator;
    bool m_Palying = false;
    Engine::Ref<Engine::AnimationClip> clip;

    void OnPlayableCreate() override { m_Palying = false; }
    void OnPlayableDestroy() override { m_Palying = false; }
    void OnBehaviourPlay() override { PlayOnce(); }
    void ProcessFrame(Engine::Object*) override { PlayOnce(); }

private:
    void PlayOnce();
};

class PlayAniamtorTrack;

// The track's mixer: hands the bound animator to its clips the first time it finds one.
class PlayAniamtorTrackBehaviour : public Platform::PlayableBehaviour
{
public:
    std::vector<PlayAnimatorClipBehaviour*> clips;
    Engine::Ref<Engine::Animator> m_Animator;
    // The track that made it, told when the mixer goes.
    Engine::Ref<PlayAniamtorTrack> track;

    void ProcessFrame(Engine::Object* playerData) override;
    void OnPlayableDestroy() override;
};

// The clip asset; m_Target and clip are carried for the scenes, not read. No blending or
// extrapolation.
class PlayAnimatorClip : public Platform::ClipPlayableAsset
{
public:
    Engine::Ref<Engine::Animator> m_Target;
    std::string animationName = "Take 001";
    Engine::Ref<Engine::AnimationClip> clip;

    std::unique_ptr<Platform::PlayableBehaviour> CreatePlayable(Engine::GameObject* owner) override;
};

class PlayAniamtorTrack : public Platform::TrackAsset
{
public:
    using TrackAsset::TrackAsset;

    // The mixer of the graph built last, null once that graph is destroyed.
    PlayAniamtorTrackBehaviour* m_Behaviour = nullptr;
    std::vector<PlayAnimatorClipBehaviour*> m_Clips;

    std::unique_ptr<Platform::PlayableBehaviour> CreateTrackMixer(
        Engine::GameObject* owner, const std::vector<Platform::PlayableBehaviour*>& inputs) override;
};
