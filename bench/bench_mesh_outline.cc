// The image outline on a text of 1,000 glyphs (6,000 stream vertices in, 54,000 out) against a
// plain loop writing the same nine copies into a reserved array. After the first rebuild the
// outline must allocate nothing: the runner's allocations are counted and a run that allocates
// fails the benchmark.
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/ui/VertexHelper.h"
#include "kestrel/ui/ImageOutline.h"
#include "support/counting/CountingAllocator.h"

namespace
{

using Engine::UIVertex;
using Engine::VertexHelper;

constexpr int kGlyphs = 1000;
constexpr int kCallsPerRun = 40;

// A text mesh as the engine builds it: a quad a glyph, in one row.
void FillGlyphs(VertexHelper& vh)
{
    vh.Clear();
    for (int g = 0; g < kGlyphs; ++g)
    {
        const float x = static_cast<float>(g % 100) * 10;
        const float y = -static_cast<float>(g / 100) * 20;
        UIVertex quad[4];
        quad[0].position = {x, y, 0};
        quad[1].position = {x + 10, y, 0};
        quad[2].position = {x + 10, y - 20, 0};
        quad[3].position = {x, y - 20, 0};
        vh.AddUIVertexQuad(quad);
    }
}

// The nine copies written straight from the stream into an array sized for them.
void PlainOutline(const std::vector<UIVertex>& stream, std::vector<UIVertex>& out, float dx, float dy,
                  float k, Engine::Color32 color)
{
    const float offsets[9][2] = {{dx, dy},     {dx * k, 0}, {dx, -dy},    {0, dy * k}, {-dx, dy},
                                 {-dx * k, 0}, {-dx, -dy},  {0, -dy * k}, {0, 0}};
    const size_t n = stream.size();
    UIVertex* target = out.data();
    for (int layer = 0; layer < 9; ++layer)
    {
        for (size_t i = 0; i < n; ++i)
        {
            UIVertex v = stream[i];
            v.position.x += offsets[layer][0];
            v.position.y += offsets[layer][1];
            if (layer < 8)
            {
                color.a = static_cast<uint8_t>(128 * v.color.a / 255);
                v.color = color;
            }
            target[static_cast<size_t>(layer) * n + i] = v;
        }
    }
}

KESTREL_BENCHMARK(
    "mesh_outline",
    []
    {
        Engine::Player player;
        auto* outline = Engine::GameObject::Create("Outline")->AddComponent<ImageOutline>();
        VertexHelper vh;
        FillGlyphs(vh);
        outline->ModifyMesh(vh);  // the first rebuild sizes the builder and the pooled list
        if (vh.currentVertCount() != kGlyphs * 54)
        {
            throw std::runtime_error("the outline gave " + std::to_string(vh.currentVertCount()) +
                                     " vertices");
        }

        std::vector<UIVertex> stream;
        FillGlyphs(vh);
        vh.GetUIVertexStream(stream);
        std::vector<UIVertex> plain(stream.size() * 9);
        uint64_t allocated = 0;

        auto [ours, peer] = KestrelBench::Alternate(
            15,
            [&]
            {
                double seconds = 0;
                for (int c = 0; c < kCallsPerRun; ++c)
                {
                    FillGlyphs(vh);
                    KestrelTest::CountingAllocator::ArmAllThreads();
                    const auto t0 = std::chrono::steady_clock::now();
                    outline->ModifyMesh(vh);
                    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                    allocated += static_cast<uint64_t>(KestrelTest::CountingAllocator::DisarmAllThreads());
                    KestrelBench::DoNotOptimize(vh.vertices().data());
                }
                return seconds;
            },
            [&]
            {
                const auto t0 = std::chrono::steady_clock::now();
                for (int c = 0; c < kCallsPerRun; ++c)
                {
                    PlainOutline(stream, plain, 1, -1, 0.7071f, Engine::Color32{0, 0, 0, 128});
                    KestrelBench::DoNotOptimize(plain.data());
                }
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            });
        if (allocated != 0)
        {
            throw std::runtime_error("the outline allocated " + std::to_string(allocated) +
                                     " times after the first");
        }
        auto perCall = [](double seconds) { return seconds * 1e6 / kCallsPerRun; };
        return KestrelBench::Compare("us/outline", "plain_nine_copies", KestrelBench::Better::Lower,
                                     KestrelBench::Map(ours, perCall), KestrelBench::Map(peer, perCall))
            .AddField("allocations_after_first", static_cast<double>(allocated));
    });

}  // namespace
