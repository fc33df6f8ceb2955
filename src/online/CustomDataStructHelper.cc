// CustomDataStructHelper: registered so scenes can place it by name.
#include "kestrel/online/CustomDataStructHelper.h"

namespace CustomDataStruct
{

}  // namespace CustomDataStruct
