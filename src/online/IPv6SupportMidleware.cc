// IPv6SupportMidleware: splits the hook's answer at "&&".
#include "kestrel/online/IPv6SupportMidleware.h"

#include <exception>

#include "kestrel/online/OnlineLog.h"

namespace Networks
{

// Sets the IPv4 defaults first, then lets GetIPv6's "host&&family" answer replace both outputs
// only when the family is exactly "ipv6"; an answer without "&&" changes nothing.
void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string& serverPorts,
                                     std::string& newServerIp, AddressFamily& mIPType)
{
    mIPType = AddressFamily::InterNetwork;
    newServerIp = serverIp;
    try
    {
        std::string answer = GetIPv6(serverIp, serverPorts);
        size_t split = answer.find("&&");
        if (split != std::string::npos)
        {
            std::string second = answer.substr(split + 2);
            size_t next = second.find("&&");
            // Drops extra fields: "h&&ipv6&&x" leaves "ipv6&&x" in second, which is cut at index 4
            // to "ipv6".
            if (next != std::string::npos)
            {
                second.resize(next);
            }
            if (second == "ipv6")
            {
                newServerIp = answer.substr(0, split);
                mIPType = AddressFamily::InterNetworkV6;
            }
        }
    }
    catch (const std::exception& e)
    {
        OnlineLog::Error(std::string("getIPType err : ") + e.what() + "\n");
        mIPType = AddressFamily::InterNetwork;
        newServerIp = serverIp;
    }
}

std::string IPv6SupportMidleware::GetIPv6(const std::string& mHost, const std::string& mPort)
{
    // For a host without "&&", getIPType reads "ipv4" here and keeps its defaults; the port plays
    // no part.
    return mHost + "&&ipv4";
}

}  // namespace Networks
