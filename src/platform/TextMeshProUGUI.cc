// TextMeshProUGUI: its registration with the engine's component types.
#include "platform/TextMeshProUGUI.h"

#include "engine/object/TypeRegistry.h"

KESTREL_REGISTER_COMPONENT(Platform::TextMeshProUGUI, "Platform.TextMeshProUGUI")
{
    type.Field("m_text", &Platform::TextMeshProUGUI::m_text);
}

namespace Platform
{

TextMeshProUGUI::~TextMeshProUGUI() = default;

}  // namespace Platform
