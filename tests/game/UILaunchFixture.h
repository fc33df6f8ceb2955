// UILaunchFixture: a launch screen with its bar and texts, language sheets with the loading text,
// the launch sequence's instance (not running) and, on request, a debug-build composition root.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/game/UILaunch.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "support/ShellTest.h"

namespace GameTest
{

class UILaunchFixture : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        WriteResource("Language/ConfigData/LangBase.json",
                      R"({"LangBase_Default": [
                           {"key": "FullName", "module": "", "en": "English", "fr": "Francais"},
                           {"key": "GroupId", "module": "", "en": "1", "fr": "2"}]})");
        WriteResource(
            "Language/ConfigData/LangCSText.json",
            R"({"LangCSText_Default": [{"key": "1034", "module": "", "en": "Loading", "fr": "Chargement"}]})");
        WriteResource(
            "Language/ConfigData/LangCSImg.json",
            R"({"LangCSImg_Default": [{"key": "logo", "module": "", "en": "a.png", "fr": "b.png"}]})");
        Engine::PlayerPrefs::SetString(LangManager::LANG_TYPE_KEY, "en");
        LangManager::Initialize();

        // The launch sequence exists (its Instance gives the download sizes) but does not run.
        Engine::GameObject* launchGo = Engine::GameObject::Create("Launch");
        launch = launchGo->AddComponent<GameLaunch>();
        launch->SetEnabled(false);

        Engine::GameObject* screenGo = Engine::GameObject::Create("UILaunch");
        screen = screenGo->AddComponent<UILaunch>();
        Engine::GameObject* barGo = Engine::GameObject::Create("Bar");
        bar = barGo->AddComponent<KTOV_Lumen::Slot::SlotProgressBar>();
        bar->IsLaunchLoading = true;
        bar->BarValue = Engine::GameObject::Create("Fill")->AddComponent<Engine::Image>();
        bar->BarValue->rectTransform()->SetSizeDelta({0, 20});
        bar->DecValue = barGo->AddComponent<Engine::Text>();
        screen->m_SlotProgressBar = bar;
        screen->m_percentageValue = Engine::GameObject::Create("Percent")->AddComponent<Engine::Text>();
    }

    void TearDown() override
    {
        // A step of the splash that threw would only show as an exception entry.
        EXPECT_TRUE(Messages(Engine::LogType::Exception).empty())
            << Messages(Engine::LogType::Exception).front();
        ShellFixture::TearDown();
    }

    // A composition root that is created but never started (its managers stay unwired), with an
    // asset manager for the debug server choice.
    KTOV_Lumen::Slot::GameEntry* MakeGameEntry(bool showDebugButton)
    {
        Engine::GameObject* go = Engine::GameObject::Create("GameEntry");
        go->SetActive(false);
        auto* entry = go->AddComponent<KTOV_Lumen::Slot::GameEntry>();
        entry->SetEnabled(false);
        entry->SetIsShowDebugButton(showDebugButton);
        entry->SetFirstServerUrl("http://127.0.0.1:1");
        // Its module is made but never initialised, so it must not tick.
        auto* assets =
            Engine::GameObject::Create("Assets")->AddComponent<VEX::Kestrel::Engine::Asset::AssetManager>();
        assets->SetEnabled(false);
        entry->assetManager = assets;
        go->SetActive(true);
        return entry;
    }

    // A logo skeleton with the two animations the launch screen plays.
    Platform::Spine::SkeletonGraphic* MakeLogo(float animationSeconds)
    {
        Engine::GameObject* go = Engine::GameObject::Create("Logo");
        go->SetActive(false);
        auto* logo = go->AddComponent<Platform::Spine::SkeletonGraphic>();
        auto data = std::make_shared<Platform::Spine::SkeletonData>();
        data->AddAnimation("animation", animationSeconds);
        data->AddAnimation("idle", 1.0f);
        logo->SetSkeletonData(data);
        screen->logSkeleton = logo;
        return logo;
    }

    GameLaunch* launch = nullptr;
    UILaunch* screen = nullptr;
    KTOV_Lumen::Slot::SlotProgressBar* bar = nullptr;
};

}  // namespace GameTest
