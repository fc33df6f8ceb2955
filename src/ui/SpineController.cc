// SpineController: the checked play with its event hook, and the graphic's small setters.
#include "kestrel/ui/SpineController.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/SkeletonGraphic.h"

namespace KTOV_Lumen::Slot
{

using Platform::Spine::SkeletonData;
using Platform::Spine::SkeletonGraphic;
using Platform::Spine::TrackEntry;

namespace
{

// Gives words for the error text, where std::to_string on a bool would print 1 or 0.
const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

}  // namespace

// The lookup covers only this object. A null result is kept without complaint here, because the
// methods that use the graphic test it first.
void SpineController::Awake()
{
    m_SkeletonGraphic = GetComponent<SkeletonGraphic>();
}

// Emptying the map also silences hooks still attached to a track entry, since they look their
// callback up here.
void SpineController::OnDestroy()
{
    animationEventMap.clear();
    m_SkeletonGraphic = nullptr;
}

// The checks run from the outside in: name and graphic, then animation state, then the animation
// itself. Each failure returns before track 0 is touched, so whatever was playing goes on. The
// result is the length of one pass, even with loop set, and leaves timeScale out of account.
float SpineController::Play(const std::optional<std::string>& aniName, bool loop)
{
    SkeletonGraphic* graphic = m_SkeletonGraphic.Get();
    const std::string& objectName = gameObject()->name();
    if (!aniName || graphic == nullptr)
    {
        // Either the name or the graphic may be the missing one, so each part of the message copes
        // with its own absence.
        const std::string graphicText =
            graphic ? graphic->name() + " (" + ::Engine::TypeRegistry::NameOf(*graphic) + ")" : std::string();
        ::Engine::Debug::LogError("SpineController.Play: SceneObject:" + objectName + ", spineGraphic:" +
                                  graphicText + ", aniName:" + (aniName ? *aniName : std::string()) +
                                  ", activeInHierarchy:" + TrueFalse(gameObject()->activeInHierarchy()) +
                                  ", enabled:" + (graphic ? TrueFalse(graphic->enabled()) : "null"));
        return -1;
    }
    if (graphic->AnimationState() == nullptr)
    {
        ::Engine::Debug::LogError(objectName + "'s spineGraphic lost SkeletonData！");
        return -1;
    }
    if (!graphic->AnimationState()->Data().FindAnimation(*aniName))
    {
        ::Engine::Debug::LogError("SceneObject:" + objectName + ",animation " + *aniName + "  is missing!");
        return -1;
    }
    TrackEntry* entry = graphic->AnimationState()->SetAnimation(0, *aniName, loop);
    // The hook is attached only if the name is mapped at this moment. A callback added for the
    // first time after Play hears nothing until the animation is played again.
    if (animationEventMap.count(*aniName) != 0)
    {
        // Looks the callback up when the event comes, so a replaced callback gets the events.
        ::Engine::Ref<SpineController> self(this);
        // The handler belongs to the track entry, so it holds a Ref instead of a bare this and
        // gives up once the component is gone.
        entry->AddEvent(TrackEntry::EventHandler::FromCallable(
            [self](TrackEntry* track, const SkeletonData::Event& e)
            {
                SpineController* controller = self.Get();
                if (controller == nullptr)
                {
                    return;
                }
                const auto it = controller->animationEventMap.find(track->Animation().name);
                // The entry may have been removed since Play, or may hold an empty function, which
                // would throw std::bad_function_call if called.
                if (it != controller->animationEventMap.end() && it->second)
                {
                    it->second(e.name, e.floatValue);
                }
            }));
    }
    return entry->Animation().duration;
}

// emplace leaves an existing entry alone, so replacing a callback takes RemoveEventByAniName
// first.
void SpineController::AddEventByAniName(const std::string& animationName, AnimationEvent evnet)
{
    if (!animationEventMap.emplace(animationName, std::move(evnet)).second)
    {
        throw VEX::Kestrel::Core::ArgumentException(
            "An item with the same key has already been added. Key: " + animationName, "key");
    }
}

// An unknown name is ignored. For an animation already playing the events stop at once, because
// its hook no longer finds an entry.
void SpineController::RemoveEventByAniName(const std::string& animationName)
{
    animationEventMap.erase(animationName);
}

void SpineController::RemoveAllEvent()
{
    animationEventMap.clear();
}

void SpineController::SetSkin(const std::string& skins)
{
    SkeletonGraphic* graphic = m_SkeletonGraphic.Get();
    if (graphic == nullptr || graphic->Skeleton() == nullptr)
    {
        return;
    }
    graphic->Skeleton()->SetSkin(skins);
    // Slots keep the attachments they already show when the skin changes; going back to the setup
    // pose makes them take those of the new skin.
    graphic->Skeleton()->SetSlotsToSetupPose();
}

void SpineController::SetColor(const ::Engine::Color& color)
{
    if (SkeletonGraphic* graphic = m_SkeletonGraphic.Get())
    {
        graphic->SetColor(color);
    }
}

void SpineController::SetTimeScale(float scale)
{
    if (SkeletonGraphic* graphic = m_SkeletonGraphic.Get())
    {
        graphic->timeScale = scale;
    }
}

void SpineController::SetSpineActive(bool active)
{
    if (SkeletonGraphic* graphic = m_SkeletonGraphic.Get())
    {
        graphic->SetEnabled(active);
    }
}

void SpineController::SetAttachment(const std::string& slotName, const std::string& attachName)
{
    SkeletonGraphic* graphic = m_SkeletonGraphic.Get();
    if (graphic != nullptr && graphic->Skeleton() != nullptr)
    {
        graphic->Skeleton()->SetAttachment(slotName, attachName);
    }
}

void SpineController::ResetAnimationPose()
{
    if (SkeletonGraphic* graphic = m_SkeletonGraphic.Get())
    {
        graphic->ResetAnimationPose();
    }
}

// Track 0 is the one Play uses. Clearing it stops the animation but leaves the skeleton in its
// current pose; ResetAnimationPose is a separate call.
void SpineController::ClearAnimationTrack()
{
    SkeletonGraphic* graphic = m_SkeletonGraphic.Get();
    if (graphic != nullptr && graphic->AnimationState() != nullptr)
    {
        graphic->AnimationState()->ClearTrack(0);
    }
}

}  // namespace KTOV_Lumen::Slot
