// NativeAppMarket: the store link built from the bundle identifier.
#include "online/NativeAppMarket.h"

#include "engine/device/Application.h"

void NativeAppMarket::OpenAppStore()
{
    ::Engine::Application::OpenURL(std::string(kStoreUrlPrefix) + ::Engine::Application::identifier());
}
