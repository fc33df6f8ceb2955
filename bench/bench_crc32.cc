// CRC-32 throughput against libdeflate's crc32, with zlib's beside it: over arrays of 64 B, 1 KiB,
// 4 KiB (one per call, as a frame's CRC is taken) and 1 MiB, and through a memory stream and a
// file stream, where the peers read the same stream through the same 4096-byte buffer.
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "support/TempDir.h"

using namespace VEX::Kestrel::Core;
using VEX::Kestrel::Core::Algorithm::Crc32;

namespace
{

constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kBytesPerRun = 64 << 20;  // each run checksums this much, whatever the input size
constexpr int kRuns = 21;

const std::vector<uint8_t>& Buffer()
{
    static const std::vector<uint8_t> s_Buffer = []
    {
        std::vector<uint8_t> b(kBufferSize);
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

uint32_t Ours(const uint8_t* p, size_t n)
{
    return Crc32::Sum(std::span<const uint8_t>(p, n));
}

uint32_t Libdeflate(const uint8_t* p, size_t n)
{
    return libdeflate_crc32(0, p, n);
}

uint32_t Zlib(const uint8_t* p, size_t n)
{
    return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
}

// Checksums successive inputs of `size` bytes across the buffer, one call each.
template <uint32_t (*Sum)(const uint8_t*, size_t)>
void Arrays(size_t size)
{
    const uint8_t* base = Buffer().data();
    uint32_t fold = 0;
    for (size_t done = 0, at = 0; done < kBytesPerRun; done += size)
    {
        fold ^= Sum(base + at, size);
        at = at + size <= kBufferSize - size ? at + size : 0;
    }
    KestrelBench::DoNotOptimize(fold);
}

KestrelBench::Result ArrayBench(size_t size)
{
    const uint8_t* p = Buffer().data();
    for (size_t n : {size_t{0}, size_t{1}, size, size + 7})
    {
        if (Ours(p, n) != Libdeflate(p, n) || Ours(p, n) != Zlib(p, n))
        {
            throw std::runtime_error("the CRCs differ at " + std::to_string(n) + " bytes");
        }
    }
    auto [ours, deflate, zlib] = KestrelBench::Alternate(
        kRuns, [&] { Arrays<Ours>(size); }, [&] { Arrays<Libdeflate>(size); }, [&] { Arrays<Zlib>(size); });
    auto gbps = [](double seconds) { return static_cast<double>(kBytesPerRun) / seconds / 1e9; };
    auto r = KestrelBench::Compare("GB/s", "libdeflate_crc32", KestrelBench::Better::Higher,
                                   KestrelBench::Map(ours, gbps), KestrelBench::Map(deflate, gbps));
    r.AddField("bytes_per_call", static_cast<double>(size));
    r.AddPeer("zlib_crc32", KestrelBench::Map(zlib, gbps));
    return r;
}

// A peer's CRC of a stream: the same reads of 4096 bytes that Crc32::Sum(Stream&) makes.
template <uint32_t (*Update)(uint32_t, const uint8_t*, size_t)>
uint32_t StreamSum(Stream& stream)
{
    uint8_t buffer[Crc32::InternalBufferSize];
    uint32_t crc = 0;
    int n;
    while ((n = stream.Read(buffer, sizeof buffer)) > 0)
    {
        crc = Update(crc, buffer, static_cast<size_t>(n));
    }
    return crc;
}

uint32_t LibdeflateUpdate(uint32_t crc, const uint8_t* p, size_t n)
{
    return libdeflate_crc32(crc, p, n);
}

uint32_t ZlibUpdate(uint32_t crc, const uint8_t* p, size_t n)
{
    return static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
}

// The three sides over streams that open() makes, kRounds streams per run.
template <class Open>
KestrelBench::Result StreamBench(int rounds, Open open)
{
    uint32_t want = libdeflate_crc32(0, Buffer().data(), kBufferSize);
    auto side = [&](auto sum)
    {
        return [&, sum]
        {
            for (int i = 0; i < rounds; ++i)
            {
                auto stream = open();
                if (sum(*stream) != want)
                {
                    throw std::runtime_error("a stream's CRC is wrong");
                }
            }
        };
    };
    auto [ours, deflate, zlib] =
        KestrelBench::Alternate(kRuns, side([](Stream& s) { return Crc32::Sum(s); }),
                                side([](Stream& s) { return StreamSum<LibdeflateUpdate>(s); }),
                                side([](Stream& s) { return StreamSum<ZlibUpdate>(s); }));
    auto gbps = [&](double seconds) { return static_cast<double>(kBufferSize) * rounds / seconds / 1e9; };
    auto r = KestrelBench::Compare("GB/s", "libdeflate_crc32_same_reads", KestrelBench::Better::Higher,
                                   KestrelBench::Map(ours, gbps), KestrelBench::Map(deflate, gbps));
    r.AddPeer("zlib_crc32", KestrelBench::Map(zlib, gbps));
    return r;
}

}  // namespace

KESTREL_BENCHMARK("crc32_array", [] { return ArrayBench(kBufferSize); });
KESTREL_BENCHMARK("crc32_array_64", [] { return ArrayBench(64); });
KESTREL_BENCHMARK("crc32_array_1k", [] { return ArrayBench(1024); });
KESTREL_BENCHMARK("crc32_array_4k", [] { return ArrayBench(4096); });

KESTREL_BENCHMARK("crc32_stream",
                  []
                  {
                      return StreamBench(
                          32,
                          [] { return std::make_unique<MemoryStream>(std::span<const uint8_t>(Buffer())); });
                  });

// From a file the page cache holds: the system's reads are part of both sides.
KESTREL_BENCHMARK("crc32_stream_file",
                  []
                  {
                      KestrelTest::TempDir dir("kestrel-bench-crc");
                      const std::string path = dir / "data.bin";
                      dir.Write("data.bin", Buffer());
                      return StreamBench(
                          16, [&]
                          { return std::make_unique<FileStream>(path, FileMode::Open, FileAccess::Read); });
                  });
