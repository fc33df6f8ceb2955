// CarSceneMessages: the messages between the car scene (and the crafts) and Lua: calls into the
// Lua SlotManager, broadcasts on Platform::Messenger, and the craft's progress callback.
#pragma once

#include <functional>
#include <string>

// The game utilities forward their message members here, so the car scene and the crafts reach
// Lua without the application layer. Main thread only.
//
// Calls into Lua by name are protected: a Lua error is logged, never thrown.
class CarSceneMessages
{
public:
    CarSceneMessages() = delete;

    // A craft's progress, 0 to 1; Lua sets it.
    static inline std::function<void(float)> OnCleanCarProgressCallback;

    // Calls SlotManager:SendMessageToLuaView(name) in Lua; nothing without a VM, a SlotManager table
    // or that function.
    static void SendMessageToLuaCarView(const std::string& name);
    // Calls SlotManager:SendMessageAndParamToLuaView(name, direction) as a Lua string, boolean or
    // integer; nothing without a VM, a SlotManager table or that function.
    static void SendMessageToLuaView(const std::string& name, const std::string& direction);
    // Keeps a literal from choosing the bool form.
    static void SendMessageToLuaView(const std::string& name, const char* direction);
    static void SendMessageToLuaView(const std::string& name, bool direction);
    static void SendMessageToLuaView(const std::string& name, int direction);
    // Calls OnCleanCarProgressCallback when it is set; what it throws reaches the caller.
    static void DoCleanCarCallBack(float progress);
    // Broadcast on Platform::Messenger: name alone, with an int, or with a string.
    static void SendMessageToCar(const std::string& name);
    static void SendMessageToCSteal(const std::string& name);
    static void SendMessageToCar(const std::string& name, int type);
    static void SendDataToCar(const std::string& name, const std::string& damageInfo);
    // The Lua host's script loading of that list, without progress callback.
    static void LoadLuaScriptsByPath(const std::string& LuaFileListFileName, std::function<void()> onSuccess,
                                     std::function<void(const std::string&)> onFailure);
};
