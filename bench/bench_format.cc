// Text formatting through the cached builder against std::string concatenation of the same pieces.
#include <string>

#include "Bench.h"
#include "framework/core/Utility.Text.h"

using VEX::Kestrel::Core::Utility::Text;

KESTREL_BENCHMARK(
    "text_format",
    []
    {
        constexpr int N = 200000;
        double ours = KestrelBench::BestSeconds(
            5,
            []
            {
                for (int i = 0; i < N; ++i)
                {
                    std::string s = Text::Format("Current thread {0} is not the main thread {1}.", i, 1);
                    KestrelBench::DoNotOptimize(s);
                }
            });
        double base = KestrelBench::BestSeconds(
            5,
            []
            {
                for (int i = 0; i < N; ++i)
                {
                    std::string s = "Current thread " + std::to_string(i) + " is not the main thread " +
                                    std::to_string(1) + ".";
                    KestrelBench::DoNotOptimize(s);
                }
            });
        return KestrelBench::Result{ours * 1e9 / N, "ns/format", base * 1e9 / N, "std_string_concat", false};
    });
