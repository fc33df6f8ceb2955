// LangChangeEventArgs: the event that tells the localised components the language has changed.
#pragma once

#include "kestrel/game/GameBaseEventArgs.h"

// Sent at once (not queued) by whoever changes the language, after LangManager::SetLangType;
// taken from the reference pool of this class and returned to it after dispatch. No fields.
class LangChangeEventArgs final : public KTOV_Lumen::Slot::GameBaseEventArgs
{
public:
    // Given by the event bus when the class is first used.
    static int TheEventId();
    int EventId() const override { return TheEventId(); }
    void Reset() override {}
};
