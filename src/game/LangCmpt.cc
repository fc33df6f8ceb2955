// LangCmpt: the reloads, the marker rewrite and the language-change subscription.
#include "kestrel/game/LangCmpt.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/IEventManager.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/LangChangeEventArgs.h"
#include "kestrel/game/LangManager.h"

namespace
{

// Looks the manager up afresh on each call and gives null when there is no GameEntry instance.
// Start and OnDestroy both test for null, so without an event bus the component still loads but
// hears of no language change.
VEX::Kestrel::Engine::IEventManager* Events()
{
    KTOV_Lumen::Slot::GameEntry* entry = KTOV_Lumen::Slot::GameEntry::Instance();
    return entry != nullptr ? entry->EventManager() : nullptr;
}

}  // namespace

// Numbers the "%s" markers in order of appearance so that Format can fill them by index. "Hi %s,
// %s" has markers at 3 and 7 and becomes "Hi {0}, {1}"; from moves to 5 and then 9, just past each
// marker. Text without markers comes back unchanged.
std::string LangCmpt::RewriteMarkers(const std::string& text)
{
    std::string result;
    int index = 0;
    size_t from = 0;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", from))
    {
        result.append(text, from, at - from);
        result += "{" + std::to_string(index++) + "}";
        from = at + 2;
    }
    result.append(text, from, std::string::npos);
    return result;
}

void LangCmpt::Start()
{
    ProTxt = GetComponent<Platform::TextMeshProUGUI>();
    Txt = GetComponent<Engine::Text>();
    Img = GetComponent<Engine::Image>();
    RawImg = GetComponent<Engine::RawImage>();
    // Text wins when a text and an image component are both present. With none of the four,
    // CurrentResType keeps its earlier value, and Reload logs an error unless that is "Text" or
    // "Image".
    if (ProTxt || Txt)
    {
        CurrentResType = "Text";
    }
    else if (Img || RawImg)
    {
        CurrentResType = "Image";
    }
    // Must follow the detection above, because Initialize saves CurrentResType as the default and
    // reloads by it.
    Initialize();
    if (auto* events = Events())
    {
        events->AddEventListener(LangChangeEventArgs::TheEventId(),
                                 VEX::Kestrel::Core::OnHearEvent(this, &LangCmpt::OnLangChangeEvent));
        m_Subscribed = true;
    }
}

void LangCmpt::Initialize()
{
    CheckKey();
    CurrentLangType = LangManager::GetLangType();
    // Saved after CheckKey, so Restore brings back a key that has already passed that check.
    DefaultKey = CurrentKey;
    DefaultParams = CurrentParams;
    DefaultResType = CurrentResType;
    Reload();
}

void LangCmpt::CheckKey()
{
    if (CurrentKey.empty())
    {
        CurrentKey = kDefaultKey;
    }
}

void LangCmpt::ChangeKey(const std::string& _Key)
{
    CurrentKey = _Key;
    CheckKey();
    Reload();
}

// An absent list and an empty one have the same effect: the parameters are cleared.
void LangCmpt::ChangeParams(const std::optional<std::vector<std::string>>& _Params)
{
    CurrentParams = _Params.value_or(std::vector<std::string>{});
    Reload();
}

void LangCmpt::ChangeKeyAndParams(const std::string& _Key,
                                  const std::optional<std::vector<std::string>>& _Params)
{
    // Key and parameters are both in place before the single Reload, so the new key is not
    // formatted with the old parameters.
    CurrentKey = _Key;
    CheckKey();
    CurrentParams = _Params.value_or(std::vector<std::string>{});
    Reload();
}

void LangCmpt::Restore()
{
    CurrentKey = DefaultKey;
    CurrentParams = DefaultParams;
    CurrentResType = DefaultResType;
    Reload();
}

