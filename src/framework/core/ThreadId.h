// CurrentThreadId(): a small integer given to each thread on its first call, counted from 1.
#pragma once

namespace VEX::Kestrel::Core
{

int CurrentThreadId();

}  // namespace VEX::Kestrel::Core
