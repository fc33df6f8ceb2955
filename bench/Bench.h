// The benchmark runner: each benchmark measures its figure and a baseline's in the same process
// and run, the two taking turns run by run, and reports the medians, their ratio and the spread.
//
// A benchmark is a function registered under a name that returns a Result:
//
//     KESTREL_BENCHMARK("thing_op", [] {
//         auto [ours, peer] = KestrelBench::Alternate(15, [&] { OursOnce(); }, [&] { PeerOnce(); });
//         auto perOp = [](double seconds) { return seconds * 1e9 / kOps; };
//         return KestrelBench::Compare("ns/op", "peer_name", KestrelBench::Better::Lower,
//                                      KestrelBench::Map(ours, perOp), KestrelBench::Map(peer, perOp));
//     });
//
// Alternate runs its sides in turns (the side that starts rotates), each once untimed first to
// warm up, and gives the seconds of every timed run per side. A side returns nothing (its call
// is timed) or the seconds it measured itself (to leave its setup out). Compare takes one figure
// per run per side and makes value and baselineValue their medians. The runner prints
//
//     BENCH <name> <value> <unit> ratio=<value/baselineValue> baseline=<baseline>
//           better=lower|higher median=<m> min=<n> max=<x> runs=<k> baseline_median=... [fields]
//
// on one line, with the spread of our runs and then the baseline's. Further peers and figures go
// into `fields` (Result::AddPeer, AddField, AddPercent). A benchmark that throws, or whose figures are
// not finite, prints ratio=nan and makes the runner exit non-zero.
//
// A Result made by hand (value, unit, baselineValue, baseline, higherIsBetter, no runs) still
// works and is printed as one run per side.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace KestrelBench
{

enum class Better
{
    Lower,
    Higher
};

struct Result
{
    Result() = default;
    Result(double value, std::string unit, double baselineValue, std::string baseline,
           bool higherIsBetter = true)
        : value(value),
          unit(std::move(unit)),
          baselineValue(baselineValue),
          baseline(std::move(baseline)),
          higherIsBetter(higherIsBetter)
    {
    }

    double value = 0;          // the measured figure (the median of runs when runs are given)
    std::string unit;          // its unit, e.g. "GB/s" or "ns/event"
    double baselineValue = 0;  // the same figure for the baseline
    std::string baseline;      // what the baseline is, one word or a few joined by '_'
    bool higherIsBetter = true;
    std::vector<double> runs;          // our figure per run
    std::vector<double> baselineRuns;  // the baseline's figure per run
    // Printed after the spread as key=value, in order.
    std::vector<std::pair<std::string, std::string>> fields;

    // A further field, e.g. AddField("fsync_share", "12.5%").
    Result& AddField(const std::string& key, const std::string& text);
    Result& AddField(const std::string& key, double number);
    // A share in percent, printed with a '%' sign.
    Result& AddPercent(const std::string& key, double percent);
    // A second peer's figures: its median as <name>=, our ratio to it as ratio_<name>=.
    Result& AddPeer(const std::string& name, const std::vector<double>& figures);
};

using BenchFn = std::function<Result()>;

void Register(const std::string& name, BenchFn fn);

// The median of the figures (the mean of the middle two for an even count); NaN when empty.
double Median(std::vector<double> figures);

// One figure per run made from each run's seconds.
template <class F>
std::vector<double> Map(const std::vector<double>& seconds, F&& toFigure)
{
    std::vector<double> figures;
    figures.reserve(seconds.size());
    for (double s : seconds)
    {
        figures.push_back(toFigure(s));
    }
    return figures;
}

// Ours against the baseline, both one figure per run.
Result Compare(const std::string& unit, const std::string& baseline, Better better, std::vector<double> ours,
               std::vector<double> base);

template <class F>
double TimeOnce(F& fn)
{
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
    {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    else
    {
        return static_cast<double>(fn());
    }
}

// Seconds of each timed run, per side, the sides taking turns; see the top of this file.
template <class... Sides>
std::array<std::vector<double>, sizeof...(Sides)> Alternate(int runs, Sides&&... sides)
{
    constexpr size_t n = sizeof...(Sides);
    std::array<std::function<double()>, n> fns{[&sides] { return TimeOnce(sides); }...};
    std::array<std::vector<double>, n> seconds;
    for (size_t k = 0; k < n; ++k)
    {
        fns[k]();
        seconds[k].reserve(static_cast<size_t>(runs));
    }
    for (int r = 0; r < runs; ++r)
    {
        for (size_t k = 0; k < n; ++k)
        {
            size_t side = (static_cast<size_t>(r) + k) % n;
            seconds[side].push_back(fns[side]());
        }
    }
    return seconds;
}

// Seconds taken by the fastest of `repeats` runs of fn.
template <class F>
double BestSeconds(int repeats, F&& fn)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i)
    {
        best = std::min(best, TimeOnce(fn));
    }
    return best;
}

// Keeps a value alive so the optimiser cannot drop the work that made it.
template <class T>
inline void DoNotOptimize(const T& value)
{
    asm volatile("" : : "r,m"(value) : "memory");
}

struct Registrar
{
    Registrar(const std::string& name, BenchFn fn) { Register(name, std::move(fn)); }
};

}  // namespace KestrelBench

#define KESTREL_BENCH_CAT2(a, b) a##b
#define KESTREL_BENCH_CAT(a, b) KESTREL_BENCH_CAT2(a, b)
#define KESTREL_BENCHMARK(name, ...) \
    static ::KestrelBench::Registrar KESTREL_BENCH_CAT(s_BenchRegistrar, __LINE__)(name, __VA_ARGS__)
