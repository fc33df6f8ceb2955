// IronSourceManager: the obsolete notice.
#include "online/IronSourceManager.h"

#include "engine/object/Debug.h"

void IronSourceManager::Init()
{
    ComponentSingleton<IronSourceManager>::Init();
    if (IsObsolete)
    {
        ::Engine::Debug::Log(kObsoleteMessage);
    }
}