void LangCmpt::Reload()
{
    const std::string type = CurrentResType.value_or("");
    if (type == "Text")
    {
        ReloadText();
    }
    else if (type == "Image")
    {
        ReloadImage();
    }
    else
    {
        Engine::Debug::LogError("多语言配置错误，采用了未知资源类型（" + type + "），关键字（" + CurrentKey +
                                "）");
    }
}

void LangCmpt::ReloadText()
{
    const std::optional<std::string> sheet = LangManager::GetCurText(CurrentKey);
    if (!sheet)
    {
        // The miss is logged by the lookup; the shown text stays.
        return;
    }
    std::string text = RewriteMarkers(*sheet);
    if (!CurrentParams.empty())
    {
        // Format is skipped when there are no parameters, so braces in the text then stay as
        // written.
        std::vector<VEX::Kestrel::Core::FormatArg> args(CurrentParams.begin(), CurrentParams.end());
        text = VEX::Kestrel::Core::Utility::Text::Format(text, &args);
    }
    // The font callbacks can run after this method has returned. They therefore hold a Ref, tested
    // before use, and their own copy of the text.
    Engine::Ref<LangCmpt> self(this);
    if (ProTxt)
    {
        ProTxt->SetText(text);
        LangManager::GetProFont(
            CurrentFont,
            [self, text](Platform::TMP_FontAsset* font)
            {
                if (self && self->ProTxt)
                {
                    self->ProTxt->SetFont(font);
                    self->ProTxt->SetText(text);
                }
            },
            nullptr);
    }
    else if (Txt)
    {
        Txt->SetText(text);
        LangManager::GetLegacyFont(
            CurrentFont,
            [self, text](Engine::Font* font)
            {
                if (self && self->Txt)
                {
                    self->Txt->SetFont(font);
                    self->Txt->SetText(text);
                }
            },
            nullptr);
    }
}

void LangCmpt::ReloadImage()
{
    Engine::Ref<LangCmpt> self(this);
    if (Img)
    {
        LangManager::GetCurSprite(
            CurrentKey,
            [self](Engine::Sprite* sprite)
            {
                if (self && self->Img)
                {
                    self->Img->SetSprite(sprite);
                    // The flag is read when the sprite arrives, and the resize follows SetSprite
                    // because the native size comes from the new sprite.
                    if (self->UseNativeSize)
                    {
                        self->Img->SetNativeSize();
                    }
                }
            },
            nullptr);
    }
    else if (RawImg)
    {
        LangManager::GetCurTexture(
            CurrentKey,
            [self](Engine::Texture2D* texture)
            {
                if (self && self->RawImg)
                {
                    self->RawImg->SetTexture(texture);
                    if (self->UseNativeSize)
                    {
                        self->RawImg->SetNativeSize();
                    }
                }
            },
            nullptr);
    }
}

// Catches up on a language change that came while disabled. If the language went from A to B and
// back to A meanwhile, the two values match and nothing is reloaded.
void LangCmpt::OnEnable()
{
    EventEnable = true;
    if (TargetLangType && TargetLangType != CurrentLangType)
    {
        CurrentLangType = TargetLangType;
        Reload();
    }
}

void LangCmpt::OnDisable()
{
    EventEnable = false;
}

// The subscription stays in place while the component is disabled; the new language is then only
// noted, for OnEnable to compare.
void LangCmpt::OnLangChangeEvent(const std::any&, VEX::Kestrel::Core::BaseEventArgs&)
{
    TargetLangType = LangManager::GetLangType();
    if (EventEnable)
    {
        // What is applied now is the language to compare with on the next enable.
        CurrentLangType = TargetLangType;
        Reload();
    }
}

void LangCmpt::OnDestroy()
{
    if (!m_Subscribed)
    {
        return;
    }
    if (auto* events = Events())
    {
        // The handler is built anew from the same object and method as in Start, and the removal
        // relies on the two matching.
        events->RemoveEventListener(LangChangeEventArgs::TheEventId(),
                                    VEX::Kestrel::Core::OnHearEvent(this, &LangCmpt::OnLangChangeEvent));
    }
}
