// UIScrollList: the Lua bridge over the scroll view's own value-changed event.
#include "kestrel/ui/UIScrollList.h"

namespace KTOV_Lumen::Slot
{

std::shared_ptr<ScrollEventForLua> UIScrollList::onValueChangedForLua()
{
    if (!m_OnValueChangedForLua)
    {
        m_OnValueChangedForLua = std::make_shared<ScrollEventForLua>(onValueChanged(), *this);
    }
    return m_OnValueChangedForLua;
}

}  // namespace KTOV_Lumen::Slot
