// DownloadTaskImplFactory: gives each pooled download task its own web transport.
#pragma once

#include "kestrel/framework/asset/IDownloadTaskImpl.h"
#include "kestrel/framework/asset/ISimpleFactory.h"

namespace VEX::Kestrel::Engine
{

// Every transport it makes gives up on a server that does not connect within connectTimeout
// seconds or sends nothing for lowSpeedTimeout seconds (0 turns either off).
class DownloadTaskImplFactory : public Core::ISimpleFactory<Core::IDownloadTaskImpl>
{
public:
    DownloadTaskImplFactory() = default;
    DownloadTaskImplFactory(float connectTimeout, int lowSpeedTimeout)
        : m_ConnectTimeout(connectTimeout), m_LowSpeedTimeout(lowSpeedTimeout)
    {
    }

    // A new DownloadTaskImpl on every call.
    std::unique_ptr<Core::IDownloadTaskImpl> Get() override;

private:
    float m_ConnectTimeout = 15;
    int m_LowSpeedTimeout = 30;
};

}  // namespace VEX::Kestrel::Engine
