// StencilMaterial: the counted cache of stencil copies.
#include "kestrel/engine/rendering/StencilMaterial.h"

#include <memory>
#include <vector>

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Hands out shared material copies, one per combination of base and stencil settings, from a
// single list that is searched linearly. Add either raises the count of a matching entry or
// appends a new copy with count 1, and Remove lowers the count and destroys the copy at zero, so
// each Add needs its own Remove. The copies sit behind unique_ptr, so pointers given to callers
// stay valid when the list grows or shifts its entries.
struct CacheEntry
{
    Ref<Material> base;
    int stencilID;
    StencilOp operation;
    CompareFunction compareFunction;
    ColorWriteMask colorWriteMask;
    int readMask;
    int writeMask;
    std::unique_ptr<Material> custom;
    int count = 0;
};

std::vector<CacheEntry>& Cache()
{
    static std::vector<CacheEntry> s_Cache;
    return s_Cache;
}

// Runs during static initialisation and registers Reset with the global state. Cache() builds its
// list on first use, so it does not depend on initialisation order.
[[maybe_unused]] const bool s_Joined = GlobalState::Join(&StencilMaterial::Reset);

}  // namespace

Material* StencilMaterial::Add(Material* baseMaterial, int stencilID, StencilOp operation,
                               CompareFunction compareFunction, ColorWriteMask colorWriteMask, int readMask,
                               int writeMask)
{
    if (baseMaterial == nullptr)
    {
        return nullptr;
    }
    for (CacheEntry& entry : Cache())
    {
        // A hit returns the copy as it was first made; property changes made to the base since
        // then are not carried over.
        if (entry.base.Get() == baseMaterial && entry.stencilID == stencilID &&
            entry.operation == operation && entry.compareFunction == compareFunction &&
            entry.colorWriteMask == colorWriteMask && entry.readMask == readMask &&
            entry.writeMask == writeMask)
        {
            ++entry.count;
            return entry.custom.get();
        }
    }
    auto custom = std::make_unique<Material>(*baseMaterial);
    custom->SetName("Stencil Id:" + std::to_string(stencilID) + " (" + baseMaterial->name() + ")");
    custom->SetInt("_Stencil", stencilID);
    custom->SetInt("_StencilOp", static_cast<int>(operation));
    custom->SetInt("_StencilComp", static_cast<int>(compareFunction));
    custom->SetInt("_ColorMask", static_cast<int>(colorWriteMask));
    custom->SetInt("_StencilReadMask", readMask);
    custom->SetInt("_StencilWriteMask", writeMask);
    // Taken before the move below, which leaves custom null.
    Material* handedOut = custom.get();
    Cache().push_back(CacheEntry{baseMaterial, stencilID, operation, compareFunction, colorWriteMask,
                                 readMask, writeMask, std::move(custom), 1});
    return handedOut;
}

void StencilMaterial::Remove(Material* customMaterial)
{
    if (customMaterial == nullptr)
    {
        return;
    }
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it)
    {
        if (it->custom.get() == customMaterial)
        {
            // Two equal Add calls give count 2: the first Remove leaves 1, the second erases the
            // entry and with it the material.
            if (--it->count == 0)
            {
                cache.erase(it);
            }
            return;
        }
    }
}

int StencilMaterial::Count()
{
    return static_cast<int>(Cache().size());
}

void StencilMaterial::Reset()
{
    // Destroys the copies whatever their counts, so pointers from earlier Add calls must not be
    // used afterwards.
    Cache().clear();
}

}  // namespace Engine
