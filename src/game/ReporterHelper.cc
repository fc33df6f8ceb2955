// ReporterHelper: the notch offset for the on-screen log viewer, computed once.
#include "kestrel/game/ReporterHelper.h"

#include <cmath>
#include <limits>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/game/GameUtility.h"

int ReporterHelper::SafeAreaOffsetY = -1;

namespace
{

// The safe area's y as whole pixels; a value no screen has counts as 0.
int WholePixels(float y)
{
    if (!std::isfinite(y) || y < static_cast<float>(std::numeric_limits<int>::min()) ||
        y >= static_cast<float>(std::numeric_limits<int>::max()))
    {
        return 0;
    }
    return static_cast<int>(y);
}

int Offset()
{
    if (ReporterHelper::SafeAreaOffsetY == -1)
    {
        const int y = WholePixels(::Engine::Screen::safeArea().y);
        const bool notched =
            ::Engine::Application::platformName() == "Android" && GameUtility::GetAndroidHasNotch();
        ReporterHelper::SafeAreaOffsetY = notched && y == 0 ? 80 : y;
    }
    return ReporterHelper::SafeAreaOffsetY;
}

}  // namespace

int ReporterHelper::GetScreenOffsetY()
{
    const int offset = Offset();
    return offset > 0 ? offset : 0;
}

int ReporterHelper::GetScreenHeight()
{
    const int offset = Offset();
    return offset > 0 ? ::Engine::Screen::height() - offset : ::Engine::Screen::height();
}
