// HttpResponse: the answer to an HTTP request: status, headers in arrival order, body bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KTOV_Lumen::Slot
{

struct HttpResponse
{
    int StatusCode = 0;
    // One entry per header name (first spelling kept), values in arrival order; only the headers
    // of the final answer (not of redirects or interim answers).
    std::vector<std::pair<std::string, std::vector<std::string>>> Headers;
    // The body, decoded when the server compressed it.
    std::vector<uint8_t> Data;
};

}  // namespace KTOV_Lumen::Slot
