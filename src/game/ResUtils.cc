// ResUtils: one dictionary for the run.
#include "kestrel/game/ResUtils.h"

// Built on first use; both GetResource forms share this one dictionary.
ResUtils::Dictionary& ResUtils::ResDict()
{
    static Dictionary s_ResDict;
    return s_ResDict;
}

::Engine::Object* ResUtils::GetResource(const std::string& name, std::type_index resType)
{
    Dictionary& dict = ResDict();
    // The key is the path alone, so a hit ignores resType, and a remembered miss returns null
    // without loading again.
    if (auto it = dict.find(name); it != dict.end())
    {
        return it->second.Get();
    }
    ::Engine::Object* loaded = ::Engine::Resources::Load(name, resType);
    dict.emplace(name, ::Engine::Ref<::Engine::Object>(loaded));
    return loaded;
}
