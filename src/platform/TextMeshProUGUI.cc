// TextMeshProUGUI: the destructor, out of line.
#include "platform/TextMeshProUGUI.h"

namespace Platform
{

TextMeshProUGUI::~TextMeshProUGUI() = default;

}  // namespace Platform
