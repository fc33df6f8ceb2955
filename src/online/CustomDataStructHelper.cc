// CustomDataStructHelper: registered so scenes can place it by name.
#include "online/CustomDataStructHelper.h"

#include "engine/object/TypeRegistry.h"

namespace CustomDataStruct
{

KESTREL_REGISTER_COMPONENT(CustomDataStructHelper, "CustomDataStructHelper") {}

}  // namespace CustomDataStruct
