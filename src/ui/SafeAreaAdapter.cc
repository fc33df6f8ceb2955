// SafeAreaAdapter: the notch query and the one move.
#include "ui/SafeAreaAdapter.h"

#include <exception>

#include "engine/device/Screen.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "shell/NotchScreenHelper.h"

namespace
{

bool HasNotch(const std::string& objectName)
{
    try
    {
        return NotchScreenHelper::GetAndroidHasNotch();
    }
    catch (const std::exception& e)
    {
        ::Engine::Debug::LogWarning("SafeAreaAdapter on '" + objectName +
                                    "': the notch query failed, counted as no notch: " + e.what());
        return false;
    }
}

}  // namespace

void SafeAreaAdapter::Awake()
{
    auto* rect = dynamic_cast<::Engine::RectTransform*>(transform());
    if (rect == nullptr || !HasNotch(gameObject()->name()))
    {
        return;
    }
    ::Engine::Vector2 position = rect->anchoredPosition();
    const float inset = ::Engine::Screen::safeArea().y;
    position.y -= inset != 0 ? inset : DefaultNotchHeight;
    rect->SetAnchoredPosition(position);
}
