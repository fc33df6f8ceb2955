// The benchmark runner: each benchmark measures its figure and a baseline in the same run and
// reports both, so the ratio holds on whatever machine runs it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace KestrelBench
{

struct Result
{
    double value = 0;          // the measured figure
    std::string unit;          // its unit, e.g. "GB/s" or "ns/event"
    double baselineValue = 0;  // the same figure for the baseline
    std::string baseline;      // what the baseline is, one word or a few joined by '_'
    bool higherIsBetter = true;
};

using BenchFn = std::function<Result()>;

void Register(const std::string& name, BenchFn fn);

// Seconds taken by the fastest of `repeats` runs of fn.
template <class F>
double BestSeconds(int repeats, F&& fn)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i)
    {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        if (s < best)
        {
            best = s;
        }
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
