// Fuzz target: the deployment configuration, parsed and its settings taken.
#include <exception>

#include "FuzzInput.h"
#include "kestrel/online/DataUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        DataUtils::LoadDeploymentSettings(KestrelFuzz::Text(data, size));
    }
    catch (const std::exception&)
    {
    }
    DataUtils::ClearDeploymentSettings();
    return 0;
}
