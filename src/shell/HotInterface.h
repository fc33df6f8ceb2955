// HotInterface: a component scripts place to reach an object's animator controller and clips.
#pragma once

#include <lua.hpp>

#include <optional>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/AnimationClip.h"

class HotInterface : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Method("GetAnimator", &HotInterface::GetAnimator)
            .MethodVarargs("GetAnimatorClips", &LuaGetAnimatorClips)
            .MethodVarargs("GetAnimatorRunClip", &LuaGetAnimatorRunClip);
    }

    // Null for a missing object, an object without an animator or an animator without a
    // controller.
    Engine::RuntimeAnimatorController* GetAnimator(Engine::GameObject* obj) const;
    // The controller's clips; nullopt when GetAnimator gives null.
    std::optional<std::vector<Engine::AnimationClip*>> GetAnimatorClips(Engine::GameObject* obj) const;
    // The first clip; null when GetAnimator gives null. IndexOutOfRangeException for a
    // controller without clips.
    Engine::AnimationClip* GetAnimatorRunClip(Engine::GameObject* obj) const;
    // NullReferenceException for a missing transform.
    Engine::AnimationClip* GetAnimatorRunClip(Engine::Transform* trans) const;

private:
    static int LuaGetAnimatorClips(lua_State* L);
    static int LuaGetAnimatorRunClip(lua_State* L);
};
