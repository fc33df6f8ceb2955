// IPv6SupportMidleware: the address-family hook asked before the channel opens its socket.
#pragma once

#include <string>

namespace Networks
{

// This build answers IPv4 for every host; a platform that needs IPv6-only support would answer
// "host&&ipv6" from GetIPv6.
class IPv6SupportMidleware
{
public:
    IPv6SupportMidleware() = delete;

    enum class AddressFamily
    {
        InterNetwork,
        InterNetworkV6,
    };

    // IPv4 and the given host unless GetIPv6 answers "host&&ipv6"; a failure is logged as
    // "getIPType err : ..." and leaves IPv4 and the given host.
    static void getIPType(const std::string& serverIp, const std::string& serverPorts,
                          std::string& newServerIp, AddressFamily& mIPType);
    // The host followed by "&&ipv4".
    static std::string GetIPv6(const std::string& mHost, const std::string& mPort);
};

}  // namespace Networks
