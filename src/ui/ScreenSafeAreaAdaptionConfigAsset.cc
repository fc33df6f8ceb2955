// ScreenSafeAreaAdaptionConfigAsset: the name map.
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"

#include "kestrel/framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

// Indexes m_Configs by name into a map of copies, once: while the map exists, later changes to the
// list do not reach it.
void ScreenSafeAreaAdaptionConfigAsset::BuildConfigs()
{
    if (Configs)
    {
        return;
    }
    Configs.emplace();
    for (const ScreenSafeAreaAdaptionConfig& config : m_Configs)
    {
        // emplace leaves an existing key as it is and returns false in second, which reveals the
        // repeat.
        if (!Configs->emplace(config.Name, config).second)
        {
            throw VEX::Kestrel::Core::InvalidOperationException("Config with name " + config.Name +
                                                                " already added.");
        }
    }
}

}  // namespace KTOV_Lumen::Slot
