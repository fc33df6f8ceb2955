// LangLuaCmpt: localisation settings for the Lua language manager, which applies them; the
// component announces itself when created and forwards its enable, disable and destroy.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/object/ScriptBehaviour.h"

// Holds one object's localisation settings and three callbacks but applies nothing itself: setters
// only store, and no text or image is reloaded by them. The id ties the component to its Lua
// counterpart, as it is the only thing passed on when the object is destroyed. The id counter is
// shared by all instances, while everything else belongs to the single component.
class LangLuaCmpt final : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("CurrentKey", &LangLuaCmpt::CurrentKey)
            .Field("CurrentParams", &LangLuaCmpt::CurrentParams)
            .Field("CurrentFont", &LangLuaCmpt::CurrentFont)
            .Field("UseNativeSize", &LangLuaCmpt::UseNativeSize)
            .Method("SetKey", &LangLuaCmpt::SetKey)
            .Method("GetKey", &LangLuaCmpt::GetKey)
            .Method("SetFont", &LangLuaCmpt::SetFont)
            .Method("GetFont", &LangLuaCmpt::GetFont)
            .Method("SetUseNativeSize", &LangLuaCmpt::SetUseNativeSize)
            .Method("IsUseNativeSize", &LangLuaCmpt::IsUseNativeSize)
            .Method("SetId", &LangLuaCmpt::SetId)
            .Method("GetId", &LangLuaCmpt::GetId)
            .Method("SetParams", &LangLuaCmpt::SetParams)
            .Method("GetParams", &LangLuaCmpt::GetParams)
            .Method("SetMakeId", &LangLuaCmpt::SetMakeId)
            .Method("SetFuncOnEnable", &LangLuaCmpt::SetFuncOnEnable)
            .Method("SetFuncOnDisable", &LangLuaCmpt::SetFuncOnDisable)
            .Method("SetFuncOnDestroy", &LangLuaCmpt::SetFuncOnDestroy);
    }

    std::string CurrentKey;
    // A parameter must not contain ";": {"a;b"} is joined to "a;b" by GetParams, and SetParams
    // would split that into two.
    std::vector<std::string> CurrentParams;
    std::string CurrentFont = "Font1";
    bool UseNativeSize = false;
    // Empty until set. A value present before Awake suppresses both the numbering and the
    // announcement to Lua.
    std::string Id;

    void SetKey(const std::string& key) { CurrentKey = key; }
    const std::string& GetKey() const { return CurrentKey; }
    void SetFont(const std::string& font) { CurrentFont = font; }
    const std::string& GetFont() const { return CurrentFont; }
    void SetUseNativeSize(bool value) { UseNativeSize = value; }
    bool IsUseNativeSize() const { return UseNativeSize; }
    // Does not check for duplicates or move the counter, so a number chosen here can later be
    // handed out by SetMakeId as well.
    void SetId(const std::string& id) { Id = id; }
    const std::string& GetId() const { return Id; }
    // Null or empty clears the parameters; otherwise the text split at every ";" (empty pieces
    // kept).
    void SetParams(const std::optional<std::string>& params);
    // Null without parameters; otherwise joined with ";".
    std::optional<std::string> GetParams() const;
    // The next number of the run, from 1.
    void SetMakeId();
    // Replaces the earlier callback; an empty function stops the forwarding. Setting it does not
    // call it, even when the component is already enabled.
    void SetFuncOnEnable(std::function<void()> fn) { FuncOnEnable = std::move(fn); }
    void SetFuncOnDisable(std::function<void()> fn) { FuncOnDisable = std::move(fn); }
    // Receives the id held at the moment of destruction, not the one held when the callback was
    // set.
    void SetFuncOnDestroy(std::function<void(const std::string&)> fn) { FuncOnDestroy = std::move(fn); }

    // After this the next SetMakeId gives "1" again; components that already have ids keep them.
    static void ResetIdIndex() { s_IdIndex = 0; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::function<void()> FuncOnEnable;
    std::function<void()> FuncOnDisable;
    std::function<void(const std::string&)> FuncOnDestroy;
    static inline int s_IdIndex = 0;
};
