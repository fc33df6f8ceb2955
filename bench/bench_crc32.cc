// CRC-32 throughput over a 1 MiB buffer, as an array and through a MemoryStream, against zlib's
// crc32 over the same buffer.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "Bench.h"
#include "framework/core/Crc32.h"
#include "framework/core/MemoryStream.h"

using VEX::Kestrel::Core::MemoryStream;
using VEX::Kestrel::Core::Algorithm::Crc32;

namespace
{

constexpr size_t Size = 1 << 20;
constexpr int Rounds = 64;
constexpr int Repeats = 15;

const std::vector<uint8_t>& Buffer()
{
    static const std::vector<uint8_t> s_Buffer = []
    {
        std::vector<uint8_t> b(Size);
        uint32_t x = 2463534242u;
        for (auto& v : b)
        {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            v = static_cast<uint8_t>(x);
        }
        return b;
    }();
    return s_Buffer;
}

double GBps(double seconds)
{
    return static_cast<double>(Size) * Rounds / seconds / 1e9;
}

double Zlib()
{
    const auto& buffer = Buffer();
    return GBps(KestrelBench::BestSeconds(Repeats,
                                          [&]
                                          {
                                              for (int i = 0; i < Rounds; ++i)
                                              {
                                                  KestrelBench::DoNotOptimize(crc32(
                                                      0, buffer.data(), static_cast<uInt>(buffer.size())));
                                              }
                                          }));
}

}  // namespace

KESTREL_BENCHMARK("crc32_array",
                  []
                  {
                      const auto& buffer = Buffer();
                      if (Crc32::Sum(buffer) !=
                          static_cast<uint32_t>(crc32(0, buffer.data(), static_cast<uInt>(buffer.size()))))
                      {
                          return KestrelBench::Result{0, "GB/s", 1, "zlib_crc32_MISMATCH"};
                      }
                      double base = Zlib();
                      double ours = GBps(KestrelBench::BestSeconds(Repeats,
                                                                   [&]
                                                                   {
                                                                       for (int i = 0; i < Rounds; ++i)
                                                                       {
                                                                           KestrelBench::DoNotOptimize(
                                                                               Crc32::Sum(buffer));
                                                                       }
                                                                   }));
                      return KestrelBench::Result{ours, "GB/s", base, "zlib_crc32"};
                  });

KESTREL_BENCHMARK("crc32_stream",
                  []
                  {
                      const auto& buffer = Buffer();
                      double base = Zlib();
                      double ours = GBps(KestrelBench::BestSeconds(
                          Repeats,
                          [&]
                          {
                              for (int i = 0; i < Rounds; ++i)
                              {
                                  MemoryStream stream{std::span<const uint8_t>(buffer)};
                                  KestrelBench::DoNotOptimize(Crc32::Sum(stream));
                              }
                          }));
                      return KestrelBench::Result{ours, "GB/s", base, "zlib_crc32"};
                  });
