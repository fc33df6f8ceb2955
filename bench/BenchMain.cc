// Runs the named benchmarks (all when none is named) and prints one BENCH line each.
#include <cstdio>
#include <cstring>
#include <map>

#include "Bench.h"

namespace KestrelBench
{

static std::map<std::string, BenchFn>& Registry()
{
    static std::map<std::string, BenchFn> s_Registry;
    return s_Registry;
}

void Register(const std::string& name, BenchFn fn)
{
    Registry()[name] = std::move(fn);
}

}  // namespace KestrelBench

int main(int argc, char** argv)
{
    auto& registry = KestrelBench::Registry();
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0)
    {
        for (auto& [name, fn] : registry)
        {
            std::printf("%s\n", name.c_str());
        }
        return 0;
    }
    int status = 0;
    auto run = [](const std::string& name, const KestrelBench::BenchFn& fn)
    {
        KestrelBench::Result r = fn();
        double ratio = r.baselineValue != 0 ? r.value / r.baselineValue : 0;
        std::printf("BENCH %s %.4g %s ratio=%.3f baseline=%s\n", name.c_str(), r.value, r.unit.c_str(), ratio,
                    r.baseline.c_str());
        std::fflush(stdout);
    };
    if (argc <= 1)
    {
        for (auto& [name, fn] : registry)
        {
            run(name, fn);
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i)
    {
        auto it = registry.find(argv[i]);
        if (it == registry.end())
        {
            std::fprintf(stderr, "unknown benchmark: %s\n", argv[i]);
            status = 2;
            continue;
        }
        run(it->first, it->second);
    }
    return status;
}
