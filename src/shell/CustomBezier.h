// CustomBezier: a Bezier curve of any degree over a list of 3D control points, in Bernstein form;
// the Bezier moves walk its unit curve from (0,0,0) to (1,1,1).
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"

// Shared with the car scene's Bezier helpers; it sits here because the shell's moves use it.
class CustomBezier
{
public:
    // Starts with the control points (0,0,0) and (1,1,1).
    CustomBezier();

    // Inserts a control point just before the last one.
    void addCtrlPoint(Engine::Vector3 ctrlPoint);
    // The curve's point at t, clamped to 0..1 (NaN counts as 0): t = 0 gives the first control
    // point and t = 1 the last.
    Engine::Vector3 getInterpolatePos(float t) const;

    // n over i, multiplied out step by step so no factorial is formed; 0 outside 0 <= i <= n.
    static float getKanbudong(int n, int i);
    // n! (1 for n of 0 or less); past 34! a float holds only infinity.
    static float getJieCheng(int n);

    std::vector<Engine::Vector3> m_ctrl;
};
