// UIScrollSingleNum: items wrap from one end of the content to the other and change digit as
// they wrap, so n items show an endless column of digits.
#include "kestrel/ui/UIScrollSingleNum.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/object/Time.h"

namespace
{

::Engine::RectTransform* RectOf(::Engine::GameObject* go)
{
    return go != nullptr ? dynamic_cast<::Engine::RectTransform*>(go->transform()) : nullptr;
}

::Engine::RectTransform* RectOf(const UIScrollSingleNum::ScrollItem& item)
{
    ::Engine::Text* text = item.TextComp.Get();
    return text != nullptr ? text->rectTransform() : nullptr;
}

float YOf(const UIScrollSingleNum::ScrollItem& item)
{
    ::Engine::RectTransform* rect = RectOf(item);
    return rect != nullptr ? rect->anchoredPosition().y : 0;
}

void SetY(const UIScrollSingleNum::ScrollItem& item, float y)
{
    if (::Engine::RectTransform* rect = RectOf(item))
    {
        rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
    }
}

}  // namespace

void UIScrollSingleNum::ScrollItem::SetNumber(uint32_t digit)
{
    // Stored before the text is looked up, so the digit arithmetic in LateUpdate goes on without
    // one.
    Number = digit;
    if (::Engine::Text* text = TextComp.Get())
    {
        text->SetText(std::to_string(digit));
    }
    else
    {
        ::Engine::Debug::LogWarning("TextComp is null");
    }
}

bool UIScrollSingleNum::CheckSettings() const
{
    const char* failure = nullptr;
    ::Engine::GameObject* templ = _textTemplate.Get();
    ::Engine::RectTransform* content = _content.Get();
    ::Engine::RectTransform* view = _view.Get();
    // The tests run as one chain and the first failure is the one reported; later ones lean on
    // earlier ones, as content->parent() is read only once content is known to exist.
    if (_numberCount <= 2)
    {
        failure = "NumberCount can not less than 3 ";
    }
    else if (templ == nullptr)
    {
        failure = "TextTemplate is null ! ";
    }
    else if (templ->GetComponent<::Engine::Text>() == nullptr)
    {
        failure = "TextTemplate need text component ! ";
    }
    else if (content == nullptr)
    {
        failure = "content is null ! ";
    }
    else if (view == nullptr)
    {
        failure = "view is null ! ";
    }
    else if (content->parent() != view)
    {
        failure = "content should be view's child game object ! ";
    }
    // Digits are told by position over the pitch, so a pitch of 0 (or less) has no digits.
    else if (!(Pitch() > 0))
    {
        failure = "item pitch (text height + spacing) must be positive ! ";
    }
    if (failure != nullptr)
    {
        ::Engine::Debug::LogWarning(failure, this);
        return false;
    }
    return true;
}

void UIScrollSingleNum::OnEnable()
{
    m_Ready = CheckSettings();
    if (!m_Ready)
    {
        shouldUpdate = false;
        return;
    }
    const uint32_t middle = CalcMidIndex();
    const float pitch = Pitch();
    shouldUpdate = false;
    willNum = middle;

    ::Engine::GameObject* templ = _textTemplate.Get();
    if (::Engine::RectTransform* rect = RectOf(templ))
    {
        rect->SetPivot({0.5f, 1});
        rect->SetAnchorMin({0.5f, 1});
        rect->SetAnchorMax({0.5f, 1});
    }
    templ->SetActive(false);

    ::Engine::RectTransform* view = _view.Get();
    view->SetPivot({0.5f, 0.5f});
    view->SetAnchorMin({0.5f, 0.5f});
    view->SetAnchorMax({0.5f, 0.5f});

    ::Engine::RectTransform* content = _content.Get();
    content->SetPivot({0.5f, 1});
    content->SetAnchorMin({0.5f, 0.5f});
    content->SetAnchorMax({0.5f, 0.5f});
    content->SetSizeDelta({view->rect().width, ContentHeight()});
    // Puts the middle row's centre on the view's centre: with 3 rows, height 100 and spacing 10,
    // the content goes to 50 + 110 x 1 = 160, and row 1, at -110 inside it, spans 50 to -50.
    content->SetAnchoredPosition({0, _textHeight / 2 + pitch * static_cast<float>(middle)});

    // Copies are made on the first enable that passes its checks; later ones reuse them and just
    // lay them out again.
    if (_scrollItemList.empty())
    {
        for (uint32_t i = 0; i < _numberCount; ++i)
        {
            ::Engine::GameObject* copy = ::Engine::Instantiator::Instantiate(*templ, content);
            if (::Engine::RectTransform* rect = RectOf(copy))
            {
                rect->SetSizeDelta({_textWidth, _textHeight});
            }
            copy->SetActive(true);
            ScrollItem item;
            item.TextComp = copy->GetComponent<::Engine::Text>();
            item.SetNumber(i);
            _scrollItemList.push_back(std::move(item));
        }
    }
    // Wrapping leaves the rows out of list order, so each goes back to its own starting slot.
    for (size_t i = 0; i < _scrollItemList.size(); ++i)
    {
        if (::Engine::RectTransform* rect = RectOf(_scrollItemList[i]))
        {
            rect->SetAnchoredPosition({0, -pitch * static_cast<float>(i)});
        }
    }
    // Top row 0 puts digit 1 in the middle of 3 rows, agreeing with willNum.
    Renumber(0);
}

