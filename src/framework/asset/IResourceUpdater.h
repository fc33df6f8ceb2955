// IResourceUpdater: brings resource groups up to date after a successful update check.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "kestrel/framework/asset/ResourceGroupStatus.h"
#include "kestrel/framework/asset/ResourceGroupUpdateCallbackSet.h"
#include "kestrel/framework/asset/ResourceGroupUpdateSummary.h"

namespace VEX::Kestrel::Core::Asset
{

// What the launch sequence and Lua use to update groups. Every member but IsReady fails with
// "Not ready." until the update check has succeeded; a group id that is not available fails with
// an argument error "Resource group '{0}' is not available.".
class IResourceUpdater
{
public:
    virtual ~IResourceUpdater() = default;

    virtual bool IsReady() const = 0;
    // The ids of the index's groups in list order, as a new array.
    virtual std::vector<int32_t> GetAvailableResourceGroupIds() = 0;
    // Empties the list and appends the ids; null fails for "groupIds".
    virtual void GetAvailableResourceGroupIds(std::vector<int32_t>* groupIds) = 0;
    virtual ResourceGroupStatus GetResourceGroupStatus(int32_t groupId) = 0;
    // Queues every file the group still lacks; the outcome comes through the callbacks.
    virtual void StartUpdatingResourceGroup(int32_t groupId,
                                            const ResourceGroupUpdateCallbackSet& callbackSet,
                                            std::any context) = 0;
    // Stops the group's downloads quietly; false when it is not being updated. No callback follows.
    virtual bool StopUpdatingResourceGroup(int32_t groupId) = 0;
    virtual void StopAllUpdatingResourceGroups() = 0;
    virtual std::shared_ptr<ResourceGroupUpdateSummary> GetResourceGroupUpdateSummary(int32_t groupId) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
