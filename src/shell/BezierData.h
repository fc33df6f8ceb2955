// BezierData: the record of one Bezier move: its duration, its inner control points (fractions of
// the way from start to end per axis) and the scale it ends on.
#pragma once

#include <span>
#include <vector>

#include "kestrel/engine/math/Vector3.h"

// Shared with the car scene's Bezier helpers, like CustomBezier.
struct BezierData
{
    // An empty span stands for no list: the copy is then empty. finalScale is zero.
    BezierData(float time, std::span<const Engine::Vector3> points);
    BezierData(float time, Engine::Vector3 scale, std::span<const Engine::Vector3> points);

    // Whether the move scales too: some component of finalScale is above the smallest positive
    // float.
    bool IsCtrlScale() const;

    float duration;
    std::vector<Engine::Vector3> ctrlPoints;
    Engine::Vector3 finalScale;
};
