// ResetText: the one setter.
#include "ui/ResetText.h"

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"

void ResetText::Reset(const std::string& value)
{
    if (::Engine::Text* target = text.Get())
    {
        target->SetText(value);
        return;
    }
    ::Engine::Debug::LogWarning("ResetText on '" + gameObject()->name() + "' has no text.");
}
