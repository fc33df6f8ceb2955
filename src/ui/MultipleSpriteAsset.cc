// MultipleSpriteAsset: the lookup choice, the map and the checked index.
#include "kestrel/ui/MultipleSpriteAsset.h"

#include <set>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

// Serves sprites by position straight from m_Sprites and by name through a member function
// pointer. OnEnable picks that function once, and only when there are sprites; a second call
// changes nothing. The linear search reads m_Sprites itself, while the map is a derived copy that
// must be rebuilt whenever the list is replaced.
void MultipleSpriteAsset::OnEnable()
{
    if (m_GetSpriteDelegate != nullptr || m_Sprites.empty())
    {
        return;
    }
    // 16 sprites still use the linear search; 17 get the map.
    if (m_Sprites.size() <= kLinearSearchLimit)
    {
        m_GetSpriteDelegate = &MultipleSpriteAsset::GetSprite_Simple;
        return;
    }
    BuildDict();
    m_GetSpriteDelegate = &MultipleSpriteAsset::FromDict;
}

void MultipleSpriteAsset::BuildDict()
{
    // Names from an earlier list must not survive a rebuild.
    m_SpriteDict.clear();
    for (const auto& sprite : m_Sprites)
    {
        if (!sprite)
        {
            continue;
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeat is
        // noticed.
        if (!m_SpriteDict.emplace(sprite->name(), sprite).second)
        {
            ::Engine::Debug::LogWarning("Name '" + sprite->name() + "' has been added twice.");
        }
    }
}

void MultipleSpriteAsset::SetSprites(const std::vector<::Engine::Sprite*>& sprites)
{
    m_Sprites.assign(sprites.begin(), sprites.end());
    // The choice of lookup is not made again here: a map in use stays in use even if the new list
    // is short.
    if (m_GetSpriteDelegate == &MultipleSpriteAsset::FromDict)
    {
        BuildDict();
    }
}

std::vector<::Engine::Sprite*> MultipleSpriteAsset::GetSprites() const
{
    std::vector<::Engine::Sprite*> sprites;
    GetSprites(sprites);
    return sprites;
}

// Empty references are appended as null, so in a list that starts empty the positions match those
// of GetSprite(int).
void MultipleSpriteAsset::GetSprites(std::vector<::Engine::Sprite*>& list) const
{
    for (const auto& sprite : m_Sprites)
    {
        list.push_back(sprite.Get());
    }
}

::Engine::Sprite* MultipleSpriteAsset::GetSprite(int index) const
{
    // With 3 sprites the valid indices are 0 to 2. An entry in range can still be an empty
    // reference.
    if (index < 0 || static_cast<size_t>(index) >= m_Sprites.size())
    {
        throw VEX::Kestrel::Core::IndexOutOfRangeException();
    }
    return m_Sprites[static_cast<size_t>(index)].Get();
}

::Engine::Sprite* MultipleSpriteAsset::GetSprite(const std::string& spriteName) const
{
    return m_GetSpriteDelegate != nullptr ? (this->*m_GetSpriteDelegate)(spriteName) : nullptr;
}

::Engine::Sprite* MultipleSpriteAsset::GetSprite_Simple(const std::string& spriteName) const
{
    for (const auto& sprite : m_Sprites)
    {
        if (sprite && sprite->name() == spriteName)
        {
            return sprite.Get();
        }
    }
    return nullptr;
}

::Engine::Sprite* MultipleSpriteAsset::FromDict(const std::string& spriteName) const
{
    auto found = m_SpriteDict.find(spriteName);
    return found != m_SpriteDict.end() ? found->second.Get() : nullptr;
}

// Collects names in a set of its own, so the check works with either lookup and needs no map.
// Empty references are passed over.
void MultipleSpriteAsset::CheckSpriteNamesOrThrow() const
{
    std::set<std::string> seen;
    for (const auto& sprite : m_Sprites)
    {
        if (sprite && !seen.insert(sprite->name()).second)
        {
            throw VEX::Kestrel::Core::InvalidOperationException("Name '" + sprite->name() +
                                                                "' has been added twice.");
        }
    }
}

}  // namespace KTOV_Lumen::Slot
