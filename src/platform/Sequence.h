// Sequence: a timeline of tweens and callbacks played as one tween.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kestrel/platform/Tween.h"

namespace Platform
{

// Tweens placed on the timeline are played by it (and no longer on their own): Append puts one
// at the current end, Join at the start of the last one appended, Insert at a time. Callbacks
// run when play passes their time. Killing the sequence stops everything in it where it is;
// killing it with complete plays it to the end first. A tween in it whose target is destroyed
// is skipped quietly. Loops of tweens inside play once each.
class Sequence final : public Tween
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Tween>();
        d.Method("Append", &Sequence::Append)
            .Method("Join", &Sequence::Join)
            .Method("Insert", &Sequence::Insert)
            .Method("AppendInterval", &Sequence::AppendInterval)
            .Method("AppendCallback", &Sequence::AppendCallback)
            .Method("InsertCallback", &Sequence::InsertCallback);
    }

    static std::shared_ptr<Sequence> Create();

    std::shared_ptr<Sequence> Append(std::shared_ptr<Tween> tween);
    std::shared_ptr<Sequence> Join(std::shared_ptr<Tween> tween);
    std::shared_ptr<Sequence> Insert(float time, std::shared_ptr<Tween> tween);
    std::shared_ptr<Sequence> AppendInterval(float seconds);
    std::shared_ptr<Sequence> AppendCallback(std::function<void()> callback);
    std::shared_ptr<Sequence> InsertCallback(float time, std::function<void()> callback);

private:
    Sequence() : Tween(0) { m_Ease = Ease::Linear; }

    struct Item
    {
        float start;
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
    };

    void Place(float start, std::shared_ptr<Tween> tween);
    void Apply(float time, bool forward) override;
    void Stopped() override;
    // Shows the child at `local` seconds of its own span.
    static void ShowChild(Tween& child, float local);
    static float Span(const Tween& tween);

    std::vector<Item> m_Items;
    float m_LastStart = 0;
    float m_Time = -1;  // the time shown last, -1 before the first
};

}  // namespace Platform
