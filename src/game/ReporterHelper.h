// ReporterHelper: where the on-screen log viewer puts its tool bar and list so a notch never
// covers them.
#pragma once

// The offset is computed once, on first use, from the screen's safe area: on a notched Android
// device 80 pixels when the safe area starts at y 0 (else that y), elsewhere the safe area's y.
class ReporterHelper
{
public:
    ReporterHelper() = delete;

    // -1 until computed.
    static int SafeAreaOffsetY;

    // The offset when positive, else 0.
    static int GetScreenOffsetY();
    // The screen height less a positive offset.
    static int GetScreenHeight();
};
