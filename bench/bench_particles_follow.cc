// Particles on a spline: three world-space systems of 25,000 particles each placed on a
// four-point spline by ParticlesFollower in a player frame, against a hand-written loop placing
// a plain array of as many particles by the same GetPoint. After the first frame the follower
// must not allocate: its frames are counted against the same frames of the scene without it.
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/platform/BezierPoint.h"
#include "kestrel/platform/BezierSpline.h"
#include "kestrel/ui/ParticlesFollower.h"
#include "support/counting/CountingAllocator.h"

namespace
{

using Engine::Particle;
using Engine::Vector3;

constexpr int kSystems = 3;
constexpr int kParticles = 25000;
constexpr int kFrames = 10;

Platform::Bezier::BezierSpline* MakeSpline()
{
    Engine::GameObject* go = Engine::GameObject::Create("Spline");
    auto* spline = go->AddComponent<Platform::Bezier::BezierSpline>();
    const Vector3 points[] = {{-300, -200, 0}, {-100, 150, 0}, {120, -80, 0}, {300, 250, 0}};
    for (const Vector3& at : points)
    {
        Engine::GameObject* p = Engine::GameObject::Create("Point");
        p->transform()->SetParent(go->transform(), false);
        p->transform()->SetPosition(at);
        p->AddComponent<Platform::Bezier::BezierPoint>();
    }
    spline->Refresh();
    spline->AutoConstructSpline();
    return spline;
}

// Ages spread over the whole life, so every segment of the spline is used.
std::vector<Particle> Ages()
{
    std::vector<Particle> particles(kParticles);
    for (int i = 0; i < kParticles; ++i)
    {
        const float start = 1.0f + static_cast<float>(i % 7) * 0.1f;
        particles[static_cast<size_t>(i)].startLifetime = start;
        particles[static_cast<size_t>(i)].remainingLifetime =
            start * static_cast<float>(i) / static_cast<float>(kParticles);
    }
    return particles;
}

// The systems under one root; with a follower when asked. The root wakes once the systems exist.
Engine::GameObject* MakeStream(Platform::Bezier::BezierSpline* spline, bool follow)
{
    Engine::GameObject* root = Engine::GameObject::Create("Stream");
    root->SetActive(false);
    const std::vector<Particle> ages = Ages();
    for (int s = 0; s < kSystems; ++s)
    {
        Engine::GameObject* go = Engine::GameObject::Create("Coins");
        go->transform()->SetParent(root->transform(), false);
        auto* ps = go->AddComponent<Engine::ParticleSystem>();
        ps->maxParticles = kParticles;
        ps->simulationSpace = Engine::ParticleSystemSimulationSpace::World;
        ps->SetParticles(ages.data(), kParticles);
    }
    if (follow)
    {
        root->AddComponent<KTOV_Lumen::Slot::ParticlesFollower>()->spline = spline;
    }
    root->SetActive(true);
    return root;
}

// Allocations of kFrames frames after a first one.
uint64_t SteadyAllocations(bool follow)
{
    Engine::Player player;
    MakeStream(MakeSpline(), follow);
    player.Tick(0.016f);
    KestrelTest::CountingAllocator::ArmAllThreads();
    for (int i = 0; i < kFrames; ++i)
    {
        player.Tick(0.016f);
    }
    return static_cast<uint64_t>(KestrelTest::CountingAllocator::DisarmAllThreads());
}

KestrelBench::Result Follow()
{
    const uint64_t withFollower = SteadyAllocations(true);
    const uint64_t without = SteadyAllocations(false);
    if (withFollower != without)
    {
        throw std::runtime_error(
            "the follower allocated after its first frame: " + std::to_string(withFollower - without) +
            " times in " + std::to_string(kFrames) + " frames");
    }

    Engine::Player player;
    Platform::Bezier::BezierSpline* spline = MakeSpline();
    Engine::GameObject* root = MakeStream(spline, true);
    player.Tick(0.016f);
    // The same particles as a plain array.
    std::vector<Particle> plain;
    for (int s = 0; s < kSystems; ++s)
    {
        const std::vector<Particle> ages = Ages();
        plain.insert(plain.end(), ages.begin(), ages.end());
    }
    auto [ours, loop] = KestrelBench::Alternate(
        15, [&] { player.Tick(0.016f); },
        [&]
        {
            for (Particle& p : plain)
            {
                p.position = spline->GetPoint(1 - p.remainingLifetime / p.startLifetime);
            }
            KestrelBench::DoNotOptimize(plain.data());
        });
    // Both placed the same particles at the same points.
    Particle last;
    root->transform()
        ->GetChild(kSystems - 1)
        ->gameObject()
        ->GetComponent<Engine::ParticleSystem>()
        ->GetParticles(&last, 1);
    if (!(last.position == plain[static_cast<size_t>(kParticles) * (kSystems - 1)].position))
    {
        throw std::runtime_error("the follower's points differ from the loop's");
    }
    auto ms = [](double seconds) { return seconds * 1e3; };
    return KestrelBench::Compare("ms/frame", "plain_loop_same_GetPoint", KestrelBench::Better::Lower,
                                 KestrelBench::Map(ours, ms), KestrelBench::Map(loop, ms))
        .AddField("particles", static_cast<double>(kSystems * kParticles))
        .AddField("steady_allocations", static_cast<double>(withFollower - without));
}

}  // namespace

KESTREL_BENCHMARK("particles_follow", Follow);
