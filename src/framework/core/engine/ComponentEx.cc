// ComponentEx: the two hooks that set and clear the cached transform.
#include "kestrel/framework/core/engine/ComponentEx.h"

namespace VEX::Kestrel::Engine
{

void ComponentEx::Awake()
{
    m_CacheTransform = transform();
}

void ComponentEx::OnDestroy()
{
    m_CacheTransform.Reset();
}

}  // namespace VEX::Kestrel::Engine
