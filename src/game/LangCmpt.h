// LangCmpt: shows the localised text or image of its key on the UI component of its object,
// with its parameters and its language's font, and follows language changes.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/BaseEventArgs.h"
#include "kestrel/platform/TextMeshProUGUI.h"

// Reloads at once on a LangChangeEventArgs while enabled; a disabled component remembers the
// language it last applied and catches up when it is enabled again. Main thread only.
class LangCmpt final : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("CurrentKey", &LangCmpt::CurrentKey)
            .Field("CurrentParams", &LangCmpt::CurrentParams)
            .Field("CurrentFont", &LangCmpt::CurrentFont)
            .Field("UseNativeSize", &LangCmpt::UseNativeSize)
            .Method("ChangeKey", &LangCmpt::ChangeKey)
            .Method("ChangeParams", &LangCmpt::ChangeParams)
            .Method("ChangeKeyAndParams", &LangCmpt::ChangeKeyAndParams)
            .Method("Restore", &LangCmpt::Restore)
            .Method("SetUseNativeSize", &LangCmpt::SetUseNativeSize);
    }

    static constexpr const char* kDefaultKey = "1001";

    // Scene settings.
    std::string CurrentKey;
    std::vector<std::string> CurrentParams;
    std::string CurrentFont = "Font1";
    bool UseNativeSize = false;

    // "Text" or "Image" once started.
    std::optional<std::string> CurrentResType;
    std::string DefaultKey;
    std::vector<std::string> DefaultParams;
    std::optional<std::string> DefaultResType;
    // The language last applied; the one the last change event reported.
    std::optional<std::string> CurrentLangType;
    std::optional<std::string> TargetLangType;
    bool EventEnable = false;

    // Each reloads; a text with more markers than parameters fails with FormatException and
    // leaves the shown text as it was.
    void ChangeKey(const std::string& _Key);
    void ChangeParams(const std::optional<std::vector<std::string>>& _Params);
    void ChangeKeyAndParams(const std::string& _Key, const std::optional<std::vector<std::string>>& _Params);
    void Restore();
    void SetUseNativeSize(bool _UseNativeSize) { UseNativeSize = _UseNativeSize; }

    // The sheet text with its "%s" markers as {0}, {1}, ...
    static std::string RewriteMarkers(const std::string& text);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Initialize();
    void CheckKey();
    void Reload();
    void ReloadText();
    void ReloadImage();
    void OnLangChangeEvent(const std::any& sender, VEX::Kestrel::Core::BaseEventArgs& e);

    Engine::Ref<Platform::TextMeshProUGUI> ProTxt;
    Engine::Ref<Engine::Text> Txt;
    Engine::Ref<Engine::Image> Img;
    Engine::Ref<Engine::RawImage> RawImg;
    bool m_Subscribed = false;
};
