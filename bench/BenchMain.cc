// Runs the named benchmarks (all when none is named) and prints one BENCH line each; exits
// non-zero when a benchmark failed or a name is unknown.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <string>

#include "Bench.h"

namespace KestrelBench
{

namespace
{

// Benchmarks put themselves into a map ordered by name while static objects are being built, and
// main reads the map after that. Run calls a benchmark and hands its Result to Print, which works
// out both spreads and the ratio; the bool that comes back feeds the exit status: 0 for success, 1
// for a failed benchmark, 2 for a bad option or an unknown name. Failures are explained on stderr,
// so the BENCH lines on stdout stay easy to parse.
std::map<std::string, BenchFn>& Registry()
{
    // Built on the first call, so a registrar in another source file can use it before this file's
    // own globals exist.
    static std::map<std::string, BenchFn> s_Registry;
    return s_Registry;
}

std::string Number(double v)
{
    // Infinities print as nan too, which leaves a parser one spelling for an unusable figure.
    if (!std::isfinite(v))
    {
        return "nan";
    }
    char text[32];
    // Four significant digits: 1234.56 prints as 1235 and 123456 as 1.235e+05. Ratios are worked
    // out before this rounding.
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

struct Spread
{
    double median, min, max;
    size_t runs;
};

Spread SpreadOf(const std::vector<double>& runs, double value)
{
    if (runs.empty())
    {
        // A Result without runs has its single value stand for median, min and max, counted as one
        // run, or as none when it is not finite.
        return {value, value, value, std::isfinite(value) ? 1u : 0u};
    }
    auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    return {Median(runs), *lo, *hi, runs.size()};
}

bool AllFinite(const std::vector<double>& figures)
{
    return std::all_of(figures.begin(), figures.end(), [](double v) { return std::isfinite(v); });
}

// Prints the line; false when the result holds no usable figure.
bool Print(const std::string& name, const Result& r)
{
    Spread ours = SpreadOf(r.runs, r.value);
    Spread base = SpreadOf(r.baselineRuns, r.baselineValue);
    // NaN has no order, so a median over runs that hold one can still come out finite; that is why
    // each run is checked too. A zero baseline is refused because the ratio divides by it.
    bool ok = std::isfinite(ours.median) && std::isfinite(base.median) && base.median != 0 &&
              AllFinite(r.runs) && AllFinite(r.baselineRuns);
    double ratio = ok ? ours.median / base.median : std::numeric_limits<double>::quiet_NaN();
    std::string line =
        "BENCH " + name + " " + Number(ours.median) + " " + (r.unit.empty() ? "none" : r.unit) +
        " ratio=" + (ok ? Number(ratio) : "nan") + " baseline=" + (r.baseline.empty() ? "none" : r.baseline) +
        " better=" + (r.higherIsBetter ? "higher" : "lower") + " median=" + Number(ours.median) +
        " min=" + Number(ours.min) + " max=" + Number(ours.max) + " runs=" + std::to_string(ours.runs) +
        " baseline_median=" + Number(base.median) + " baseline_min=" + Number(base.min) +
        " baseline_max=" + Number(base.max) + " baseline_runs=" + std::to_string(base.runs);
    for (const auto& [key, text] : r.fields)
    {
        line += " " + key + "=" + text;
    }
    std::printf("%s\n", line.c_str());
    // Gets the line out before the next benchmark starts, which may take long or bring the process
    // down.
    std::fflush(stdout);
    return ok;
}

bool Run(const std::string& name, const BenchFn& fn)
{
    try
    {
        // The benchmark finishes before Print begins, so one that throws leaves no partial line.
        return Print(name, fn());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "FAIL %s: %s\n", name.c_str(), e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "FAIL %s: unknown exception\n", name.c_str());
    }
    double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN without runs makes Print write runs=0 and ratio=nan, so a failed benchmark still has its
    // line.
    Result failed{nan, "none", nan, "none"};
    Print(name, failed);
    return false;
}

void Usage(FILE* to)
{
    std::fprintf(to,
                 "usage: kestrel-bench [--list | --help | NAME...]\n"
                 "Runs the named benchmarks, or all of them, each against its baseline in the same\n"
                 "process, and prints one line per benchmark:\n"
                 "  BENCH <name> <value> <unit> ratio=<r> baseline=<b> better=lower|higher\n"
                 "        median=<m> min=<n> max=<x> runs=<k> baseline_median=... [further fields]\n"
                 "value and ratio are medians over runs that alternate with the baseline's.\n"
                 "A failed benchmark prints ratio=nan; the exit status is then 1.\n"
                 "  --list   print the benchmark names\n"
                 "  --help   print this text\n");
}

}  // namespace

void Register(const std::string& name, BenchFn fn)
{
    // A name registered twice keeps the later function.
    Registry()[name] = std::move(fn);
}

double Median(std::vector<double> figures)
{
    if (figures.empty())
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
    size_t mid = figures.size() / 2;
    // Puts the upper middle figure at mid with nothing larger before it, without a full sort. It
    // reorders the vector, hence the copy taken as parameter.
    std::nth_element(figures.begin(), figures.begin() + static_cast<std::ptrdiff_t>(mid), figures.end());
    double upper = figures[mid];
    if (figures.size() % 2 == 1)
    {
        return upper;
    }
    // The lower middle is the largest of the front half: {4, 1, 3, 2} gives upper 3, lower 2 and
    // median 2.5.
    double lower = *std::max_element(figures.begin(), figures.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

Result Compare(const std::string& unit, const std::string& baseline, Better better, std::vector<double> ours,
               std::vector<double> base)
{
    Result r;
    // Both medians are taken before the vectors are moved into the result below.
    r.value = Median(ours);
    r.unit = unit;
    r.baselineValue = Median(base);
    r.baseline = baseline;
    r.higherIsBetter = better == Better::Higher;
    r.runs = std::move(ours);
    r.baselineRuns = std::move(base);
    return r;
}

Result& Result::AddField(const std::string& key, const std::string& text)
{
    fields.emplace_back(key, text);
    return *this;
}

Result& Result::AddField(const std::string& key, double number)
{
    return AddField(key, Number(number));
}

Result& Result::AddPercent(const std::string& key, double percent)
{
    return AddField(key, Number(percent) + "%");
}

Result& Result::AddPeer(const std::string& name, const std::vector<double>& figures)
{
    double median = Median(figures);
    AddField(name, median);
    // The same figure Print uses for ours, so peer ratios and the baseline ratio share their
    // numerator.
    double ours = runs.empty() ? value : Median(runs);
    return AddField("ratio_" + name, median != 0 ? ours / median : std::numeric_limits<double>::quiet_NaN());
}

}  // namespace KestrelBench

int main(int argc, char** argv)
{
    auto& registry = KestrelBench::Registry();
    // Options are looked for in all arguments before anything runs, so a bad one after valid names
    // still runs nothing.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            KestrelBench::Usage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--list") == 0)
        {
            for (const auto& entry : registry)
            {
                std::printf("%s\n", entry.first.c_str());
            }
            return 0;
        }
        if (argv[i][0] == '-')
        {
            std::fprintf(stderr, "unknown option: %s\n", argv[i]);
            KestrelBench::Usage(stderr);
            return 2;
        }
    }
    int status = 0;
    if (argc <= 1)
    {
        for (const auto& [name, fn] : registry)
        {
            if (!KestrelBench::Run(name, fn))
            {
                status = 1;
            }
        }
        return status;
    }
    for (int i = 1; i < argc; ++i)
    {
        auto it = registry.find(argv[i]);
        if (it == registry.end())
        {
            // An unknown name does not stop the names after it.
            std::fprintf(stderr, "unknown benchmark: %s\n", argv[i]);
            status = 2;
            continue;
        }
        if (!KestrelBench::Run(it->first, it->second))
        {
            // Keeps the 2 of an earlier unknown name when a later benchmark fails.
            status = std::max(status, 1);
        }
    }
    return status;
}
