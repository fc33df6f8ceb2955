// TextMeshProUGUI: the destructor, out of line.
#include "kestrel/platform/TextMeshProUGUI.h"

namespace Platform
{

TextMeshProUGUI::~TextMeshProUGUI() = default;

}  // namespace Platform
