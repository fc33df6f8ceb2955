// TrackEntry: its listener lists.
#include "kestrel/platform/TrackEntry.h"

#include <algorithm>

namespace Platform::Spine
{

// Holds one playing animation with its listeners. Both add methods drop an empty delegate, so
// neither list gains an entry that cannot be called, and the remove methods pass the handler to
// the list to be matched there.
TrackEntry::TrackEntry(int trackIndex, std::shared_ptr<const SkeletonData::Animation> animation, bool loop)
    : m_TrackIndex(trackIndex), m_Animation(std::move(animation)), m_Loop(loop)
{
}

void TrackEntry::AddComplete(CompleteHandler handler)
{
    if (handler)
    {
        m_Complete.Add(std::move(handler));
    }
}

void TrackEntry::RemoveComplete(const CompleteHandler& handler)
{
    m_Complete.RemoveAll(handler);
}

void TrackEntry::AddEvent(EventHandler handler)
{
    if (handler)
    {
        m_Event.Add(std::move(handler));
    }
}

void TrackEntry::RemoveEvent(const EventHandler& handler)
{
    m_Event.RemoveAll(handler);
}

}  // namespace Platform::Spine
