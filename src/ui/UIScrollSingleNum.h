// UIScrollSingleNum: one odometer digit column: digit texts on wrapping items that scroll up or
// down until the middle slot shows the asked digit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"

// Item positions are anchored y values inside the content, 0 at its top; item i of n starts at
// -(_textHeight + _spacingVertical) x i, and the middle item (n / 2) sits in the view's centre.
// A column whose settings fail the checks made when it is enabled (each a warning) stays as it
// was and does not scroll. Main thread only.
class UIScrollSingleNum : public ::Engine::ScriptBehaviour
{
public:
    struct ScrollItem
    {
        ::Engine::Ref<::Engine::Text> TextComp;
        uint32_t Number = 0;

        // Shows digit; without a text it warns and keeps the digit all the same.
        void SetNumber(uint32_t digit);
    };

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("_textTemplate", &UIScrollSingleNum::_textTemplate)
            .Field("_scrollSpeed", &UIScrollSingleNum::_scrollSpeed)
            .Field("_textWidth", &UIScrollSingleNum::_textWidth)
            .Field("_textHeight", &UIScrollSingleNum::_textHeight)
            .Field("_spacingVertical", &UIScrollSingleNum::_spacingVertical)
            .SceneProperty(
                "_numberCount", ::Engine::FieldKind::Int,
                [](UIScrollSingleNum& c, const ::Engine::FieldValue& v)
                {
                    const int count = ::Engine::FieldValueAs<int>(v, "_numberCount");
                    c._numberCount = count < 0 ? 0 : static_cast<uint32_t>(count);
                },
                [](const UIScrollSingleNum& c) -> ::Engine::FieldValue
                { return static_cast<int>(c._numberCount); })
            .Property(
                "_numberCount", +[](const UIScrollSingleNum& c) { return c._numberCount; },
                +[](UIScrollSingleNum& c, uint32_t count) { c._numberCount = count; })
            .Field("_view", &UIScrollSingleNum::_view)
            .Field("_content", &UIScrollSingleNum::_content)
            .Property(
                "OnScrollFinish", +[](const UIScrollSingleNum&) { return nullptr; },
                +[](UIScrollSingleNum& c, std::function<void(uint32_t)> f)
                { c.OnScrollFinish = std::move(f); })
            .Method("SetNumber", &UIScrollSingleNum::SetNumber)
            .Method("GetNumber", &UIScrollSingleNum::GetNumber)
            .Method("CalcMidIndex", &UIScrollSingleNum::CalcMidIndex)
            .Method("CalcStartNumber", &UIScrollSingleNum::CalcStartNumber)
            .Static("GetNextNum", &UIScrollSingleNum::GetNextNum)
            .Static("GetPrevNum", &UIScrollSingleNum::GetPrevNum);
    }

    std::function<void(uint32_t)> OnScrollFinish;

    // Scrolls (or, immediately, jumps) until the middle slot shows number, counting up when
    // bIsScrollPositive; a number above 9 is refused with a warning.
    void SetNumber(uint32_t number, bool bImmediately, bool bIsScrollPositive);
    uint32_t GetNumber() const { return willNum; }
    uint32_t CalcMidIndex() const { return _numberCount / 2; }
    // The digit of the top item that puts displayNum in the middle slot.
    uint32_t CalcStartNumber(uint32_t displayNum) const { return GetPrevNum(displayNum, CalcMidIndex()); }
    static uint32_t GetNextNum(uint32_t num, uint32_t nextCount)
    {
        return static_cast<uint32_t>((uint64_t{num} + nextCount) % 10);
    }
    static uint32_t GetPrevNum(uint32_t num, uint32_t prevCount)
    {
        return (num % 10 + 10 - prevCount % 10) % 10;
    }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    bool CheckSettings() const;
    float Pitch() const { return _textHeight + _spacingVertical; }
    float ContentHeight() const { return Pitch() * static_cast<float>(_numberCount) - _spacingVertical; }
    void Renumber(uint32_t start);
    void Snap();

    // Scene settings.
    ::Engine::Ref<::Engine::GameObject> _textTemplate;
    float _scrollSpeed = 180;
    float _textWidth = 100;
    float _textHeight = 100;
    float _spacingVertical = 10;
    uint32_t _numberCount = 3;
    ::Engine::Ref<::Engine::RectTransform> _view;
    ::Engine::Ref<::Engine::RectTransform> _content;

    uint32_t willNum = 0;
    bool shouldUpdate = false;
    bool m_Ready = false;  // the last enable passed its checks
    std::vector<ScrollItem> _scrollItemList;
    bool _isScrollPositive = true;
};