void UIScrollSingleNum::Renumber(uint32_t start)
{
    const float pitch = Pitch();
    for (ScrollItem& item : _scrollItemList)
    {
        // The digit follows the row's position, not its list index. Rounding to the nearest slot
        // absorbs float error: -219.9 over a pitch of 110 gives 2. The fmod comes before the cast
        // to keep the value within uint32_t.
        const double slots = std::floor(std::fabs(YOf(item)) / pitch + 0.5);
        const auto offset = std::isfinite(slots) ? static_cast<uint32_t>(std::fmod(slots, 10.0)) : 0u;
        item.SetNumber((start + offset) % 10);
    }
}

void UIScrollSingleNum::SetNumber(uint32_t number, bool bImmediately, bool bIsScrollPositive)
{
    if (number > 9)
    {
        ::Engine::Debug::LogWarning("UIScrollSingleNum: " + std::to_string(number) + " is not a digit.",
                                    this);
        return;
    }
    if (!m_Ready)
    {
        ::Engine::Debug::LogWarning("UIScrollSingleNum: the column is not set up.", this);
        return;
    }
    willNum = number;
    _isScrollPositive = bIsScrollPositive;
    if (!bImmediately)
    {
        shouldUpdate = true;
        return;
    }
    shouldUpdate = false;
    Snap();
    // For 7 with 3 rows the start is 6, so the slots show 6, 7, 8.
    Renumber(CalcStartNumber(number));
    if (OnScrollFinish)
    {
        OnScrollFinish(number);
    }
}

void UIScrollSingleNum::LateUpdate()
{
    if (!shouldUpdate)
    {
        return;
    }
    ::Engine::RectTransform* content = _content.Get();
    if (content == nullptr)
    {
        shouldUpdate = false;
        return;
    }
    // Caps the step at one text height, so a long frame cannot fling a row far past the wrap line.
    const float move = std::min(::Engine::Time::deltaTime() * _scrollSpeed, _textHeight);
    const float height = ContentHeight();
    // A wrap carries a row over _numberCount slots, so its digit shifts by that many: with rows 0,
    // 1, 2, the 0 leaving at the top returns below as 3.
    const uint32_t wrapDigits = _numberCount % 10;
    // Resting y of the middle row: 50 - 160 = -110 with 3 rows of height 100 and spacing 10.
    const float middleY = _textHeight / 2 - content->anchoredPosition().y;
    bool stop = false;
    for (ScrollItem& item : _scrollItemList)
    {
        float y = YOf(item);
        if (_isScrollPositive)
        {
            y += move;
            if (y > 0)
            {
                item.SetNumber((item.Number + wrapDigits) % 10);
                // Equals y minus _numberCount pitches, keeping the overshoot: 2 becomes 2 - 330 =
                // -328.
                y = -(height - y + _spacingVertical);
            }
        }
        else
        {
            y -= move;
            if (y < _textHeight - height)
            {
                // Adding 10 first keeps the unsigned subtraction from going below 0: 2 less 3
                // gives 9.
                item.SetNumber((item.Number % 10 + 10 - wrapDigits) % 10);
                y = y + height + _spacingVertical;
            }
        }
        SetY(item, y);
        if (item.Number == willNum)
        {
            // Looks one step ahead: moving up 3 at a time, a row at -112 stops the column since
            // -110 lies between -112 and -109. The loop still runs on, as the other rows must take
            // this step too before Snap.
            stop = stop || (_isScrollPositive ? (y <= middleY && middleY <= y + move)
                                              : (y - move <= middleY && middleY <= y));
        }
    }
    if (stop)
    {
        // Cleared before the callback, so a SetNumber made inside it can start the next scroll.
        shouldUpdate = false;
        Snap();
        if (OnScrollFinish)
        {
            OnScrollFinish(willNum);
        }
    }
}

void UIScrollSingleNum::Snap()
{
    const float pitch = Pitch();
    float offset = 0;
    if (_isScrollPositive)
    {
        for (const ScrollItem& item : _scrollItemList)
        {
            const float y = YOf(item);
            if (std::fabs(y) <= pitch)
            {
                if (y > 0)
                {
                    offset = -y;
                }
                else
                {
                    // Goes to the nearer slot: with a pitch of 110, a row at -30 rises to 0 and
                    // one at -80 drops to -110.
                    offset = std::fabs(y) <= pitch + y ? -y : -(pitch + y);
                }
                break;
            }
        }
    }
    else
    {
        const float bottom = _textHeight - ContentHeight();
        float z = ContentHeight();
        for (const ScrollItem& item : _scrollItemList)
        {
            if (std::fabs(YOf(item) - bottom) <= pitch)
            {
                z = YOf(item) - bottom;
                break;
            }
        }
        if (z <= 0)
        {
            offset = -z;
        }
        else
        {
            // Here z is the height above the bottom slot: 80 rises by 30 to a full pitch, 30 drops
            // back to 0.
            offset = std::fabs(z - pitch) <= z ? std::fabs(z - pitch) : -z;
        }
    }
    // One shared offset keeps the rows a pitch apart.
    for (const ScrollItem& item : _scrollItemList)
    {
        SetY(item, YOf(item) + offset);
    }
}
