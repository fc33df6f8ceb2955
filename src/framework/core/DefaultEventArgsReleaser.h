// DefaultEventArgsReleaser: the releaser the event bus starts with.
#pragma once

#include "kestrel/framework/core/IEventArgsReleaser.h"

namespace VEX::Kestrel::Core
{

// Keeps nothing: the released arguments are simply destroyed.
// Used until the composition root installs its pooling releaser.
class DefaultEventArgsReleaser final : public IEventArgsReleaser
{
public:
    void Release(std::unique_ptr<BaseEventArgs>) override {}
};

}  // namespace VEX::Kestrel::Core
