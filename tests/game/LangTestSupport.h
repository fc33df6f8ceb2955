// LangTestSupport: a fixture with an app package folder of its own, the language sheets and images.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/SystemLanguage.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/game/ResUtils.h"
#include "kestrel/platform/JavaBridge.h"
#include "support/ShellTest.h"
#include "support/TempDir.h"

namespace LangTest
{

// Languages en, fr, cn and de (de without a display name); texts, fonts and images with the
// cases the tests need.
inline const char* const kDefaultBase = R"({"LangBase_Default": [
    {"key": "FullName", "module": "common", "en": "English", "fr": "Français", "cn": "中文", "de": null},
    {"key": "GroupId", "module": 1, "en": "10", "fr": "11", "cn": "12"},
    {"key": "Font1", "en": "Default", "fr": "Fonts/Lato.ttf", "cn": "Fonts/Noto.fontasset", "de": "Fonts/NoExt"},
    {"key": "Font3", "fr": "Fonts/Missing.ttf"},
    {"key": "Font4", "fr": "Fonts/Both.ttf"},
    {"key": "Font5", "fr": "Fonts/Both.fontasset"}
]})";

inline const char* const kDefaultText = R"({"LangCSText_Default": [
    {"key": "1001", "module": "launch", "en": "Hello"},
    {"key": "1001", "fr": "Salut"},
    {"key": "1002", "en": 5},
    {"key": "1003", "en": "Win %s coins"}
], "Other": 1})";

inline const char* const kDefaultImage = R"({"LangCSImg_Default": [
    {"key": "banner", "en": "Images/BannerA.png"},
    {"key": "banner", "fr": "Images/BannerF.png"},
    {"key": "banner", "en": "Images/BannerB.png"},
    {"key": "gone", "en": "Images/Gone.png"},
    {"key": "noext", "en": "Images/Banner"}
]})";

// The engine fixture plus: a fresh app package per NewPackage (built-in resources are loaded once
// per file, so a test that rewrites a sheet takes a new package), empty preferences, a desktop
// player with an English device, and the resource cache emptied.
class LangFixture : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ::Engine::Application::SetPlatformName("LinuxPlayer");
        NewPackage();
    }

    void TearDown() override
    {
        ResUtils::ResDict().clear();
        ShellFixture::TearDown();
    }

    void NewPackage()
    {
        m_Package = std::make_unique<KestrelTest::TempDir>("kestrel-lang");
        ::Engine::Application::SetStreamingAssetsPath(m_Package->Path());
        ResUtils::ResDict().clear();
    }

    std::filesystem::path ResourceFile(const std::string& relative) const
    {
        return std::filesystem::path(m_Package->Path()) / "Resources" / relative;
    }

    void WriteResource(const std::string& relative, const std::string& bytes) const
    {
        m_Package->Write("Resources/" + relative, bytes);
    }

    void WritePng(const std::string& relative, int width, int height) const
    {
        ::Engine::Texture2D texture(width, height);
        m_Package->Write("Resources/" + relative, ::Engine::ImageConversion::EncodeToPNG(texture));
    }

    void WriteDefaultSheets() const
    {
        WriteResource("Language/ConfigData/LangBase.json", kDefaultBase);
        WriteResource("Language/ConfigData/LangCSText.json", kDefaultText);
        WriteResource("Language/ConfigData/LangCSImg.json", kDefaultImage);
    }

    // The installed package's version code as the Java bridge answers it on Android: the current
    // activity's package manager gives the package info.
    static void SetVersionCode(int versionCode)
    {
        using Platform::JavaObject;
        using Platform::JavaType;
        using Platform::JavaValue;
        auto info = std::make_shared<JavaObject>("android/content/pm/PackageInfo");
        info->SetField("versionCode", JavaType::Int, int32_t{versionCode});
        auto packageManager = std::make_shared<JavaObject>("android/content/pm/PackageManager");
        packageManager->InstallMethod("getPackageInfo", JavaType::Object,
                                      [info](const std::vector<JavaValue>&) { return JavaValue(info); });
        auto activity = std::make_shared<JavaObject>("com/unity3d/player/UnityPlayerActivity");
        activity->InstallMethod("getPackageManager", JavaType::Object,
                                [packageManager](const std::vector<JavaValue>&)
                                { return JavaValue(packageManager); });
        Platform::JavaBridge::InstallStaticField("com/unity3d/player/UnityPlayer", "currentActivity",
                                                 JavaType::Object, activity);
        Platform::JavaBridge::ClearCalls();
    }

private:
    std::unique_ptr<KestrelTest::TempDir> m_Package;
};

}  // namespace LangTest
