// Collision: the checked contact lookup.
#include "kestrel/engine/physics/Collision.h"

#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

const ContactPoint& Collision::GetContact(int index) const
{
    // The upper bound is exclusive: with 3 contacts, 0 to 2 pass and 3 throws, and a report
    // without contacts throws even for 0.
    if (index < 0 || index >= contactCount())
    {
        throw EngineException("Contact index " + std::to_string(index) + " is outside the " +
                              std::to_string(contactCount()) + " contacts.");
    }
    return m_Contacts[static_cast<size_t>(index)];
}

}  // namespace Engine
