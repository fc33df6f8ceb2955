// Sequence: placing items and playing each child's own clock from the sequence's.
#include "kestrel/platform/Sequence.h"

#include <algorithm>
#include <cmath>

#include "kestrel/platform/TweenManager.h"

namespace Platform
{

std::shared_ptr<Sequence> Sequence::Create()
{
    std::shared_ptr<Sequence> sequence(new Sequence());
    TweenManager::Add(sequence);
    return sequence;
}

float Sequence::Span(const Tween& tween)
{
    return tween.m_Delay + tween.m_Duration * static_cast<float>(std::max(1, std::abs(tween.m_Loops)));
}

void Sequence::Place(float start, std::shared_ptr<Tween> tween)
{
    if (!tween || tween.get() == this || tween->m_InSequence)
    {
        return;
    }
    tween->m_InSequence = true;
    m_Duration = std::max(m_Duration, start + Span(*tween));
    m_Items.push_back(Item{start, std::move(tween), nullptr});
}

std::shared_ptr<Sequence> Sequence::Append(std::shared_ptr<Tween> tween)
{
    m_LastStart = m_Duration;
    Place(m_Duration, std::move(tween));
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::Join(std::shared_ptr<Tween> tween)
{
    Place(m_LastStart, std::move(tween));
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::Insert(float time, std::shared_ptr<Tween> tween)
{
    Place(std::isfinite(time) && time > 0 ? time : 0, std::move(tween));
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::AppendInterval(float seconds)
{
    if (std::isfinite(seconds) && seconds > 0)
    {
        m_Duration += seconds;
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::AppendCallback(std::function<void()> callback)
{
    m_Items.push_back(Item{m_Duration, nullptr, std::move(callback)});
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::InsertCallback(float time, std::function<void()> callback)
{
    const float at = std::isfinite(time) && time > 0 ? time : 0;
    m_Duration = std::max(m_Duration, at);
    m_Items.push_back(Item{at, nullptr, std::move(callback)});
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

void Sequence::ShowChild(Tween& child, float local)
{
    if (!child.m_Active)
    {
        return;
    }
    if (child.HasDeadTarget())
    {
        child.m_Active = false;
        child.Stopped();
        return;
    }
    local = std::clamp(local, 0.0f, Span(child));
    if (local < child.m_Delay)
    {
        return;
    }
    if (!child.m_Started)
    {
        child.m_Started = true;
        child.Begin();
        child.Run(child.m_OnStart);
    }
    child.m_Position = local - child.m_Delay;
    const int loops = std::max(1, std::abs(child.m_Loops));
    const bool end = child.m_Position >= child.m_Duration * static_cast<float>(loops);
    if (end)
    {
        const bool backward = child.m_LoopType == LoopType::Yoyo && (loops - 1) % 2 == 1;
        child.Apply(backward ? 0 : child.m_Duration, !backward);
    }
    else
    {
        const float loop = std::floor(child.m_Position / child.m_Duration);
        const float at = child.m_Position - loop * child.m_Duration;
        const bool backward = child.m_LoopType == LoopType::Yoyo && std::fmod(loop, 2.0f) == 1;
        child.Apply(backward ? child.m_Duration - at : at, !backward);
    }
    child.Run(child.m_OnUpdate);
    if (end && !child.m_Completed)
    {
        child.m_Completed = true;
        child.Run(child.m_OnComplete);
    }
}

void Sequence::Apply(float time, bool forward)
{
    const float previous = m_Time;
    m_Time = time;
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        // By index: a callback may append to the sequence.
        Item item = m_Items[i];
        if (item.tween)
        {
            if (time >= item.start)
            {
                ShowChild(*item.tween, time - item.start);
            }
        }
        else if (item.callback && forward && previous < item.start && item.start <= time)
        {
            item.callback();
        }
        if (!IsActive())
        {
            return;
        }
    }
}

void Sequence::Stopped()
{
    for (const Item& item : m_Items)
    {
        if (item.tween)
        {
            item.tween->m_Active = false;
        }
    }
}

}  // namespace Platform
