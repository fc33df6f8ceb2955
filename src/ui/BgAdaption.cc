// BgAdaption: the cover scale of the background's texture against its canvas.
#include "kestrel/ui/BgAdaption.h"

#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RawImage.h"

namespace KTOV_Lumen::Slot
{

namespace
{

::Engine::Texture2D* TextureOf(const ::Engine::GameObject& go)
{
    // A RawImage without a texture does not end the search; the Image is tried next.
    if (const auto* raw = go.GetComponent<::Engine::RawImage>(); raw != nullptr && raw->texture() != nullptr)
    {
        return raw->texture();
    }
    const auto* image = go.GetComponent<::Engine::Image>();
    return image != nullptr ? image->mainTexture() : nullptr;
}

}  // namespace

void BgAdaption::Awake()
{
    m_Transform = transform();
    m_UIScaler = gameObject()->GetComponentInParent<UIScaler>(true);
    // Empty on an object with a plain Transform: no listener is added and no rect is sized, but
    // m_ObjectToScale can still be scaled.
    m_Rect = dynamic_cast<::Engine::RectTransform*>(transform());
    if (m_Rect)
    {
        m_Rect->onDimensionsChanged().AddListener({this, &BgAdaption::OnDimensionsChanged});
    }
}

void BgAdaption::OnDestroy()
{
    if (m_Rect)
    {
        // Must name the same object and method as the AddListener in Awake. A listener left behind
        // would point to a destroyed component.
        m_Rect->onDimensionsChanged().RemoveListener({this, &BgAdaption::OnDimensionsChanged});
    }
}

void BgAdaption::Start()
{
    AdaptAspectRatio();
    // Size reports before this point are ignored; the first fit is the one made directly above.
    m_HasStarted = true;
    // Fits again one frame later, which takes in canvas or texture changes made after this Start.
    StartCoroutine(AdaptNextFrame());
}

::Engine::Coroutine BgAdaption::AdaptNextFrame()
{
    co_await ::Engine::NextFrame{};
    AdaptAspectRatio();
}

void BgAdaption::OnDimensionsChanged()
{
    // Sizing the own rect reports a change too.
    if (m_HasStarted && !m_Adapting)
    {
        AdaptAspectRatio();
    }
}

void BgAdaption::AdaptForParentUIScaler()
{
    const UIScaler* scaler = m_UIScaler.Get();
    ::Engine::Transform* own = m_Transform.Get();
    if (scaler == nullptr || own == nullptr)
    {
        return;
    }
    const ::Engine::Vector2 scale = scaler->GetCurrentScale();
    // A scale of about 0 has no usable inverse, so the object's own scale is left as it is.
    if (::Engine::Mathf::Approximately(scale.x, 0) || ::Engine::Mathf::Approximately(scale.y, 0))
    {
        return;
    }
    // Cancels the scaler's effect: a scale of (2, 0.5) gives (0.5, 2), and each product is 1.
    own->SetLocalScale({1 / scale.x, 1 / scale.y, 1});
}

void BgAdaption::AdaptAspectRatio()
{
    m_Adapting = true;
    // The destructor clears the flag on every way out, the early returns below included. A flag
    // left set would make OnDimensionsChanged ignore all later reports.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_Adapting};

    AdaptForParentUIScaler();
    const ::Engine::Texture2D* texture = TextureOf(*gameObject());
    // Besides a missing texture this rules out sizes of 0, by which the ratios below would divide.
    if (texture == nullptr || texture->width() <= 0 || texture->height() <= 0)
    {
        return;
    }
    // The search starts at the parent, so a canvas on this object itself is not the one measured.
    const ::Engine::Transform* parent = transform()->parent();
    const ::Engine::Canvas* canvas =
        parent != nullptr ? parent->gameObject()->GetComponentInParent<::Engine::Canvas>() : nullptr;
    const auto* canvasRect =
        canvas != nullptr ? dynamic_cast<const ::Engine::RectTransform*>(canvas->transform()) : nullptr;
    if (canvasRect == nullptr)
    {
        return;
    }
    const ::Engine::Rect area = canvasRect->rect();
    const auto textureWidth = static_cast<float>(texture->width());
    const auto textureHeight = static_cast<float>(texture->height());
    // The larger ratio covers the whole canvas and lets the other side stick out: a 1000x1000
    // texture on 1920x1080 has ratios 1.92 and 1.08, so s is 1.92 and the result 1920x1920.
    const float s = std::max(area.width / textureWidth, area.height / textureHeight);
    if (::Engine::Transform* target = m_ObjectToScale.Get())
    {
        target->SetLocalScale({s, s, 1});
    }
    if (::Engine::RectTransform* rect = m_Rect.Get())
    {
        // Rounded up so that a fraction cannot leave an uncovered strip: 1080.3 becomes 1081. The
        // reports these two calls cause are ignored while m_Adapting is set, which prevents
        // endless recursion.
        rect->SetSizeWithCurrentAnchors(::Engine::RectTransform::Axis::Horizontal,
                                        std::ceil(s * textureWidth));
        rect->SetSizeWithCurrentAnchors(::Engine::RectTransform::Axis::Vertical,
                                        std::ceil(s * textureHeight));
    }
}

}  // namespace KTOV_Lumen::Slot
