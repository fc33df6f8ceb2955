// PlayAniamtorTrack: the clips' one play per playable and the mixer's animator hand-over.
#include "kestrel/ui/PlayAniamtorTrack.h"

// Starts a named animator state once per clip playable. The track builds a mixer holding raw
// pointers to its clip behaviours, and the mixer's first frame with an animator passes that
// animator to each of them. Until then PlayOnce returns without setting m_Palying, so a later play
// or frame can still start the state.
void PlayAnimatorClipBehaviour::PlayOnce()
{
    if (m_Palying || !animator)
    {
        return;
    }
    animator->Play(animationName, 0, 0);
    animator->Update(0);
    m_Palying = true;
}

void PlayAniamtorTrackBehaviour::ProcessFrame(Engine::Object* playerData)
{
    if (m_Animator)
    {
        return;
    }
    auto* bound = dynamic_cast<Engine::Animator*>(playerData);
    if (bound == nullptr)
    {
        return;
    }
    m_Animator = bound;
    for (PlayAnimatorClipBehaviour* each : clips)
    {
        each->animator = bound;
    }
}

void PlayAniamtorTrackBehaviour::OnPlayableDestroy()
{
    m_Animator = nullptr;
    clips.clear();
    // A newer mixer may already have taken this one's place in the track, so the pointer is
    // cleared only while it still names this mixer.
    if (track && track->m_Behaviour == this)
    {
        track->m_Behaviour = nullptr;
    }
}

std::unique_ptr<Platform::PlayableBehaviour> PlayAnimatorClip::CreatePlayable(Engine::GameObject*)
{
    auto behaviour = std::make_unique<PlayAnimatorClipBehaviour>();
    behaviour->animationName = animationName;
    behaviour->clip = clip.Get();
    return behaviour;
}

std::unique_ptr<Platform::PlayableBehaviour> PlayAniamtorTrack::CreateTrackMixer(
    Engine::GameObject*, const std::vector<Platform::PlayableBehaviour*>& inputs)
{
    auto mixer = std::make_unique<PlayAniamtorTrackBehaviour>();
    for (Platform::PlayableBehaviour* input : inputs)
    {
        if (auto* each = dynamic_cast<PlayAnimatorClipBehaviour*>(input))
        {
            mixer->clips.push_back(each);
        }
    }
    mixer->track = this;
    m_Behaviour = mixer.get();
    return mixer;
}
