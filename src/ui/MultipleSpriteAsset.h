// MultipleSpriteAsset: a data asset holding a set of sprites, looked up by index or by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/script/LuaValue.h"

namespace KTOV_Lumen::Slot
{

// A data asset of type "MultipleSpriteAsset" (JSON field m_Sprites). When it is loaded with
// sprites, the name lookup is chosen once: a linear search for up to 16 sprites, a map for
// more. A name repeated in the map keeps its first sprite, with a warning. Main thread only.
class MultipleSpriteAsset : public ::Engine::ScriptableObject
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptableObject>();
        d.Field("m_Sprites", &MultipleSpriteAsset::m_Sprites)
            .Method(
                "GetSprite",
                +[](const MultipleSpriteAsset& a, const Script::LuaValue& key) -> ::Engine::Sprite*
                {
                    if (key.Type() == LUA_TNUMBER)
                    {
                        return a.GetSprite(key.As<int>());
                    }
                    return a.GetSprite(key.As<std::string>());
                })
            .Method("GetSprite_Simple", &MultipleSpriteAsset::GetSprite_Simple)
            .Method("CheckSpriteNamesOrThrow", &MultipleSpriteAsset::CheckSpriteNamesOrThrow)
            .Property(
                "Count", +[](const MultipleSpriteAsset& a) { return static_cast<int>(a.m_Sprites.size()); });
    }

    static constexpr size_t kLinearSearchLimit = 16;

    // Replaces the sprites with a copy of the list; a map in use is built anew from them.
    void SetSprites(const std::vector<::Engine::Sprite*>& sprites);
    std::vector<::Engine::Sprite*> GetSprites() const;
    // Appends the sprites to the list.
    void GetSprites(std::vector<::Engine::Sprite*>& list) const;
    // Throws IndexOutOfRangeException outside the sprites.
    ::Engine::Sprite* GetSprite(int index) const;
    // The chosen lookup; null when none is chosen or the name is missing.
    ::Engine::Sprite* GetSprite(const std::string& spriteName) const;
    // The first sprite of that name, or null.
    ::Engine::Sprite* GetSprite_Simple(const std::string& spriteName) const;
    // Throws InvalidOperationException "Name '<name>' has been added twice." at the first repeat.
    void CheckSpriteNamesOrThrow() const;

    std::vector<::Engine::Ref<::Engine::Sprite>> m_Sprites;
    std::map<std::string, ::Engine::Ref<::Engine::Sprite>> m_SpriteDict;
    ::Engine::Sprite* (MultipleSpriteAsset::*m_GetSpriteDelegate)(const std::string&) const = nullptr;

protected:
    void OnEnable() override;

private:
    ::Engine::Sprite* FromDict(const std::string& spriteName) const;
    void BuildDict();
};

}  // namespace KTOV_Lumen::Slot
