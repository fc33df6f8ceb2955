// IOSUniqueIDManager: the iOS device-id bridge, empty in this build.
#pragma once

class IOSUniqueIDManager
{
};
