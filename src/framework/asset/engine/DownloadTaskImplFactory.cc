// DownloadTaskImplFactory: passes its time-outs on to each transport.
#include "kestrel/framework/asset/engine/DownloadTaskImplFactory.h"

#include "kestrel/framework/asset/engine/DownloadTaskImpl.h"

namespace VEX::Kestrel::Engine
{

std::unique_ptr<Core::IDownloadTaskImpl> DownloadTaskImplFactory::Get()
{
    return std::make_unique<DownloadTaskImpl>(m_ConnectTimeout, m_LowSpeedTimeout);
}

}  // namespace VEX::Kestrel::Engine
