// SafeAreaAdapter: the notch query and the one move.
#include "kestrel/ui/SafeAreaAdapter.h"

#include <exception>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/shell/NotchScreenHelper.h"

namespace
{

// Lowers a rect once, at creation, when the Android notch query answers yes. A query that throws a
// standard exception is logged and answers no, so creation goes on and the rect keeps its place.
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
    // An inset of 34 takes an anchored y of 10 to -24; with an inset of 0 the fallback takes it to
    // -70.
    position.y -= inset != 0 ? inset : DefaultNotchHeight;
    rect->SetAnchoredPosition(position);
}
