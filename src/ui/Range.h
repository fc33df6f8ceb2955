// Range: a closed interval of floats that scene settings limit values with.
#pragma once

struct Range
{
    template <class D>
    static void Describe(D& d)
    {
        d.template Constructor<float, float>();
        d.Field("min", &Range::min).Field("max", &Range::max);
    }

    Range() = default;
    Range(float min, float max) : min(min), max(max) {}

    float min = 0;
    float max = 0;
};
