// CustomDataStructHelper: registered so scenes can place it by name.
#include "online/CustomDataStructHelper.h"

namespace CustomDataStruct
{

}  // namespace CustomDataStruct
