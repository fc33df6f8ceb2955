// ResetText: the one setter.
#include "kestrel/ui/ResetText.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"

// Writes the value to the referenced text, or logs a warning naming the own object when there is
// none.
void ResetText::Reset(const std::string& value)
{
    if (::Engine::Text* target = text.Get())
    {
        target->SetText(value);
        return;
    }
    ::Engine::Debug::LogWarning("ResetText on '" + gameObject()->name() + "' has no text.");
}
