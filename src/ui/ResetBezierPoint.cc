// ResetBezierPoint: the two forms of Reset and Lua's choice between them.
#include "kestrel/ui/ResetBezierPoint.h"

#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/script/LuaValue.h"

namespace KTOV_Lumen::Slot
{

// The body lives in this source file, so only the describer types instantiated below can link;
// another one needs its own line there.
template <class D>
void ResetBezierPoint::Describe(D& d)
{
    using C = ResetBezierPoint;
    d.template Base<Engine::ScriptBehaviour>();
    d.Field("StartPoint", &C::StartPoint)
        .Field("EndPoint", &C::EndPoint)
        .Method(
            "Reset",
            +[](C& self, Script::LuaValue start, Script::LuaValue end)
            {
                // Both forms take two arguments, so the first one's kind picks the form.
                Engine::Transform* startTransform = nullptr;
                // Only the first argument's cast is guarded. If it fails, the position form runs;
                // a failed cast of either vector, or of the second transform after the try, leaves
                // this function as an exception instead of switching forms.
                try
                {
                    startTransform = start.As<Engine::Transform*>();
                }
                catch (const VEX::Kestrel::Core::InvalidCastException&)
                {
                    self.Reset(start.As<Engine::Vector3>(), end.As<Engine::Vector3>());
                    return;
                }
                self.Reset(startTransform, end.As<Engine::Transform*>());
            });
}

template void ResetBezierPoint::Describe(::Engine::ComponentTypeBuilder<ResetBezierPoint>&);
template void ResetBezierPoint::Describe(Script::LuaDescriber<ResetBezierPoint>&);

// Both Reset forms call this before their first write, so one missing point never leaves the other
// moved alone.
bool ResetBezierPoint::HasPoints() const
{
    if (!StartPoint || !EndPoint)
    {
        Engine::Debug::LogError("ResetBezierPoint [" + name() + "]: StartPoint and EndPoint must be set.");
        return false;
    }
    return true;
}

void ResetBezierPoint::Reset(Engine::Transform* start, Engine::Transform* end)
{
    // Arguments are checked before the points, so a call that lacks both logs just this error.
    if (start == nullptr || end == nullptr)
    {
        Engine::Debug::LogError("ResetBezierPoint [" + name() + "]: Reset needs a start and an end.");
        return;
    }
    if (!HasPoints())
    {
        return;
    }
    // StartPoint is finished first, so an EndPoint parented under it still ends at its own world
    // position and rotation.
    StartPoint->SetPosition(start->position());
    StartPoint->SetRotation(start->rotation());
    EndPoint->SetPosition(end->position());
    EndPoint->SetRotation(end->rotation());
}

// Positions are plain values with no null to check, so only the two points can stop this form.
void ResetBezierPoint::Reset(Engine::Vector3 startPosition, Engine::Vector3 endPosition)
{
    if (!HasPoints())
    {
        return;
    }
    StartPoint->SetPosition(startPosition);
    StartPoint->SetRotation(Engine::Quaternion::identity());
    EndPoint->SetPosition(endPosition);
    EndPoint->SetRotation(Engine::Quaternion::identity());
}

}  // namespace KTOV_Lumen::Slot
