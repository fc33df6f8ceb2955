// BlockTag: registration.
#include "ui/BlockTag.h"

#include "engine/object/TypeRegistry.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Hands the type's name and its key field to the type registry during static initialisation.
void DeclareFields(::Engine::ComponentTypeBuilder<BlockTag>& type)
{
    type.Field("key", &BlockTag::key);
}

// The comma expression runs the registration and yields true.
[[maybe_unused]] const bool s_Registered = (BlockTag::RegisterType(), true);

}  // namespace

void BlockTag::RegisterType()
{
    ::Engine::TypeRegistry::Register<BlockTag>("BlockTag", &DeclareFields);
}

}  // namespace KTOV_Lumen::Slot
