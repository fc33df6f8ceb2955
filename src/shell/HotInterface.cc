// HotInterface: the lookups, and the clip array scripts receive.
#include "kestrel/shell/HotInterface.h"

#include <memory>

#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/BoundCall.h"
#include "kestrel/shell/LuaHelperCollections.h"

// The clip lookups all go through here, so a null from this method becomes nullopt in
// GetAnimatorClips and null in GetAnimatorRunClip.
Engine::RuntimeAnimatorController* HotInterface::GetAnimator(Engine::GameObject* obj) const
{
    if (obj == nullptr)
    {
        return nullptr;
    }
    Engine::Animator* animator = obj->GetComponent<Engine::Animator>();
    return animator != nullptr ? animator->runtimeAnimatorController() : nullptr;
}

std::optional<std::vector<Engine::AnimationClip*>> HotInterface::GetAnimatorClips(
    Engine::GameObject* obj) const
{
    Engine::RuntimeAnimatorController* controller = GetAnimator(obj);
    if (controller == nullptr)
    {
        return std::nullopt;
    }
    // A controller without clips gives an empty vector, not nullopt. GetAnimatorRunClip relies on
    // that difference to tell "no controller" from "no clips".
    return controller->animationClips();
}

Engine::AnimationClip* HotInterface::GetAnimatorRunClip(Engine::GameObject* obj) const
{
    auto clips = GetAnimatorClips(obj);
    if (!clips)
    {
        return nullptr;
    }
    // front() on an empty vector is undefined, so this test must come before it.
    if (clips->empty())
    {
        throw VEX::Kestrel::Core::IndexOutOfRangeException();
    }
    return clips->front();
}

// Stricter than the object form, which answers null for a missing object. Past the check, the
// transform's object takes the same route as a direct call.
Engine::AnimationClip* HotInterface::GetAnimatorRunClip(Engine::Transform* trans) const
{
    if (trans == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    return GetAnimatorRunClip(trans->gameObject());
}

int HotInterface::LuaGetAnimatorClips(lua_State* L)
{
    const HotInterface& self = Script::LuaConvert<HotInterface>::Get(L, 1);
    auto clips = self.GetAnimatorClips(Script::LuaConvert<Engine::GameObject*>::Get(L, 2));
    // Stays null when there is no controller, while a controller without clips still gives scripts
    // an array, of length 0.
    std::shared_ptr<KTOV_Lumen::Slot::ScriptArray> array;
    if (clips)
    {
        // The element class comes from the clip type, not from an element, so an empty array is
        // typed too.
        const Script::ClassInfo* cls = Script::Convert::ClassOf<Engine::AnimationClip>(L);
        array = std::make_shared<KTOV_Lumen::Slot::ScriptArray>(Script::ScriptType::OfClass(L, cls),
                                                                static_cast<int>(clips->size()));
        for (size_t i = 0; i < clips->size(); ++i)
        {
            // The any holds a plain AnimationClip pointer; the clip itself is not copied.
            array->Set(static_cast<int>(i), std::any((*clips)[i]));
        }
    }
    return Script::Detail::PushResult<std::shared_ptr<KTOV_Lumen::Slot::ScriptArray>>(L, array);
}

int HotInterface::LuaGetAnimatorRunClip(lua_State* L)
{
    const HotInterface& self = Script::LuaConvert<HotInterface>::Get(L, 1);
    // A transform argument takes the transform's form; nil and scene objects the object's.
    Engine::Object* arg = Script::LuaConvert<Engine::Object*>::Get(L, 2);
    Engine::AnimationClip* clip = nullptr;
    // A dynamic_cast of null gives null, so nil falls to the else branch. An object that is
    // neither a transform nor a game object becomes null there as well, and the result is a null
    // clip instead of an error.
    if (auto* trans = dynamic_cast<Engine::Transform*>(arg))
    {
        clip = self.GetAnimatorRunClip(trans);
    }
    else
    {
        clip = self.GetAnimatorRunClip(dynamic_cast<Engine::GameObject*>(arg));
    }
    // The push runs as a protected step, so a failure arrives as a status other than LUA_OK. In
    // that case kRaiseTop is returned in place of the result count 1.
    auto step = [clip](lua_State* L) noexcept -> int
    {
        Script::LuaConvert<Engine::AnimationClip*>::Push(L, clip);
        return 1;
    };
    return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 1 : Script::Boundary::kRaiseTop;
}
