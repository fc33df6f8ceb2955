// Text formatting through Text::Format against {fmt}'s fmt::format with the same format string
// read at run time (both take numbered placeholders), over the same arguments.
#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "Bench.h"
#include "kestrel/framework/core/Utility.Text.h"

using VEX::Kestrel::Core::Utility::Text;

namespace
{

constexpr int kFormats = 200000;

// A runtime string, as the game's messages are: neither side may parse it at compile time.
const std::string& Pattern()
{
    static const std::string s_Pattern = "Current thread {0} is not the main thread {1}.";
    return s_Pattern;
}

}  // namespace

KESTREL_BENCHMARK("text_format",
                  []
                  {
                      const std::string& pattern = Pattern();
                      if (Text::Format(pattern, 12345, 1) != fmt::format(fmt::runtime(pattern), 12345, 1))
                      {
                          throw std::runtime_error("the two formatters disagree");
                      }
                      auto [ours, peer] = KestrelBench::Alternate(
                          21,
                          [&]
                          {
                              for (int i = 0; i < kFormats; ++i)
                              {
                                  std::string s = Text::Format(pattern, i, 1);
                                  KestrelBench::DoNotOptimize(s);
                              }
                          },
                          [&]
                          {
                              for (int i = 0; i < kFormats; ++i)
                              {
                                  std::string s = fmt::format(fmt::runtime(pattern), i, 1);
                                  KestrelBench::DoNotOptimize(s);
                              }
                          });
                      auto perFormat = [](double seconds) { return seconds * 1e9 / kFormats; };
                      return KestrelBench::Compare(
                          "ns/format", "fmt_format_runtime", KestrelBench::Better::Lower,
                          KestrelBench::Map(ours, perFormat), KestrelBench::Map(peer, perFormat));
                  });
