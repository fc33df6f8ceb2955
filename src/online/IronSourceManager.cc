// IronSourceManager: the obsolete notice.
#include "kestrel/online/IronSourceManager.h"

#include "kestrel/engine/object/Debug.h"

// Runs the base singleton's Init first, then logs the notice unless IsObsolete was cleared.
void IronSourceManager::Init()
{
    ComponentSingleton<IronSourceManager>::Init();
    if (IsObsolete)
    {
        ::Engine::Debug::Log(kObsoleteMessage);
    }
}
