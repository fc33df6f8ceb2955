// CustomBezier: the Bernstein sum in single precision, term by term as the curve is defined; the
// binomial coefficient is built in double precision by the multiplicative formula, exact for every
// curve small enough to matter; past the float range a term is formed from logarithms instead.
#include "kestrel/shell/CustomBezier.h"

#include <cmath>
#include <limits>

namespace
{

// log(n over i), summed step by step as the coefficient is multiplied out.
double LogBinomial(int n, int i)
{
    const int k = i < n - i ? i : n - i;
    double sum = 0;
    for (int j = 1; j <= k; ++j)
    {
        sum += std::log(static_cast<double>(n - k + j) / static_cast<double>(j));
    }
    return sum;
}

// log(x^k) with 0^0 = 1.
double LogPower(double x, int k)
{
    return k == 0 ? 0.0 : static_cast<double>(k) * std::log(x);
}

}  // namespace

CustomBezier::CustomBezier() : m_ctrl{Engine::Vector3::zero(), Engine::Vector3::one()} {}

void CustomBezier::addCtrlPoint(Engine::Vector3 ctrlPoint)
{
    m_ctrl.insert(m_ctrl.end() - 1, ctrlPoint);
}

Engine::Vector3 CustomBezier::getInterpolatePos(float t) const
{
    if (m_ctrl.empty())
    {
        return Engine::Vector3::zero();
    }
    t = std::isnan(t) ? 0.0f : (t < 0 ? 0.0f : (t > 1 ? 1.0f : t));
    const int n = static_cast<int>(m_ctrl.size()) - 1;
    Engine::Vector3 pos;
    for (int i = 0; i <= n; ++i)
    {
        const float coefficient = getKanbudong(n, i);
        float weight;
        if (std::isfinite(coefficient))
        {
            // std::pow(0, 0) is 1, so the ends land on the first and the last point.
            weight = coefficient * std::pow(1.0f - t, static_cast<float>(n - i)) *
                     std::pow(t, static_cast<float>(i));
        }
        else
        {
            // Past the float range the coefficient is only meaningful beside its tiny powers.
            weight =
                static_cast<float>(std::exp(LogBinomial(n, i) + LogPower(1.0 - t, n - i) + LogPower(t, i)));
        }
        pos += m_ctrl[static_cast<size_t>(i)] * weight;
    }
    return pos;
}

float CustomBezier::getKanbudong(int n, int i)
{
    if (i < 0 || i > n)
    {
        return 0;
    }
    const int k = i < n - i ? i : n - i;
    double c = 1;
    for (int j = 1; j <= k; ++j)
    {
        c = c * static_cast<double>(n - k + j) / static_cast<double>(j);
    }
    return static_cast<float>(c);
}

float CustomBezier::getJieCheng(int n)
{
    float f = 1;
    for (int j = 2; j <= n && std::isfinite(f); ++j)
    {
        f *= static_cast<float>(j);
    }
    return f;
}
